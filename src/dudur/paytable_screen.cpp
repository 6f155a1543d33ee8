/*
 * Builds the paytable panel and fills in its prizes by running each pictured row through the
 * payout code at the current bet, so the screen holds no prize figures of its own.
 * buildPaytableScreen creates the texts and hands them to the controller's Paytable; from then on
 * SetScore fetches the bet and refresh rewrites the prizes and the bet line. Pictures, labels and
 * prize texts are tied together only by their order, which is that of kPrizeTable.
 */
#include "dudur/paytable_screen.h"

#include "dudur/machine/win_words.h"
#include "platform/core/format.h"
#include "platform/core/world.h"
#include "profile/user_data.h"
#include "scenekit/kit.h"

namespace dudur {
namespace {

using platform::Color;
using platform::Node;
using platform::Sprite;
using scenekit::kCream;
using scenekit::kGold;
using enum scenekit::DrawOrder;

constexpr float kWidth = 460, kHeight = 784;
constexpr float kRowsTop = 86, kRowHeight = 36, kRulesTop = 498, kRuleSpacing = 19;
constexpr float kSymbolSide = 32;
// Centres 35 pixels apart with pictures 32 wide leave 3 pixels between neighbours.
constexpr float kSymbolCentres[kNumReels] = {48, 83, 118};
constexpr const char* kAnyOtherArt = "ui/any_symbol.svg";

// The pictured line of a row as the payout code reads it: kAnyOther is a value no rule counts.
LineValues valuesOf(const std::array<int, kNumReels>& symbols) {
    LineValues values{};
    for (std::size_t j = 0; j < kNumReels; ++j) values[j] = static_cast<float>(symbols[j]);
    return values;
}

LineResult pay(const std::array<int, kNumReels>& symbols, float betPerLine) {
    // Only the bet is set; the rest of the context keeps its defaults.
    PayContext context;
    context.betPerLine = betPerLine;
    return evaluateLine(valuesOf(symbols), {Row::Top, Row::Middle, Row::Bottom}, {0, 0, 0}, context);
}

std::string number(float value) { return platform::generalNumber(value); }

// The bet at which a pictured prize with the ×50 wild on the right reel comes to the rounded
// amount, in words; empty when no bet of this machine gets there.
std::string roundingRule(const std::vector<std::string>& names, int maxBet) {
    // maxBet counts steps: a maxBet of 3 tries kBetAmounts[0] to [2]. The first match is returned,
    // so at most one bet is named.
    for (int step = 0; step < maxBet && step < kMaxBet; ++step) {
        const float bet = kBetAmounts[static_cast<std::size_t>(step)];
        for (std::size_t r = 0; r < kPrizeTable.size(); ++r) {
            std::array<int, kNumReels> line = rowExample(kPrizeTable[r]);
            // The wild replaces whatever the row pictured on the right, so the line may now win
            // with a different row; the test of prizeRow drops such lines, as the sentence would
            // name the wrong prize.
            line[kNumReels - 1] = role::wild50;
            const LineResult result = pay(line, bet);
            // The product is the prize before rounding, compared exactly: a base prize of 10 at
            // bet 2 comes to 1000 with the ×50. winningValue is what the payout code really pays
            // for it.
            if (result.prizeRow != static_cast<int>(r) ||
                result.basePrize * kWild50Factor * bet != kRoundedFromPrize)
                continue;
            return "At bet " + number(bet) + ", " + rowLabel(kPrizeTable[r], names) + " with the ×50 pays " +
                   number(result.winningValue) + ", not " + number(kRoundedFromPrize) + ".";
        }
    }
    return {};
}

std::string minutesOrSeconds(float seconds) {
    // 120 reads "2 min", while 90 is no whole number of minutes and stays "90 s".
    return seconds >= 60 && static_cast<int>(seconds) % 60 == 0 ? number(seconds / 60) + " min"
                                                                : number(seconds) + " s";
}

}  // namespace

// [SECTION] the Paytable component

void Paytable::started() {
    Show();
    win = {1000, 800, 80, 60, 40, 30, 20, 10, 5, 2, 10};
    SetScore();
    Hide();
}

void Paytable::Show() {
    // Refreshed at each opening, so a bet changed while the screen was hidden shows in its prizes.
    SetScore();
    VegasDudur::show(paytableBack, true);
}

void Paytable::Hide() { VegasDudur::show(paytableBack, false); }

void Paytable::SetScore() {
    // Without a node of that name, or a controller on it, totalBet keeps its last value and the
    // texts are still rewritten.
    if (Node* slot = world().find("SlotCamera"))
        if (auto* controller = slot->get<VegasDudur>()) totalBet = controller->GetTotalBet();
    refresh();
}

void Paytable::refresh() {
    // prizeTexts is filled only when the screen is built, so the loop stops at the shorter of the
    // two lists.
    for (std::size_t r = 0; r < prizeTexts.size() && r < kPrizeTable.size(); ++r)
        platform::setText(prizeTexts[r], number(pay(rowExample(kPrizeTable[r]), totalBet).winningValue));
    platform::setText(betLine, "Line prizes in coins at a bet of " + number(totalBet) + " per line");
}

// [SECTION] the screen

void buildPaytableScreen(scenekit::Kit& kit, VegasDudur& controller) {
    // The Paytable must already be a component of the controller's node and must outlive the
    // panel, because the CLOSE button keeps this pointer.
    auto* paytable = controller.node().get<Paytable>();
    Node& panel = kit.panel({.name = "PaytablePanel",
                             .title = "PAYTABLE",
                             .body = {},
                             .buttons = {{"CLOSE", [paytable] { paytable->Hide(); }}},
                             .width = kWidth,
                             .height = kHeight,
                             .art = "ui/paytable_panel.svg"});
    paytable->paytableBack = &panel;
    const scenekit::ScreenLayout& layout = kit.layout();
    const float ppu = layout.pixelsPerUnit();
    // Pixels of the plate from its top left.
    auto at = [&](float x, float y) {
        // Plate pixels run downwards and world units upwards, hence the opposite signs: (230, 392)
        // is the panel's own position and (0, 0) lies half a width left of it and half a height
        // above.
        return panel.position() + glm::vec3((x - kWidth / 2) / ppu, (kHeight / 2 - y) / ppu, 0);
    };
    auto line = [&](const std::string& name, const std::string& words, float x, float y, float height,
                    Color color, platform::TextAlign align) -> Node& {
        return kit.text("PaytablePanel " + name, words, at(x, y), height, color,
                        scenekit::Kit::panelOrder(panel, PanelText), &panel, align);
    };
    auto picture = [&](const std::string& name, const std::string& art, float x, float y, float w, float h,
                       scenekit::DrawOrder layer) -> Node& {
        Node& node = kit.world().create("PaytablePanel " + name, &panel);
        node.setPosition(at(x, y));
        node.add<platform::SpriteView>(Sprite{art, layout.size(w, h)},
                                       scenekit::Kit::panelOrder(panel, layer));
        return node;
    };

    std::vector<std::string> names;
    for (const IconInfo& icon : controller.iconInfo) names.push_back(icon.Name);
    auto nameOf = [&names](int symbol) {
        return symbol < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(symbol)]
                                                       : std::string();
    };

