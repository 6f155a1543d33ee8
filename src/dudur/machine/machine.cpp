/*
 * Draws the strips of the reels and pays the lines that land on them. A SymbolDrawer turns
 * frequencies into integer thresholds once; drawReel fills a strip with it, and copyFaceIcons
 * takes the faces from the strip's end. calculatePayout adds each reel's blank offset to its faces
 * and hands the sums to lineBonus and evaluateLine, which takes the first row of kPrizeTable that
 * rowHolds accepts. Symbols are compared as exact floats, so an offset of 0.5 makes a reel match
 * no symbol. The generator, strips and results belong to the caller.
 */
#include "dudur/machine/machine.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <string>

#include "platform/core/log.h"

namespace dudur {

// Rows Top, Middle, Bottom give faces 0, 4, 8: each reel owns three consecutive positions.
std::array<int, kNumReels> PaylineSpec::faceIndices() const {
    std::array<int, kNumReels> faces{};
    for (int j = 0; j < kNumReels; ++j) {
        // A row outside the enum would index past the nine faces.
        const int row = std::clamp(static_cast<int>(rows[static_cast<size_t>(j)]), 0, 2);
        faces[static_cast<size_t>(j)] = 3 * j + row;
    }
    return faces;
}

int MachineDefinition::bonusIconId() const {
    for (size_t i = 0; i < symbols.size(); ++i)
        if (symbols[i].iconType == IconType::Bonus) return static_cast<int>(i);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Strips

namespace {

constexpr std::uint32_t kDrawValues = std::uint32_t{1} << 24;  // of the 24 bits value01 reads

// The first of low .. high − 1 that passes a test which, once passed, holds for every greater
// number (as a compare of a float that grows with them does), by a binary search; high when none.
template <typename Test>
std::uint32_t firstPassing(std::uint32_t low, std::uint32_t high, Test passes) {
    // Every number before low fails and every number from high on passes, so the two meet at the
    // answer.
    while (low < high) {
        // The middle stays below high, so the range shrinks on each pass and the initial high is
        // never tested.
        const std::uint32_t middle = low + (high - low) / 2;
        if (passes(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// How many 24-bit draws value01 maps below chance: they are the first ones.
std::uint32_t drawsBelow(float chance) {
    // The compare is negated because firstPassing needs a test that turns true and stays true. If
    // no draw reaches chance, the result is kDrawValues and every draw is kept.
    return firstPassing(0, kDrawValues, [chance](std::uint32_t bits) {
        return !(platform::Random::unitFloat(bits) < chance);
    });
}

}  // namespace

std::uint32_t blankStopFrom() { return firstPassing(0, kDrawValues, isBlankStop); }

float bigWinFrom(float betPerLine) {
    // The bits of floats from 0 upward grow with their values.
    const auto infinity = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::infinity());
    // Searches bit patterns instead of values, so the answer is the exact float where the rounded
    // division first exceeds the limit: for a bet of 1, the next float above 39. A bet of 0 or
    // less passes nowhere and yields infinity.
    return std::bit_cast<float>(firstPassing(0, infinity, [betPerLine](std::uint32_t bits) {
        return isBigWin(std::bit_cast<float>(bits), betPerLine);
    }));
}

SymbolDrawer::SymbolDrawer(std::span<const Frequency> frequencies) {
    acceptBelow_.reserve(frequencies.size());
    weights_.reserve(frequencies.size());
    for (Frequency f : frequencies) {
        // The clamp keeps level + 1 within 1 to 4, so neither division below can meet a zero.
        const int level = std::clamp(static_cast<int>(f), 0, 3);
        acceptBelow_.push_back(drawsBelow(1.0f / static_cast<float>(level + 1)));
        // Divides without remainder for all four levels: Rare is 3, giving 12 / 4 = 3.
        weights_.push_back(kLawDenominator / (level + 1));
    }
}

std::vector<int> SymbolDrawer::lawWeights(int reel) const {
    std::vector<int> law(weights_.size(), 0);
    if (empty()) return law;
    // The last entry keeps weight 0 because fill draws only from 0 to size − 2.
    for (size_t g = 0; g + 1 < weights_.size(); ++g) law[g] = weights_[g];
    if (reel < 2 && law.size() > static_cast<size_t>(role::wild50Stand_in)) {
        // Added rather than assigned, since entry 8 has a weight of its own once the table holds
        // more than nine symbols. With exactly nine it appears only through the swap.
        law[role::wild50Stand_in] += law[role::wild50];
        law[role::wild50] = 0;
    }
    return law;
}

// Once iconsSet, reel 1 starts with previousFaces 5, 4 and 3 at positions 0, 1 and 2. A reel out
// of range takes no draw and leaves the generator as it was.
float drawReel(platform::Random& random, const SymbolDrawer& drawer, int reel, int length, bool iconsSet,
               std::span<const int, kFacePositions> previousFaces, std::vector<int>& ids) {
    if (reel < 0 || reel >= kNumReels) {
        platform::log::warning("drawReel: reel " + std::to_string(reel) +
                               " out of range 0..2, strip left empty");
        ids.clear();
        return 0;
    }
    // A local copy keeps the generator's state in registers for the whole strip; the stream
    // is the same and is handed back at the end.
    platform::Random local = random;
    // Must precede the symbol draws: swapping the two would give other strips and blanks for the
    // same seed.
    const float blank = blankRoll(local);
    ids.resize(static_cast<size_t>(std::max(length, 0)));
    drawer.fill(local, reel, ids);
    // The draws above were made for these positions too, so the stream stays aligned with the game's.
    if (iconsSet && !drawer.empty())
        for (int i = 0; i < std::min(length, 3); ++i)
            ids[static_cast<size_t>(i)] = previousFaces[static_cast<size_t>(3 * reel + 2 - i)];
    random = local;
    return blank;
}

// Reads the strip backwards: with five positions, reel 1 puts ids 4, 3 and 2 into faces 3, 4 and
// 5. Rows that a short strip lacks get kNoSymbol.
void copyFaceIcons(int reel, const std::vector<int>& ids, std::span<int, kFacePositions> faceIcons) {
    if (reel < 0 || reel >= kNumReels) return;
    const auto length = ids.size();
    for (size_t k = 0; k < 3; ++k)
        faceIcons[static_cast<size_t>(3 * reel) + k] = length > k ? ids[length - 1 - k] : kNoSymbol;
}

// ---------------------------------------------------------------------------------------------
// Counting rules

namespace {

// Exact equality works because small whole numbers and halves have exact float forms; a blank 6
// arrives as 6.5 and equals no index.
bool is(float value, int symbol) { return value == static_cast<float>(symbol); }
bool isWild(float value) { return is(value, role::wild) || is(value, role::wild50); }
bool isOneOf(float value, std::span<const int> symbols) {
    return std::any_of(symbols.begin(), symbols.end(), [value](int symbol) { return is(value, symbol); });
}

}  // namespace

// Values 6, 3, 7 asked for symbol 4 (index 3) count 3, as both wilds stand in.
int numOfSymbols(const LineValues& v, int symbol) {
    int n = 0;
    for (float x : v) n += (isWild(x) || is(x, symbol - 1)) ? 1 : 0;
    return n;
}

int strictNumOfSymbols(const LineValues& v, int symbol) {
    int n = 0;
    for (float x : v) n += is(x, symbol - 1) ? 1 : 0;
    return n;
}

// Wilds do not count here, and reel 2 is not looked at.
bool checkLongSpin(const LineValues& v, int symbol) { return is(v[0], symbol - 1) && is(v[1], symbol - 1); }

int anyCherry(const LineValues& v) {
    int n = 0;
    for (float x : v) n += (is(x, role::cherry) || isWild(x)) ? 1 : 0;
    return n;
}

int anyBar(const LineValues& v) {
    int n = 0;
    for (float x : v) n += (isOneOf(x, role::bars) || isWild(x)) ? 1 : 0;
    return n;
}

int any7(const LineValues& v) {
    int n = 0;
    for (float x : v) n += (isOneOf(x, role::sevens) || isWild(x)) ? 1 : 0;
    return n;
}

// The two results are independent: bonus symbols on reels 0 and 1 alone give longSpin with a count
// of 0.
LineBonus lineBonus(const LineValues& v, int bonusIconId) {
    LineBonus bonus;
    bonus.count = strictNumOfSymbols(v, bonusIconId + 1);
    if (bonus.count < 3) bonus.count = 0;
    bonus.longSpin = checkLongSpin(v, bonusIconId + 1);
    return bonus;
}

// ---------------------------------------------------------------------------------------------
// Payout

bool rowHolds(const PrizeRow& row, const LineValues& v) {
    switch (row.test) {
    case PrizeRow::Test::ThreeOf: return numOfSymbols(v, row.symbol + 1) == 3;
    case PrizeRow::Test::AnySeven: return any7(v) == 3;
    case PrizeRow::Test::AnyBar: return anyBar(v) == 3;
    // An exact count keeps the two-cherry and one-cherry rows apart.
    case PrizeRow::Test::Cherries: return anyCherry(v) == row.count;
    }
    return false;
}

std::vector<int> rowSymbols(const PrizeRow& row) {
    switch (row.test) {
    case PrizeRow::Test::ThreeOf: return {row.symbol};
    case PrizeRow::Test::AnySeven: return {role::sevens.begin(), role::sevens.end()};
    case PrizeRow::Test::AnyBar: return {role::bars.begin(), role::bars.end()};
    case PrizeRow::Test::Cherries: return {role::cherry};
    }
    return {};
}

LineResult evaluateLine(const LineValues& v, const std::array<Row, kNumReels>& rows,
                        const std::array<float, kNumReels>& blankReel, const PayContext& context) {
    LineResult result;
    // Table order decides between rows that hold together. Values 5, 6, 7 fail the wild row with a
    // count of 2, then pay 60 as three of symbol 5, before AnySeven is tried.
    const auto paying = std::find_if(kPrizeTable.begin(), kPrizeTable.end(),
                                     [&v](const PrizeRow& row) { return rowHolds(row, v); });
    if (paying == kPrizeTable.end()) return result;

    float prize = paying->prize;
    const bool cherryHighlight = paying->test == PrizeRow::Test::Cherries;
    result.basePrize = prize;
    result.prizeRow = static_cast<int>(paying - kPrizeTable.begin());
    // The strict count leaves out the plain wild, and the test against 0 applies the factor once.
    if (strictNumOfSymbols(v, role::wild50 + 1) > 0) prize *= kWild50Factor;
    prize *= context.betPerLine;
    result.winner = true;
    for (size_t j = 0; j < kNumReels; ++j) {
        const bool plainCherry = is(v[j], role::cherry) || isWild(v[j]);
        // In a cherry win, a reel showing neither a cherry nor a wild did not contribute and stays
        // unlit.
        const bool unmarked = blankReel[j] != 0 || (cherryHighlight && !plainCherry);
        result.winningIconIDs[j] = unmarked ? kNoHighlight : static_cast<int>(rows[j]);
    }
    // Must come after the bet and before the boosts. 80 × 50 × 3 = 12000 becomes 12500 and doubles
    // to 25000, while 40 × 50 × 3 = 6000 doubled to 12000 stays as it is.
    if (prize == kRoundedFromPrize) prize = kRoundedUpPrize;
    if (context.doubleWinPayout) prize *= 2;
    // Both boosts together multiply the prize by 6.
    if (context.tripleWinPayout) prize *= 3;
    result.winningValue = prize;
    return result;
}

PayoutSummary calculatePayout(std::span<const int, kFacePositions> faceIcons,
                              const std::array<float, kNumReels>& blankReel,
                              std::span<const PaylineSpec> lines, int lineCount, const PayContext& context,
                              std::vector<LineResult>& results) {
    // Clears every entry, so wins of an earlier spin cannot linger on lines that are now inactive.
    results.assign(lines.size(), LineResult{});
    PayoutSummary summary;
    const int available = static_cast<int>(lines.size());
    if (lineCount < 0 || lineCount > available) {
        platform::log::warning("calculatePayout: lineCount " + std::to_string(lineCount) + " outside 0.." +
                               std::to_string(available) + ", clamped");
        lineCount = std::clamp(lineCount, 0, available);
    }
    for (int i = 0; i < lineCount; ++i) {
        const PaylineSpec& line = lines[static_cast<size_t>(i)];
        const auto faces = line.faceIndices();
        LineValues v{};
        for (size_t j = 0; j < kNumReels; ++j)
            v[j] = static_cast<float>(faceIcons[static_cast<size_t>(faces[j])]) + blankReel[j];
        // Each line overwrites the bonus state: the last active line decides.
        const LineBonus bonus = lineBonus(v, context.bonusIconId);
        summary.tempBonusState = bonus.count;
        summary.longSpin = bonus.longSpin;
        LineResult& result = results[static_cast<size_t>(i)];
        result = evaluateLine(v, line.rows, blankReel, context);
        summary.total += result.winningValue;
    }
    return summary;
}

}  // namespace dudur
