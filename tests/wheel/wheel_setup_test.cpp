// The wheel's configuration: the authored record, refusals that name the file and field, the turn
// type of the flags, and one record per resource for the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/assets.h"
#include "platform/core/text_file.h"
#include "support/temp_dir.h"
#include "wheel/rules/spin_wheel_setup.h"

namespace {

using namespace wheel;

// Feeds the configuration parser the authored file, whole or with one piece of its text replaced,
// and checks what it accepts, which file and field a refusal names, and how loaded records are
// kept. The edits look for exact text, so the spacing and line breaks of the authored file matter
// here as much as its values. The last test goes through Instance, which keeps a record for the
// run, failed loads included.
std::string authoredText() {
    std::string text, error;
    EXPECT_TRUE(platform::readTextFile(ZORVELLA_SOURCE_ASSETS "/wheel/FortuneWheelSetup.json", text, error))
        << error;
    return text;
}

// The authored text with one piece replaced.
std::string edited(const std::string& from, const std::string& to) {
    std::string text = authoredText();
    const auto at = text.find(from);
    // A piece that is no longer in the file fails here, so a case cannot quietly test the unedited
    // text.
    EXPECT_NE(at, std::string::npos) << from;
    // Only the first match is replaced, so an edited amount or type is that of the first slice
    // that has it.
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(WheelSetup, TheAuthoredRecordHasSixteenRewardsAndOffersBothKindsOfTurn) {
    std::string error;
    const auto setup = parseSpinWheelSetup(authoredText(), "FortuneWheelSetup.json", error);
    ASSERT_TRUE(setup) << error;
    EXPECT_EQ(setup->rewarItem[0].rewardType, RewardType::Coin);
    EXPECT_EQ(setup->rewarItem[0].rewardQuantity, 100);
    EXPECT_EQ(setup->rewarItem[7].rewardType, RewardType::Shield);
    EXPECT_EQ(setup->speed, 2);
    EXPECT_EQ(setup->spinTurnCost, 300);
    EXPECT_EQ(turnTypeOf(setup->freeTurn, setup->paidTurn), TurnType::Both);
}

TEST(WheelSetup, ABadRecordIsRefusedNamingTheFileAndTheField) {
    const std::string oneReward =
        R"({"rewardSprite": "wheel/rewards/coins.svg", "rewardQuantity": 100, "rewardType": "Coin"},)";
    struct Case {
        const char* what;
        std::string text;
        const char* field;
    };
    // Each case breaks one rule. Taking out the first 100-coin reward leaves 15 and putting one in
    // front makes 17; the first 250 belongs to slice 2, hence rewarItem[2].
    const Case cases[] = {
        {"15 rewards", edited(oneReward, ""), "rewarItem"},
        {"17 rewards", edited("\"rewarItem\": [", "\"rewarItem\": [" + oneReward), "rewarItem"},
        {"a negative amount", edited("\"rewardQuantity\": 250", "\"rewardQuantity\": -250"),
         "rewarItem[2].rewardQuantity"},
        {"an absurd amount", edited("\"rewardQuantity\": 250", "\"rewardQuantity\": 2000000000"),
         "rewarItem[2].rewardQuantity"},
        {"an unknown reward type", edited("\"Diamond\"", "\"Ruby\""), "rewarItem[1].rewardType"},
        {"no kind of turn",
         edited("\"freeTurn\": true,\n  \"paidTurn\": true", "\"freeTurn\": false,\n  \"paidTurn\": false"),
         "freeTurn"},
        {"no whole turn", edited("\"speed\": 2", "\"speed\": 0"), "speed"},
        {"negative whole turns", edited("\"speed\": 2", "\"speed\": -3"), "speed"},
        {"absurd whole turns", edited("\"speed\": 2", "\"speed\": 100000"), "speed"},
        {"no whole turns given", edited("\"speed\": 2,", ""), "speed"},
        {"a price below one coin", edited("\"spinTurnCost\": 300", "\"spinTurnCost\": -300"), "spinTurnCost"},
        {"not JSON", "{\"rewarItem\": [", "FortuneWheelSetup.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(parseSpinWheelSetup(c.text, "assets/wheel/FortuneWheelSetup.json", error));
        // The message carries the path as the caller gave it, folders included. Text that is not
        // JSON has no field to name, so its case looks for the file name again.
        EXPECT_NE(error.find("assets/wheel/FortuneWheelSetup.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
}

TEST(WheelSetup, TheFlagsGiveTheTurnType) {
    // With neither flag the answer is still FreeOnly, though the parser refuses such a record.
    EXPECT_EQ(turnTypeOf(false, false), TurnType::FreeOnly);
    EXPECT_EQ(turnTypeOf(true, false), TurnType::FreeOnly);
    EXPECT_EQ(turnTypeOf(true, true), TurnType::Both);
    EXPECT_EQ(turnTypeOf(false, true), TurnType::PaidOnly);
}

TEST(WheelSetup, InstanceLoadsEachResourceOnceAndAMissingOneGivesTheFreshRecordThatSetsUpNoWheel) {
    const platform::Assets authored(ZORVELLA_SOURCE_ASSETS, "");
    const SpinWheelSetup::Loaded& first = SpinWheelSetup::Instance(authored);
    EXPECT_TRUE(first.usable()) << first.error;
    // Compares addresses, not contents: the second call has to return the kept record itself.
    EXPECT_EQ(&first, &SpinWheelSetup::Instance(authored));

    TempDir empty;
    const platform::Assets missing(empty.str(), "");
    const SpinWheelSetup::Loaded& fresh = SpinWheelSetup::Instance(missing);
    EXPECT_FALSE(fresh.usable());
    EXPECT_NE(fresh.error.find("FortuneWheelSetup.json"), std::string::npos) << fresh.error;
    // A failed load still gives a record with defaults, a price of 300 and rewards without
    // sprites, so a caller can tell it from a real one by usable().
    EXPECT_EQ(fresh.setup.spinTurnCost, 300);
    EXPECT_EQ(fresh.setup.rewarItem[0].rewardSprite, "");
    // Written afterwards, the file is not read again this run.
    std::filesystem::create_directories(empty.path() / "wheel");
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // Instance is asked again.
    std::ofstream(empty.path() / "wheel" / "FortuneWheelSetup.json") << authoredText();
    EXPECT_EQ(&fresh, &SpinWheelSetup::Instance(missing));
    EXPECT_FALSE(SpinWheelSetup::Instance(missing).usable());
}

}  // namespace
