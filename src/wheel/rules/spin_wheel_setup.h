#pragma once
// The wheel's configuration: its 16 rewards, the theme, the spin's whole turns, the price of a
// paid turn and the kinds of turn on offer. Authored as the resource "FortuneWheelSetup" and
// only ever read.
#include <array>
#include <optional>
#include <string>

namespace platform {
class Assets;
}

namespace wheel {

inline constexpr int kRewardCount = 16;

struct RewardItem {
    enum class RewardType : int { Coin = 0, Diamond = 1, Time = 2, Magnet = 3, Shield = 4 };
    std::string rewardSprite;  // art path, shown on the slice
    int rewardQuantity = 0;
    RewardType rewardType = RewardType::Coin;
};
using RewardType = RewardItem::RewardType;

enum class WheelTheme : int { Theme1 = 0, Theme2 = 1, Theme3 = 2, Theme4 = 3, Theme5 = 4 };
inline constexpr int kThemeCount = 5;

enum class TurnType : int { PaidOnly = 0, FreeOnly = 1, Both = 2 };

struct SpinWheelSetup {
    static constexpr const char* assetName = "FortuneWheelSetup";

    std::array<RewardItem, kRewardCount> rewarItem{};
    WheelTheme theme = WheelTheme::Theme1;
    int speed = 0;
    int spinDurationMin = 0;  // authored, not read by the spin
    int spinDurationMax = 0;
    int spinTurnCost = 300;
    bool freeTurn = false;
    bool paidTurn = false;

    // The loaded configuration, or why there is none. A missing or refused file gives the fresh
    // record, which cannot set up a wheel: usable() is false and error names the file and field.
    struct Loaded;
    // The record of the resource file, loaded on first use and kept for the rest of the run.
    static const Loaded& Instance(const platform::Assets& assets);
    static std::string resourcePath(const platform::Assets& assets);
};

struct SpinWheelSetup::Loaded {
    SpinWheelSetup setup;
    std::string error;
    bool usable() const { return error.empty(); }
};

// The turn type in force for these flags.
TurnType turnTypeOf(bool freeTurn, bool paidTurn);

// Reads an authored record; nothing, with error naming the file and field, when it is refused.
std::optional<SpinWheelSetup> parseSpinWheelSetup(const std::string& jsonText, const std::string& fileName,
                                                  std::string& error);

}  // namespace wheel
