#pragma once
// The memory game's rules as plain functions: dealing and shuffling the board of triples, where
// each card lies, and when a turned card ends the game. The scene and zorvella-sim both call them.
#include <cstddef>
#include <glm/glm.hpp>
#include <span>
#include <utility>
#include <vector>

#include "platform/core/random.h"

namespace memory {

// Each picture lies on the board this many times; the game ends on its last copy.
inline constexpr int kCopies = 3;
// The turned cards the game keeps count of.
inline constexpr int kTurnedCardsLimit = 20;
// With k pictures the game ends by the (2k + 1)-th turned card, so nine pictures stay in the limit.
inline constexpr int kMostPictures = (kTurnedCardsLimit - 1) / 2;

// The picture indices of a fresh board in dealing order: three of each, picture by picture.
std::vector<int> dealPictures(int pictures);

// Draws the whole list without replacement into a new order: n times, a uniform pick among the
// entries still left is moved to the end of the new list.
template <class Entry>
void drawWithoutReplacement(std::vector<Entry>& entries, platform::Random& random) {
    std::vector<Entry> drawn;
    drawn.reserve(entries.size());
    while (!entries.empty()) {
        const int left = static_cast<int>(entries.size());
        const auto r = static_cast<std::size_t>(random.rangeInt(0, left - 1));
        drawn.push_back(std::move(entries[r]));
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(r));
    }
    entries = std::move(drawn);
}

// Where the index-th of count cards lies on the board: three columns, rows from the back (z) to
// the front, the board centred on its middle row.
glm::vec3 cardPosition(std::size_t index, std::size_t count);

// How many of the turned cards, the one just turned included, show this picture.
int matchesOf(std::span<const int> turnedPictures, int picture);

// A turned card ends the game when it is the last copy of its picture to come up.
inline bool endsGame(int matched) { return matched == kCopies; }

}  // namespace memory
