// Each autospin is an ordinary spin request, made when the machine is idle and the last stop has
// been seen for a moment; turbo changes only how fast the reels move, never what they show, since
// the outcome is drawn from the machine's own random stream.
#include "dudur/autospin.h"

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

void Autospin::restore() {
    const platform::KeyValueStore& store = *machine_.services().store;
    turbo_ = store.getInt(kTurboKey) == 1;
    const int limit = store.getInt(kWinLimitKey);
    winLimit_ =
        limit >= 0 && limit < static_cast<int>(kWinLimits.size()) ? static_cast<std::size_t>(limit) : 0;
}

float Autospin::spinStartWait() const { return turbo_ ? 0.4f / kTurboSpeedUp : 0.4f; }

float Autospin::reelSpeed(float speed) const {
    if (reelsSlammed_) return std::numeric_limits<float>::infinity();
    return turbo_ ? speed * kTurboSpeedUp : speed;
}

void Autospin::Auto() {
    if (autospinsLeft_ != 0)
        StopAutospin();
    else
        machine_.panels.show(PanelId::AutospinPanel, true);
}

void Autospin::StartAutospin(int count) {
    machine_.panels.show(PanelId::AutospinPanel, false);
    autospinsLeft_ = count;
    pause_ = 0;
    showState();
}

void Autospin::StopAutospin() {
    autospinsLeft_ = 0;
    watching_ = false;
    showState();
}

void Autospin::ChangeWinLimit(int step) {
    const int n = static_cast<int>(kWinLimits.size());
    winLimit_ = static_cast<std::size_t>((static_cast<int>(winLimit_) + step + n) % n);
    machine_.services().store->setInt(kWinLimitKey, static_cast<int>(winLimit_));
    showState();
}

void Autospin::ToggleTurbo() {
    turbo_ = !turbo_;
    machine_.services().store->setInt(kTurboKey, turbo_ ? 1 : 0);
    showState();
}

void Autospin::TapOnReels() {
    if (autospinsLeft_ != 0) StopAutospin();
    // The outcome is fixed once the reels move; before that there is nothing to stop on.
    if (turbo_ && machine_.isSpinning())
        for (const ReelInfo& reel : machine_.reels())
            if (reel.spinning) reelsSlammed_ = true;
}

void Autospin::showState() {
    const float limit = kWinLimits[winLimit_];
    platform::setText(scene_.winLimitText,
                      limit == 0 ? "NO LIMIT" : platform::generalNumber(limit) + " x BET");
    platform::setText(scene_.turboText, turbo_ ? "TURBO: ON" : "TURBO: OFF");
    VegasDudur::show(scene_.turboBadge, turbo_);
    std::string left = "AUTO";
    if (autospinsLeft_ == kUntilStopped)
        left = "STOP";
    else if (autospinsLeft_ > 0)
        left = std::to_string(autospinsLeft_);
    platform::setText(scene_.autoCountText, left);
}

void Autospin::perFrame() {
    const platform::Input& input = *machine_.services().input;
    if (actionPressed(input, KeyAction::Turbo)) ToggleTurbo();
    if (actionPressed(input, KeyAction::Autospin) && (autospinsLeft_ != 0 || machine_.inputOpen())) Auto();
    const bool spinning = machine_.isSpinning();
    if (!spinning) reelsSlammed_ = false;
    // The last stop starts the bonus and clears its count in the same frame, so it is noted while the reels
    // run.
    if (spinning) bonusAhead_ = machine_.bonusPicksPending() > 0;
    if (watching_ && !spinning) afterStop();
    if (autospinsLeft_ == 0) return;
    const float stake = machine_.stake();
    const profile::UserData* user = machine_.userData;
    if (machine_.panels.anyShown() || user == nullptr || user->inBonusGame || user->scattersLeft > 0 ||
        user->coins < stake) {
        StopAutospin();
        return;
    }
    if (spinning) return;
    pause_ += machine_.frameTime();
    if (pause_ < (turbo_ ? kAutospinPause / kTurboSpeedUp : kAutospinPause)) return;
    pause_ = 0;
    machine_.startRoutine(machine_.Spin(stake));
    if (!machine_.isSpinning()) return;  // swallowed by an offer, which the next frame sees as a panel
    watching_ = true;
    if (autospinsLeft_ > 0) --autospinsLeft_;
    showState();
}

// The stop of a spin the autospin asked for: a bonus or a win above the limit ends it.
void Autospin::afterStop() {
    watching_ = false;
    const float limit = kWinLimits[winLimit_] * machine_.stake();
    const profile::UserData* user = machine_.userData;
    const bool bonus = bonusAhead_ || (user != nullptr && (user->inBonusGame || user->scattersLeft > 0));
    if (bonus || (limit > 0 && machine_.lineWinTotal() > limit)) StopAutospin();
}

}  // namespace dudur
