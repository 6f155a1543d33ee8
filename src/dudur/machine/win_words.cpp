/*
 * Puts prize rows and line wins into words for the player. describeLineWin starts from the row
 * index that evaluateLine found, labels the row through rowLabel, then names the wilds that stood
 * in and the multipliers. rowExample and rowLabel describe a row without any spin. The symbols
 * come from rowSymbols, so the wording follows the payout's own rules.
 */
#include "dudur/machine/win_words.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dudur {
namespace {

// An index without a name still gives readable text, such as "Symbol 12", and is never used to
// read past the span.
std::string nameOf(int symbol, std::span<const std::string> names) {
    if (symbol >= 0 && symbol < static_cast<int>(names.size())) return names[static_cast<size_t>(symbol)];
    return "Symbol " + std::to_string(symbol);
}

// The symbol a position shows, or kNoSymbol on a blank stop.
int shownSymbol(float value) { return value == std::floor(value) ? static_cast<int>(value) : kNoSymbol; }

// Takes whole symbols, after shownSymbol has turned blank stops into kNoSymbol, so a wild on a
// blank reel is not counted.
bool isWild(int symbol) { return symbol == role::wild || symbol == role::wild50; }

// "Wild", "2 × Wild", "Wild and Wild x50".
std::string nameAll(const std::vector<int>& standIns, std::span<const std::string> names) {
    if (standIns.size() > 1 &&
        std::all_of(standIns.begin(), standIns.end(), [&](int s) { return s == standIns[0]; }))
        return std::to_string(standIns.size()) + " × " + nameOf(standIns[0], names);
    std::string words;
    for (std::size_t i = 0; i < standIns.size(); ++i)
        words += (i == 0 ? "" : i + 1 == standIns.size() ? " and " : ", ") + nameOf(standIns[i], names);
    return words;
}

}  // namespace

// Cycles through the row's symbols: AnySeven gives 4, 5, 4 and AnyBar 1, 2, 3. Two cherries give
// 0, 0 and kAnyOther.
std::array<int, kNumReels> rowExample(const PrizeRow& row) {
    const std::vector<int> members = rowSymbols(row);
    std::array<int, kNumReels> example{};
    for (int j = 0; j < kNumReels; ++j) {
        const bool paying = row.test != PrizeRow::Test::Cherries || j < row.count;
        example[static_cast<size_t>(j)] =
            paying ? members[static_cast<size_t>(j) % members.size()] : kAnyOther;
    }
    return example;
}

std::string rowLabel(const PrizeRow& row, std::span<const std::string> names) {
    switch (row.test) {
        case PrizeRow::Test::ThreeOf:
            return "3 × " + nameOf(row.symbol, names);
        case PrizeRow::Test::AnySeven:
            return "Any 3 Sevens";
        case PrizeRow::Test::AnyBar:
            return "Any 3 Bars";
        case PrizeRow::Test::Cherries:
            return std::to_string(row.count) + " × " + nameOf(role::cherry, names);
    }
    return {};
}

std::string describeLineWin(const LineValues& v, int prizeRow, const PayContext& context,
                            std::span<const std::string> names) {
    if (prizeRow < 0 || prizeRow >= static_cast<int>(kPrizeTable.size())) return {};
    const PrizeRow& row = kPrizeTable[static_cast<size_t>(prizeRow)];
    const std::vector<int> own = rowSymbols(row);
    std::vector<int> standIns;
    bool fifty = false;
    for (const float value : v) {
        const int symbol = shownSymbol(value);
        fifty = fifty || symbol == role::wild50;
        if (isWild(symbol) && std::find(own.begin(), own.end(), symbol) == own.end())
            standIns.push_back(symbol);
    }
    const bool lone = row.test == PrizeRow::Test::Cherries && row.count == 1;
    std::string words;
    if (lone && standIns.empty())
        words = "Lone " + nameOf(role::cherry, names);
    else if (lone)
        words = nameAll(standIns, names) + " stands in as a lone " + nameOf(role::cherry, names);
    else {
        words = rowLabel(row, names);
        if (!standIns.empty())
            words += ": " + nameAll(standIns, names) + (standIns.size() == 1 ? " stands in" : " stand in");
    }
    // Added once however many ×50 wilds show, as evaluateLine multiplies only once.
    if (fifty) words += " · ×50";
    if (context.doubleWinPayout) words += " · ×2";
    if (context.tripleWinPayout) words += " · ×3";
    return words;
}

}  // namespace dudur
