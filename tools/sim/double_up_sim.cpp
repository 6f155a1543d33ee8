/*
 * Estimates what a player gets back per coin by calling red, or Heart, again and again and
 * collecting after k right calls. Each visit shuffles a pile from the same starting order and
 * counts the right calls from its top for both players. Those counts become expected values with a
 * 95% margin, set beside the exact values for a fair shuffle. A separate calculation follows each
 * card's chances through the shuffle to give the exact chance for the first card. The command
 * prints it all as JSON or as text.
 */
#include "double_up_sim.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "option_reader.h"
#include "platform/core/data_file.h"
#include "platform/core/random.h"
#include "random_speed.h"

namespace cards::sim {
namespace {

using CallKind = cards::CallKind;

// Right calls in a row from the top of a pile, up to limit.
int rightCallsInARow(const std::vector<cards::CardRef>& pile, CallKind kind, const std::string& choice,
                     int limit) {
    // The top of the pile is the back of the vector, hence the reverse walk. With red, red, black
    // from the top, calling red gives 2: the break skips the increment for the wrong call. The
    // pile's end stops the count as well.
    int wins = 0;
    for (auto it = pile.rbegin(); it != pile.rend() && wins < limit; ++it, ++wins)
        if (!cards::callWins(**it, kind, choice)) break;
    return wins;
}

// Turns counts into rows. reached[k] holds the visits with at least k right calls; index 0 is not
// used.
std::vector<DoubleUpRow> rows(CallKind kind, const std::vector<std::uint64_t>& reached,
                              std::uint64_t visits) {
    std::vector<DoubleUpRow> out;
    const double n = static_cast<double>(visits);
    for (std::size_t k = 1; k < reached.size(); ++k) {
        const double p = static_cast<double>(reached[k]) / n;
        const double factor = std::pow(static_cast<double>(cards::factorOf(kind)), static_cast<double>(k));
        // The amount is factor^k or nothing, so its mean is factor^k × p, and the margin of p
        // grows by the same factor. With 1'000'000 visits, a factor of 2, k = 1 and 500'000
        // reached, p is 0.5, the value 1.0 and the half width 2 × 1.96 × 0.0005 = 0.00196.
        out.push_back({static_cast<int>(k), factor * p, factor * 1.96 * std::sqrt(p * (1 - p) / n),
                       fairShuffleValue(kind, static_cast<int>(k))});
    }
    return out;
}

}  // namespace

// Cards are drawn without being put back, so both counts fall by one per call. Two right colours
// have 26/52 × 25/51 = 0.2451, and with a factor of 2 the value is 4 × 0.2451 = 0.9804. After 13
// calls a suit has no cards left and the chance stays 0. collectAfter may be at most 52, or the
// divisor reaches 0.
double fairShuffleValue(CallKind kind, int collectAfter) {
    const double right = kind == CallKind::colour ? 26 : 13;
    double chance = 1;
    for (int i = 0; i < collectAfter; ++i) chance *= (right - i) / (52.0 - i);
    return std::pow(static_cast<double>(cards::factorOf(kind)), collectAfter) * chance;
}

// Works with probabilities alone, so the result has no sampling error. It holds only while the
// steps here mirror those of cards::shufflePile; a change to that shuffle must be made here too.
double exactFirstCardChance(const std::function<bool(const cards::CardDef&)>& wanted) {
    // Each card's chance to be at each place of the pile, from the order a reset leaves.
    const auto deck = cards::standardCards(nullptr, nullptr);
    const std::size_t n = deck.size();
    std::vector<std::vector<double>> where(n, std::vector<double>(n, 0.0));
    // where[c][p] is the chance that card c lies at place p. Before the first swap each card is
    // surely at its own place. Each row keeps a sum of 1 through all the steps.
    for (std::size_t c = 0; c < n; ++c) where[c][c] = 1;
    const double pick = 1.0 / static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Place i swaps with a place drawn from the whole pile: a card there goes anywhere, a
        // card elsewhere comes to i when its place is drawn; so every card is at i with 1/n.
        for (std::vector<double>& places : where) {
            // A card at another place p stays unless p is drawn, and a card at i moves to p when p
            // is drawn. In a pile of three, the last card starts as 0, 0, 1 and after step 0
            // stands at 1/3, 0, 2/3.
            const double atI = places[i];
            for (std::size_t p = 0; p < n; ++p)
                if (p != i) places[p] = places[p] * (1 - pick) + atI * pick;
            places[i] = pick;
        }
    }
    double chance = 0;
    // The last step has just set the last place to 1/n for every card, so the sum is the number of
    // wanted cards divided by n, up to rounding: 26 of 52 give 0.5.
    for (std::size_t c = 0; c < n; ++c)
        if (wanted(*deck[c])) chance += where[c][n - 1];  // the top is the last place
    return chance;
}

