// Reel strips: new strips at every spin, their symbol nodes and each reel's rest position.
#include "dudur/vegas_dudur.h"

#include "platform/audio/sound_player.h"
#include "platform/core/random.h"
#include "platform/core/services.h"
#include "platform/core/world.h"

namespace dudur {

using platform::Node;

// The order matters: the old face is stored before PopulateFaceIcons overwrites it, and the old
// nodes are destroyed before UpdateAmountOfReels drops the handles to them.
void VegasDudur::GenerateNewReels() {
    StorePreviousFaceIcons();
    RemovePreviousReels();
    UpdateAmountOfReels();
    UpdateIconsPerReel();
    PopulateFaceIcons();
}

void VegasDudur::StorePreviousFaceIcons() {
    // Gives the list three entries per reel, with zeros for new ones. Until iconsSet is true there
    // is no earlier face to copy.
    prevFaceIcons.resize(static_cast<std::size_t>(3 * numOfReels), 0);
    if (iconsSet) prevFaceIcons = faceIcons;
}

// Destroys the nodes but leaves the entries of reelInfo in place; UpdateAmountOfReels replaces
// those next.
void VegasDudur::RemovePreviousReels() {
    for (auto& reel : reelInfo) {
        for (auto& slot : reel.slotOrder)
            if (slot.sprite) world().destroy(*slot.sprite);
        if (reel.reel) world().destroy(*reel.reel);
    }
}

void VegasDudur::UpdateAmountOfReels() {
    reelInfo.assign(static_cast<std::size_t>(numOfReels), ReelInfo{});
    for (int r = 0; r < numOfReels; ++r) {
        Node& reel = world().create("Reel " + std::to_string(r));
        reel.setParent(&node(), true);
        reel.add<platform::SoundPlayer>();
        reelInfo[static_cast<std::size_t>(r)].reel = &reel;
    }
}

// Draws each reel's symbols, builds a node for each and works out where the reel must stop. It
// needs the reel nodes from UpdateAmountOfReels and the stored previous face, which the draw takes
// into account.
void VegasDudur::UpdateIconsPerReel() {
    std::vector<Frequency> frequencies;
    frequencies.reserve(iconInfo.size());
    for (const auto& icon : iconInfo) frequencies.push_back(icon.frequency);
    const SymbolDrawer drawer(frequencies);
    std::array<int, kFacePositions> previous{};
    // The draw takes a fixed-size array, so the copy stops at the shorter of the two and leaves
    // any remaining entries at 0.
    for (std::size_t i = 0; i < previous.size() && i < prevFaceIcons.size(); ++i) previous[i] = prevFaceIcons[i];
    std::vector<int> ids;
    platform::Random& random = *services().machineRandom;
    for (int r = 0; r < numOfReels; ++r) {
        ReelInfo& reel = reelInfo[static_cast<std::size_t>(r)];
        const int length = stripLength(iconsPerReel, iconsPerReelDifference, r);
        // The strip's symbols arrive in ids, and the result is kept because both the target below
        // and GenerateLineInfo depend on it.
        blankReel[static_cast<std::size_t>(r)] = drawReel(random, drawer, r, length, iconsSet, previous, ids);
        reel.slotOrder.assign(static_cast<std::size_t>(length), SlotInfo{});
        const float reelY = reel.reel->position().y;
        for (int i = 0; i < length; ++i) {
            SlotInfo& slot = reel.slotOrder[static_cast<std::size_t>(i)];
            Node& symbol = world().create("Slot " + std::to_string(i));
            symbol.localScale = {iconSize, iconSize, 1};
            auto& renderer = symbol.add<platform::SpriteView>();
            renderer.drawOrder = 2;
            slot.sprite = &symbol;
            // A table too small to draw from leaves empty nodes at the world origin.
            if (ids[static_cast<std::size_t>(i)] != kNoSymbol) {
                slot.ID = ids[static_cast<std::size_t>(i)];
                renderer.sprite = iconInfo[static_cast<std::size_t>(slot.ID)].sprite;
                slot.size = glm::vec2(renderer.bounds().size());
                // Reels are one symbol width plus reelSpace apart. With width 2, space 0.5 and
                // offset 0, reels 0, 1 and 2 stand at x = -2.5, 0 and 2.5.
                const float x = reelOffset + static_cast<float>(r + 1) * (slot.size.x + reelSpace) - 2.5f * slot.size.x;
                symbol.setPosition({x, reelY + static_cast<float>(i) * slot.size.y, 0});
            }
            // Parented only after it has been placed from the reel's height, so that moving the
            // reel afterwards carries the whole strip.
            symbol.setParent(reel.reel.get(), true);
        }
        // The first symbol's height stands for the whole strip. It is 0 when the strip is empty or
        // that stop has no symbol.
        const float height = reel.slotOrder.empty() ? 0.0f : reel.slotOrder[0].size.y;
        RepositionReel(r, -height);
        // Puts the second stop from the end at reelOffsetY. With 20 stops of height 2, no offset
        // and no blank, the target is -36, and stop 18, laid 36 above the reel, comes to rest at
        // 0.
        reel.targetPosition = (2.0f - static_cast<float>(length)) * height + reelOffsetY -
                              2.0f * blankReel[static_cast<std::size_t>(r)] * static_cast<float>(blankOffset);
    }
    prevIconCount = iconsPerReel;
}

// Fills both lists in the layout of linePositions: reel 1 of 20 stops puts stops 19, 18, 17 into
// entries 3, 4, 5. faceIcons takes the symbol IDs and faceSprites the stop numbers; a strip
// shorter than three leaves zeros.
void VegasDudur::PopulateFaceIcons() {
    faceIcons.assign(static_cast<std::size_t>(3 * numOfReels), 0);
    faceSprites.assign(static_cast<std::size_t>(3 * numOfReels), 0);
    for (int r = 0; r < numOfReels; ++r) {
        const auto& strip = reelInfo[static_cast<std::size_t>(r)].slotOrder;
        const int length = static_cast<int>(strip.size());
        for (int k = 0; k < 3; ++k) {
            const int position = length - 1 - k;
            if (position < 0) continue;
            faceIcons[static_cast<std::size_t>(3 * r + k)] = strip[static_cast<std::size_t>(position)].ID;
            faceSprites[static_cast<std::size_t>(3 * r + k)] = position;
        }
    }
}

void VegasDudur::showReels(bool shown) {
    for (const ReelInfo& reel : reelInfo) show(reel.reel, shown);
}

// Moves the reel vertically only, keeping its x and z. A reel whose node is gone is passed over.
void VegasDudur::RepositionReel(int ID, float yPos) {
    Node* reel = reelInfo[static_cast<std::size_t>(ID)].reel.get();
    if (reel == nullptr) return;
    glm::vec3 p = reel->position();
    p.y = yPos;
    reel->setPosition(p);
}

}  // namespace dudur
