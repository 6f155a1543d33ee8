#pragma once
// The slot machine's math: the authored machine, strip draws and payout evaluation.
// Pure code with no scene objects; the slot scene presents these results and
// zorvella-sim calls the very same functions.
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/format.h"
#include "platform/core/random.h"

namespace dudur {

constexpr int kNumReels = 3;
constexpr int kFacePositions = 9;  // 3 × reel + row
constexpr int kNoHighlight = 4;    // winningIconIDs entry for "no highlight on this reel"
constexpr int kNoSymbol = -1;      // strip position of a table too small to draw from

enum class IconType { Normal = 0, Bonus = 1, Scatter = 2, Wild = 3 };
enum class Frequency { MostCommon = 0, Common = 1, LessCommon = 2, Rare = 3 };
enum class Row { Top = 0, Middle = 1, Bottom = 2 };
enum class PayoutOrder { fromLeft = 0, fromRight = 1 };

// Fixed roles by index in the symbol table.
namespace role {
constexpr int cherry = 0;
constexpr std::array<int, 3> bars{1, 2, 3};
constexpr std::array<int, 2> sevens{4, 5};
constexpr int wild = 6;
constexpr int wild50 = 7;
constexpr int wild50Stand_in = 8;  // replaces every draw of 7 on reels 0 and 1
}  // namespace role

struct SymbolSpec {
    std::string name;
    IconType iconType = IconType::Normal;
    Frequency frequency = Frequency::MostCommon;
    std::string sprite;                                // art file, relative to assets/art
    std::vector<std::string> animation;                // win animation frames, may be empty
    float animatedFramesPerSecond = 0.1f;              // seconds each frame stays on screen
    float xTwo = 0, xThree = 0, xFour = 0, xFive = 0;  // authored, read by no rule
};

struct PaylineSpec {
    std::array<Row, kNumReels> rows{};       // firstReel, secondReel, thirdReel
    std::array<float, 4> color{1, 1, 1, 1};  // r, g, b, a in 0..1
    std::array<float, 3> lineBoxPosition{};  // world position of the label box
    // Face positions of the line on reels 0, 1, 2: row, row + 3, row + 6.
    std::array<int, kNumReels> faceIndices() const;
};

// Bet per line of each bet step, the same on every machine: an authored maxBet chooses how many
// of these steps are in use and cannot add one.
inline constexpr std::array<float, 3> kBetAmounts{1, 2, 3};
inline constexpr int kMaxBet = static_cast<int>(kBetAmounts.size());

// A win of more than this many bets per line is a big win.
inline constexpr float kBigWinBets = 39;
inline bool isBigWin(float win, float betPerLine) { return betPerLine > 0 && win / betPerLine > kBigWinBets; }
// isBigWin as a compare: for every win of 0 or more, isBigWin(win, betPerLine) is
// win >= bigWinFrom(betPerLine) (infinity when no win is big).
float bigWinFrom(float betPerLine);

// The big win's banner grows with the win. A ×50 wild pays at least a lone cherry's 2 × 50, so
// MEGA starts there: a ×50 hit or several top lines at once. EPIC is the ×50 wild completing a
// three-symbol prize (three cherries, 10 × 50, or better), or boosts on top of a MEGA.
enum class WinTier { None, Big, Mega, Epic };
inline constexpr float kMegaWinBets = 100, kEpicWinBets = 500;
inline WinTier winTier(float win, float betPerLine) {
    if (!isBigWin(win, betPerLine)) return WinTier::None;
    const float bets = win / betPerLine;
    return bets >= kEpicWinBets ? WinTier::Epic : bets >= kMegaWinBets ? WinTier::Mega : WinTier::Big;
}

// Positions on the strip of a reel: each reel to the right is iconsPerReelDifference longer.
constexpr int stripLength(int iconsPerReel, int iconsPerReelDifference, int reel) {
    return iconsPerReel + reel * iconsPerReelDifference;
}

// The machine's authored numbers; the slot scene's controller runs by the same record.
struct MachineSettings {
    int iconsPerReel = 3;
    int iconsPerReelDifference = 0;
    float iconSize = 1;
    int reboundAmount = 0;
    int reboundSpeed = 1;
    int maxBet = kMaxBet;
    int tempScatter = 0;
    PayoutOrder payoutOrder = PayoutOrder::fromLeft;
};

using Rgba = std::array<float, 4>;  // r, g, b, a in 0..1

// How a machine looks and sounds: the cabinet's art and colours, its music and win jingles.
// Files are relative to the art and sound folders; the simulator reads none of it.
struct MachineLook {
    std::string title = "ZORVELLA";  // on the marquee and in the lobby
    std::string background = "cabinet/background.svg";
    std::string front = "cabinet/front.svg";  // the frame drawn over the scrolling reels
    std::string marquee = "cabinet/marquee.svg";
    std::string strip = "reels/strip.svg";  // behind each reel's symbols
    Rgba backdrop{0x0b / 255.0f, 0x10 / 255.0f, 0x30 / 255.0f, 1};  // outside the cabinet
    Rgba titleColor{1, 0xd4 / 255.0f, 0x5a / 255.0f, 1};
    std::vector<Rgba> lights;  // the marquee's bulbs in turn; none: the cabinet's own
    std::string music = "machine_music.wav";
    std::string winJingle;  // as a line win starts to count; none: no jingle
    std::string bigWinFanfare = "big_win.wav";
};

// The authored machine as the scene and the simulator both load it.
struct MachineDefinition : MachineSettings {
    MachineLook look;
    std::vector<SymbolSpec> symbols;
    std::vector<PaylineSpec> paylines;
    // One prize factor per chest of the pick bonus's board (pick_bonus.h); none: no board.
    std::vector<float> pickBonusFactors;

