/*
 * Lays out the memory game with stateless functions: a deal in picture order, a card's place
 * worked out from its index alone, and a count of turned copies.
 */
#include "memory/rules/memory_rules.h"

#include <algorithm>

namespace memory {

std::vector<int> dealPictures(int pictures) {
    std::vector<int> board;
    // Clamped because a negative product cast to size_t would become a huge size.
    board.reserve(static_cast<std::size_t>(std::max(0, pictures) * kCopies));
    for (int picture = 0; picture < pictures; ++picture) board.insert(board.end(), kCopies, picture);
    return board;
}

glm::vec3 cardPosition(std::size_t index, std::size_t count) {
    constexpr float kPitch = 1.17f;  // a card and the gap after it
    // Rounded up: 18 cards give 6 rows, the first at z = -3.03.
    const float rows = static_cast<float>((count + kCopies - 1) / kCopies);
    const float column = static_cast<float>(index % kCopies);
    const float row = static_cast<float>(index / kCopies);
    return {kPitch * column - 1.18f, 0.0f, kPitch * row - 0.5f * rows - 0.03f};
}

int matchesOf(std::span<const int> turnedPictures, int picture) {
    return static_cast<int>(std::count(turnedPictures.begin(), turnedPictures.end(), picture));
}

}  // namespace memory
