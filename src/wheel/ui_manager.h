#pragma once
// The wheel scene's interface: its own coin counter (kept in the store), the paid and free spin
// buttons by turn type, the theme skins, the coin-change line and the hand-off of the last coin
// change to the slot machine; and the timer that offers a free spin every 30 minutes of the
// wall clock.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "handoff/handoff.h"
#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/clock.h"
#include "platform/gui/gui.h"
#include "platform/render/components.h"
#include "wheel/rules/spin_wheel_setup.h"
#include "wheel/rules/wheel_rules.h"

namespace wheel {

class SpinWheel;
class UIManager;

class SpinTurnTimer : public platform::Behaviour {
public:
    static constexpr const char* TIMER_KEY = "TIMER_KEY";
    static constexpr std::chrono::seconds nextFreeTurn{30 * 60};

    UIManager* ui = nullptr;
    platform::NodeRef timerText;
    std::chrono::seconds remainingTime{0};
    platform::TimePoint timeStamp{};

    // The timer is on while its object is active.
    void show(bool active);
    void perFrame() override;
    void paused() override;
    void ActivateFreeSpin();
    // "Next Free Spin: H:MM:SS"
    static std::string timerLine(std::chrono::seconds remaining);

private:
    void becameActive();
    void storeStamp();
};

class UIManager : public platform::Behaviour {
public:
    static constexpr const char* COINS_COUNT = "COINS_COUNT";
    static constexpr int kFirstCoins = 3000;
    static constexpr int kMostCoins = static_cast<int>(handoff::kMostCoins);

    // Scene data.
    const SpinWheelSetup* setup = nullptr;
    SpinWheel* wheel = nullptr;
    SpinTurnTimer* spinTimer = nullptr;
    platform::NodeRef collectText, coinsText, paidTurnCostText, animTextCost, _animCost;
    // Beside the collect button: what it takes to the balance, and what stays with the wheel.
    platform::NodeRef balanceText, keptText;
    platform::NodeRef spinBtnFree, spinBtnPaid;
    std::vector<platform::Sprite> chunkSp, dotSp, circleBorderSp, arrowSp;  // by theme
    platform::SoundClip winSound;

    handoff::WheelScore wheelScore;
    TurnType spinTurnType = TurnType::FreeOnly;

    int Coins() const { return purse_.coins; }
    void Coins(int value);

    void created() override;
    void paused() override;

    void SetTurnType() { spinTurnType = turnTypeOf(setup->freeTurn, setup->paidTurn); }
    void OnClickFreeSpin();
    void OnClickPaidSpin();
    bool IsPaidTurnPossible() const { return purse_.canPay(setup->spinTurnCost); }
    void SpinCompleted();
    // The buttons a finished spin leaves: the paid one live exactly when the counter covers it.
    void refreshSpinButtons();
    void ManipulateCoins(int val);
    void ActivateFreeSpin();
    void playWin();

private:
    void loadSkins();
    void commitSpin();
    void storeCoins();
    void showHandOff();
    void setButton(const platform::NodeRef& button, bool shown, bool interactable);

    WheelPurse purse_;
};

// The theme selector: a closed box naming the theme, which opens into the list of themes.
class ThemeDropDown : public platform::Behaviour {
public:
    std::vector<std::string> options;
    int value = 0;
    platform::GuiRect rect;  // the closed box, reference pixels
    std::function<void(int)> onValueChanged;
    bool open = false;
    void gui() override;
};

// The coin-change line: rises and fades each time it is shown.
class RisingText : public platform::Behaviour {
public:
    float seconds = 1.2f, rise = 1.0f;
    void replay();
    void perFrame() override;

private:
    glm::vec3 home_{0.0f};
    float age_ = -1;
};

}  // namespace wheel
