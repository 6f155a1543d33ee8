// A run killed at any moment of a visit to another scene: the next start neither loses what the
// player was owed nor pays it twice.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "cards/blackjack_scene.h"
#include "cards/card_game.h"
#include "platform/core/log.h"
#include "platform/store/store.h"
#include "scenarios/visits.h"
#include "support/killed_child.h"

using namespace scenario;

namespace {

// What the killed run had shown the player.
struct Shown {
    // The profile's coins as the play last read them; the expected balances below are worked out
    // from this figure. killedAfter puts -1 here when no report came back.
    float balance = 0;
    // The win staked in the double-up game. It stays 0 in plays that never go there.
    float stake = 0;
    int bonusGame = 0;
};

using Play = std::function<void(platform::Engine&, StandIns&, Shown&)>;

// Serves as StandIns::write, which is called with the name of whichever scene was entered, so the
// name is checked and the other scenes leave BetScore alone.
void horseRaceWins5000(const std::string& scene) {
    if (scene == handoff::scene::kHorseRace) handoff::BetScore::setCoins(5000);
}

// Plays in a child process, which is killed once play returns; gives what it had shown.
Shown killedAfter(const std::string& dataDir, const Play& play) {
    const auto shown = reportThenKilled<Shown>([&] {
        platform::log::setEcho(false);
        StandIns standIns;
        auto engine = gameWithStandIns(dataDir, standIns);
        Shown report;
        play(*engine, standIns, report);
        // Read after play, because accepting a bonus spin may itself move the rotation; the
        // restarts must find this same value.
        report.bonusGame = player(*engine).bonusGame;
        return report;
    });
    // A balance of -1 fails the test's ASSERT_GE, so a child that never reported is not compared
    // as if it had shown a balance of zero.
    return shown.value_or(Shown{-1, -1, 0});
}

// Gives up silently after 600 steps, ten seconds at 60 a second. The condition is asked before
// each step, so one that already holds costs none.
void stepUntil(platform::Engine& engine, const std::function<bool()>& done) {
    for (int i = 0; i < 60 * 10 && !done(); ++i) engine.step();
}

bool inScene(platform::Engine& engine, const std::string& scene) {
    return engine.world().sceneName() == scene;
}

// Accepts a bonus spin into the horse race, which stays open.
void intoHorseRace(platform::Engine& engine, StandIns& standIns, Shown& shown) {
    // Set before the scene opens: StandInScene::started reads it on arrival and would otherwise
    // load the machine again at once.
    standIns.goBack = false;
    acceptBonusSpin(engine);
    // Read once the offer is accepted and before the race can pay, so a prize of 5000 comes wholly
    // on top of it.
    shown.balance = player(engine).coins;
    stepUntil(engine, [&] { return inScene(engine, handoff::scene::kHorseRace); });
}

// Takes a win into the double-up game, which stays open.
void intoDoubleUp(platform::Engine& engine, StandIns& standIns, Shown& shown) {
    standIns.goBack = false;
    spinUntilAWin(engine);
    shown.balance = player(engine).coins;
    // The coins read just above already hold this win. With a stake of 30, doubling it therefore
    // adds only 30 to that balance, and losing it takes 30 away.
    shown.stake = machine(engine).totalWin();
    engine.click(leaderboardButton(engine));
    stepUntil(engine, [&] { return inScene(engine, handoff::scene::kDoubleUp); });
}

// Takes a win to the real card table and plays calls there: the joker's sure double, then a
// colour call that the next card makes right or wrong.
Play atTheCardTable(bool rightCall) {
    // The flag is captured by value because the returned Play runs long after this function has
    // ended. Starting from a stake of 30, the joker makes 60 and a right colour 120; less the 30
    // already in the balance, that is 3 × 30 more. A wrong colour leaves nothing, so the balance
    // drops by 30.
    return [rightCall](platform::Engine& engine, StandIns& standIns, Shown& shown) {
        engine.world().registerScene(cards::kSceneName, cards::buildBlackjack);
        intoDoubleUp(engine, standIns, shown);
        engine.step();
        auto& table = *engine.world().find("Table")->get<cards::CardGame>();
        table.OnButton("joker");
        // Looked up after the joker call, since that call uses a card too; the back of the deck is
        // then the card the colour call turns up.
        const bool red = cards::colourOf(table.Deck->m_cards.back()->Symbol) == "red";
        // The comparison picks the button: a red card with a right call gives "red", a red card
        // with a wrong call gives "black", and a black card gives the reverse.
        table.OnButton(red == rightCall ? "red" : "black");
    };
}

}  // namespace

