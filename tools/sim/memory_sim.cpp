/*
 * Plays many visits of the memory game with a seeded random source, works out the same figures by
 * counting, and prints the two beside each other. run reads the options, loads one board and gives
 * it to both simulate and exact, which share no results, so the two columns check one another.
 * simulate calls playVisit for each visit and tallies what it returns. One random source runs
 * through the whole series, so a visit's cards depend on the visits before it.
 */
#include "memory_sim.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "asset_path.h"
#include "memory/rules/memory_rules.h"
#include "option_reader.h"
#include "platform/core/data_file.h"
#include "platform/core/format.h"
#include "platform/core/random.h"

namespace memory::sim {
namespace {

// After step i the product equals the ways to choose i from n - k + i, a whole number, which is
// why the multiplication comes before the division. choose(18, 3) goes 16, 136, 816. With k = 0
// the loop is skipped and the answer is 1.
double choose(int n, int k) {
    double c = 1;
    for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;
    return c;
}

// These are the spellings parse accepts for --strategy, so the name in the JSON can be given back
// on the command line.
const char* strategyName(Strategy strategy) { return strategy == Strategy::random ? "random" : "in-order"; }

}  // namespace

Visit playVisit(const BoardData& board, Strategy strategy, platform::Random& random, std::vector<int>& cards,
                std::vector<int>& turned) {
    cards = dealPictures(static_cast<int>(board.pictures.size()));
    // The in-order player draws nothing later, so this shuffle is the whole of its chance.
    drawWithoutReplacement(cards, random);
    // The vector still holds the previous visit's cards, which must not count towards a match in
    // this one.
    turned.clear();
    while (!cards.empty()) {
        // Face-down cards are taken out of the list as they turn: the in-order player takes the first.
        const std::size_t pick =
            strategy == Strategy::random
                ? static_cast<std::size_t>(random.rangeInt(0, static_cast<int>(cards.size()) - 1))
                : 0;
        const int picture = cards[pick];
        // Erasing keeps the remaining cards in order, so index 0 is the next card for the in-order
        // player. Filling the gap with the last card would break that.
        cards.erase(cards.begin() + static_cast<std::ptrdiff_t>(pick));
        turned.push_back(picture);
        // The card joins turned before this check, so the check sees it and the returned number of
        // turns includes it.
        if (endsGame(matchesOf(turned, picture)))
            return {board.pictures[static_cast<std::size_t>(picture)].value, static_cast<int>(turned.size())};
    }
    // Reached when the cards run out with no ending. simulate still tallies such a visit, as prize
    // 0 and 0 turns.
    return {};
}

Visits simulate(const BoardData& board, Strategy strategy, std::uint64_t visits, std::uint64_t seed) {
    platform::Random random(seed);
    Visits out;
    out.visits = visits;
    // Slots run from 0 to board.cards and are indexed by the turns of a visit unchecked, so
    // board.cards must be no less than the number of cards dealt.
    out.turns.assign(static_cast<std::size_t>(board.cards) + 1, 0);
    std::vector<int> cards, turned;
    double sum = 0, squares = 0, turnSum = 0;
    for (std::uint64_t i = 0; i < visits; ++i) {
        const Visit visit = playVisit(board, strategy, random, cards, turned);
        ++out.prizes[visit.prize];
        ++out.turns[static_cast<std::size_t>(visit.turns)];
        sum += visit.prize;
        // The cast comes before the product, so a large prize squared cannot overflow an int.
        squares += static_cast<double>(visit.prize) * visit.prize;
        turnSum += visit.turns;
    }
    if (visits == 0) return out;
    const auto n = static_cast<double>(visits);
    out.meanPrize = sum / n;
    out.meanTurns = turnSum / n;
    // Mean of the squares less the square of the mean: prizes 10 and 30 in equal number give 500 -
    // 400 = 100. When the prizes are all alike, rounding can leave a tiny negative, and its square
    // root would be NaN.
    const double variance = std::max(0.0, squares / n - out.meanPrize * out.meanPrize);
    out.prizeCi95 = 1.96 * std::sqrt(variance / n);
    return out;
}

// The chance that a game ends on card t is the chance it was still open after t - 1 cards less the
// chance it is open after t. With two pictures ways becomes 1, 6, 15, 18, 9; of the 20 ways to
// turn three of six cards 18 leave the game open, so it ends on the third card with probability
// 0.1.
Exact exact(const BoardData& board) {
    Exact out;
    const int k = static_cast<int>(board.pictures.size());
    // Pictures may share a value, so their chances add up: two of four pictures worth 10 give 10 a
    // probability of 0.5.
    for (const Picture& picture : board.pictures) out.prizes[picture.value] += 1.0 / k;
    for (const auto& [value, p] : out.prizes) out.meanPrize += value * p;
    // ways[t]: the ways to turn t of the cards with at most two of any picture.
    std::vector<double> ways{1};
    for (int picture = 0; picture < k; ++picture) {
        std::vector<double> next(ways.size() + 2, 0);
        for (std::size_t t = 0; t < ways.size(); ++t) {
            // A picture adds none, one or two of its copies to the t cards already counted; three
            // would have ended the game.
            next[t] += ways[t];
            next[t + 1] += ways[t] * kCopies;
            next[t + 2] += ways[t] * kCopies;  // two of three copies: 3 ways
        }
        ways = std::move(next);
    }
    const int cards = k * kCopies;
    out.turns.assign(static_cast<std::size_t>(cards) + 1, 0);
    double notYet = 1;  // P(the game has not ended after t cards)
    for (int t = 1; t <= cards; ++t) {
        // ways ends at two cards of each picture. Beyond that some picture must have come up three
        // times, so no open game is left.
        const double after = static_cast<std::size_t>(t) < ways.size()
                                 ? ways[static_cast<std::size_t>(t)] / choose(cards, t)
                                 : 0;
        out.turns[static_cast<std::size_t>(t)] = notYet - after;
        // Card t is turned only if the game is still open before it, so adding up those chances
        // gives the mean.
        out.meanTurns += notYet;
        notYet = after;
    }
    return out;
}

namespace {

struct Options {
    std::string board;
    std::uint64_t visits = 1'000'000;
    std::uint64_t seed = 1;
    Strategy strategy = Strategy::random;
    bool json = false;
};

constexpr const char* kUsage =
    "usage: zorvella-sim --game memory [--board FILE] [--visits N] [--seed S] [--strategy random|in-order] "
    "[--json]\n";

// Returns only for an accepted command line, since readOptions ends the process on a refusal or a
// request for help.
Options parse(int argc, char** argv) {
    Options options;
    sim_files::readOptions(
        argc, argv,
        {
            platform::switchOption("--json", options.json),
            sim_files::playsOnly("memory"),
            platform::textOption("--board", options.board),
            platform::wholeNumberOption("--visits", options.visits, 1ULL, 1'000'000'000ULL),
            platform::wholeNumberOption("--seed", options.seed, 0ULL, UINT64_MAX),
            platform::choiceOption("--strategy", options.strategy,
                                   {{"random", Strategy::random}, {"in-order", Strategy::inOrder}}),
        },
        kUsage);
    return options;
}

double share(std::uint64_t count, std::uint64_t of) { return of > 0 ? static_cast<double>(count) / of : 0; }

void printJson(const std::string& path, const Options& options, const BoardData& board, const Visits& visits,
               const Exact& law) {
    using platform::DataBuilder;
    DataBuilder prizes = DataBuilder::object(), exactPrizes = DataBuilder::object();
    // The exact law sets the list of prizes, so one that no visit won still appears, with a share
    // of 0.
    for (const auto& [value, p] : law.prizes) {
        const auto found = visits.prizes.find(value);
        prizes.set(std::to_string(value),
                   share(found == visits.prizes.end() ? 0 : found->second, visits.visits));
        exactPrizes.set(std::to_string(value), p);
    }
    DataBuilder out = DataBuilder::object();
    out.set("game", "memory")
        .set("board", path)
        .set("cards", board.cards)
        .set("pictures", board.pictures.size())
        .set("strategy", strategyName(options.strategy))
        .set("visits", visits.visits)
        .set("seed", options.seed)
        .set("prize_distribution", prizes)
        .set("mean_prize", visits.meanPrize)
        .set("mean_prize_ci95", visits.prizeCi95)
        .set("mean_cards_turned", visits.meanTurns)
        .set("exact", DataBuilder::object()
                          .set("prize_distribution", exactPrizes)
                          .set("mean_prize", law.meanPrize)
                          .set("mean_cards_turned", law.meanTurns));
    std::puts(out.text(2).c_str());
}

void printSheet(const std::string& path, const Options& options, const BoardData& board, const Visits& visits,
                const Exact& law) {
    std::printf("Memory game  %s\n", path.c_str());
    std::printf("  %d cards, %zu pictures; %llu visits, seed %llu; the player picks %s\n", board.cards,
                board.pictures.size(), static_cast<unsigned long long>(visits.visits),
                static_cast<unsigned long long>(options.seed),
                options.strategy == Strategy::random ? "face-down cards at random"
                                                     : "face-down cards in board order");
    std::printf(
        "  (turned cards stay face up, so memory is no help: every way of picking meets the same law)\n\n");
    std::printf("  %-12s %12s %12s\n", "prize", "simulated", "exact");
    for (const auto& [value, p] : law.prizes) {
        const auto found = visits.prizes.find(value);
        std::printf("  %-12s %11.4f%% %11.4f%%\n", (std::to_string(value) + " coins").c_str(),
                    100 * share(found == visits.prizes.end() ? 0 : found->second, visits.visits), 100 * p);
    }
    std::printf("\n  %-24s %12.3f   %.3f   (95%% CI +/- %.3f)\n", "mean prize per visit", visits.meanPrize,
                law.meanPrize, visits.prizeCi95);
    std::printf("  %-24s %12.3f   %.3f\n\n", "mean cards turned", visits.meanTurns, law.meanTurns);
    std::printf("  %-12s %12s %12s\n", "cards turned", "simulated", "exact");
    for (std::size_t t = 0; t < law.turns.size(); ++t) {
        // A row is dropped only when both columns have nothing to show. A count that visits
        // reached but the law rules out is still printed, so a disagreement stays visible.
        if (law.turns[t] <= 0 && (t >= visits.turns.size() || visits.turns[t] == 0)) continue;
        std::printf("  %-12zu %11.4f%% %11.4f%%\n", t,
                    100 * share(t < visits.turns.size() ? visits.turns[t] : 0, visits.visits),
                    100 * law.turns[t]);
    }
}

}  // namespace

int run(int argc, char** argv) {
    const Options options = parse(argc, argv);
    std::string error;
    const std::string path =
        options.board.empty() ? sim_files::findAsset(kBoardFile, argv[0]) : options.board;
    // A board that fails to load gives exit code 1 before anything is played or written to
    // standard output.
    const auto board = loadBoard(path, error);
    if (!board) {
        std::fprintf(stderr, "zorvella-sim: %s\n", error.c_str());
        return 1;
    }
    const Visits visits = simulate(*board, options.strategy, options.visits, options.seed);
    const Exact law = exact(*board);
    if (options.json)
        printJson(path, options, *board, visits, law);
    else
        printSheet(path, options, *board, visits, law);
    return 0;
}

}  // namespace memory::sim
