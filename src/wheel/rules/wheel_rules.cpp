/*
 * Turns random draws into a spin's end angle, eases the motion towards it and works out what the
 * turn credits. A draw gives a turn multiplier and a slice; targetAngle makes them one absolute
 * angle, which restAngle folds back into a single turn. The exact law replays turnCredit over the
 * slices instead of sampling, so it follows the same purse rules as a played turn.
 */
#include "wheel/rules/wheel_rules.h"

#include <algorithm>
#include <cmath>

namespace wheel {

// The multiplier is drawn before the slice; swapping the calls would change the spins a seeded
// generator yields.
SpinDraw drawSpin(platform::Random& random) {
    SpinDraw draw;
    draw.randomTime = random.rangeInt(1, 2);
    draw.slice = random.rangeInt(0, kRewardCount - 1);
    return draw;
}

// With speed 5, multiplier 2 and slice 3 this gives 3600 + 67.5 = 3667.5, which rests at 67.5.
float targetAngle(int speed, const SpinDraw& draw) {
    const int wholeTurns = speed * draw.randomTime * 360;
    return static_cast<float>(wholeTurns) + static_cast<float>(draw.slice) * kAnglePerItem;
}

float restAngle(float degrees) {
    const float rest = std::fmod(degrees, 360.0f);
    return rest < 0.0f ? rest + 360.0f : (rest >= 360.0f ? 0.0f : rest);
}

bool paysCoins(const RewardItem& reward) { return reward.rewardType == RewardType::Coin; }

std::string resultCaption(const RewardItem& reward) {
    switch (reward.rewardType) {
        case RewardType::Coin:
            return "YOU WON";
        case RewardType::Diamond:
            return "DIAMOND";
        case RewardType::Time:
            return "CLOCK";
        case RewardType::Magnet:
            return "MAGNET";
        case RewardType::Shield:
            return "SHIELD";
    }
    return "YOU WON";
}

float EasingCurve::operator()(float t) const {
    if (keys.empty()) return std::clamp(t, 0.0f, 1.0f);
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Keys must be sorted by time. The two returns above keep t strictly inside them, so next has
    // a predecessor and span is above zero.
    const auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                       [](float value, const Key& key) { return value < key.time; });
    const Key& a = *(next - 1);
    const Key& b = *next;
    const float span = b.time - a.time;
    const float s = (t - a.time) / span;
    const float s2 = s * s, s3 = s2 * s;
    // Slopes are per unit of t while s runs from 0 to 1, hence the factor span.
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * span * a.slope +
           (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * span * b.slope;
}

EasingCurve EasingCurve::easeOut() { return {{{0.0f, 0.0f, 3.0f}, {1.0f, 1.0f, 0.0f}}}; }

bool WheelPurse::payTurn(int cost) {
    if (!canPay(cost)) return false;
    change(-cost);
    return true;
}

// The purse starts with exactly the price, so payment succeeds. A coin prize then overwrites
// lastChange: at price 300, a paid turn winning 500 returns 500, not 200, and one without coins
// returns -300.
int turnCredit(const SpinWheelSetup& setup, int slice, bool paid) {
    WheelPurse purse{.coins = setup.spinTurnCost};
    if (paid) purse.payTurn(setup.spinTurnCost);
    const RewardItem& reward =
        setup.rewarItem[static_cast<std::size_t>(std::clamp(slice, 0, kRewardCount - 1))];
    if (paysCoins(reward)) purse.change(reward.rewardQuantity);
    return purse.lastChange;
}

// Slices with equal credit share an entry: four coinless slices on a paid turn give -300 a
// probability of 0.25.
std::map<int, double> exactLaw(const SpinWheelSetup& setup, bool paid) {
    std::map<int, double> law;
    for (int slice = 0; slice < kRewardCount; ++slice)
        law[turnCredit(setup, slice, paid)] += 1.0 / kRewardCount;
    return law;
}

double exactMean(const SpinWheelSetup& setup, bool paid) {
    double mean = 0;
    for (const auto& [credit, probability] : exactLaw(setup, paid)) mean += credit * probability;
    return mean;
}

}  // namespace wheel
