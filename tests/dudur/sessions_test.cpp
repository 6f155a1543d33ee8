// Whole player sessions: the gift, the bonus turns, every bonus game through its own rules and the
// line return as the spins give them.
#include "sessions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "dudur/machine/bonus_rotation.h"
#include "dudur/machine/economy.h"
#include "memory_sim.h"
#include "race/rules/race_data.h"
#include "race_sim.h"
#include "wheel/rules/wheel_rules.h"

using namespace dudur;
using namespace dudur::sim;

namespace {

std::string assetsDir() {
    const char* assets = std::getenv("ZORVELLA_ASSETS");
    return assets != nullptr ? assets : "assets";
}

std::string locate(const std::string& relative) { return assetsDir() + "/" + relative; }

MachineDefinition authored() {
    std::string error;
    auto m = loadMachineFile(locate("machines/ZuruduRoz.json"), error);
    if (!m) ADD_FAILURE() << error;
    return m.value_or(MachineDefinition{});
}

// Few throws: each is a whole physics throw, and the tests run under the sanitizers too.
constexpr std::uint64_t kDiceThrows = 150;

const SceneGames& sceneGames() {
    static const SceneGames games = [] {
        std::string error;
        auto loaded = loadSceneGames(locate, kDiceThrows, 4, 2, error);
        if (!loaded) ADD_FAILURE() << error;
        return loaded.value_or(SceneGames{});
    }();
    return games;
}

std::vector<RouteMachine> alone(const MachineDefinition& machine) { return {{"ZuruduRoz", machine, 0}}; }

SessionReport mustRun(const SessionOptions& options, float start = 500) {
    std::string error;
    auto report = runSessions(alone(authored()), sceneGames(), options, start, error);
    if (!report) ADD_FAILURE() << error;
    return report.value_or(SessionReport{});
}

double mean(const std::vector<int>& values) {
    double sum = 0;
    for (const int v : values) sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

}  // namespace

TEST(Sessions, CountEveryWayOfGettingCoinsAndRepeatForASeed) {
    SessionOptions options;
    options.sessions = 3000;
    options.spinsPerSession = 600;
    options.threads = 3;
    options.seed = 4;
    options.secondsPerSpin = 60;  // a free bonus every 180 spin requests
    const SessionReport r = mustRun(options);
    EXPECT_EQ(r.finalBalances.size(), options.sessions);
    // 500 coins at 9 a spin last 55 spins: nobody can need the gift sooner.
    EXPECT_EQ(r.ranOutWithin50, 0u);
    EXPECT_LE(r.ranOutWithin100, r.ranOutWithin500);
    EXPECT_GE(r.gifts, r.ranOutWithin500);
    // At 9 coins a spin every balance too small for a spin is small enough for the gift.
    EXPECT_EQ(r.endedBelowStake, 0u);
    EXPECT_EQ(r.freeBonuses, options.sessions * 3);
    // Coins in equal coins out, for every session together; the bonus games' credits are the
    // games' own.
    double balances = 0;
    for (const float b : r.finalBalances) balances += b;
    EXPECT_NEAR(balances, 500.0 * options.sessions + r.lineWon + r.bonusWon + r.giftWon - r.staked,
                1e-3 * balances);
    EXPECT_DOUBLE_EQ(r.giftWon, kGiftCoins * static_cast<double>(r.gifts));
    double credited = 0;
    std::uint64_t visits = 0;
    for (const GameTally& g : r.games) credited += g.credited, visits += g.visits;
    EXPECT_NEAR(credited, r.bonusWon, 1e-6 * r.bonusWon);
    EXPECT_EQ(visits, r.bonusTurns);
    // Every turn but the free bonuses comes from the 30-spin offer or three chests.
    const double turns = static_cast<double>(r.bonusTurns - r.freeBonuses) / static_cast<double>(r.spins);
    EXPECT_NEAR(turns, 1.0 / kSpinsPerBonusOffer, 0.002);
    EXPECT_NEAR(r.lineWon / r.staked, 0.966, 0.05);
    EXPECT_LT(r.share(r.screensWithoutPayingSymbol), 0.06);
    EXPECT_LE(r.percentile(0.1), r.percentile(0.5));
    EXPECT_LE(r.percentile(0.5), r.percentile(0.9));

    const SessionReport again = mustRun(options);
    EXPECT_EQ(again.finalBalances, r.finalBalances);
    EXPECT_EQ(again.bonusTurns, r.bonusTurns);
    for (int g = 1; g <= handoff::rotationLength(); ++g)
        EXPECT_EQ(again.game(g).credited, r.game(g).credited) << g;
}

// At 27 coins a spin a balance of 10 to 26 pays no spin and earns no gift: such a session is over
// for a player who keeps the bet.
TEST(Sessions, CountThePlayersStuckBelowTheStake) {
    SessionOptions options;
    options.sessions = 300;
    options.spinsPerSession = 100;
    options.betStep = 2;
    const SessionReport r = mustRun(options);
    ASSERT_GT(r.endedBelowStake, 0u);
    std::uint64_t stuck = 0;
    for (const float b : r.finalBalances) {
        if (b >= 27) continue;
        ++stuck;
        EXPECT_GE(b, kOutOfMoneyBelow);
    }
    EXPECT_EQ(stuck, r.endedBelowStake);
}

// A fresh install's rotation opens the horse race first, then the pick bonus, the wheel, the
// memory game and the dice: within a session no game is more than one visit ahead of the next.
TEST(Sessions, VisitTheGamesInTheRotationsOrder) {
    SessionOptions options;
    options.sessions = 400;
    options.spinsPerSession = 700;
    options.seed = 9;
    const SessionReport r = mustRun(options);
    static_assert(kFreshInstallBonusGame == 4);
    const std::uint64_t race = r.game(5).visits, pick = r.game(1).visits, wheel = r.game(2).visits,
                        memory = r.game(3).visits, dice = r.game(4).visits;
    EXPECT_GE(race, pick);
    EXPECT_GE(pick, wheel);
    EXPECT_GE(wheel, memory);
    EXPECT_GE(memory, dice);
    EXPECT_LE(race, dice + options.sessions);
    EXPECT_GT(dice, 0u);
}

// Each game pays per visit what its own simulator says it pays, and the balance is credited by the
// machine's rule for returning amounts: only a wheel turn takes coins, never more than the balance.
TEST(Sessions, CreditEachGameWhatItsOwnRulesPay) {
    SessionOptions options;
    options.sessions = 2000;
    options.spinsPerSession = 600;
    options.threads = 3;
    options.seed = 11;
    const SessionReport r = mustRun(options);
    const SceneGames& games = sceneGames();
    std::string error;
    const auto raceData = race::loadRaceData(locate(race::kDataFile), error);
    ASSERT_TRUE(raceData) << error;
    const auto board = memory::loadBoard(locate(memory::kBoardFile), error);
    ASSERT_TRUE(board) << error;

    // The pool itself is the dice simulator's throws for its seed.
    ASSERT_EQ(games.diceScores.size(), kDiceThrows);
    EXPECT_NEAR(mean(games.diceScores), 7000, 700);  // 150 throws: about 200 coins of error

    struct Case {
        int game;
        double figure;  // the game's own simulator's mean per visit
        double spread;  // about the standard deviation of one visit
    };
    const Case cases[] = {
        {kPickBonusGame, expectedVisitPay(authored().pickBonusFactors, kPicksPerBonus, 1.0f), 15},
        {2, wheel::exactMean(games.wheel, games.wheelPaid), 600},
        {3, memory::sim::exact(*board).meanPrize, 80},
        {4, mean(games.diceScores), 2500},
        {5, race::sim::simulateRaces(*raceData, 20'000, -1, 3).meanPrize(), 3300},
    };
    for (const Case& c : cases) {
        const GameTally& t = r.game(c.game);
        ASSERT_GT(t.visits, 1000u) << c.game;
        const double tolerance = 4 * c.spread / std::sqrt(static_cast<double>(t.visits)) + 0.01 * c.figure;
        EXPECT_NEAR(t.meanReturned(), c.figure, tolerance) << "game " << c.game;
        if (c.game == 2) {
            // A turn that wins no coins takes its price, but never more than the balance.
            EXPECT_GE(t.credited, t.returned) << "the wheel";
        } else {
            EXPECT_DOUBLE_EQ(t.credited, t.returned) << "game " << c.game;
        }
    }
}

TEST(Sessions, RefuseWhatTheMachineCannotPlay) {
    SessionOptions options;
    options.lines = 99;
    std::string error;
    EXPECT_FALSE(runSessions(alone(authored()), sceneGames(), options, 500, error));
    EXPECT_NE(error.find("--lines"), std::string::npos) << error;

    options.lines = 3;
    std::vector<RouteMachine> two = alone(authored());
    two.push_back({"second", authored(), 2});
    EXPECT_FALSE(runSessions(two, sceneGames(), options, 500, error));
    EXPECT_NE(error.find("every line of each machine"), std::string::npos) << error;

    EXPECT_FALSE(runSessions(alone(authored()), SceneGames{}, SessionOptions{}, 500, error));
    EXPECT_NE(error.find("dice"), std::string::npos) << error;
}

// The player moves on with the spin whose stake reaches the next machine's level and plays every
// line of the machine it is on; a spin request that is refused stakes nothing, so the spins paid
// before a move are the same in every session.
TEST(Sessions, MoveToEachMachineOnTheSpinWhoseStakeReachesItsLevel) {
    MachineDefinition fiveLines = authored();
    fiveLines.paylines.resize(5);
    const std::vector<RouteMachine> route = {{"first", authored(), 0},
                                             {"second", fiveLines, 2},
                                             {"third", authored(), 3},
                                             {"far", authored(), 40}};
    struct Case {
        int betStep;
        std::uint64_t second, third;  // spins paid before each move
    };
    // Level 2 at 1000 staked, level 3 at 2000: at bet 1, 112 spins of 9 and 199 of 5 (1008 + 995);
    // at bet 3, 38 of 27 and 65 of 15 (1026 + 975).
    for (const Case c : {Case{0, 112, 311}, Case{2, 38, 103}}) {
        SCOPED_TRACE("bet step " + std::to_string(c.betStep));
        const float bet = kBetAmounts[static_cast<std::size_t>(c.betStep)];
        const std::vector<std::optional<std::uint64_t>> exact = exactSpinsToReach(route, bet);
        EXPECT_EQ(exact, (std::vector<std::optional<std::uint64_t>>{0, c.second, c.third, std::nullopt}));

        SessionOptions options;
        options.sessions = 40;
        options.spinsPerSession = 400;
        options.betStep = c.betStep;
        std::string error;
        const auto r = runSessions(route, sceneGames(), options, 500, error);
        ASSERT_TRUE(r) << error;
        ASSERT_EQ(r->route.size(), route.size());
        EXPECT_EQ(r->route[1].lines, 5);
        const RouteTally& second = r->route[1];
        const RouteTally& third = r->route[2];
        ASSERT_FALSE(third.spinsToReach.empty());
        for (const float spins : second.spinsToReach) EXPECT_EQ(spins, c.second);
        for (const float spins : third.spinsToReach) EXPECT_EQ(spins, c.third);
        EXPECT_TRUE(r->route[3].spinsToReach.empty());
        // Every session that got to the third machine played the second one between the moves.
        EXPECT_GE(second.spins, (c.third - c.second) * third.spinsToReach.size());
        EXPECT_DOUBLE_EQ(second.staked, 5 * bet * static_cast<double>(second.spins));
        if (c.betStep == 0) {
            // 9 coins at most a spin: the gift comes before a request is refused, so all get there.
            EXPECT_EQ(third.spinsToReach.size(), options.sessions);
            EXPECT_EQ(r->route[0].spins, c.second * options.sessions);
            EXPECT_EQ(third.spins, (options.spinsPerSession - c.third) * options.sessions);
        }
    }
}