    paytable->betLine = &line("Bet", "", kWidth / 2, 66, 0.24f, kCream, platform::TextAlign::Center);
    for (std::size_t r = 0; r < kPrizeTable.size(); ++r) {
        const std::string row = "Row " + std::to_string(r);
        // Row 0 is centred at 86 + 18 = 104, row 1 at 140.
        const float centre = kRowsTop + kRowHeight * (static_cast<float>(r) + 0.5f);
        picture(row + " Plate", "ui/paytable_row.svg", kWidth / 2, centre, 424, kRowHeight - 3, Panel);
        const std::array<int, kNumReels> symbols = rowExample(kPrizeTable[r]);
        for (std::size_t j = 0; j < kNumReels; ++j) {
            const int s = symbols[j];
            // A value outside the machine's symbol table gets the any-symbol picture, which also
            // keeps the index below in range.
            const bool known = s >= 0 && s < static_cast<int>(controller.iconInfo.size());
            picture(row + " Symbol " + std::to_string(j),
                    known ? controller.iconInfo[static_cast<std::size_t>(s)].sprite.art : kAnyOtherArt,
                    kSymbolCentres[j], centre, kSymbolSide, kSymbolSide, PanelItems);
        }
        line(row + " Label", rowLabel(kPrizeTable[r], names), 146, centre, 0.27f, Color::white(),
             platform::TextAlign::Left);
        // Created empty, as refresh writes the prize. The screen is to be built once: a second
        // build would append another set of texts that refresh never reaches.
        paytable->prizeTexts.push_back(
            &line(row + " Prize", "", 426, centre, 0.33f, kGold, platform::TextAlign::Right));
    }

    // The first icon of type Bonus names the game in the last rule.
    int bonusSymbol = 0;
    for (std::size_t i = 0; i < controller.iconInfo.size(); ++i)
        if (controller.iconInfo[i].iconType == IconType::Bonus) {
            bonusSymbol = static_cast<int>(i);
            break;
        }
    const std::string wild = nameOf(role::wild), cherry = nameOf(role::cherry);
    const std::string rounding = roundingRule(names, controller.maxBet);
    // Each entry is one centred line on the plate, so longer sentences run on into the next entry.
    // Factors and durations come from the constants the game uses, so the words follow when those
    // change.
    const std::vector<std::string> rules = {
        "Symbols pay in any order on an active line.",
        wild + " stands in for every symbol; a " + wild + " that",
        "completes nothing still pays as one " + cherry + ".",
        "The golden " + nameOf(role::wild50) + " lands on the right reel only,",
        "stands in too and multiplies the prize by " + number(kWild50Factor) + ".",
        rounding,
        "Blank spaces and a reel on a blank stop pay nothing.",
        "DOUBLE WINS: ×2 for " + minutesOrSeconds(profile::UserData::kDoubleWinSeconds) +
            ". TRIPLE WINS: ×3 for " + minutesOrSeconds(profile::UserData::kTripleWinSeconds) + ",",
        "a double win waits. MORE BONUS: more chests, " +
            minutesOrSeconds(BoostsAndOffers::kMoreBonusSeconds) + ".",
        "3 × " + nameOf(bonusSymbol) + " on the last active line start a bonus game.",
    };
    for (std::size_t i = 0; i < rules.size(); ++i) {
        // An empty rounding rule still takes up its line, so the rules after it keep their places.
        const bool highlighted = !rounding.empty() && rules[i] == rounding;
        line("Rule " + std::to_string(i), rules[i], kWidth / 2,
             kRulesTop + kRuleSpacing * static_cast<float>(i), 0.235f, highlighted ? kCream : Color::white(),
             platform::TextAlign::Center);
    }
}

}  // namespace dudur
