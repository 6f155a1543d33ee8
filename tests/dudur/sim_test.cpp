/*
 * Checks the slot machine simulator against three yardsticks: the game's own payout and reel code,
 * exact probabilities worked out from the machine definition, and tallies pinned from earlier
 * seeded runs. The tests share one machine loaded from its JSON file, and most of them pass an
 * Options through a helper that runs the simulator and hands back a Report. Random results are
 * compared within a stated number of standard errors, while everything that depends only on the
 * seed is compared for equality. Seeds are fixed, so a failure repeats on every run with the same
 * code and data.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <string>

#include "dudur/machine/bonus_rotation.h"
#include "dudur/machine/machine.h"
#include "sim_core.h"

namespace dudur::sim {
namespace {

// The static is filled on the first call and shared by the tests after it. A file that cannot be
// loaded records a failure once and leaves an empty definition in place, so callers that index
// symbols or lines have to check for that themselves.
const MachineDefinition& authored() {
    static const MachineDefinition machine = [] {
        const char* assets = std::getenv("ZORVELLA_ASSETS");
        std::string error;
        auto m = loadMachineFile(
            std::string(assets != nullptr ? assets : "assets") + "/machines/ZuruduRoz.json", error);
        if (!m) ADD_FAILURE() << error;
        return m.value_or(MachineDefinition{});
    }();
    return machine;
}

// A refused run is recorded as a failure without stopping the caller, which goes on with an empty
// Report; expectations after it may then fail too, and the first message is the one to read.
Report mustRun(const Options& options) {
    std::string error;
    auto report = run(authored(), options, error);
    if (!report) ADD_FAILURE() << error;
    return report.value_or(Report{});
}

// |observed − expected| within k standard deviations of a binomial count.
void expectBinomial(std::uint64_t observed, std::uint64_t trials, double p, double k,
                    const std::string& what) {
    // A count of n trials has standard deviation sqrt(n·p·(1 − p)): for 2,000,000 trials at p =
    // 0.5 that is about 707, so k = 4.5 allows some 3,182 either way. The tiny constant leaves
    // room for rounding when p is 0 or 1 and sigma vanishes.
    const double n = static_cast<double>(trials);
    const double sigma = std::sqrt(n * p * (1 - p));
    EXPECT_NEAR(static_cast<double>(observed), n * p, k * sigma + 1e-9) << what << " (p = " << p << ")";
}

// Feeds the same random spins to calculatePayout, taken as the reference, and to LineTable, and
// wants equal results for each bet step and boost, for the spin as a whole and line by line.
TEST(Sim, LineTablePaysExactlyAsCalculatePayout) {
    const MachineDefinition& machine = authored();
    ASSERT_FALSE(machine.symbols.empty());
    const int symbols = static_cast<int>(machine.symbols.size());
    platform::Random random(99);
    for (int step = 0; step < kMaxBet; ++step)
        for (Boost boost : {Boost::none, Boost::doubled, Boost::tripled}) {
            Options options;
            options.betStep = step;
            options.boost = boost;
            const PayContext context = payContext(machine, options);
            // The table is built for one pay context, so each pair of bet step and boost needs its
            // own, and the number of prizes is read again from each.
            const LineTable table(machine, context);
            const size_t prizes = table.prizeValues().size();
            // One flat array holds a row per payline and a column per prize: the count for prize p
            // on line i sits at i * prizes + p.
            std::vector<std::uint64_t> counts(machine.paylines.size() * prizes);
            std::vector<LineResult> results;
            for (int spin = 0; spin < 4000; ++spin) {
                // Any symbol on any reel, also those the drawer never places there; chests often.
                Faces faces{};
                // One face in four is forced to the bonus icon before the even draw gets its
                // chance, so three given faces are all chests at least once in 64 spins on average
                // and the bonus state is really exercised.
                for (int& f : faces)
                    f = random.rangeInt(0, 3) == 0 ? machine.bonusIconId() : random.rangeInt(0, symbols - 1);
                Blanks blanks{};
                for (float& b : blanks) b = random.rangeInt(0, 2) == 0 ? 0.5f : 0.0f;
                const int lines = random.rangeInt(1, static_cast<int>(machine.paylines.size()));
                const ActiveLines active(machine, lines);

                const PayoutSummary expected =
                    calculatePayout(faces, blanks, machine.paylines, lines, context, results);
                // pay() adds to the counts it is given, so they are cleared before each spin;
                // otherwise the checks for exactly one count per line would see earlier spins.
                std::fill(counts.begin(), counts.end(), 0);
                const LineTable::Spin cells = table.spin(faces, blanks);
                const PayoutSummary got = table.pay(cells, active, counts.data());
                ASSERT_EQ(got.total, expected.total) << "spin " << spin;
                ASSERT_EQ(got.tempBonusState, expected.tempBonusState) << "spin " << spin;
                ASSERT_EQ(got.longSpin, expected.longSpin) << "spin " << spin;
                bool anyWinner = false;
                for (size_t i = 0; i < machine.paylines.size(); ++i) {
                    const auto row = counts.begin() + static_cast<std::ptrdiff_t>(i * prizes);
                    // Lines beyond the active ones must leave their rows untouched. The loop moves
                    // on before reading results[i], which is compared for active lines only.
                    if (i >= static_cast<size_t>(lines)) {
                        ASSERT_EQ(std::count(row, row + static_cast<std::ptrdiff_t>(prizes), 0u), prizes);
                        continue;
                    }
                    const float value = results[i].winningValue;
                    ASSERT_EQ(table.line(cells, active.packed()[i]).value, value);
                    const size_t prize = table.prizeIndex(value);
                    // The index is checked before it is used as an offset, since one past the row
                    // would read the counts of the next line.
                    ASSERT_LT(prize, prizes);
                    ASSERT_EQ(row[static_cast<std::ptrdiff_t>(prize)], 1u)
                        << "spin " << spin << ", line " << i;
                    // Together with the check above, a row sum of one proves that the line was
                    // counted under its own prize and nowhere else. Losing lines are counted too,
                    // so every active line adds exactly one.
                    ASSERT_EQ(
                        std::accumulate(row, row + static_cast<std::ptrdiff_t>(prizes), std::uint64_t{0}),
                        1u);
                    anyWinner |= results[i].winner;
                }
                ASSERT_EQ(got.total > 0, anyWinner);
                ASSERT_EQ(cells.blankStops, std::count(blanks.begin(), blanks.end(), 0.5f));
            }
        }
}

// Outcome mode draws faces from the law itself; faithful mode builds whole strips, whose last
// three positions are fresh draws on strips of six or more, so the same law holds there.
TEST(Sim, SeededRunsLandOnTheExactLineFigures) {
    // Faithful mode gets a fifth of the spins, which makes its tolerance, as a share of the spins,
    // about 2.2 times as wide (the square root of 5).
    for (const auto& [mode, spins] :
         {std::pair{Mode::outcome, 2'000'000}, std::pair{Mode::faithful, 400'000}}) {
        SCOPED_TRACE(mode == Mode::outcome ? "outcome" : "faithful");
        Options options;
        options.mode = mode;
        options.spins = static_cast<std::uint64_t>(spins);
        options.seed = 7;
        options.threads = 2;
        options.lines = 1;  // one line a spin: line outcomes are independent draws
        const Report report = mustRun(options);
        // The exact figures are computed from the options the report carries, so both sides
        // describe the same bet, boost and lines.
        const Exact exact = exactLine(authored(), report.options);
        const auto& t = report.tally;
        ASSERT_EQ(t.spins, options.spins);

        for (size_t i = 0; i < report.prizeValues.size(); ++i) {
            // A prize missing from the exact law keeps p at 0 and then must not occur even once,
            // as no tolerance applies to the impossible.
            double p = 0;
            for (const auto& [value, probability] : exact.prizes)
                if (value == report.prizeValues[i]) p = probability;
            const std::string what = "line prize " + platform::generalNumber(report.prizeValues[i]);
            if (p == 0)
                EXPECT_EQ(t.prizeCounts[i], 0u) << what;
            else
                expectBinomial(t.prizeCounts[i], t.spins, p, 4.5, what);
        }
        expectBinomial(t.bonusTriggers, t.spins, exact.bonusTrigger, 4.5, "bonus triggers");
        expectBinomial(t.longSpins, t.spins, exact.longSpin, 4.5, "long spins");
        expectBinomial(t.hits, t.spins, exact.lineHit, 4.5, "hits");
        // Each spin stops three reels, so 2,000,000 spins give 6,000,000 trials here; the symbol
        // counts below have kFacePositions trials a spin for the same reason.
        expectBinomial(t.blankStops, 3 * t.spins, exact.blankStop, 4.5, "blank stops");
        for (size_t s = 0; s < t.symbolCounts.size(); ++s)
            expectBinomial(t.symbolCounts[s], kFacePositions * t.spins, exact.symbolShare[s], 4.5,
                           "symbol " + std::to_string(s));

        // All lines, highest bet and a boost: the RTP per line does not depend on them.
        options.lines = 0;
        options.betStep = 2;
        options.boost = Boost::doubled;
        const Report all = mustRun(options);
        const double rtp = exactLine(authored(), all.options).rtp;
        // Within 4.5 standard errors, as the counts above: a 95 % interval misses one seeded run in twenty.
        const auto [low, high] = all.rtpCi95();
        // Half the 95 % interval is 1.96 standard errors, so dividing by 1.96 and multiplying by
        // 4.5 widens it to 4.5 of them: a half-width of 0.0098 means an error of 0.005 and a
        // tolerance of 0.0225.
        EXPECT_NEAR(rtp, (low + high) / 2, (high - low) / 2 * 4.5 / 1.96);
    }
}

// The tuning the README's par sheet promises: a base line return inside 94..97 %, and a
// more-bonus boost that makes the trigger several times likelier.
TEST(Sim, TheMoreBonusBoostRaisesTheTriggerSeveralFoldOverABaseReturnOfNinetyFourToNinetySeven) {
    // These figures are calculated, not sampled, so the bounds need no tolerance. A change to the
    // symbol frequencies or prizes in the machine file can break them without any change to the
    // code.
    Options base;
    const Exact plain = exactLine(authored(), base);
    EXPECT_GE(plain.rtp, 0.94);
    EXPECT_LE(plain.rtp, 0.97);
    Options boosted;
    boosted.moreBonus = true;
    const Exact more = exactLine(authored(), boosted);
    ASSERT_GT(plain.bonusTrigger, 0);
    EXPECT_GE(more.bonusTrigger / plain.bonusTrigger, 5.0);
    EXPECT_GT(more.longSpin, 2 * plain.longSpin) << "the slow third reel comes visibly more often";
}

// Compares the two modes with each other instead of with the exact law, so the tolerances have to
// cover the chance error of both runs.
TEST(Sim, FaithfulAndOutcomeModesAgree) {
    Options options;
    options.spins = 300'000;
    options.threads = 3;
    options.mode = Mode::faithful;
    const Report faithful = mustRun(options);
    options.mode = Mode::outcome;
    options.seed = 2;
    const Report outcome = mustRun(options);

    const double n = static_cast<double>(options.spins);
    const double pf = faithful.share(faithful.tally.hits), po = outcome.share(outcome.tally.hits);
    // Two frequencies from n spins each differ with variance 2p(1 − p)/n, where p is their
    // average. At p = 0.33 and 300,000 spins four standard deviations come to about 0.0049.
    const double pooled = (pf + po) / 2;
    EXPECT_NEAR(pf, po, 4 * std::sqrt(2 * pooled * (1 - pooled) / n)) << "hit frequencies";
    const auto [fl, fh] = faithful.rtpCi95();
    const auto [ol, oh] = outcome.rtpCi95();
    const double halfF = (fh - fl) / 2, halfO = (oh - ol) / 2;
    // The errors of independent runs add as squares, so hypot gives the 95 % half-width of the
    // difference; twice that is about 3.9 standard errors.
    EXPECT_NEAR(faithful.rtp(), outcome.rtp(), 2 * std::hypot(halfF, halfO)) << "RTPs";
    // Each run has 900,000 reel stops. With about half of them blank the difference has a standard
    // deviation near 0.00075, so 0.004 lies more than five of them out.
    EXPECT_NEAR(faithful.blankStopProbability(), outcome.blankStopProbability(), 0.004);
}

// The spin count is one more than a multiple of the four threads (4 × 7,500 + 1), so the total
// also shows that the spin left over by the division is played.
TEST(Sim, SameSeedAndThreadsGiveTheSameResult) {
    for (Mode mode : {Mode::outcome, Mode::faithful}) {
        Options options;
        options.mode = mode;
        options.spins = 30'001;
        options.threads = 4;
        options.seed = 42;
        const Report a = mustRun(options), b = mustRun(options);
        EXPECT_EQ(a.tally, b.tally);
        EXPECT_EQ(a.tally.spins, 30'001u);
        options.seed = 43;
        EXPECT_NE(mustRun(options).tally, a.tally);
    }
    // Thread 0 runs on the seed itself, and the threads after it must get seeds that differ, or
    // they would repeat each other's spins.
    EXPECT_EQ(threadSeed(1234, 0), 1234u);
    EXPECT_NE(threadSeed(1234, 1), threadSeed(1234, 2));
}

// The figures of two seeded runs, pinned: however the spin loop is built, the same seed gives the
// same figures, so a change to the draws a spin makes, to their order or to what is counted shows here.
TEST(Sim, SeededRunsGiveTheFiguresTheyAlwaysGave) {
    // The figures hang together, which helps when they are renewed: the outcome prize counts add
    // up to 5,400,009, nine lines for each of 600,001 spins. The offers fit a count kept per
    // thread: 60,001 faithful spins over three threads give 666 offers each, 1,998 in all, and 133
    // pick bonuses each, 399 in all.
    const std::vector<std::pair<Mode, Tally>> cases = {
        {Mode::outcome,
         Tally{.spins = 600'001,
               .hits = 196'073,
               .bigWins = 14'318,
               .bonusTriggers = 2,
               .longSpins = 66,
               .blankStops = 898'468,
               .won = 20'942'800,
               .wonSquares = 42'528'704'032,
               .symbolCounts = {232434, 232685, 232622, 231371, 231802, 232812, 232761, 19310,  270640,
                                116450, 232528, 231656, 232898, 231746, 232324, 233137, 231909, 232465,
                                232116, 231366, 232851, 231639, 232252, 232198, 116037, 0},
               .prizeCounts = {4702825, 634570, 30324, 745, 374, 358, 651, 385, 411, 59, 26611, 2412, 79, 44,
                               54, 27, 34, 37, 9},
               .offers = 19'998,
               .pickBonuses = 4000,
               .pickWon = 205'804}},
        {Mode::faithful, Tally{.spins = 60'001,
                               .hits = 19'661,
                               .bigWins = 1'468,
                               .bonusTriggers = 0,
                               .longSpins = 3,
                               .blankStops = 89'941,
                               .won = 2'119'040,
                               .wonSquares = 4'757'620'896,
                               .symbolCounts = {23311, 23082, 23275, 23142, 23442, 23159, 23389, 1978,  26823,
                                                11649, 23171, 23207, 23574, 23316, 23033, 23172, 23372, 23144,
                                                23267, 23450, 23381, 22987, 23264, 23160, 11261, 0},
                               .prizeCounts = {470474, 63135, 3154, 55, 40, 38, 60, 30, 26, 9, 2718, 241, 8,
                                               5, 4, 2, 8, 0, 2},
                               .offers = 1'998,
                               .pickBonuses = 399,
                               .pickWon = 20'758}},
    };
    for (const auto& [mode, expected] : cases) {
        // The pinned figures hold for exactly the settings below. The thread count belongs to them
        // as much as the seed does, because the spins are split among threads with seeds of their
        // own.
        SCOPED_TRACE(mode == Mode::outcome ? "outcome" : "faithful");
        Options options;
        options.mode = mode;
        options.spins = expected.spins;
        options.seed = 11;
        options.threads = 3;
        options.betStep = 1;
        options.boost = Boost::doubled;
        const Tally t = mustRun(options).tally;
        // The fields are compared one at a time so that a failure names the figure that moved:
        // changed symbol counts point to the draws, changed winnings alone to the pay.
        EXPECT_EQ(t.spins, expected.spins);
        EXPECT_EQ(t.hits, expected.hits);
        EXPECT_EQ(t.bigWins, expected.bigWins);
        EXPECT_EQ(t.bonusTriggers, expected.bonusTriggers);
        EXPECT_EQ(t.longSpins, expected.longSpins);
        EXPECT_EQ(t.blankStops, expected.blankStops);
        EXPECT_EQ(t.won, expected.won);
        EXPECT_EQ(t.wonSquares, expected.wonSquares);
        EXPECT_EQ(t.symbolCounts, expected.symbolCounts);
        EXPECT_EQ(t.prizeCounts, expected.prizeCounts);
        EXPECT_EQ(t.offers, expected.offers);
        EXPECT_EQ(t.pickBonuses, expected.pickBonuses);
        EXPECT_EQ(t.pickWon, expected.pickWon);
    }
}

// Builds the strips by hand from a second generator with the same seed and expects the spinner to
// show the same faces and blanks. Both must draw in the same order, reel by reel, as a single
// extra draw would shift everything after it.
TEST(Sim, FaithfulSpinnerReplaysTheGamesStrips) {
    const MachineDefinition& machine = authored();
    const auto table = frequencies(machine);
    const SymbolDrawer drawer(table);
    FaithfulSpinner spinner(machine, drawer, 5);

    // The game: the scene-start generation, then one generation per spin with the faces before.
    platform::Random game(5);
    std::array<std::vector<int>, kNumReels> strips;
    Faces previous{}, faces{};
    Blanks blanks{};
    for (int spin = 0; spin <= 3; ++spin) {
        for (int r = 0; r < kNumReels; ++r) {
            blanks[static_cast<size_t>(r)] = drawReel(game, drawer, r, machine.stripLength(r), spin > 0,
                                                      previous, strips[static_cast<size_t>(r)]);
            copyFaceIcons(r, strips[static_cast<size_t>(r)], faces);
        }
        // Kept on the scene-start pass as well, since the first real spin is generated with those
        // faces as its previous ones.
        previous = faces;
        // The spinner's first spin() answers the second generation, so it is not called for the
        // scene start; calling it here would put it one generation ahead.
        if (spin == 0) continue;
        Faces simFaces{};
        Blanks simBlanks{};
        spinner.spin(simFaces, simBlanks);
        EXPECT_EQ(simFaces, faces) << "spin " << spin;
        EXPECT_EQ(simBlanks, blanks) << "spin " << spin;
    }
}

TEST(Sim, DrawsPerSpinIsWhatAFaithfulSpinDraws) {
    const MachineDefinition& machine = authored();
    Options options;
    options.mode = Mode::faithful;
    options.spins = 1;
    const double expected = mustRun(options).drawsPerSpin;

    const auto table = frequencies(machine);
    const SymbolDrawer drawer(table);
    // Two generators with one seed start at the same place: game makes the draws, while counter
    // trails behind and is stepped forward to measure them.
    platform::Random game(3), counter(3);
    std::array<std::vector<int>, kNumReels> strips;
    constexpr int kSpins = 20000;
    std::uint64_t draws = 0;
    for (int spin = 0; spin < kSpins; ++spin) {
        for (int r = 0; r < kNumReels; ++r)
            drawReel(game, drawer, r, machine.stripLength(r), false, Faces{}, strips[static_cast<size_t>(r)]);
        // Counts the counter's draws up to where the game's stream now stands.
        for (;;) {
            // The peek uses copies, so neither generator moves by being compared. Equal next
            // values mean that counter has caught up; otherwise it takes one step and one draw is
            // counted, so a spin that used 40 raw draws takes 40 steps.
            platform::Random a = counter, b = game;
            if (a.next64() == b.next64()) break;
            counter.next64();
            ++draws;
        }
    }
    // About 10 draws of spread a spin, so 0.07 for the mean of 20000.
    EXPECT_NEAR(static_cast<double>(draws) / kSpins, expected, 0.4);
    // Outcome mode has a fixed number of draws a spin, hence equality here instead of a tolerance.
    options.mode = Mode::outcome;
    EXPECT_EQ(mustRun(options).drawsPerSpin, 12);
}

TEST(Sim, OptionsTheMachineCannotTakeAreRefused) {
    struct Case {
        // Each edit spoils one field of otherwise default options, so the message can only come
        // from that field.
        std::function<void(Options&)> edit;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {[](Options& o) { o.lines = 10; }, "lines must be 1 to 9, got 10"},
        {[](Options& o) { o.betStep = 3; }, "bet step must be 0 to 2, got 3"},
        {[](Options& o) { o.threads = 0; }, "threads must be 1 to 1024, got 0"},
    };
    for (const auto& c : cases) {
        Options options;
        options.spins = 10;
        c.edit(options);
        std::string error;
        EXPECT_FALSE(run(authored(), options, error));
        EXPECT_EQ(error, c.expected);
        // A string of its own, so that the second check cannot pass on the text left by the first
        // call. Both entry points must refuse the same options in the same words.
        std::string profileError;
        EXPECT_FALSE(profileSpins(authored(), options, profileError));
        EXPECT_EQ(profileError, c.expected);
    }
}

TEST(Sim, PickBonusVisitsLandOnTheExactPayAtEveryBet) {
    const ExactPickBonus exact = exactPickBonus(authored(), Options{}, exactLine(authored(), Options{}));
    ASSERT_EQ(exact.visitPay.size(), 3u);
    for (std::size_t step = 0; step < exact.visitPay.size(); ++step) {
        SCOPED_TRACE("bet " + platform::generalNumber(kBetAmounts[step]));
        // The seed changes with the bet step, so the three bets are tried on different random
        // streams.
        const VisitFigures visits = simulateVisits(authored(), kBetAmounts[step], 200'000, 3 + step);
        EXPECT_EQ(visits.visits, 200'000u);
        EXPECT_NEAR(visits.meanPay, exact.visitPay[step], 2.5 * visits.ci95);
        // The pay of a visit is proportional to the bet. Measuring from step 0 works because the
        // first bet amount is 1.
        EXPECT_DOUBLE_EQ(exact.visitPay[step], exact.visitPay[0] * kBetAmounts[step]);
    }
}

TEST(Sim, AVisitPicksDistinctChestsOfTheShuffledBoard) {
    platform::Random random(4);
    const std::vector<float> authoredFactors{5, 10, 20, 50};
    std::vector<float> arrangement = authoredFactors;
    for (int visit = 0; visit < 1000; ++visit) {
        // The visit rearranges the vector in place and the next one starts from that order, so a
        // copy is needed to see what moved. The four factors differ, which lets a comparison by
        // value show that a prize changed its place.
        const std::vector<float> before = arrangement;
        const float paid = pickBonusVisit(arrangement, 3, 2, random);
        // Every position must change on every visit; an ordinary shuffle, which may leave some
        // prizes where they were, would fail here.
        for (std::size_t i = 0; i < arrangement.size(); ++i)
            ASSERT_NE(arrangement[i], before[i]) << "the board is shuffled anew, every prize moves";
        // Three distinct chests of four: everything but one chest's prize.
        const bool oneLeftOut = std::any_of(authoredFactors.begin(), authoredFactors.end(),
                                            [&](float left) { return paid == 2 * (85 - left); });
        // The factors add up to 85 and the bet is 2, so the possible payments are 160, 150, 130
        // and 70, for leaving out 5, 10, 20 or 50. Picking a chest twice would give another sum.
        ASSERT_TRUE(oneLeftOut) << "paid " << paid;
    }
    // Nine picks on four chests open each chest once and pay 5 + 10 + 20 + 50 at a bet of 1.
    EXPECT_EQ(pickBonusVisit(arrangement, 9, 1, random), 85) << "never more picks than chests";
}

// The offer comes every kSpinsPerBonusOffer spins while a line is not played; every turn moves the
// rotation, whose second turn from a fresh install and every fifth after it is a pick bonus.
TEST(Sim, RunsTakeTheRotationsTurnsAndPayItsPickBonusesAsTheExactFigureSays) {
    Options options;
    options.spins = 3'000'000;
    options.seed = 9;
    // One thread keeps a single count of offers and turns; with several, each thread's unfinished
    // stretch would lower the totals and the formulas below would no longer hold exactly.
    options.threads = 1;
    options.lines = 1;
    const Report report = mustRun(options);
    const auto& t = report.tally;
    EXPECT_EQ(t.offers, options.spins / kSpinsPerBonusOffer);
    const std::uint64_t turns = t.offers + t.bonusTriggers;
    const auto games = static_cast<std::uint64_t>(handoff::rotationLength());
    // Pick bonuses fall on turns 2, 7, 12 and so on in a rotation of five. The integer division
    // counts them: one turn gives 4 / 5 = 0, two give 5 / 5 = 1, six still give 1 and seven give
    // 10 / 5 = 2.
    EXPECT_EQ(t.pickBonuses, (turns + games - 2) / games);

    const Exact line = exactLine(authored(), report.options);
    const ExactPickBonus exact = exactPickBonus(authored(), report.options, line);
    const double pickShare = exact.rtpWithPickBonus - line.rtp;
    EXPECT_GT(pickShare, 0.1) << "one line: the pick bonus is a large part of the return";
    // The visits' pay has a spread of under half its mean; 4 of its standard errors.
    const double visits = static_cast<double>(t.pickBonuses);
    // The 100,000 offers bring about 20,000 pick bonuses, so the tolerance is some 1.4 % of the
    // expected share: 4 × 0.5 / 141.
    EXPECT_NEAR(t.pickWon / report.staked(), pickShare, pickShare * 4 * 0.5 / std::sqrt(visits));
    EXPECT_NEAR(report.rtpWithPickBonus() - report.rtp(), t.pickWon / report.staked(), 1e-12);

    // Every line played: only a spin on which every line wins holds the offer back.
    options.lines = 0;
    options.spins = 300'000;
    const Report all = mustRun(options);
    // 300,000 spins allow at most 10,000 offers. Spins on which every line wins may delay a few,
    // and the lower bound accepts up to five lost that way.
    EXPECT_LE(all.tally.offers, options.spins / kSpinsPerBonusOffer);
    EXPECT_GE(all.tally.offers, options.spins / kSpinsPerBonusOffer - 5);
}

// Whole numbers print without a decimal point, fractions without trailing zeros, and very large
// values with a signed exponent. The failure messages of the tests above use this format for
// prizes and bets.
TEST(Sim, NumbersPrintInGeneralFormat) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "0"}, {10, "10"}, {12500, "12500"}, {2.5, "2.5"}, {0.1, "0.1"}, {-3, "-3"}, {1e20, "1e+20"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(platform::generalNumber(value), text);
}

}  // namespace
}  // namespace dudur::sim
