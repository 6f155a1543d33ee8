// The wheel scene's interface and its free-spin timer.
// [SECTION] the coin counter and the hand-off
// [SECTION] the spin buttons
// [SECTION] the free-spin timer
// [SECTION] the theme selector and the coin-change line
#include "wheel/ui_manager.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/audio/sound_player.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"
#include "profile/prefs_codec.h"
#include "wheel/spin_wheel.h"

namespace wheel {
namespace {

const platform::Color kDimmed{0.45f, 0.42f, 0.55f, 0.8f};

// Every art file of one skin folder, in file-name order: the theme picks by position.
std::vector<platform::Sprite> skinFolder(const platform::Assets& assets, const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(assets.artRoot()) / folder, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().extension() == ".svg") files.push_back(folder + "/" + it->path().filename().string());
    std::sort(files.begin(), files.end());
    if (files.empty()) platform::log::warning("UIManager: no skins in " + assets.artRoot() + "/" + folder);
    std::vector<platform::Sprite> skins;
    for (const std::string& file : files) skins.push_back(platform::Sprite{file, {1, 1}});
    return skins;
}

std::string signedAmount(int amount) { return (amount > 0 ? "+" : "") + std::to_string(amount); }

}  // namespace

// [SECTION] the coin counter and the hand-off

void UIManager::Coins(int value) {
    purse_.coins = value;
    platform::setText(coinsText, std::to_string(value));
}

void UIManager::created() {
    platform::KeyValueStore& store = *services().store;
    int stored = store.getInt(COINS_COUNT, kFirstCoins);
    // A damaged counter must neither go below zero nor overflow when a prize is added.
    if (stored < 0 || stored > kMostCoins) {
        const int repaired = stored < 0 ? 0 : kMostCoins;
        platform::log::warning("UIManager: " + std::string(COINS_COUNT) + " holds " + std::to_string(stored) +
                            ", which no play makes; the counter starts at " + std::to_string(repaired));
        stored = repaired;
    }
    Coins(stored);
    showHandOff();
    loadSkins();
    SetTurnType();
    const bool paid = spinTurnType != TurnType::FreeOnly;
    setButton(spinBtnPaid, paid, paid && IsPaidTurnPossible());
    setButton(spinBtnFree, spinTurnType == TurnType::FreeOnly, true);
    if (paid) platform::setText(paidTurnCostText, "-" + std::to_string(setup->spinTurnCost));
    if (spinBtnFree) spinBtnFree->get<platform::UiButton>()->onClick = [this] { OnClickFreeSpin(); };
    if (spinBtnPaid) spinBtnPaid->get<platform::UiButton>()->onClick = [this] { OnClickPaidSpin(); };
    spinTimer->show(spinTurnType == TurnType::Both);
}

void UIManager::loadSkins() {
    const platform::Assets& assets = *services().assets;
    chunkSp = skinFolder(assets, "wheel/Skins/Chunk");
    dotSp = skinFolder(assets, "wheel/Skins/Dot");
    circleBorderSp = skinFolder(assets, "wheel/Skins/Border");
    arrowSp = skinFolder(assets, "wheel/Skins/BgArrow");
}

// The counter is written the moment it changes, with the hand-off it goes with: a run killed
// after a paid turn keeps both the price taken and what the slot machine owes for it.
void UIManager::ManipulateCoins(int val) {
    const platform::StoreBatch change(*services().store);
    platform::setText(animTextCost, std::string(val >= 1 ? "+" : "") + " " + std::to_string(val));
    platform::setText(collectText, " " + std::to_string(val) + " COINS");
    if (_animCost) {
        _animCost->setActive(true);
        if (auto* rising = _animCost->get<RisingText>()) rising->replay();
    }
    wheelScore.setCoins(static_cast<float>(val));
    purse_.change(val);
    Coins(purse_.coins);
    storeCoins();
    showHandOff();
}

// The balance gets the hand-off, the visit's last coin change alone; the counter stays here.
void UIManager::showHandOff() {
    const int change = static_cast<int>(wheelScore.getCoins());
    platform::setText(balanceText, change == 0 ? std::string("YOUR BALANCE UNCHANGED")
                                               : "YOUR BALANCE " + signedAmount(change));
    platform::setText(keptText, "THE WHEEL KEEPS ITS " + std::to_string(purse_.coins));
}

// The spin's slice is drawn as it starts: its prize is committed then, shown when the wheel rests,
// so a run killed while the wheel turns still owes what the turn won.
void UIManager::commitSpin() {
    const RewardItem& reward = setup->rewarItem[static_cast<std::size_t>(wheel->targetSlice)];
    if (!paysCoins(reward)) return;
    const platform::StoreBatch ahead(*services().store);
    wheelScore.setCoins(static_cast<float>(reward.rewardQuantity));
    services().store->setInt(COINS_COUNT, purse_.coins + reward.rewardQuantity);
}

void UIManager::storeCoins() { services().store->setInt(COINS_COUNT, purse_.coins); }

// Every change is already written as it happens (a turn's prize ahead of its showing, which
// writing the counter shown here would undo): a pause only makes sure it is on the disk.
void UIManager::paused() { services().store->flush(); }

void UIManager::playWin() {
    if (auto* player = node().get<platform::SoundPlayer>()) player->playOnce(winSound);
}

// [SECTION] the spin buttons

