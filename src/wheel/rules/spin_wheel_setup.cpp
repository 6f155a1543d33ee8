/*
 * Reads the wheel's setup from a JSON file, checks it and keeps the result for the rest of the
 * run. Instance() builds the path, reads the text and passes it to parseSpinWheelSetup, which has
 * readSetup check the fields one by one. A failure at any stage leaves a message in the record's
 * error and its setup unassigned, so callers should look at the record before using the setup.
 */
#include "wheel/rules/spin_wheel_setup.h"

#include <map>

#include "platform/core/assets.h"
#include "platform/core/data_file.h"
#include "platform/core/log.h"
#include "platform/core/text_file.h"

namespace wheel {
namespace {

using platform::DataReader;
using platform::DataValue;

// Beyond these an amount is a typo, not a design.
constexpr int kMostCoins = 1'000'000;
// The upper bound for speed, whose lower bound is 1.
constexpr int kMostTurns = 50;
constexpr int kMostSeconds = 600;

// The && chain stops at the first field that fails, so later fields of that reward are then left
// unread.
bool readReward(DataReader& reader, DataValue entry, const std::string& at, RewardItem& reward) {
    return reader.requireString(entry, at, "rewardSprite", reward.rewardSprite) &&
           reader.readInt(entry, at, "rewardQuantity", reward.rewardQuantity, 0, kMostCoins) &&
           reader.requireEnum(entry, at, "rewardType", {"Coin", "Diamond", "Time", "Magnet", "Shield"},
                              reward.rewardType);
}

bool readSetup(DataReader& reader, DataValue root, SpinWheelSetup& setup) {
    // Rewards are gathered in a list first and copied into the setup only after every check has
    // passed. Asking for exactly kRewardCount entries is what makes the unchecked copy below fit.
    std::vector<RewardItem> rewards;
    const bool read =
        reader.readObjects(root, "rewarItem", kRewardCount, kRewardCount, true,
                           {"rewardSprite", "rewardQuantity", "rewardType"}, rewards, readReward) &&
        reader.readEnum(root, "", "theme", {"Theme1", "Theme2", "Theme3", "Theme4", "Theme5"}, setup.theme) &&
        reader.require(root, "", "speed") && reader.readInt(root, "", "speed", setup.speed, 1, kMostTurns) &&
        reader.readInt(root, "", "spinDurationMin", setup.spinDurationMin, 0, kMostSeconds) &&
        reader.readInt(root, "", "spinDurationMax", setup.spinDurationMax, 0, kMostSeconds) &&
        reader.readInt(root, "", "spinTurnCost", setup.spinTurnCost, 1, kMostCoins) &&
        reader.readBool(root, "", "freeTurn", setup.freeTurn) &&
        reader.readBool(root, "", "paidTurn", setup.paidTurn);
    if (!read) return false;
    if (!setup.freeTurn && !setup.paidTurn)
        return reader.fail("freeTurn",
                           "no kind of turn is switched on (freeTurn and paidTurn are both false)");
    std::copy(rewards.begin(), rewards.end(), setup.rewarItem.begin());
    return true;
}

}  // namespace

// Both flags off also gives FreeOnly, but a parsed setup never has that combination because
// readSetup refuses it.
TurnType turnTypeOf(bool freeTurn, bool paidTurn) {
    if (paidTurn) return freeTurn ? TurnType::Both : TurnType::PaidOnly;
    return TurnType::FreeOnly;
}

// The key list repeats the names readSetup reads, so a new field has to be added in both places.
std::optional<SpinWheelSetup> parseSpinWheelSetup(const std::string& jsonText, const std::string& fileName,
                                                  std::string& error) {
    return platform::readDataObject<SpinWheelSetup>(
        jsonText, fileName,
        {"rewarItem", "theme", "speed", "spinDurationMin", "spinDurationMax", "spinTurnCost", "freeTurn",
         "paidTurn"},
        error, readSetup);
}

std::string SpinWheelSetup::resourcePath(const platform::Assets& assets) {
    return assets.path(std::string("wheel/") + assetName + ".json");
}

// Failed loads are kept too: a missing or faulty file is not read again for the same path, and
// later calls return the same error. The returned reference stays valid as other paths are added,
// because a std::map does not move its entries.
const SpinWheelSetup::Loaded& SpinWheelSetup::Instance(const platform::Assets& assets) {
    // One record per resource file: a run has one asset folder, tests may point at others.
    static std::map<std::string, Loaded> instance;
    const std::string path = resourcePath(assets);
    if (const auto found = instance.find(path); found != instance.end()) return found->second;
    Loaded loaded;
    std::string text;
    if (platform::readTextFile(path, text, loaded.error)) {
        if (auto parsed = parseSpinWheelSetup(text, path, loaded.error)) loaded.setup = *parsed;
    }
    return instance.emplace(path, std::move(loaded)).first->second;
}

}  // namespace wheel
