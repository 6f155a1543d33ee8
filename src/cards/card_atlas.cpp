/*
 * Finds card shapes by id and checks the data that cards and atlases are built from. The two
 * checks work differently: CardStock::Validate corrects its own fields and logs, while
 * AtlasDesc::Validate changes nothing and returns the first problem it meets.
 */
#include "cards/card_atlas.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/format.h"
#include "platform/core/log.h"

namespace cards {

// The result points into ShapeList, so adding or removing shapes afterwards can leave it dangling.
const CardShape* CardAtlas::FindById(const std::string& id) const {
    if (id.empty()) return nullptr;
    for (const CardShape& shape : ShapeList)
        if (shape.Id == id) return &shape;
    return nullptr;
}

void CardStock::Validate() {
    if (Smooth < 0) Smooth = 0;
    // Raised as the card needs, but said: a size this small is a mistake in the scene's data.
    for (auto [side, name] : {std::pair{&Size.x, "Size.x"}, std::pair{&Size.y, "Size.y"}}) {
        if (*side < MinSize) {
            platform::log::warning(std::string("CardStock: ") + name + " " + platform::generalNumber(*side) +
                                " is below the smallest card side; raised to 0.01");
            *side = MinSize;
        }
    }
    // Both sides are at least MinSize by now, so the limit is above zero. A 2.5 × 3.5 card allows
    // corners up to 0.625, and its 0.3 stays.
    const float largest = std::min(Size.x, Size.y) * 0.25f;
    if (CornerSize > largest) CornerSize = largest;
    // A corner under 1% of the longer side, 0.035 for a side of 3.5, is drawn square.
    if (CornerSize < std::max(Size.x, Size.y) * 0.01f) Smooth = 0;
    if (Paper.empty()) {
        platform::log::warning("Paper must be set to a valid shape from your atlas.");
        return;
    }
    if (TwoSided && Back.empty()) platform::log::warning("Back must be set to a valid shape from your atlas.");
}

std::optional<std::string> AtlasDesc::Validate(const std::string& artFolder) const {
    if (Atlas == nullptr) return "Atlas property is not set.";
    if (List.empty()) return "List of shapes is empty.";
    for (std::size_t i = 0; i < List.size(); ++i) {
        const std::string item = "List[" + std::to_string(i) + "]";
        if (List[i].AtlasShape.empty()) return item + ".AtlasShape is empty.";
        if (!List[i].Image) return item + ".Image is not set.";
        if (!std::filesystem::exists(std::filesystem::path(artFolder) / List[i].Image.art))
            return item + ".Image names a missing image: " + List[i].Image.art;
    }
    return std::nullopt;
}

}  // namespace cards
