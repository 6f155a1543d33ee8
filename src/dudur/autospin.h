#pragma once
// Autospin and turbo: spins requested one after another until a count, a bonus, a panel, a big
// enough win or a short balance stops them; and reels that run faster without changing any outcome.
#include <array>
#include <cstddef>

#include "platform/core/object.h"

namespace dudur {

class VegasDudur;

class Autospin {
public:
    static constexpr int kUntilStopped = -1;
    static constexpr std::array<int, 5> kAutospinCounts{10, 25, 50, 100, kUntilStopped};
    // The win limits the player can set, as multiples of the total bet; 0 sets none.
    static constexpr std::array<float, 6> kWinLimits{0, 10, 25, 50, 100, 250};
    static constexpr float kTurboSpeedUp = 3;

    // Its objects in the scene: the AUTO button's word or count, the choice's limit and turbo
    // words, the turbo lamp, and the reels' hit box.
    struct Scene {
        platform::NodeRef autoCountText, winLimitText, turboText, turboBadge;
        platform::NodeRef reelWindow;
    };

    explicit Autospin(VegasDudur& machine) : machine_(machine) {}
    void attach(const Scene& scene) { scene_ = scene; }

    // The AUTO button: opens the choice, or stops the spins under way.
    void Auto();
    void StartAutospin(int count);
    void StopAutospin();
    void ChangeWinLimit(int step);
    void ToggleTurbo();
    bool isReelWindow(const platform::Node& node) const { return scene_.reelWindow.get() == &node; }
    // A tap on the reels: stops the autospin and, with turbo, brings the reels to their stops.
    void TapOnReels();

    // The remembered turbo and win limit, when the scene is created; their words, when it starts.
    void restore();
    void showState();
    // Once each frame, after the pointer and the keys.
    void perFrame();

    float spinStartWait() const;
    // A reel's speed for the speed the spin asks.
    float reelSpeed(float speed) const;

    // kUntilStopped, or the spins still to request; 0 when none runs.
    int spinsLeft() const { return autospinsLeft_; }
    bool running() const { return autospinsLeft_ != 0; }
    // As a multiple of the total bet.
    float winLimit() const { return kWinLimits[winLimit_]; }
    bool turbo() const { return turbo_; }

private:
    void afterStop();

    VegasDudur& machine_;
    Scene scene_;
    int autospinsLeft_ = 0;
    std::size_t winLimit_ = 0;  // into kWinLimits
    bool turbo_ = false;
    bool watching_ = false;
    bool bonusAhead_ = false;
    float pause_ = 0;
    bool reelsSlammed_ = false;
};

}  // namespace dudur
