#pragma once
// The memory game's authored board (assets/scenes/MemoryGame.json): how many cards it holds and
// the pictures dealt onto it, three of each, with the coins each picture is worth.
#include <optional>
#include <string>
#include <vector>

namespace memory {

inline constexpr const char* kBoardFile = "scenes/MemoryGame.json";
// No picture pays more than this; a bonus visit is a few dozen spins' worth at most.
inline constexpr int kMostCoins = 100'000;

struct Picture {
    std::string art;  // under the art folder
    int value = 0;    // coins
};

struct BoardData {
    int cards = 0;
    std::vector<Picture> pictures;
};

// A refusal names the file and the field: a board whose pictures do not fill it exactly, more
// pictures than the game can count, or a value out of range.
std::optional<BoardData> parseBoard(const std::string& jsonText, const std::string& fileName,
                                    std::string& error);
std::optional<BoardData> loadBoard(const std::string& path, std::string& error);

}  // namespace memory
