#pragma once
// The wheel's law, as pure code that the scene and the simulator both call: the draw of a spin,
// where it comes to rest, what a reward pays, the easing of the turn, and the scene's purse
// whose last change is what the slot machine credits.
#include <map>
#include <string>
#include <vector>

#include "platform/core/random.h"
#include "wheel/rules/spin_wheel_setup.h"

namespace wheel {

inline constexpr float kAnglePerItem = 360.0f / static_cast<float>(kRewardCount);

struct SpinDraw {
    int randomTime = 1;  // turn multiplier: 1 or 2
    int slice = 0;       // the slice that ends under the pointer
};

// One spin's draws, in the order the wheel makes them.
SpinDraw drawSpin(platform::Random& random);
inline float spinSeconds(const SpinDraw& draw) { return 5.0f * static_cast<float>(draw.randomTime); }
// The absolute angle the spin ends at: whole turns (formed in integers) plus the slice's share.
float targetAngle(int speed, const SpinDraw& draw);
// An angle read back as a value in [0, 360).
float restAngle(float degrees);

// Only coin rewards pay.
bool paysCoins(const RewardItem& reward);
// The result panel's caption for a slice: "YOU WON" before a coin prize, else what the slice shows.
std::string resultCaption(const RewardItem& reward);

// Maps the elapsed fraction of a spin to the fraction of its turn, through keys with slopes
// (cubic Hermite between neighbours). Expected to run from 0 at 0 to 1 at 1.
struct EasingCurve {
    struct Key {
        float time, value, slope;
    };
    std::vector<Key> keys;
    float operator()(float t) const;
    // A decelerating turn: the cubic 1 - (1 - t)^3, exactly.
    static EasingCurve easeOut();
};

// The scene's coin counter and the last coin change, which the hand-off carries.
struct WheelPurse {
    int coins = 0;
    int lastChange = 0;
    void change(int val) {
        lastChange = val;
        coins += val;
    }
    bool canPay(int cost) const { return coins >= cost; }
    // A paid turn takes its price; false (nothing taken) when the counter does not cover it.
    bool payTurn(int cost);
};

// The hand-off amount after one turn of a fresh visit, and its exact law from the configuration:
// each slice is drawn with probability 1/16.
int turnCredit(const SpinWheelSetup& setup, int slice, bool paid);
std::map<int, double> exactLaw(const SpinWheelSetup& setup, bool paid);
double exactMean(const SpinWheelSetup& setup, bool paid);

}  // namespace wheel