// Each case plays in a child process up to its moment of death, then starts the game twice on the
// same data directory. The first start has to settle the visit; the second has to find nothing
// left to settle.
TEST(KilledVisits, EachKillEndsInWhatAFairGameOwesAndASecondStartChangesNothing) {
    struct Case {
        const char* what;
        Play play;
        // What the next start does: the bonus played again (and won), or the amount credited.
        bool playedAgain;
        // A function and not a number, because the balance and the stake are known only once the
        // child has reported.
        std::function<float(const Shown&)> balance;
    };
    const Case cases[] = {
        {"during the bonus word, before the machine left",
         [](platform::Engine& engine, StandIns&, Shown& shown) {
             acceptBonusSpin(engine);
             engine.stepSeconds(2);
             shown.balance = player(engine).coins;
         },
         true, [](const Shown& s) { return s.balance + 5000; }},
        {"in the horse race, before its result", intoHorseRace, true,
         [](const Shown& s) { return s.balance + 5000; }},
        {"in the horse race, after its result and before the machine came back",
         [](platform::Engine& engine, StandIns& standIns, Shown& shown) {
             intoHorseRace(engine, standIns, shown);
             handoff::BetScore::setCoins(5000);
         },
         false, [](const Shown& s) { return s.balance + 5000; }},
        {"while the machine counts the horse race's win up",
         [](platform::Engine& engine, StandIns& standIns, Shown& shown) {
             standIns.write = horseRaceWins5000;
             acceptBonusSpin(engine);
             playUntilBack(engine);
             engine.stepSeconds(0.2);
             // Read while the display is still counting. The next start must show exactly this
             // amount, so the whole win has to be in the balance before the counting ends.
             shown.balance = player(engine).coins;
         },
         false, [](const Shown& s) { return s.balance; }},
        {"in the double-up game, before its result", intoDoubleUp, false,
         [](const Shown& s) { return s.balance; }},
        {"in the double-up game, after it doubled the stake",
         [](platform::Engine& engine, StandIns& standIns, Shown& shown) {
             intoDoubleUp(engine, standIns, shown);
             // BetScore takes the full amount and not the gain: a stake of 30 is written as 60,
             // and the balance ends 30 higher.
             handoff::BetScore::setCoins(shown.stake * 2);
         },
         false, [](const Shown& s) { return s.balance + s.stake; }},
        {"at the card table, after the joker and a right call", atTheCardTable(true), false,
         [](const Shown& s) { return s.balance + 3 * s.stake; }},
        {"at the card table, after the joker and a wrong call", atTheCardTable(false), false,
         [](const Shown& s) { return s.balance - s.stake; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const Shown shown = killedAfter(dir.str(), c.play);
        ASSERT_GE(shown.balance, 0) << "the killed run did not get there";
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            StandIns standIns;
            // Needed for the cases where the race is played again: the new visit then wins the
            // 5000 the expected balance counts on.
            standIns.write = horseRaceWins5000;
            auto engine = gameWithStandIns(dir.str(), standIns);
            // Long enough for a race that is played again to open, return to the machine and be
            // credited.
            engine->stepSeconds(6);
            EXPECT_EQ(standIns.arrivals.size(), c.playedAgain && start == 1 ? 1u : 0u);
            EXPECT_EQ(player(*engine).bonusGame, shown.bonusGame)
                << "a game played again does not move the rotation";
            EXPECT_EQ(player(*engine).coins, c.balance(shown));
            EXPECT_EQ(engine->store().getInt("PendingVisit"), 0);
            EXPECT_FALSE(player(*engine).inBonusGame);
        }
    }
}

// Writes a pending visit with bad values straight into the store, then starts the game on it.
// Every case must leave the visit cleared, open no scene and log the reason.
TEST(KilledVisits, ADamagedVisitInTheStoreIsForgottenOrCreditedSafelyWithOneLine) {
    struct Case {
        const char* what;
        int visit;
        float coins;
        bool result;
        // The change expected on the 500 coins in the store. A debit of a million is cut to -500,
        // so the balance ends at 0 and not below.
        float credited;
        const char* logged;
    };
    const Case cases[] = {
        {"a visit of no scene", 9, 500, true, 0, "saved PendingVisit 9 is not valid; using 0"},
        {"a wheel result that is no number", 2, std::numeric_limits<float>::quiet_NaN(), true, 0,
         "nan is not an amount of coins"},
        {"a dice result that is a debit", 4, -800, true, 0, "-800 is a debit where none is due"},
        {"a wheel turn dearer than the balance", 2, -1e6f, true, -500, "is more than the balance"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        {
            // The inner block closes this store before the game opens the same directory.
            auto store = platform::openSqliteStore(dir.str());
            store->setFloat("Coins", 500);
            store->setInt("PendingVisit", c.visit);
            store->setFloat("PendingVisitCoins", c.coins);
            store->setInt("PendingVisitResult", c.result ? 1 : 0);
        }
        // Created before the engine, so that lines logged while the game starts are caught as
        // well.
        platform::log::Capture log;
        StandIns standIns;
        auto engine = gameWithStandIns(dir.str(), standIns);
        engine->stepSeconds(1);
        EXPECT_EQ(player(*engine).coins, 500 + c.credited);
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
        EXPECT_EQ(engine->store().getInt("PendingVisit"), 0);
        EXPECT_TRUE(standIns.arrivals.empty());
    }
}
