// The pick bonus (a board of chests inside this scene), the offer that starts a bonus after a
// number of spins, and the scatter spins the machine plays by itself.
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

BonusObjectValue* prizeOf(const BonusItemInfo& chest) {
    return chest.object ? chest.object->get<BonusObjectValue>() : nullptr;
}

void enableChest(const BonusItemInfo& chest, bool enabled) {
    if (!chest.object) return;
    if (auto* renderer = chest.object->get<platform::SpriteView>()) renderer->enabled = enabled;
    if (auto* box = chest.object->get<platform::HitBox>()) box->enabled = enabled;
}

platform::SoundPlayer* soundOf(const NodeRef& node) {
    return node ? node->get<platform::SoundPlayer>() : nullptr;
}

}  // namespace

// [SECTION] the bonus-spin offer

void VegasDudur::BonusSpinWin() {
    // Accepted while another bonus game runs, the offer's turn of the rotation would be lost:
    // it stays open until that game is over.
    if (userData != nullptr && userData->inBonusGame) return;
    tempBonusState = 3;
    CallBonus();
    show(BonusSpinPanel, false);
    if (userData != nullptr) userData->counterBonus = 0;
    LightenButtons();
}

// [SECTION] the board

void VegasDudur::RandomArrangement(std::vector<float>& values) {
    dudur::RandomArrangement(values, *services().random);
}

void VegasDudur::playSlot(std::size_t slot, const NodeRef& source) {
    if (slot >= audioInfo.size() || !audioInfo[slot].audioClip) return;
    if (platform::SoundPlayer* player = soundOf(source))
        player->playOnce(audioInfo[slot].audioClip, audioInfo[slot].audioVolume);
}

void VegasDudur::showBoardCamera(bool board) {
    if (slotCamera)
        if (auto* camera = slotCamera->get<platform::Camera>()) camera->enabled = !board;
    show(bonusInfo.bonusCamera, board);
}

platform::Routine VegasDudur::BonusFade() {
    if (userData == nullptr) co_return;
    if (bonusInfo.bonusItemInfo.empty()) {
        platform::log::warning(
            "VegasDudur: the machine authors no chests, so the pick bonus has nothing to open");
        picks = 0;
        co_return;
    }
    userData->inBonusGame = true;
    show(scatterObject, false);
    platform::setText(bonusInfo.bonusAmountText, std::to_string(tempBonusState));
    platform::setText(bonusWinningsText, "0");
    show(bonusInfo.bonusInfoParent, true);
    RandomArrangement(bonusInfo.winningAmounts);
    // Owed from the board's first moment; the bet cannot change while a bonus game runs.
    userData->setPendingPickBonus(owedByBoard(0, picks, chestValues(bonusInfo.winningAmounts, betPerLine())));
    if (platform::SoundPlayer* own = ownAudio(); own != nullptr && own->isPlaying()) own->stop();
    playSlot(3, specialAudio);
    if (bonusInfo.bonusText)
        if (auto* word = bonusInfo.bonusText->get<platform::FrameAnimation>()) word->play("ShowBonusWord");
    co_await platform::seconds(3.1f);

    tempBonusState = 0;
    displayWinningEffects = false;
    if (coinShower)
        if (auto* emitter = coinShower->get<platform::ParticleEmitter>()) emitter->emitting = false;
    for (const LineInfo& line : linesInfo.lineInfo) show(line.lineParent, false);
    fadeValue = 0;
    userData->fluxCoins = userData->coins;
    userData->UpdateUserInfo();
    for (const ReelInfo& reel : reelInfo) show(reel.reel, false);
    playSlot(4, specialAudio);
    if (bonusInfo.bonusBackground) {
        if (auto* lights = bonusInfo.bonusBackground->get<platform::FrameAnimation>())
            lights->play("BonusStart");
        if (platform::SoundPlayer* music = soundOf(bonusInfo.bonusBackground);
            music != nullptr && audioInfo.size() > 5) {
            music->clip = audioInfo[5].audioClip;
            music->loop = true;
            music->volume = 0;  // the fade brings it in
            music->play();
        }
    }
    for (std::size_t i = 0; i < bonusInfo.bonusItemInfo.size(); ++i) {
        enableChest(bonusInfo.bonusItemInfo[i], true);
        if (BonusObjectValue* prize = prizeOf(bonusInfo.bonusItemInfo[i]))
            prize->Value =
                i < bonusInfo.winningAmounts.size() ? bonusInfo.winningAmounts[i] * betPerLine() : 0;
    }
    co_await platform::seconds(0.5f);

    showBoardCamera(true);
}

