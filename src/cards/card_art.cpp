#include "cards/card_art.h"

#include <array>

namespace cards {
namespace {

// The atlas picture in pixels from its top left (y down), as assets/art/cards/atlas.svg lays it out:
// a 4 × 4 grid of 256 × 196 cells (the back, then the courts in deck order), then two rows of
// 112-pixel cells (the paper, the suits and the ranks A to 4; the ranks 5 to K).
constexpr float kCellW = 256, kCellH = 196, kSmall = 112, kRowA = 784, kRowB = 896;

CardShape shapeAt(std::string id, float x, float y, float w, float h, float inset) {
    const platform::MeshTexture picture{kAtlasArt, kAtlasPixels};
    const auto size = static_cast<float>(kAtlasPixels.x);
    return CardShape{std::move(id),
                     picture,
                     {(x + inset) / size, 1.0f - (y + h - inset) / size},
                     {(x + w - inset) / size, 1.0f - (y + inset) / size}};
}

}  // namespace

std::vector<CardShape> standardShapes() {
    std::vector<CardShape> shapes;
    shapes.push_back(shapeAt(kBackShape, 0, 0, kCellW, kCellH, 1));
    static constexpr std::array<const char*, 4> kPrefixes{"H-", "S-", "D-", "C-"};
    static constexpr std::array<const char*, 3> kCourts{"Jack", "Queen", "King"};
    int cell = 1;
    for (const char* prefix : kPrefixes) {
        for (const char* court : kCourts) {
            shapes.push_back(shapeAt(std::string(prefix) + court, kCellW * static_cast<float>(cell % 4),
                                     kCellH * static_cast<float>(cell / 4), kCellW, kCellH, 1));
            ++cell;
        }
    }
    // The paper is one flat colour, so any part of its cell away from the edges will do.
    shapes.push_back(shapeAt(kPaperShape, 0, kRowA, kSmall, kSmall, 16));
    static constexpr std::array<const char*, 4> kSuits{"Heart", "Spade", "Diamond", "Club"};
    for (std::size_t i = 0; i < kSuits.size(); ++i)
        shapes.push_back(shapeAt(kSuits[i], kSmall * static_cast<float>(i + 1), kRowA, kSmall, kSmall, 2));
    static constexpr std::array<const char*, 13> kRanks{"A", "2", "3",  "4", "5", "6", "7",
                                                        "8", "9", "10", "J", "Q", "K"};
    for (std::size_t i = 0; i < kRanks.size(); ++i) {
        const float x = i < 4 ? kSmall * static_cast<float>(5 + i) : kSmall * static_cast<float>(i - 4);
        shapes.push_back(shapeAt(kRanks[i], x, i < 4 ? kRowA : kRowB, kSmall, kSmall, 2));
    }
    return shapes;
}

void setUpStandardStock(CardStock& stock) {
    stock.Smooth = 3;
    stock.Paper = kPaperShape;
    stock.Back = kBackShape;
    stock.Size = {2.5f, 3.5f};
    stock.CornerSize = 0.3f;
    stock.Border = {0.3f, 0.3f};
    stock.TwoSided = true;
    stock.DefaultMaterial = std::make_shared<platform::Material>();
    stock.DefaultMaterial->shader = "card";
}

}  // namespace cards
