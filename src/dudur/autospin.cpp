// Autospin and turbo. Each autospin is an ordinary spin request, made when the machine is idle
// and the last stop has been seen for a moment; turbo changes only how fast the reels move, never
// what they show, since the outcome is drawn from the machine's own random stream.
#include <limits>

#include "dudur/key_bindings.h"
#include "dudur/vegas_dudur.h"
#include "platform/core/format.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/store/store.h"
#include "profile/user_data.h"

namespace dudur {
namespace {

constexpr const char* kTurboKey = "Turbo";
constexpr const char* kWinLimitKey = "AutospinWinLimit";
// How long a stop stays on screen before the next autospin: long enough to see a win.
constexpr float kAutospinPause = 0.8f;

}  // namespace

void VegasDudur::restoreAutospin() {
    const platform::KeyValueStore& store = *services().store;
    turbo = store.getInt(kTurboKey) == 1;
    const int limit = store.getInt(kWinLimitKey);
    winLimit =
        limit >= 0 && limit < static_cast<int>(kWinLimits.size()) ? static_cast<std::size_t>(limit) : 0;
}

float VegasDudur::spinStartWait() const { return turbo ? 0.4f / kTurboSpeedUp : 0.4f; }

float VegasDudur::reelSpeed() const {
    if (reelsSlammed_) return std::numeric_limits<float>::infinity();
    const float speed = slowSpeed ? 15.0f : 60.0f;
    return turbo ? speed * kTurboSpeedUp : speed;
}

bool VegasDudur::anyPanelShown() const {
    for (const platform::NodeRef* panel :
         {&BonusSpinPanel, &QuitPanel, &DoubleWinPanel, &boostPanel, &isOutofMoney, &MenuPanel, &InfoPanel,
          &TriplePayoutPanel, &RateUsPanel, &NoInternetPanel, &AutospinPanel})
        if (shown(*panel)) return true;
    return false;
}

void VegasDudur::Auto() {
    if (autospinsLeft != 0)
        StopAutospin();
    else
        show(AutospinPanel, true);
}

void VegasDudur::StartAutospin(int count) {
    show(AutospinPanel, false);
    autospinsLeft = count;
    autospinPause_ = 0;
    showAutospinState();
}

void VegasDudur::StopAutospin() {
    autospinsLeft = 0;
    autospinWatching_ = false;
    showAutospinState();
}

void VegasDudur::ChangeWinLimit(int step) {
    const int n = static_cast<int>(kWinLimits.size());
    winLimit = static_cast<std::size_t>((static_cast<int>(winLimit) + step + n) % n);
    services().store->setInt(kWinLimitKey, static_cast<int>(winLimit));
    showAutospinState();
}

void VegasDudur::ToggleTurbo() {
    turbo = !turbo;
    services().store->setInt(kTurboKey, turbo ? 1 : 0);
    showAutospinState();
}

void VegasDudur::TapOnReels() {
    if (autospinsLeft != 0) StopAutospin();
    // The outcome is fixed once the reels move; before that there is nothing to stop on.
    if (turbo && spinning)
        for (const ReelInfo& reel : reelInfo)
            if (reel.spinning) reelsSlammed_ = true;
}

void VegasDudur::showAutospinState() {
    const float limit = kWinLimits[winLimit];
    platform::setText(winLimitText, limit == 0 ? "NO LIMIT" : platform::generalNumber(limit) + " x BET");
    platform::setText(turboText, turbo ? "TURBO: ON" : "TURBO: OFF");
    show(turboBadge, turbo);
    std::string left = "AUTO";
    if (autospinsLeft == kUntilStopped)
        left = "STOP";
    else if (autospinsLeft > 0)
        left = std::to_string(autospinsLeft);
    platform::setText(autoCountText, left);
}

// Once each frame, after the pointer and the keys.
void VegasDudur::autospinPerFrame() {
    const platform::Input& input = *services().input;
    if (actionPressed(input, KeyAction::Turbo)) ToggleTurbo();
    if (actionPressed(input, KeyAction::Autospin) && (autospinsLeft != 0 || inputOpen())) Auto();
    if (!spinning) reelsSlammed_ = false;
    // The last stop starts the bonus and clears its count in the same frame, so it is noted while the reels
    // run.
    if (spinning) bonusAhead_ = tempBonusState > 0;
    if (autospinWatching_ && !spinning) autospinAfterStop();
    if (autospinsLeft == 0) return;
    const float stake = static_cast<float>(lineCount) * betPerLine();
    if (anyPanelShown() || userData == nullptr || userData->inBonusGame || userData->scattersLeft > 0 ||
        userData->coins < stake) {
        StopAutospin();
        return;
    }
    if (spinning) return;
    autospinPause_ += frameTime();
    if (autospinPause_ < (turbo ? kAutospinPause / kTurboSpeedUp : kAutospinPause)) return;
    autospinPause_ = 0;
    startRoutine(Spin(stake));
    if (!spinning) return;  // swallowed by an offer, which the next frame sees as a panel
    autospinWatching_ = true;
    if (autospinsLeft > 0) --autospinsLeft;
    showAutospinState();
}

// The stop of a spin the autospin asked for: a bonus or a win above the limit ends it.
void VegasDudur::autospinAfterStop() {
    autospinWatching_ = false;
    const float limit = kWinLimits[winLimit] * static_cast<float>(lineCount) * betPerLine();
    const bool bonus =
        bonusAhead_ || (userData != nullptr && (userData->inBonusGame || userData->scattersLeft > 0));
    if (bonus || (limit > 0 && lineWinTotal() > limit)) StopAutospin();
}

}  // namespace dudur