// Needs visits and maxWins of at least 1, which doubleUpMain enforces. Zero visits would divide by
// zero, and a maxWins of 0 would leave firstRed at 0 whatever was dealt.
DoubleUpSheet simulateDoubleUp(const DoubleUpOptions& options) {
    DoubleUpSheet sheet;
    sheet.options = options;
    const auto definitions = cards::standardCards(nullptr, nullptr);
    const std::vector<cards::CardRef> reset(definitions.begin(), definitions.end());
    std::vector<cards::CardRef> pile;
    // One generator runs on through all visits, so a visit's pile depends on the visits before it.
    // The same seed and number of visits repeat the run.
    platform::Random random(options.seed);
    const auto limit = static_cast<std::size_t>(options.maxWins);
    // One slot more than the limit, so that k is the index itself.
    std::vector<std::uint64_t> colourReached(limit + 1, 0), suitReached(limit + 1, 0);
    std::uint64_t firstRed = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t visit = 0; visit < options.visits; ++visit) {
        // Going back to the starting order keeps one shuffle from building on the last, and
        // matches the order exactFirstCardChance starts from.
        pile = reset;
        cards::shufflePile(pile, random);
        // Both players read the same shuffled pile, which saves a shuffle. Their results are
        // therefore linked to each other, but each row is still a valid estimate by itself.
        const int colourWins = rightCallsInARow(pile, CallKind::colour, "red", options.maxWins);
        const int suitWins = rightCallsInARow(pile, CallKind::suit, "Heart", options.maxWins);
        // A run of 3 counts for k = 1, 2 and 3, since a player collecting after any of these would
        // have been paid.
        for (int k = 1; k <= colourWins; ++k) ++colourReached[static_cast<std::size_t>(k)];
        for (int k = 1; k <= suitWins; ++k) ++suitReached[static_cast<std::size_t>(k)];
        firstRed += colourWins > 0 ? 1 : 0;
    }
    // Taken before the rows and the exact chance are worked out, so the speed covers the visits
    // alone.
    sheet.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sheet.colour = rows(CallKind::colour, colourReached, options.visits);
    sheet.suit = rows(CallKind::suit, suitReached, options.visits);
    sheet.firstRedSimulated = static_cast<double>(firstRed) / static_cast<double>(options.visits);
    sheet.firstRedExact = exactFirstCardChance(
        [](const cards::CardDef& card) { return cards::colourOf(card.Symbol) == "red"; });
    return sheet;
}

}  // namespace cards::sim

// [SECTION] the command