void VegasDudur::ClickBonus(glm::vec2 screen) {
    const Node* cameraNode = bonusInfo.bonusCamera.get();
    const auto* camera = cameraNode != nullptr ? cameraNode->get<platform::Camera>() : nullptr;
    if (camera == nullptr) return;
    const auto hit = platform::raycast(world(), camera->rayThrough(screen, *services().display), 100.0f);
    if (!hit || hit->node->tag != "Item") return;
    const auto chest =
        std::find_if(bonusInfo.bonusItemInfo.begin(), bonusInfo.bonusItemInfo.end(),
                     [&](const BonusItemInfo& item) { return item.object.get() == hit->node; });
    BonusObjectValue* prize = chest != bonusInfo.bonusItemInfo.end() ? prizeOf(*chest) : nullptr;
    if (prize == nullptr) return;

    playSlot(6, bonusInfo.bonusCamera);
    bonusWinnings += prize->Value;
    prize->displayValue = true;
    if (auto* renderer = hit->node->get<platform::SpriteView>()) {
        closedChest = renderer->sprite;
        renderer->sprite = openChest;
    }
    if (auto* box = hit->node->get<platform::HitBox>()) box->enabled = false;
    picks -= 1;
    platform::setText(bonusInfo.bonusAmountText, std::to_string(picks));
    platform::setText(bonusWinningsText, platform::generalNumber(bonusWinnings));
    storeWhatTheBoardOwes();
    startRoutine(CheckPicks());
}

void VegasDudur::storeWhatTheBoardOwes() {
    if (userData == nullptr) return;
    std::vector<float> closed;
    for (const BonusItemInfo& chest : bonusInfo.bonusItemInfo)
        if (const BonusObjectValue* prize = prizeOf(chest); prize != nullptr && !prize->displayValue)
            closed.push_back(prize->Value);
    userData->setPendingPickBonus(owedByBoard(bonusWinnings, picks, closed));
}

platform::Routine VegasDudur::CheckPicks() {
    if (picks != 0) co_return;
    co_await platform::seconds(1.0f);
    startRoutine(EndBonusGame());
}

platform::Routine VegasDudur::EndBonusGame() {
    picks = 0;
    if (userData != nullptr && userData->winDoubleBet) setDefaultButtonLeaderBoard();
    show(bonusInfo.bonusInfoParent, false);
    for (BonusItemInfo& chest : bonusInfo.bonusItemInfo) {
        enableChest(chest, false);
        if (BonusObjectValue* prize = prizeOf(chest)) prize->displayValue = true;
    }
    co_await platform::seconds(2.0f);

    for (BonusItemInfo& chest : bonusInfo.bonusItemInfo) {
        if (BonusObjectValue* prize = prizeOf(chest)) prize->displayValue = false;
        chest.valueOpacity = 0;
    }
    if (bonusInfo.bonusBackground)
        if (auto* lights = bonusInfo.bonusBackground->get<platform::FrameAnimation>();
            lights != nullptr && lights->hasClip("BonusEnd"))
            lights->play("BonusEnd");
    playSlot(7, specialAudio);
    co_await platform::seconds(0.3f);

    if (userData != nullptr) {
        userData->inBonusGame = false;
        userData->winDoubleBet = false;
    }
    showBoardCamera(false);
    fadeValue = 1;
    {
        // The credit and the end of what the board owes are one commit: a kill pays it once.
        const platform::StoreBatch credit(*services().store);
        AddCoins(bonusWinnings, true);
        if (userData != nullptr) userData->setPendingPickBonus(0);
    }
    displayWinningEffects = true;
    bonusWinnings = 0;
    UpdateText();
    if (platform::SoundPlayer* music = soundOf(bonusInfo.bonusBackground);
        music != nullptr && music->isPlaying())
        music->stop();
    for (const ReelInfo& reel : reelInfo) show(reel.reel, true);
    CloseChest();
    if (userData != nullptr) {
        userData->interstitialBonusCounter += 1;
        if (userData->interstitialBonusCounter > 0) {
            userData->interstitialBonusCounter = 0;
            InterstitialAds();
        }
    }
    co_await platform::seconds(0.3f);
}