    int stripLength(int reel) const { return dudur::stripLength(iconsPerReel, iconsPerReelDifference, reel); }
    // Index of the first entry of type Bonus; 0 when there is none.
    int bonusIconId() const;
};

// Parses an authored machine file (assets/machines/*.json). On failure returns nothing and
// sets error to a line naming the file and the field ("ZuruduRoz.json: symbols[3].frequency: ...").
std::optional<MachineDefinition> parseMachine(const std::string& jsonText, const std::string& fileName,
                                              std::string& error);
// Reads the file and parses it.
std::optional<MachineDefinition> readMachineFile(const std::string& path, std::string& error);
// As readMachineFile, with failures also written to the log.
std::optional<MachineDefinition> loadMachineFile(const std::string& path, std::string& error);

// Draws symbols by the table's frequencies as they are at construction time: an entry of
// 0 .. size − 2 drawn uniformly is kept with chance 1 / (frequency + 1), else drawn again.
class SymbolDrawer {
public:
    // A common denominator of the acceptance chances 1 / (frequency + 1): they are 12, 6, 4 and 3 over it.
    static constexpr int kLawDenominator = 12;

    explicit SymbolDrawer(std::span<const Frequency> frequencies);
    bool empty() const { return acceptBelow_.size() < 2; }

    // One symbol: the rejection draw, then the 7 → 8 swap on reels 0 and 1.
    int draw(platform::Random& random, int reel) const {
        int symbol = kNoSymbol;
        fill(random, reel, std::span<int>(&symbol, 1));
        return symbol;
    }

    // One symbol per position, in order: the very draws that draw() makes for each in turn.
    // Whether an attempt is kept is a coin no branch predictor can learn, so it moves the write
    // position by arithmetic instead of by a branch. Inline: the generator's state stays in
    // registers for all of a strip's attempts.
    void fill(platform::Random& random, int reel, std::span<int> out) const {
        if (empty()) {
            std::fill(out.begin(), out.end(), kNoSymbol);
            return;
        }
        const int last = static_cast<int>(acceptBelow_.size()) - 2;
        const std::uint32_t* acceptBelow = acceptBelow_.data();
        int* const first = out.data();
        const std::size_t size = out.size();
        std::size_t filled = 0;
        while (filled < size) {
            const int g = random.rangeInt(0, last);
            const std::uint32_t kept = random.next24() < acceptBelow[g] ? 1u : 0u;
            first[filled] = g;
            filled += kept;
        }
        if (reel < 2) std::replace(out.begin(), out.end(), role::wild50, role::wild50Stand_in);
    }

    // The game's test value01() < 1 / (frequency + 1) in integers: next24() < acceptBelow(entry).
    std::uint32_t acceptBelow(int entry) const { return acceptBelow_[static_cast<size_t>(entry)]; }

