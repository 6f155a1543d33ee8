/*
 * Builds the memory game's scene from the board file: the camera with the rules, the screen's
 * plates, the board object and the hidden result. The cards are not made here; Shuffle receives a
 * template, the pictures and their coins, and makes the cards when it starts. If the file cannot
 * be read or is refused, a bare camera is built and the scene returns to the main one.
 */
#include "memory/memory_scene.h"

#include <algorithm>
#include <string>

#include "behaviours/behaviours.h"
#include "handoff/handoff.h"
#include "memory/memory_game.h"
#include "memory/rules/board_file.h"
#include "platform/audio/sound_player.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/physics/collider.h"
#include "platform/ui/button.h"
#include "scenekit/kit.h"

namespace memory {
namespace {

using platform::Color;
using platform::Node;
using platform::Sprite;
using platform::World;
using scenekit::kCream;
using scenekit::kGold;
using scenekit::Kit;
using scenekit::ReferenceRect;
using scenekit::ScreenLayout;
using enum scenekit::DrawOrder;

constexpr ScreenLayout kView{
    .cameraCentre = {0.0f, 0.0f, -10.0f}, .halfHeight = 7.0f, .aspect = MemoryCard::kCameraAspect};
// The view's width in reference pixels; the board fills the part of it below.
constexpr float kViewWidth = 800 * MemoryCard::kCameraAspect;
// Left 96, top 100, 277 wide and 580 high: it ends at 373 and 680, so it lies between the prize
// columns (88 and 380.75) and above the hint plate at 696.
constexpr ReferenceRect kBoardArea{96, 100, 277, 580};
// A card and its picture, in board units (the layout's pitch is 1.17).
constexpr glm::vec2 kCardSize{0.94f, 1.04f};
constexpr glm::vec2 kPictureSize{0.74f, 0.74f};
const Color kNight = Color::rgb(0x0b1030);
const Color kPink = Color::rgb(0xff7ac8);

Node& buildCamera(World& world) { return scenekit::layoutCamera(world, "Main Camera", kView, kNight).node(); }

platform::SoundClip clipOf(const World& world, const std::string& file) {
    const platform::Services& services = world.services();
    return services.audio->load(services.assets->sound(file));
}

// The lambda runs later, when Shuffle deals, so it holds its own copy of the clip instead of a
// reference to the argument.
platform::Template cardTemplate(const platform::SoundClip& flip) {
    return [flip](World& world) -> Node& {
        Node& card = world.create("MemoryCard");
        const Sprite back{"memory/card_back.svg", kCardSize}, face{"memory/card_face.svg", kCardSize};
        card.add<platform::SpriteView>(back, Symbols);
        // The press ray needs this box, and it sits on the same node as the MemoryCard because the
        // pick looks the card up on the node it hit.
        card.add<platform::HitBox>(glm::vec3(kCardSize, 0.2f));
        card.add<platform::FrameAnimation>();
        auto& sound = card.add<platform::SoundPlayer>();
        sound.clip = flip;
        sound.volume = 0.8f;
        Node& glow = world.create("Glow", &card);
        glow.add<platform::SpriteView>(Sprite{"memory/card_glow.svg", kCardSize * 1.28f}, Strip);
        glow.setActive(false);
        Node& picture = world.create("Picture", &card);
        // Starts empty; the clip that SetMemorycard makes brings the picture in as the card turns.
        picture.add<platform::SpriteView>(Sprite{}, Front);
        picture.add<platform::FrameAnimation>();
        auto& memoryCard = card.add<MemoryCard>();
        memoryCard.back = back;
        memoryCard.face = face;
        memoryCard.picture = &picture;
        memoryCard.glow = &glow;
        return card;
    };
}

// The board's object: centred on the board area and scaled so that the whole layout fits it.
Node& buildBoard(World& world, std::size_t cards) {
    // The count must be at least 1, or cards - 1 wraps around; an accepted board has at least one
    // picture, hence three cards.
    const glm::vec3 first = cardPosition(0, cards), last = cardPosition(cards - 1, cards);
    // The width is taken from the first, third and last positions, since first and last alone need
    // not reach both sides. Half a card is added so that edges count, not centres.
    const glm::vec2 low =
        glm::vec2(std::min(first.x, cardPosition(kCopies - 1, cards).x), first.z) - kCardSize * 0.5f;
    const glm::vec2 high =
        glm::vec2(std::max(last.x, cardPosition(kCopies - 1, cards).x), last.z) + kCardSize * 0.5f;
    const glm::vec2 area = kView.size(kBoardArea[2], kBoardArea[3]);
    // The smaller ratio keeps the layout's shape and fits it both ways: 3 by 12 units in an area
    // of 6 by 12 gives min(2, 1) = 1.
    const float scale = std::min(area.x / (high.x - low.x), area.y / (high.y - low.y));
    Node& board = world.create("Board");
    board.localScale = glm::vec3(scale);
    // The layout's middle need not be at the board's origin, so its scaled offset is taken off:
    // from x -1 to 3 at scale 2 the middle is 1 and the board moves 2 to the left.
    board.setPosition(kView.centre(kBoardArea) - glm::vec3((low + high) * 0.5f * scale, 0.0f));
    return board;
}

// The prize of each picture, in a column on either side of the board.
void buildPrizeColumns(Kit& kit, const BoardData& data) {
    constexpr float kChipWidth = 68, kChipHeight = 66, kGap = 10, kMiddle = 390;
    // An odd picture goes left: 9 pictures make columns of 5 and 4.
    const std::size_t leftCount = (data.pictures.size() + 1) / 2;
    for (std::size_t i = 0; i < data.pictures.size(); ++i) {
        const bool left = i < leftCount;
        const std::size_t inColumn = left ? leftCount : data.pictures.size() - leftCount;
        const std::size_t row = left ? i : i - leftCount;
        const float x = left ? 20 : kViewWidth - 20 - kChipWidth;
        // Centres the column on 390, the middle of the board area: 5 chips take 5 × 66 + 4 × 10 =
        // 370, so the first is at 390 - 185 = 205 and the next 76 lower.
        const float y =
            kMiddle -
            (kChipHeight * static_cast<float>(inColumn) + kGap * static_cast<float>(inColumn - 1)) / 2 +
            (kChipHeight + kGap) * static_cast<float>(row);
        const std::string name = "Prize " + std::to_string(i);
        Node& plate = kit.sprite(name, "memory/prize_chip.svg", {x, y, kChipWidth, kChipHeight}, Deck);
        kit.sprite(name + " Picture", data.pictures[i].art, {x + 13, y + 5, 42, 42}, Labels, &plate);
        kit.text(name + " Value", std::to_string(data.pictures[i].value),
                 kView.centre({x, y + 46, kChipWidth, 18}), 0.26f, kCream, Labels, &plate);
    }
}

// The result under the board: the prize and the back button, hidden until the game ends.
void buildResult(Kit& kit, Node& uiRoot, MemoryScoreInfo& info) {
    World& world = kit.world();
    // Over the hint, which it replaces.
    Node& end = kit.sprite("EndText", "memory/result_plate.svg", {14, 696, 441, 96}, Banner, &uiRoot);
    kit.text("YouWin Caption", "YOU WIN", kView.centre({30, 706, 250, 30}), 0.36f, kGold, BannerText, &end);
    info.youWinText = &kit.text("YouWinText", "0 coins", kView.centre({30, 738, 250, 44}), 0.62f,
                                Color::white(), BannerText, &end);
    Node& back = kit.button({.name = "Back",
                             .label = "COLLECT",
                             .position = kView.centre({290, 716, 150, 58}),
                             .size = kView.size(150, 58),
                             .order = BannerText,
                             .action = {},  // the scene's LoadLevelButton below
                             .art = "flow/gold_plate",
                             .labelHeight = 0.36f},
                            &end);
    auto& level = back.add<behaviours::LoadLevelButton>();
    level.LevelName = handoff::DefData::mainScene;
    // The click and BackKey both end in this component's Back, so they leave the scene the same
    // way.
    back.get<platform::UiButton>()->onClick = [&level] { level.Back(); };
    // Hiding the plate hides its children too, and also keeps BackKey quiet until GameFinished
    // shows it.
    end.setActive(false);
    info.endtexton = &end;
    world.find("UI Root")->add<BackKey>().backButton = &back;
}

void buildRefused(World& world, const std::string& error) {
    platform::log::warning(
        "MemoryGame: the board is refused, so the game goes back to the machine with nothing won: " + error);
    buildCamera(world);
    scenekit::returnAtStart(world, handoff::DefData::mainScene);
}

}  // namespace

void buildMemoryGame(World& world) {
    const platform::Services& services = world.services();
    std::string error;
    const std::optional<BoardData> data = loadBoard(services.assets->path(kBoardFile), error);
    if (!data) {
        buildRefused(world, error);
        return;
    }
    Kit kit(world, kView);
    Node& camera = buildCamera(world);
    camera.add<Logic>();
    auto& shuffle = camera.add<Shuffle>();
    camera.add<ClickController>();
    auto& chime = camera.add<platform::SoundPlayer>();
    chime.clip = clipOf(world, "card_pair.wav");
    chime.volume = 0.7f;
    camera.get<Logic>()->pairSound = &camera;

    kit.sprite("Background", "memory/background.svg", {0, 0, kViewWidth, 800}, Back);
    Node& title = kit.sprite("Title", "memory/title_plate.svg", {34, 8, 400, 74}, Deck);
    kit.text("Title Text", "MEMORY BONUS", title.position() + glm::vec3(0, 0.05f, 0), 0.62f, kCream, Labels,
             &title);
    buildPrizeColumns(kit, *data);
    Node& hint = kit.sprite("Hint", "memory/hint_plate.svg", {14, 696, 441, 96}, Deck);
    kit.text("Hint Text", "TURN THE CARDS", kView.centre({14, 712, 441, 30}), 0.4f, kGold, Labels, &hint);
    kit.text("Hint Line", "Three of a picture wins its coins", kView.centre({14, 748, 441, 28}), 0.3f, kPink,
             Labels, &hint);

    shuffle.memorycard = cardTemplate(clipOf(world, "card_flip.wav"));
    // Uses the same count as the deal, three per picture, so the fitted layout is the one Shuffle
    // fills.
    shuffle.board = &buildBoard(world, data->pictures.size() * kCopies);
    // Both lists grow together, so a picture and its coins share an index and Shuffle's size check
    // passes.
    for (const Picture& picture : data->pictures) {
        shuffle.cards.push_back(Sprite{picture.art, kPictureSize});
        shuffle.value.push_back(picture.value);
    }

    Node& uiRoot = world.create("UI Root");
    auto& info = uiRoot.add<MemoryScoreInfo>();
    auto& fanfare = uiRoot.add<platform::SoundPlayer>();
    // GameFinished plays this through the SoundPlayer on its own node.
    fanfare.clip = clipOf(world, "memory_win.wav");
    buildResult(kit, uiRoot, info);
}

}  // namespace memory
