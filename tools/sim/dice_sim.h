#pragma once
// zorvella-sim --game dice: the dice game's throws, played through the game's own physics and
// reading code on every core, and how fair each die came out.
#include <array>
#include <cstdint>
#include <map>

namespace dudur::sim {

// What one die of the pair showed over the throws.
struct DieTally {
    std::array<std::uint64_t, 7> faces{};  // [0]: on an edge (counted 0), [1] to [6]: that face up
    std::uint64_t throws() const;
    double edgeShare() const;
    // Of the faces it showed against six equal shares: 5 degrees of freedom, so above 20.5 has
    // less than a 0.001 chance for a fair die.
    double chiSquare() const;
};

struct DiceSheet {
    std::uint64_t throws = 0;
    std::map<int, std::uint64_t> scores;  // score → throws
    std::array<DieTally, 2> dice{};       // the first die released, then the second
    std::uint64_t stoppedByRule = 0;      // throws in which a die had to be stopped
    // Every throw's motion folded with its number, in any order: equal for equal throws.
    std::uint64_t motionHash = 0;
    double seconds = 0;
    int threads = 1;
    double meanScore() const;
};

// Throw i is the throw of a visit seeded threadSeed(seed, i), whichever of the threads plays it,
// so the sheet is the same at any thread count.
DiceSheet simulateDice(std::uint64_t throws, std::uint64_t seed, int threads);
// The chance of each score for two fair dice.
std::map<int, double> fairDiceScores();

// Runs the dice mode of the command line; returns the exit code.
int runDiceSim(int argc, char** argv);

}  // namespace dudur::sim