void UIManager::setButton(const platform::NodeRef& button, bool shown, bool interactable) {
    if (!button) return;
    button->setActive(shown);
    button->get<platform::UiButton>()->interactable = interactable;
    if (auto* plate = button->get<platform::SpriteView>())
        plate->color = interactable ? platform::Color::white() : kDimmed;
}

// A press while the wheel turns would start nothing: the free spin would be spent, the price taken.
void UIManager::OnClickFreeSpin() {
    if (wheel->spinning) return;
    setButton(spinBtnFree, false, false);
    wheel->StartSpin();
    commitSpin();
}

void UIManager::OnClickPaidSpin() {
    if (wheel->spinning || !purse_.canPay(setup->spinTurnCost)) return;
    ManipulateCoins(-setup->spinTurnCost);
    setButton(spinBtnPaid, true, false);
    wheel->StartSpin();
    commitSpin();
}

void UIManager::SpinCompleted() {
    refreshSpinButtons();
    if (spinTurnType == TurnType::Both) spinTimer->show(true);
}

void UIManager::refreshSpinButtons() {
    switch (spinTurnType) {
        case TurnType::PaidOnly:
        case TurnType::Both:
            setButton(spinBtnPaid, true, IsPaidTurnPossible());
            break;
        case TurnType::FreeOnly:
            // Stays hidden: a visit in this mode has one spin.
            if (spinBtnFree) spinBtnFree->get<platform::UiButton>()->interactable = true;
            break;
    }
}

void UIManager::ActivateFreeSpin() {
    setButton(spinBtnFree, true, true);
    if (spinBtnPaid) spinBtnPaid->setActive(false);
}

// [SECTION] the free-spin timer

void SpinTurnTimer::show(bool active) {
    node().setActive(active);
    if (active) becameActive();
}

// The stamp is the last grant, or the first time the timer ran; it is written when it changes, so
// neither a restart nor a kill sets the 30 minutes back.
void SpinTurnTimer::becameActive() {
    platform::KeyValueStore& store = *services().store;
    const platform::TimePoint now = services().wallClock->now();
    if (!store.hasKey(TIMER_KEY)) {
        timeStamp = now;
        storeStamp();
        return;
    }
    const std::string text = store.getString(TIMER_KEY);
    if (const auto parsed = profile::decodeTime(text)) {
        timeStamp = *parsed;
    } else {
        platform::log::warning("SpinTurnTimer: " + std::string(TIMER_KEY) + " holds \"" + text +
                            "\", which is no date; the free spin is due now");
        timeStamp = now - nextFreeTurn;
    }
    // A clock set back must not make the wait longer than one full turn.
    if (timeStamp > now) {
        platform::log::warning(
            "SpinTurnTimer: the last free spin lies in the future (the clock went back); "
            "counting from now");
        timeStamp = now;
        storeStamp();
    }
}

void SpinTurnTimer::perFrame() {
    const auto since =
        std::chrono::duration_cast<std::chrono::seconds>(services().wallClock->now() - timeStamp);
    remainingTime = nextFreeTurn - since;
    platform::setText(timerText, timerLine(std::max(remainingTime, std::chrono::seconds(0))));
    // Offered once the wheel is still, so a spin's end does not hide it again.
    if (remainingTime <= std::chrono::seconds(0) && !ui->wheel->spinning) ActivateFreeSpin();
}

void SpinTurnTimer::ActivateFreeSpin() {
    timeStamp = services().wallClock->now();
    storeStamp();
    ui->ActivateFreeSpin();
    show(false);
}

void SpinTurnTimer::storeStamp() {
    std::string text;
    profile::setTimePrefs(*services().store, TIMER_KEY, timeStamp, text);
}

// The stamp is written whenever it changes.
void SpinTurnTimer::paused() {
    if (node().isActive()) services().store->flush();
}

std::string SpinTurnTimer::timerLine(std::chrono::seconds remaining) {
    const long long total = remaining.count();
    char line[64];
    std::snprintf(line, sizeof line, "Next Free Spin: %lld:%02lld:%02lld", (total / 3600) % 24,
                  (total / 60) % 60, total % 60);
    return line;
}

// [SECTION] the theme selector and the coin-change line

void ThemeDropDown::gui() {
    platform::Gui& gui = *services().gui;
    platform::GuiSkin skin;
    skin.fontSize = 15;
    skin.rounding = 8;
    gui.beginCanvas({480, 800}, skin);
    if (gui.button(rect,
                   "THEME: " + (options.empty() ? std::string() : options[static_cast<std::size_t>(value)])))
        open = !open;
    if (open) {
        for (std::size_t i = 0; i < options.size(); ++i) {
            const platform::GuiRect entry{rect.x, rect.y + rect.h * static_cast<float>(i + 1), rect.w,
                                          rect.h};
            if (!gui.button(entry, options[i])) continue;
            open = false;
            value = static_cast<int>(i);
            if (onValueChanged) onValueChanged(value);
        }
    }
    gui.endCanvas();
}

void RisingText::replay() {
    if (age_ < 0) home_ = node().localPosition;
    node().localPosition = home_;
    age_ = 0;
}

void RisingText::perFrame() {
    if (age_ < 0) return;
    age_ += frameTime();
    const float done = std::min(age_ / seconds, 1.0f);
    node().localPosition = home_ + glm::vec3(0, rise * done, 0);
    if (auto* text = node().get<platform::TextView>()) text->color.a = 1.0f - done * done;
    if (done < 1.0f) return;
    node().localPosition = home_;
    node().setActive(false);
    age_ = -1;
}

}  // namespace wheel