namespace cards::sim {
namespace {

constexpr const char* kDoubleUpUsage =
    "usage: zorvella-sim --game doubleup [--visits N] [--seed S] [--max-wins K] [--json]\n";

// The ci95 value is a half width: the interval runs from expected_value - ci95 to expected_value +
// ci95.
platform::DataBuilder jsonRows(const std::vector<DoubleUpRow>& rows) {
    platform::DataBuilder out = platform::DataBuilder::array();
    for (const DoubleUpRow& row : rows)
        out.append(platform::DataBuilder::object()
                       .set("collect_after", static_cast<std::int64_t>(row.collectAfter))
                       .set("expected_value", row.simulated)
                       .set("ci95", row.ci95)
                       .set("fair_shuffle_exact", row.fairShuffle));
    return out;
}

// A value of 1.0 per coin is break-even, as the stake is one coin.
void printRows(const char* title, const std::vector<DoubleUpRow>& rows) {
    std::printf("\n%s\n  %-14s %12s %12s %16s\n", title, "collect after", "per coin", "+/- 95%",
                "fair shuffle");
    for (const DoubleUpRow& row : rows)
        std::printf("  %-14d %12.4f %12.4f %16.4f\n", row.collectAfter, row.simulated, row.ci95,
                    row.fairShuffle);
}

}  // namespace

int doubleUpMain(int argc, char** argv) {
    DoubleUpOptions options;
    bool json = false;
    // The options write straight into the fields, so the defaults of DoubleUpOptions stand for
    // whatever is not given. The bound of 52 on --max-wins is the size of the deck that
    // fairShuffleValue counts down from.
    sim_files::readOptions(
        argc, argv,
        {
            sim_files::playsOnly("doubleup"),
            platform::switchOption("--json", json),
            platform::wholeNumberOption("--visits", options.visits, 1ULL, 10'000'000'000ULL),
            platform::wholeNumberOption("--seed", options.seed, 0ULL, UINT64_MAX),
            platform::wholeNumberOption("--max-wins", options.maxWins, 1ULL, 52ULL),
        },
        kDoubleUpUsage);
    const DoubleUpSheet sheet = simulateDoubleUp(options);
    const double rate = sheet.seconds > 0 ? static_cast<double>(options.visits) / sheet.seconds : 0;
    // Timed right after the visits, so that both see the same load on the machine.
    const double rngRate = sim_files::rngDrawsPerSecond(std::min(0.2, sheet.seconds / 20));
    const double drawsPerVisit = sim_files::drawsPerItem(rngRate, rate, 1);
    // Returns before the text report, so the JSON document is not followed by other output.
    if (json) {
        platform::DataBuilder out = platform::DataBuilder::object();
        out.set("game", "doubleup")
            .set("visits", options.visits)
            .set("seed", options.seed)
            .set("colour_red", jsonRows(sheet.colour))
            .set("suit_heart", jsonRows(sheet.suit))
            .set("first_card_red", sheet.firstRedSimulated)
            .set("first_card_red_exact", sheet.firstRedExact)
            .set("visits_per_second", rate)
            .set("rng_draws_per_second", rngRate)
            .set("rng_draws_per_visit", drawsPerVisit);
        std::puts(out.text(2).c_str());
        return 0;
    }
    std::printf(
        "Double-up game: %llu visits (seed %llu), one coin staked, the deck shuffled by the game's own "
        "shuffle\n",
        static_cast<unsigned long long>(options.visits), static_cast<unsigned long long>(options.seed));
    std::printf("A wrong call loses the stake; the expected amount collected per coin staked:\n");
    // The x2 and x4 in these titles are plain text, while the figures use cards::factorOf. The
    // called colour and suit are likewise fixed in simulateDoubleUp, so a change there needs new
    // titles.
    printRows("Always calls the colour red (x2), collects after k right calls", sheet.colour);
    printRows("Always calls the suit Heart (x4), collects after k right calls", sheet.suit);
    std::printf("\nFirst card red: %.5f dealt, %.5f exact for the game's shuffle (a fair shuffle: 0.5)\n",
                sheet.firstRedSimulated, sheet.firstRedExact);
    std::printf(
        "Speed: %.0f visits a second on one thread, each as long as %.0f raw draws "
        "(platform::Random %.0f draws/s)\n",
        rate, drawsPerVisit, rngRate);
    return 0;
}

}  // namespace cards::sim