void VegasDudur::CloseChest() {
    for (const BonusItemInfo& chest : bonusInfo.bonusItemInfo)
        if (chest.object)
            if (auto* renderer = chest.object->get<platform::SpriteView>()) renderer->sprite = closedChest;
}

void VegasDudur::fadeBoard() {
    const float step = frameTime();
    auto towards = [step](float from, float to) {
        return from < to ? std::min(to, from + step) : std::max(to, from - step);
    };
    for (const NodeRef& object : bonusInfo.fadeObjects)
        if (object)
            if (auto* renderer = object->get<platform::SpriteView>())
                renderer->color.a = towards(renderer->color.a, fadeValue);
    if (userData == nullptr || !userData->inBonusGame) return;
    if (platform::SoundPlayer* music = soundOf(bonusInfo.bonusBackground))
        music->setVolume(towards(music->volume, 1 - fadeValue));
}

void VegasDudur::gui() {
    if (userData == nullptr || !userData->inBonusGame || !bonusInfo.bonusCamera) return;
    const auto* camera = bonusInfo.bonusCamera->get<platform::Camera>();
    if (camera == nullptr) return;
    const platform::Display& display = *services().display;
    platform::Gui& gui = *services().gui;
    // A canvas of the reference screen: its units are the labels' screen pixels at native_width.
    gui.beginCanvas(platform::Display::kReference, platform::GuiSkin{});
    const float d = platform::Display::kReference.x / native_width;
    for (BonusItemInfo& chest : bonusInfo.bonusItemInfo) {
        const BonusObjectValue* prize = prizeOf(chest);
        if (prize == nullptr || !prize->displayValue) continue;
        const glm::vec2 centre = display.toReference(camera->toScreen(chest.object->position(), display));
        chest.valueOpacity += (1 - chest.valueOpacity) * std::clamp(frameTime(), 0.0f, 1.0f);
        platform::GuiLabelStyle style;
        style.align = platform::GuiAlign::Center;
        style.wrap = false;
        style.fontSize = std::floor(24 * d);
        const platform::GuiRect rect{centre.x - 50 * d, centre.y - 40 * d, 100 * d, 80 * d};
        const std::string text = platform::generalNumber(prize->Value);
        style.color = platform::Color{0, 0, 0, 1};
        for (const glm::vec2 offset : {glm::vec2(-1, 0), glm::vec2(1, 0), glm::vec2(0, -1), glm::vec2(0, 1)})
            gui.label({rect.x + offset.x, rect.y + offset.y, rect.w, rect.h}, text, style);
        // Alpha 0 would read as the skin's colour, so a label not yet faded in at all is left out.
        if (chest.valueOpacity <= 0) continue;
        style.color = platform::Color{1, 1, 1, chest.valueOpacity};
        gui.label(rect, text, style);
    }
    gui.endCanvas();
}

// [SECTION] scatter spins

void VegasDudur::driveScatterSpins() {
    if (userData == nullptr || userData->scattersLeft <= 0) return;
    const std::string left = std::to_string(userData->scattersLeft);
    if (platform::textOf(scatterCountObject) != left) platform::setText(scatterCountObject, left);
    if (!userData->inBonusGame && tempBonusState == 0) EngageScatters();
}

void VegasDudur::EngageScatters() {
    if (userData == nullptr) return;
    if (!shown(scatterObject)) show(scatterObject, true);
    if (spinning) {
        scatterTimer = 3;
        return;
    }
    if (userData->inBonusGame) return;
    scatterTimer -= frameTime();
    if (scatterTimer >= 0) return;
    startRoutine(Spin(0));
    scatterTimer = 3;
    userData->scattersLeft -= 1;
    if (userData->scattersLeft == 0) show(scatterObject, false);
}

}  // namespace dudur
