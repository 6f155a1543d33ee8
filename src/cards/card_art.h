#pragma once
// The game's own card art: where each shape lies in the atlas picture, and the card stock the
// double-up table deals.
#include "cards/card_atlas.h"

namespace cards {

inline constexpr const char* kAtlasArt = "cards/atlas.svg";
inline constexpr glm::ivec2 kAtlasPixels{1024, 1024};
inline constexpr const char* kPaperShape = "Paper";
inline constexpr const char* kBackShape = "Back";

// The shapes of the atlas picture: paper, back, the four suits, thirteen ranks, twelve courts.
std::vector<CardShape> standardShapes();

// A poker-shaped card 2.5 × 3.5 units with rounded corners, its paper and back from the atlas.
void setUpStandardStock(CardStock& stock);

}  // namespace cards
