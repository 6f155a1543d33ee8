/*
 * Plays the pick bonus from the fade to the chest board through to the credit of its winnings.
 * BonusFade puts the prizes on the chests, ClickBonus opens one and starts CheckPicks, and the
 * pick that leaves none leads to EndBonusGame, which reveals the rest, pays and brings the reels
 * back. The stages share picks_, which must be set before BonusFade runs, bonusWinnings_ and the
 * user's inBonusGame. What the board owes is stored at its start and after each pick, until the
 * credit clears it. perFrame and gui only follow this state.
 */
#include "dudur/pick_board.h"

#include <algorithm>

#include "dudur/machine/pick_bonus.h"
#include "dudur/vegas_dudur.h"
#include "platform/audio/sound_player.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/gui/gui.h"
#include "platform/physics/collider.h"
#include "platform/render/display.h"
#include "platform/store/store.h"
#include "profile/user_data.h"

namespace dudur {
namespace {

using platform::Node;
using platform::NodeRef;

// Null for a chest without a node or a prize; such a chest cannot be picked and is owed nothing.
BonusObjectValue* prizeOf(const BonusItemInfo& chest) {
    return chest.object ? chest.object->get<BonusObjectValue>() : nullptr;
}

// Picture and hit box switch together, so a chest out of sight takes no press.
void enableChest(const BonusItemInfo& chest, bool enabled) {
    if (!chest.object) return;
    if (auto* renderer = chest.object->get<platform::SpriteView>()) renderer->enabled = enabled;
    if (auto* box = chest.object->get<platform::HitBox>()) box->enabled = enabled;
}

platform::SoundPlayer* soundOf(const NodeRef& node) {
    return node ? node->get<platform::SoundPlayer>() : nullptr;
}

}  // namespace

void PickBoard::RandomArrangement(std::vector<float>& values) {
    dudur::RandomArrangement(values, *machine_.services().random);
}

void PickBoard::playSlot(std::size_t slot, const NodeRef& source) {
    const std::vector<AudioInfo>& sounds = machine_.audioInfo;
    // A slot beyond the authored sounds, or one without a clip, stays silent.
    if (slot >= sounds.size() || !sounds[slot].audioClip) return;
    if (platform::SoundPlayer* player = soundOf(source))
        player->playOnce(sounds[slot].audioClip, sounds[slot].audioVolume);
}

void PickBoard::showBoardCamera(bool board) {
    if (machine_.slotCamera)
        if (auto* camera = machine_.slotCamera->get<platform::Camera>()) camera->enabled = !board;
    VegasDudur::show(scene_.bonusInfo.bonusCamera, board);
}

void PickBoard::showBonusWord() {
    if (scene_.bonusInfo.bonusText)
        if (auto* word = scene_.bonusInfo.bonusText->get<platform::FrameAnimation>())
            word->play("ShowBonusWord");
}

void PickBoard::hidePickingHint() { VegasDudur::show(scene_.bonusInfo.bonusInfoParent, false); }

platform::Routine PickBoard::BonusFade() {
    profile::UserData* user = machine_.userData;
    BonusInfo& board = scene_.bonusInfo;
    if (user == nullptr) co_return;
    // Leaving before inBonusGame is set keeps the machine in play, and clearing picks_ lets none
    // carry over.
    if (board.bonusItemInfo.empty()) {
        platform::log::warning(
            "VegasDudur: the machine authors no chests, so the pick bonus has nothing to open");
        picks_ = 0;
        co_return;
    }
    user->inBonusGame = true;
    VegasDudur::show(machine_.scatterObject, false);
    platform::setText(board.bonusAmountText, std::to_string(machine_.tempBonusState));
    platform::setText(scene_.bonusWinningsText, "0");
    VegasDudur::show(board.bonusInfoParent, true);
    // Shuffles the scene's own list in place, so it must come before the chests take their prizes
    // below. The amount owed goes by the average and not the order: factors 10, 20 and 30 at a bet
    // of 2 per line average 40, so three picks owe 120.
    RandomArrangement(board.winningAmounts);
    // Owed from the board's first moment; the bet cannot change while a bonus game runs.
    user->setPendingPickBonus(
        owedByBoard(0, picks_, chestValues(board.winningAmounts, machine_.betPerLine())));
    machine_.stopSpinSound();
    playSlot(3, machine_.specialAudio);
    showBonusWord();
    co_await platform::seconds(3.1f);

    machine_.tempBonusState = 0;
    machine_.stopWinEffects();
    for (const LineInfo& line : machine_.paylines()) VegasDudur::show(line.lineParent, false);
    // From here perFrame takes the fade objects towards alpha 0 and the board's music towards full
    // volume.
    fadeValue_ = 0;
    user->fluxCoins = user->coins;
    user->UpdateUserInfo();
    machine_.showReels(false);
    playSlot(4, machine_.specialAudio);
    if (board.bonusBackground) {
        if (auto* lights = board.bonusBackground->get<platform::FrameAnimation>()) lights->play("BonusStart");
        // Slot 5 becomes the player's own looping clip instead of going through playSlot, so its
        // index is checked here.
        if (platform::SoundPlayer* music = soundOf(board.bonusBackground);
            music != nullptr && machine_.audioInfo.size() > 5) {
            music->clip = machine_.audioInfo[5].audioClip;
            music->loop = true;
            music->volume = 0;  // the fade brings it in
            music->play();
        }
    }
    // Chest i takes the shuffled factor i times the bet per line, so a factor of 15 at bet 2 holds
    // 30; a chest beyond the list holds 0.
    for (std::size_t i = 0; i < board.bonusItemInfo.size(); ++i) {
        enableChest(board.bonusItemInfo[i], true);
        if (BonusObjectValue* prize = prizeOf(board.bonusItemInfo[i]))
            prize->Value =
                i < board.winningAmounts.size() ? board.winningAmounts[i] * machine_.betPerLine() : 0;
    }
    co_await platform::seconds(0.5f);

    showBoardCamera(true);
}

void PickBoard::ClickBonus(glm::vec2 screen) {
    BonusInfo& board = scene_.bonusInfo;
    const Node* cameraNode = board.bonusCamera.get();
    const auto* camera = cameraNode != nullptr ? cameraNode->get<platform::Camera>() : nullptr;
    if (camera == nullptr) return;
    const platform::Services& services = machine_.services();
    const auto hit =
        platform::raycast(machine_.world(), camera->rayThrough(screen, *services.display), 100.0f);
    // The tag is not enough: the node must also be one of this board's chests and carry a prize.
    if (!hit || hit->node->tag != "Item") return;
    const auto chest =
        std::find_if(board.bonusItemInfo.begin(), board.bonusItemInfo.end(),
                     [&](const BonusItemInfo& item) { return item.object.get() == hit->node; });
    BonusObjectValue* prize = chest != board.bonusItemInfo.end() ? prizeOf(*chest) : nullptr;
    if (prize == nullptr) return;

    playSlot(6, board.bonusCamera);
    bonusWinnings_ += prize->Value;
    // This flag marks the chest as opened: gui draws its prize, storeWhatItOwes leaves it out of
    // the closed ones and EndBonusGame counts it as picked.
    prize->displayValue = true;
    if (auto* renderer = hit->node->get<platform::SpriteView>()) {
        // The closed picture is saved before it is replaced. CloseChest gives this one picture to
        // every chest, so all of them must share it.
        scene_.closedChest = renderer->sprite;
        renderer->sprite = scene_.openChest;
    }
    // An opened chest takes no second press.
    if (auto* box = hit->node->get<platform::HitBox>()) box->enabled = false;
    picks_ -= 1;
    platform::setText(board.bonusAmountText, std::to_string(picks_));
    platform::setText(scene_.bonusWinningsText, platform::generalNumber(bonusWinnings_));
    // Reads the winnings, the opened flags and picks_, so it must follow all three changes.
    storeWhatItOwes();
    machine_.startRoutine(CheckPicks());
}

void PickBoard::storeWhatItOwes() {
    if (machine_.userData == nullptr) return;
    std::vector<float> closed;
    for (const BonusItemInfo& chest : scene_.bonusInfo.bonusItemInfo)
        if (const BonusObjectValue* prize = prizeOf(chest); prize != nullptr && !prize->displayValue)
            closed.push_back(prize->Value);
    // With 40 won, two picks left and closed chests of 10, 20 and 60, the average is 30 and the
    // board owes 40 + 60 = 100.
    machine_.userData->setPendingPickBonus(owedByBoard(bonusWinnings_, picks_, closed));
}

platform::Routine PickBoard::CheckPicks() {
    // Started after every pick, but only a count of 0 goes on, after a second in which the last
    // prize can be seen.
    if (picks_ != 0) co_return;
    co_await platform::seconds(1.0f);
    machine_.startRoutine(EndBonusGame());
}

platform::Routine PickBoard::EndBonusGame() {
    BonusInfo& board = scene_.bonusInfo;
    picks_ = 0;
    if (machine_.userData != nullptr && machine_.userData->winDoubleBet)
        machine_.setDefaultButtonLeaderBoard();
    VegasDudur::show(board.bonusInfoParent, false);
    std::vector<bool> picked;
    for (BonusItemInfo& chest : board.bonusItemInfo) {
        enableChest(chest, false);
        BonusObjectValue* prize = prizeOf(chest);
        // Noted before the flag is raised, because raising it on every chest is what makes gui
        // show the missed prizes too.
        picked.push_back(prize != nullptr && prize->displayValue);
        if (prize != nullptr) prize->displayValue = true;
    }
    showResult(picked);
    co_await platform::seconds(2.0f);

    // Resets flags and opacity, so on the next visit the chests count as closed and their labels
    // fade in afresh.
    for (BonusItemInfo& chest : board.bonusItemInfo) {
        if (BonusObjectValue* prize = prizeOf(chest)) prize->displayValue = false;
        chest.valueOpacity = 0;
    }
    if (board.bonusBackground)
        if (auto* lights = board.bonusBackground->get<platform::FrameAnimation>();
            lights != nullptr && lights->hasClip("BonusEnd"))
            lights->play("BonusEnd");
    playSlot(7, machine_.specialAudio);
    co_await platform::seconds(0.3f);

    profile::UserData* user = machine_.userData;
    if (user != nullptr) {
        // gui stops drawing prizes and perFrame stops steering the music once this is false, so
        // the music is stopped outright below.
        user->inBonusGame = false;
        user->winDoubleBet = false;
    }
    showBoardCamera(false);
    hideResult();
    fadeValue_ = 1;
    {
        // The credit and the end of what the board owes are one commit: a kill pays it once.
        const platform::StoreBatch credit(*machine_.services().store);
        machine_.AddCoins(bonusWinnings_, true);
        if (user != nullptr) user->setPendingPickBonus(0);
    }
    machine_.displayWinningEffects = true;
    // Cleared only after the credit has read it; BonusFade does not reset it, so the next board
    // relies on this.
    bonusWinnings_ = 0;
    machine_.UpdateText();
    if (platform::SoundPlayer* music = soundOf(board.bonusBackground); music != nullptr && music->isPlaying())
        music->stop();
    machine_.showReels(true);
    CloseChest();
    if (user != nullptr) {
        user->interstitialBonusCounter += 1;
        // A counter at 0 rises to 1 and passes at once, so from 0 every finished board calls
        // InterstitialAds.
        if (user->interstitialBonusCounter > 0) {
            user->interstitialBonusCounter = 0;
            machine_.InterstitialAds();
        }
    }
    co_await platform::seconds(0.3f);
}

void PickBoard::showResult(const std::vector<bool>& picked) {
    constexpr platform::Color kMissed{0.55f, 0.5f, 0.65f, 1.0f};
    // Entry i of both lists stands for chest i, as picked was built in the order of the chests.
    for (std::size_t i = 0; i < scene_.revealed.size() && i < picked.size(); ++i) {
        const RevealedChest& chest = scene_.revealed[i];
        VegasDudur::show(chest.opened, true);
        if (chest.opened)
            if (auto* look = chest.opened->get<platform::SpriteView>())
                look->color = picked[i] ? platform::Color::white() : kMissed;
        VegasDudur::show(chest.picked, picked[i]);
    }
}

void PickBoard::hideResult() {
    for (const RevealedChest& chest : scene_.revealed) {
        VegasDudur::show(chest.opened, false);
        VegasDudur::show(chest.picked, false);
    }
}

void PickBoard::CloseChest() {
    // closedChest is what the latest pick saved, so this belongs after a board on which a chest
    // was opened.
    for (const BonusItemInfo& chest : scene_.bonusInfo.bonusItemInfo)
        if (chest.object)
            if (auto* renderer = chest.object->get<platform::SpriteView>())
                renderer->sprite = scene_.closedChest;
}

void PickBoard::perFrame() {
    const float step = machine_.frameTime();
    auto towards = [step](float from, float to) {
        // min and max stop the last step at the target: 0.98 with a step of 0.05 ends at 1. The
        // step is the frame time itself, so a full fade takes frame times adding up to 1.
        return from < to ? std::min(to, from + step) : std::max(to, from - step);
    };
    for (const NodeRef& object : scene_.bonusInfo.fadeObjects)
        if (object)
            if (auto* renderer = object->get<platform::SpriteView>())
                renderer->color.a = towards(renderer->color.a, fadeValue_);
    // The fade above also runs outside the bonus game, which is how the objects come back after
    // the board closes.
    if (machine_.userData == nullptr || !machine_.userData->inBonusGame) return;
    if (platform::SoundPlayer* music = soundOf(scene_.bonusInfo.bonusBackground))
        music->setVolume(towards(music->volume, 1 - fadeValue_));
}

void PickBoard::gui() {
    const BonusInfo& board = scene_.bonusInfo;
    if (machine_.userData == nullptr || !machine_.userData->inBonusGame || !board.bonusCamera) return;
    const auto* camera = board.bonusCamera->get<platform::Camera>();
    if (camera == nullptr) return;
    const platform::Display& display = *machine_.services().display;
    platform::Gui& gui = *machine_.services().gui;
    // A canvas of the reference screen: its units are the labels' screen pixels at native_width.
    gui.beginCanvas(platform::Display::kReference, platform::GuiSkin{});
    // Scales sizes given at native_width: a reference twice as wide makes d 2 and the font 48.
    const float d = platform::Display::kReference.x / native_width;
    const float frameTime = machine_.frameTime();
    for (BonusItemInfo& chest : scene_.bonusInfo.bonusItemInfo) {
        const BonusObjectValue* prize = prizeOf(chest);
        if (prize == nullptr || !prize->displayValue) continue;
        const glm::vec2 centre = display.toReference(camera->toScreen(chest.object->position(), display));
        // Covers a share of the remaining way each frame: at a frame time of 0.1 the opacity goes
        // 0, 0.1, 0.19. The clamp keeps a long frame from passing 1.
        chest.valueOpacity += (1 - chest.valueOpacity) * std::clamp(frameTime, 0.0f, 1.0f);
        platform::GuiLabelStyle style;
        style.align = platform::GuiAlign::Center;
        style.wrap = false;
        style.fontSize = std::floor(24 * d);
        const platform::GuiRect rect{centre.x - 50 * d, centre.y - 40 * d, 100 * d, 80 * d};
        const std::string text = platform::generalNumber(prize->Value);
        style.color = platform::Color{0, 0, 0, 1};
        // Four black copies, one unit off on each side, outline the number; they are opaque from
        // the first frame while the white one fades in.
        for (const glm::vec2 offset : {glm::vec2(-1, 0), glm::vec2(1, 0), glm::vec2(0, -1), glm::vec2(0, 1)})
            gui.label({rect.x + offset.x, rect.y + offset.y, rect.w, rect.h}, text, style);
        // Alpha 0 would read as the skin's colour, so a label not yet faded in at all is left out.
        if (chest.valueOpacity <= 0) continue;
        style.color = platform::Color{1, 1, 1, chest.valueOpacity};
        gui.label(rect, text, style);
    }
    gui.endCanvas();
}

}  // namespace dudur
