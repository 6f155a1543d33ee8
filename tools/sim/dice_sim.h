#pragma once
// zorvella-sim --game dice: the dice game's score over many throws, played through the game's
// own physics and reading code.
#include <cstdint>
#include <map>

namespace dudur::sim {

struct DiceSheet {
    std::uint64_t throws = 0;
    std::map<int, std::uint64_t> scores;  // score → throws
    std::uint64_t facesOnEdge = 0;        // dice that counted 0
    std::uint64_t stoppedByRule = 0;      // throws in which a die had to be stopped
    double seconds = 0;
    double meanScore() const;
};

DiceSheet simulateDice(std::uint64_t throws, std::uint64_t seed);
// The chance of each score for two fair dice.
std::map<int, double> fairDiceScores();

// Runs the dice mode of the command line; returns the exit code.
int runDiceSim(int argc, char** argv);

}  // namespace dudur::sim
