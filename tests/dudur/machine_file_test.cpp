/*
 * Feeds machine definitions to parseMachine and loadMachineFile and checks what comes back: a
 * filled MachineDefinition, or an error text that names the file and the field. The parser tests
 * start from minimalMachine, change the JSON tree in memory and dump it to text, so a case states
 * just its difference from a machine that loads. Refusals are tables that pair an edit with the
 * start of the expected message. The last test loads the ZuruduRoz.json asset and pins its symbol
 * order, line order, reel timing and label layout.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "dudur/machine/machine.h"
#include "platform/core/log.h"

namespace dudur {
namespace {

using nlohmann::json;
using ::testing::StartsWith;

// Without ZORVELLA_ASSETS the path is relative to the working directory, so the test must then be
// started from the folder that holds assets.
std::string assetPath(const std::string& relative) {
    const char* assets = std::getenv("ZORVELLA_ASSETS");
    return std::string(assets != nullptr ? assets : "assets") + "/" + relative;
}

// Ten symbols with nothing but a name, and one line across the middle. Ten is one more than the
// minimum of nine, which leaves index 9 for tests to edit. It has to stay valid: an extra fault
// here could be reported in place of the one a case plants.
json minimalMachine() {
    json symbols = json::array();
    for (int i = 0; i < 10; ++i) symbols.push_back({{"name", "s" + std::to_string(i)}});
    return {{"symbols", symbols}, {"paylines", json::array({{{"rows", {"Middle", "Middle", "Middle"}}}})}};
}

TEST(MachineFile, OptionalFieldsTakeTheDefaults) {
    std::string error;
    const auto machine = parseMachine(minimalMachine().dump(), "m.json", error);
    ASSERT_TRUE(machine) << error;
    // Expectations are taken from default-constructed objects where possible, so changing such a
    // default needs no edit here. The payout direction, frequency, white colour and empty bonus
    // board are written out, which pins them.
    const MachineDefinition defaults;
    EXPECT_EQ(machine->iconsPerReel, defaults.iconsPerReel);
    EXPECT_EQ(machine->maxBet, defaults.maxBet);
    EXPECT_EQ(machine->payoutOrder, PayoutOrder::fromLeft);
    EXPECT_EQ(machine->symbols[4].frequency, Frequency::MostCommon);
    EXPECT_EQ(machine->symbols[4].animatedFramesPerSecond, SymbolSpec{}.animatedFramesPerSecond);
    EXPECT_EQ(machine->paylines[0].color, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_TRUE(machine->pickBonusFactors.empty()) << "no board unless one is authored";
}

TEST(MachineFile, FieldsAreReadIntoTheirTypes) {
    json j = minimalMachine();
    j["iconsPerReel"] = 12;
    j["payoutOrder"] = "fromRight";
    j["pickBonusFactors"] = {5, 10, 20, 2.5};
    // Assigning replaces the whole object instead of merging, so the name that minimalMachine gave
    // symbol 9 goes too.
    j["symbols"][9] = {{"name", "Chest"},
                       {"iconType", "Bonus"},
                       {"frequency", "LessCommon"},
                       {"sprite", "symbols/chest.svg"},
                       {"animation", {"a.svg", "b.svg"}},
                       {"animatedFramesPerSecond", 0.25},
                       {"xThree", 7}};
    // Eight hex digits carry alpha in the last two: ff, 80, 00 and 40 are 255, 128, 0 and 64,
    // which the checks below expect divided by 255. The three reels get different rows, so mixing
    // up the reels would show.
    j["paylines"][0] = {
        {"rows", {"Top", "Middle", "Bottom"}}, {"color", "#ff800040"}, {"lineBoxPosition", {-3.8, 1.3, 0}}};
    j["look"] = {{"title", "STAR JACKPOT"}, {"marquee", "machines/star/marquee.svg"}, {"backdrop", "#000080"},
                 {"lights", {"#ffffff", "#ff0000"}}, {"winJingle", "star_win.wav"}};
    std::string error;
    const auto m = parseMachine(j.dump(), "m.json", error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->look.title, "STAR JACKPOT");
    EXPECT_EQ(m->look.marquee, "machines/star/marquee.svg");
    EXPECT_EQ(m->look.front, MachineLook{}.front) << "what the look leaves out is the first cabinet's";
    // The last byte of #000080 is blue, 0x80 or 128, hence 128 / 255 in the third component.
    EXPECT_FLOAT_EQ(m->look.backdrop[2], 128.0f / 255);
    EXPECT_EQ(m->look.lights.size(), 2u);
    EXPECT_EQ(m->look.winJingle, "star_win.wav");
    EXPECT_EQ(m->iconsPerReel, 12);
    EXPECT_EQ(m->payoutOrder, PayoutOrder::fromRight);
    EXPECT_EQ(m->pickBonusFactors, (std::vector<float>{5, 10, 20, 2.5f}));
    const SymbolSpec& chest = m->symbols[9];
    EXPECT_EQ(chest.iconType, IconType::Bonus);
    EXPECT_EQ(chest.frequency, Frequency::LessCommon);
    EXPECT_EQ(chest.animation, (std::vector<std::string>{"a.svg", "b.svg"}));
    EXPECT_FLOAT_EQ(chest.animatedFramesPerSecond, 0.25f);
    EXPECT_EQ(chest.xThree, 7);
    const PaylineSpec& line = m->paylines[0];
    EXPECT_EQ(line.rows, (std::array<Row, 3>{Row::Top, Row::Middle, Row::Bottom}));
    // Positions run down one reel before moving to the next, 3 * reel + row with Top as 0: Top on
    // reel 0 is 0, Middle on reel 1 is 3 + 1 = 4, Bottom on reel 2 is 6 + 2 = 8.
    EXPECT_EQ(line.faceIndices(), (std::array<int, 3>{0, 4, 8}));
    EXPECT_FLOAT_EQ(line.color[1], 128.0f / 255);
    EXPECT_FLOAT_EQ(line.color[3], 64.0f / 255);
    EXPECT_FLOAT_EQ(line.lineBoxPosition[1], 1.3f);
}

TEST(MachineFile, ErrorsNameTheFileAndTheField) {
    // The edit changes the tree in place; expected is the message after the file name and may stop
    // short of its end.
    struct Case {
        std::function<void(json&)> edit;
        std::string expected;
    };
    // The path must lead to the innermost culprit, index included, and a wrong type is told apart
    // from a wrong range: 27.5 and "27" are not whole numbers, while 2 is one but lies below 3.
    // The largest unsigned 64-bit value must end as a range error too, although squeezed into a
    // signed type it would become -1.
    const std::vector<Case> cases = {
        {[](json& j) { j = json::array(); }, "(top level): expected an object"},
        {[](json& j) { j["symbols"][3]["frequency"] = "Often"; },
         "symbols[3].frequency: expected one of MostCommon, Common, LessCommon, Rare"},
        {[](json& j) { j["symbols"][0]["iconType"] = 1; },
         "symbols[0].iconType: expected one of Normal, Bonus, Scatter, Wild"},
        {[](json& j) { j["symbols"][1] = "Cherry"; }, "symbols[1]: expected an object"},
        {[](json& j) { j["symbols"][2]["name"] = 5; }, "symbols[2].name: expected a string"},
        {[](json& j) {
             j["symbols"][2]["animation"] = {"a.svg", 3};
         },
         "symbols[2].animation[1]: expected a string"},
        {[](json& j) { j["symbols"][4]["animatedFramesPerSecond"] = 0; },
         "symbols[4].animatedFramesPerSecond: expected 0.01 to 10, got 0"},
        {[](json& j) { j["symbols"][5]["xTwo"] = "2"; }, "symbols[5].xTwo: expected a number"},
        {[](json& j) {
             // Erasing index 8 twice removes the last two of ten: after the first call the former
             // symbol 9 has moved down to 8. Eight remain, one below the minimum.
             j["symbols"].erase(8);
             j["symbols"].erase(8);
         },
         "symbols: expected an array of 9 to 64 entries, got 8"},
        {[](json& j) { j.erase("symbols"); }, "symbols: missing"},
        {[](json& j) { j["iconsPerReel"] = 2; }, "iconsPerReel: expected 3 to 60, got 2"},
        {[](json& j) { j["iconsPerReel"] = 27.5; }, "iconsPerReel: expected a whole number"},
        {[](json& j) { j["iconsPerReel"] = "27"; }, "iconsPerReel: expected a whole number"},
        {[](json& j) { j["iconsPerReel"] = 18446744073709551615ULL; }, "iconsPerReel: expected 3 to 60"},
        {[](json& j) { j["iconsPerReelDifference"] = -1; },
         "iconsPerReelDifference: expected 0 to 20, got -1"},
        {[](json& j) { j["maxBet"] = 4; }, "maxBet: expected 1 to 3, got 4"},
        {[](json& j) { j["maxBet"] = 0; }, "maxBet: expected 1 to 3, got 0"},
        {[](json& j) { j["iconSize"] = -1; }, "iconSize: expected 0.25 to 2, got -1"},
        {[](json& j) { j["payoutOrder"] = "up"; }, "payoutOrder: expected one of fromLeft, fromRight"},
        {[](json& j) { j.erase("paylines"); }, "paylines: missing"},
        {[](json& j) { j["paylines"] = json::array(); },
         "paylines: expected an array of 1 to 50 entries, got 0"},
        {[](json& j) {
             // The machine already has a good line at index 0, so the short one is appended as
             // index 1 and the message must say so.
             j["paylines"].push_back({{"rows", {"Top", "Top"}}});
         },
         "paylines[1].rows: expected an array of 3 entries, got 2"},
        {[](json& j) { j["paylines"][0]["rows"][2] = "Up"; },
         "paylines[0].rows[2]: expected one of Top, Middle, Bottom"},
        {[](json& j) { j["paylines"][0].erase("rows"); }, "paylines[0].rows: missing"},
        {[](json& j) { j["paylines"][0]["color"] = "red"; }, "paylines[0].color: expected \"#rrggbb\""},
        {[](json& j) { j["paylines"][0]["color"] = "#12345g"; }, "paylines[0].color: expected \"#rrggbb\""},
        {[](json& j) {
             j["paylines"][0]["lineBoxPosition"] = {1, 2};
         },
         "paylines[0].lineBoxPosition: expected an array of 3 entries, got 2"},
        {[](json& j) {
             // Two good coordinates come first, so the index shows that the check got as far as
             // the third.
             j["paylines"][0]["lineBoxPosition"] = {1, 2, "z"};
         },
         "paylines[0].lineBoxPosition[2]: expected a number"},
        {[](json& j) { j["look"] = "gold"; }, "look: expected an object"},
        {[](json& j) { j["look"] = {{"title", ""}}; }, "look.title: expected 1 to 24 characters"},
        {[](json& j) { j["look"] = {{"music", "../../etc/passwd"}}; },
         "look.music: expected a file name under the assets folder"},
        {[](json& j) { j["look"] = {{"front", "/tmp/front.svg"}}; },
         "look.front: expected a file name under the assets folder"},
        {[](json& j) { j["look"] = {{"lights", {"#ffffff", "pink"}}}; }, "look.lights[1]: expected \"#rrggbb\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // A new copy for each case, since an edit would otherwise carry over into the next one.
        json j = minimalMachine();
        c.edit(j);
        std::string error;
        EXPECT_FALSE(parseMachine(j.dump(), "ZuruduRoz.json", error));
        // Compared as a prefix, which leaves room for a tail such as the value that the 64-bit
        // case leaves out.
        EXPECT_THAT(error, StartsWith("ZuruduRoz.json: " + c.expected));
    }
}

// Numbers outside these ranges made reels that never stop (a huge iconSize) or spins that
// last a minute (strips of thousands); each is refused with its range.
TEST(MachineFile, AuthoredNumbersOutsideTheirRangesAreRefused) {
    // Several values sit one step past a limit, 61 against 60 or 51 against 50, so a bound that
    // slips by one is noticed. The list of 51 lines repeats one valid line, which makes the count
    // the thing to refuse rather than an entry.
    const std::vector<std::pair<std::function<void(json&)>, std::string>> cases = {
        {[](json& j) { j["iconSize"] = 1e30; }, "iconSize: expected 0.25 to 2, got 1e+30"},
        {[](json& j) { j["iconSize"] = 0.1; }, "iconSize: expected 0.25 to 2, got 0.1"},
        {[](json& j) { j["iconsPerReel"] = 61; }, "iconsPerReel: expected 3 to 60, got 61"},
        {[](json& j) { j["iconsPerReelDifference"] = 3000; },
         "iconsPerReelDifference: expected 0 to 20, got 3000"},
        {[](json& j) { j["reboundAmount"] = 6; }, "reboundAmount: expected 0 to 5, got 6"},
        {[](json& j) { j["reboundSpeed"] = 0; }, "reboundSpeed: expected 1 to 100, got 0"},
        {[](json& j) { j["tempScatter"] = 51; }, "tempScatter: expected 0 to 50, got 51"},
        {[](json& j) { j["symbols"][1]["animatedFramesPerSecond"] = 11; },
         "symbols[1].animatedFramesPerSecond: expected 0.01 to 10, got 11"},
        {[](json& j) { j["symbols"][2]["xFive"] = -1; }, "symbols[2].xFive: expected 0 to 10000, got -1"},
        {[](json& j) { j["symbols"][3]["animation"] = std::vector<std::string>(33, "a.svg"); },
         "symbols[3].animation: expected an array of 0 to 32 entries, got 33"},
        {[](json& j) { j["symbols"] = std::vector<json>(65, json::object()); },
         "symbols: expected an array of 9 to 64 entries, got 65"},
        {[](json& j) { j["paylines"] = std::vector<json>(51, j["paylines"][0]); },
         "paylines: expected an array of 1 to 50 entries, got 51"},
        {[](json& j) {
             j["paylines"][0]["lineBoxPosition"] = {0, -11, 0};
         },
         "paylines[0].lineBoxPosition[1]: expected -10 to 10, got -11"},
        {[](json& j) {
             j["pickBonusFactors"] = {5, 10};
         },
         "pickBonusFactors: expected an array of 3 to 12 entries, got 2"},
        {[](json& j) { j["pickBonusFactors"] = std::vector<float>(13, 1.0f); },
         "pickBonusFactors: expected an array of 3 to 12 entries, got 13"},
        {[](json& j) {
             // The bad factor stands between two good ones, so the message has to name index 1 and
             // not the array as a whole.
             j["pickBonusFactors"] = {5, -1, 10};
         },
         "pickBonusFactors[1]: expected 0 to 10000, got -1"},
        {[](json& j) {
             j["pickBonusFactors"] = {5, 10, "20"};
         },
         "pickBonusFactors[2]: expected a number"},
    };
    for (const auto& [edit, expected] : cases) {
        json j = minimalMachine();
        edit(j);
        std::string error;
        // This loop sets no SCOPED_TRACE, so the expected text is streamed to tell which case was
        // accepted.
        EXPECT_FALSE(parseMachine(j.dump(), "ZuruduRoz.json", error)) << expected;
        EXPECT_THAT(error, StartsWith("ZuruduRoz.json: " + expected));
    }
}

TEST(MachineFile, BrokenJsonAndMissingFilesAreReported) {
    std::string error;
    // The text breaks off inside an array. What follows the parenthesis is left unchecked, so the
    // wording of the detail may change.
    EXPECT_FALSE(parseMachine("{\"symbols\": [", "ZuruduRoz.json", error));
    EXPECT_THAT(error, StartsWith("ZuruduRoz.json: not valid JSON ("));

    // The setting outlives this test, so it is switched back on below. Only EXPECT checks stand in
    // between: a failing one does not return early and skip that.
    platform::log::setEcho(false);
    platform::log::Capture log;
    EXPECT_FALSE(loadMachineFile("/nonexistent/Nowhere.json", error));
    EXPECT_THAT(error, StartsWith("/nonexistent/Nowhere.json: cannot open: "));
    // A failed load must both return its message and log the same text.
    EXPECT_TRUE(log.contains(error));

    json j = minimalMachine();
    // A misspelled key is no error: the machine still loads, and the log is where an author learns
    // that the field had no effect.
    j["symbols"][2]["frequncy"] = "Rare";
    EXPECT_TRUE(parseMachine(j.dump(), "m.json", error)) << error;
    platform::log::setEcho(true);
    EXPECT_TRUE(log.contains("m.json: symbols[2].frequncy: unknown field, ignored"));
}

// Prizes go by symbol number, so reordering the symbols in the asset would change what pays
// without any parse error. The sprite names tie each number to its picture.
TEST(MachineFile, AuthoredMachineKeepsItsRolesAndLayout) {
    std::string error;
    const auto m = loadMachineFile(assetPath("machines/ZuruduRoz.json"), error);
    ASSERT_TRUE(m) << error;

    // Fatal on purpose, because the loops below index symbols 0 to 9.
    ASSERT_GE(m->symbols.size(), 10u);
    const char* sprites[] = {"cherry",    "bar1", "bar2",   "bar3",  "seven_blue",
                             "seven_red", "wild", "wild50", "blank", "chest"};
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(m->symbols[i].sprite, std::string("symbols/") + sprites[i] + ".svg") << i;
        const bool animated = i != 8;
        EXPECT_EQ(m->symbols[i].animation.size(), animated ? 3u : 0u) << i;
    }
    EXPECT_EQ(m->bonusIconId(), 9);
    // Entries past the chest must look like blanks, so extra symbols can be added without a new
    // picture appearing on the reels.
    for (size_t i = 10; i < m->symbols.size(); ++i) EXPECT_EQ(m->symbols[i].sprite, "symbols/blank.svg") << i;

    // Reels run at 60 units/s over symbols 2 units tall: about 30 symbols a second.
    auto stopTime = [&](int reel) { return (m->stripLength(reel) - 2) * 2.0 / 60.0; };
    // With the formula above, the two limits allow strips of 25 to 32 symbols on reel 0: 25 gives
    // 23 * 2 / 60 = 0.77 s and 32 gives exactly 1 s, while 24 would give 0.73 s.
    EXPECT_GE(stopTime(0), 0.75);
    EXPECT_LE(stopTime(0), 1.0);
    // Reels must stop from left to right with a steady gap. Ten more symbols add 0.33 s and pass;
    // eight add 0.27 s and do not.
    for (int r = 1; r < 3; ++r) EXPECT_NEAR(stopTime(r) - stopTime(r - 1), 0.35, 0.05);
    EXPECT_GE(m->stripLength(0), 6) << "every face must be a fresh draw";

    constexpr Row T = Row::Top, M = Row::Middle, B = Row::Bottom;
    // The order counts as well as the shapes: a bet on n lines plays the first n of the list, so a
    // single line must be the middle row.
    const std::array<std::array<Row, 3>, 9> rows{
        {{M, M, M}, {T, T, T}, {B, B, B}, {T, M, B}, {B, M, T}, {T, M, T}, {B, M, B}, {M, T, M}, {M, B, M}}};
    ASSERT_EQ(m->paylines.size(), 9u);
    // A set drops duplicates, so nine entries at the end prove that no two lines share a colour.
    std::set<std::array<float, 4>> colors;
    for (size_t i = 0; i < 9; ++i) {
        const PaylineSpec& line = m->paylines[i];
        EXPECT_EQ(line.rows, rows[i]) << "line " << i + 1;
        colors.insert(line.color);
        EXPECT_FLOAT_EQ(line.lineBoxPosition[0], i < 5 ? -3.8f : 3.7f) << "line " << i + 1;
        // Label boxes are 0.8 tall: no two on one side may overlap.
        for (size_t k = 0; k < i; ++k) {
            if ((k < 5) != (i < 5)) continue;
            EXPECT_GE(std::abs(line.lineBoxPosition[1] - m->paylines[k].lineBoxPosition[1]), 0.8f)
                << "lines " << k + 1 << " and " << i + 1;
        }
    }
    EXPECT_EQ(colors.size(), 9u);

    // A board of chests for the picks of every trigger, each hiding a prize.
    EXPECT_GE(m->pickBonusFactors.size(), 3u);
    for (const float factor : m->pickBonusFactors) EXPECT_GT(factor, 0);
}

}  // namespace
}  // namespace dudur