    // A reel's symbol law as whole-number weights over the table's entries (the acceptance
    // chances times kLawDenominator, the 7 → 8 swap applied). The float compare's 2^-24 steps
    // move the drawn law off it by less than 1e-7.
    std::vector<int> lawWeights(int reel) const;

private:
    std::vector<std::uint32_t> acceptBelow_;  // per entry
    std::vector<int> weights_;                // per entry, kLawDenominator / (frequency + 1)
};

// The blank roll's test on the 24 bits that rangeFloat turns into its draw from [0, 9.99].
inline bool isBlankStop(std::uint32_t bits24) {
    return platform::Random::rangeFloatOf(0.0f, 9.99f, bits24) > 5.0f;
}
// Blank roll of one reel: 0.5 (blank stop) when a draw from [0, 9.99] exceeds 5, else 0.
inline float blankRoll(platform::Random& random) { return isBlankStop(random.next24()) ? 0.5f : 0.0f; }
// isBlankStop in integers: next24() >= blankStopFrom().
std::uint32_t blankStopFrom();

// One reel's strip exactly as a spin builds it: one draw for every position, in order;
// once iconsSet, positions 0..2 show the previous Bottom, Middle, Top faces of this reel.
// The blank roll comes first and is returned.
float drawReel(platform::Random& random, const SymbolDrawer& drawer, int reel, int length, bool iconsSet,
               std::span<const int, kFacePositions> previousFaces, std::vector<int>& ids);

// Face symbols of one reel from its strip: Top is the last position, Bottom the third-last.
void copyFaceIcons(int reel, const std::vector<int>& ids, std::span<int, kFacePositions> faceIcons);

struct PayContext {
    float betPerLine = 1;
    bool doubleWinPayout = false;
    bool tripleWinPayout = false;
    int bonusIconId = 0;
};

// Symbol values of one line: face index plus the reel's blank offset.
using LineValues = std::array<float, kNumReels>;

// As in the prize table, symbol is the table index + 1.
int numOfSymbols(const LineValues& v, int symbol);
int strictNumOfSymbols(const LineValues& v, int symbol);
bool checkLongSpin(const LineValues& v, int symbol);
int anyCherry(const LineValues& v);
int anyBar(const LineValues& v);
int any7(const LineValues& v);

// One row of the prize table. A line pays the prize of the first row whose test holds; every
// count includes the wilds 6 and 7.
struct PrizeRow {
    enum class Test {
        ThreeOf,   // numOfSymbols(symbol + 1) = 3
        AnySeven,  // any7 = 3
        AnyBar,    // anyBar = 3
        Cherries,  // anyCherry = count; only cherries and wilds are highlighted
    };
    Test test = Test::ThreeOf;
    int symbol = 0;  // ThreeOf: the symbol's index in the table
    int count = 3;   // Cherries: how many
    float prize = 0;
};

inline constexpr std::array<PrizeRow, 11> kPrizeTable{{
    {PrizeRow::Test::ThreeOf, role::wild, 3, 80},
    {PrizeRow::Test::ThreeOf, 5, 3, 60},
    {PrizeRow::Test::ThreeOf, 4, 3, 50},
    {PrizeRow::Test::AnySeven, 0, 3, 40},
    {PrizeRow::Test::ThreeOf, 3, 3, 30},
    {PrizeRow::Test::ThreeOf, 2, 3, 20},
    {PrizeRow::Test::ThreeOf, 1, 3, 10},
    {PrizeRow::Test::AnyBar, 0, 3, 5},
    {PrizeRow::Test::ThreeOf, role::cherry, 3, 10},
    {PrizeRow::Test::Cherries, 0, 2, 5},
    {PrizeRow::Test::Cherries, 0, 1, 2},
}};

// The ×50 wild multiplies a line's prize by this, once however many it shows.
inline constexpr float kWild50Factor = 50;
// A line prize of exactly this is paid as kRoundedUpPrize.
inline constexpr float kRoundedFromPrize = 12000, kRoundedUpPrize = 12500;

bool rowHolds(const PrizeRow& row, const LineValues& v);
// The symbols a row's test accepts on a position besides the wilds, in table order.
std::vector<int> rowSymbols(const PrizeRow& row);

struct LineResult {
    float winningValue = 0;
    bool winner = false;
    std::array<int, kNumReels> winningIconIDs{kNoHighlight, kNoHighlight, kNoHighlight};
    float basePrize = 0;  // the prize table row that paid, before multipliers
    int prizeRow = -1;    // its index in kPrizeTable; -1 when the line pays nothing
};

struct PayoutSummary {
    int tempBonusState = 0;  // bonus symbols on the last active line, 0 when fewer than 3
    bool longSpin = false;   // bonus symbols on reels 0 and 1 of the last active line
    float total = 0;         // sum of the line wins
};

struct LineBonus {
    int count = 0;          // bonus symbols on the line, 0 when fewer than 3
    bool longSpin = false;  // bonus symbols on reels 0 and 1
};
LineBonus lineBonus(const LineValues& v, int bonusIconId);

// Evaluates one line; rows are the line's authored rows (for the highlights).
LineResult evaluateLine(const LineValues& v, const std::array<Row, kNumReels>& rows,
                        const std::array<float, kNumReels>& blankReel, const PayContext& context);

// Evaluates active lines 0 .. lineCount − 1; results is resized to lines.size() and the
// inactive entries are cleared.
PayoutSummary calculatePayout(std::span<const int, kFacePositions> faceIcons,
                              const std::array<float, kNumReels>& blankReel,
                              std::span<const PaylineSpec> lines, int lineCount, const PayContext& context,
                              std::vector<LineResult>& results);

}  // namespace dudur
