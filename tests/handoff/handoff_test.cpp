/*
 * Checks how coins and visits pass between the slot machine and its bonus games: the coin records,
 * the table of bonus games, and the rule that turns a returned amount into a credit. The amounts
 * in the records and the table itself are shared by the whole process, so what one test sets is
 * still there for the next. Tests therefore set the amounts they read, and undo listeners, flags
 * and added games before they end, the last by letting a scoped object go. Most cases are small
 * tables whose rows run through the same checks.
 */
#include "handoff/handoff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "handoff/bonus_games.h"
#include "platform/core/log.h"

using namespace handoff;

namespace {

// One call of the listener; the tests compare these in order of arrival.
struct Heard {
    RecordId record;
    float coins;
};

// Listens for the test's lifetime and leaves no listener behind.
struct Listening {
    // The registration captures this object's address and also uses it as its key, so a Listening
    // has to stay where it was built.
    std::vector<Heard> heard;
    Listening() {
        listenToCoins(this, [this](RecordId record, float coins) { heard.push_back({record, coins}); });
    }
    // Runs before the vector is destroyed, so no later set can push into a list that is gone.
    ~Listening() { stopListening(this); }
};

}  // namespace

// setCoins writes the one amount shared by the type, while getCoins also copies it into the
// tempCoins of the instance that asked. Hence reader shows -300 and idle, which never read, still
// shows 0.
TEST(Records, EveryInstanceSharesTheAmountAndKeepsItsOwnCopyOfWhatItLastRead) {
    WheelScore writer, reader, idle;
    writer.setCoins(-300);
    EXPECT_EQ(reader.getCoins(), -300);
    EXPECT_EQ(reader.tempCoins, -300);
    EXPECT_EQ(idle.tempCoins, 0) << "an instance that did not read keeps its copy";
    MemoryScore::setCoins(12000);
    EXPECT_EQ(reader.getCoins(), -300) << "each record has its own amount";
    BetScore::isBetGame = true;
    EXPECT_TRUE(BetScore().isBetGame);
    // The flag belongs to the class and would outlast the test, so it is put back.
    BetScore::isBetGame = false;
}

// The fraction is dropped towards zero: 1234.9 reads 1234 and -0.5 reads 0. 1.5e9 still fits a
// 32-bit int, whose largest value is 2147483647, but 3e9 does not. In C++ converting NaN, an
// infinity or an out-of-range float to int is undefined, so such amounts have to be caught before
// the cast and read as 0.
TEST(Records, TheLeaderboardsRecordReadsWholeCoinsAndNothingForAnAmountNoIntHolds) {
    struct Case {
        float coins;
        int read;
    };
    for (const Case c : {Case{1234.9f, 1234},
                         {-0.5f, 0},
                         {1.5e9f, 1500000000},
                         {3e9f, 0},
                         {-3e9f, 0},
                         {std::numeric_limits<float>::quiet_NaN(), 0},
                         {std::numeric_limits<float>::infinity(), 0}}) {
        Score::setCoins(c.coins);
        Score score;
        EXPECT_EQ(score.getCoins(), c.read) << c.coins;
        EXPECT_EQ(score.tempCoins, c.read);
    }
}

TEST(Records, TheListenerHearsEverySetWithItsRecord) {
    Listening listening;
    BetScore::setCoins(40);
    Score::setCoins(900);
    MemoryScore().setCoins(0);
    ASSERT_EQ(listening.heard.size(), 3u);
    EXPECT_EQ(listening.heard[0].record, RecordId::betScore);
    EXPECT_EQ(listening.heard[0].coins, 40);
    EXPECT_EQ(listening.heard[1].record, RecordId::score);
    EXPECT_EQ(listening.heard[2].record, RecordId::memoryScore);
    int another = 0;
    // An address that never registered: stopping it must leave the real listener in place, which
    // the fourth entry proves.
    stopListening(&another);
    WheelScore::setCoins(5);
    ASSERT_EQ(listening.heard.size(), 4u) << "only the listener itself stops listening";
    // The destructor stops the same key again at the end of the test, so stopping twice has to be
    // harmless.
    stopListening(&listening);
    WheelScore::setCoins(6);
    EXPECT_EQ(listening.heard.size(), 4u) << "nobody listens any more";
}

// Records are shared between games: memory and dice both use memoryScore, the horse race and
// double-up both use betScore. The record alone therefore does not tell which visit came back.
TEST(Visits, EachVisitBringsItsResultBackInItsRecordAndOnlyTheWheelMayCost) {
    struct Case {
        Visit visit;
        RecordId record;
        bool debits;
    };
    for (const Case c : {Case{Visit::wheel, RecordId::wheelScore, true},
                         {Visit::memory, RecordId::memoryScore, false},
                         {Visit::dice, RecordId::memoryScore, false},
                         {Visit::horseRace, RecordId::betScore, false},
                         {Visit::doubleUp, RecordId::betScore, false}}) {
        SCOPED_TRACE(nameOf(c.visit));
        const BonusGame* game = gameOf(c.visit);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->record, c.record);
        EXPECT_EQ(game->mayDebit, c.debits);
        EXPECT_TRUE(isVisit(static_cast<int>(c.visit)));
    }
    for (const int stored : {-1, 1, 7, 1000}) EXPECT_FALSE(isVisit(stored)) << stored;
    EXPECT_TRUE(isVisit(0));
}

// Saved games hold these numbers: the rotation's places and the visits' own.
TEST(BonusGames, TheRotationAndTheVisitsKeepTheNumbersTheStoreHolds) {
    struct Case {
        int place;
        Visit visit;
        const char* name;
    };
    ASSERT_EQ(rotationLength(), 5);
    for (const Case c : {Case{1, Visit::none, "the pick bonus"},
                         {2, Visit::wheel, "the wheel"},
                         {3, Visit::memory, "the memory game"},
                         {4, Visit::dice, "the dice game"},
                         {5, Visit::horseRace, "the horse race"}}) {
        const BonusGame* game = gameAt(c.place);
        ASSERT_NE(game, nullptr) << c.place;
        EXPECT_STREQ(game->name, c.name);
        EXPECT_EQ(game->visit, c.visit);
        // Compares two yes-or-no answers, so it holds both ways: the pick bonus is credited on its
        // board, and no other game of the rotation is.
        EXPECT_EQ(game->credited == Credited::onItsBoard, c.visit == Visit::none) << c.name;
    }
    EXPECT_EQ(static_cast<int>(Visit::doubleUp), 6);
    EXPECT_EQ(gameOf(Visit::doubleUp)->rotationPlace, 0) << "the double-up game is no turn of the rotation";
    EXPECT_EQ(gameOf(Visit::doubleUp)->credited, Credited::inPlaceOfTheStake);
    // Places count from 1. Place 0 finds nothing even though the double-up game carries 0 as its
    // rotationPlace.
    for (const int place : {0, 6, -1}) EXPECT_EQ(gameAt(place), nullptr) << place;
}

namespace {

// A stand-in game with its own scene, the next place of the rotation and a visit number of its own.
BonusGame standIn() {
    // Place 6 follows the five built-in games and visit 7 follows double-up's 6, so nothing
    // collides. The tests below change one field at a time to break that.
    return {.name = "the stand-in game",
            .rotationPlace = 6,
            .visit = Visit{7},
            .scene = "StandInGame",
            .record = RecordId::memoryScore,
            .flag = &SceneFlags::isMemoryScene,
            .simulator = {"stand-in", "stand-in"}};
}

}  // namespace

TEST(BonusGames, AnAddedGameTakesTheNextPlaceAndItsVisitUntilItLeaves) {
    {
        // The game is in the table only while this object lives; the checks after the block see
        // the table as it was before.
        const AddedBonusGame added(standIn());
        ASSERT_TRUE(added.added());
        EXPECT_EQ(rotationLength(), 6);
        ASSERT_NE(gameAt(6), nullptr);
        EXPECT_STREQ(gameAt(6)->name, "the stand-in game");
        // Compares pointers: both lookups must lead to the same entry, not to two equal ones.
        EXPECT_EQ(gameOf(Visit{7}), gameAt(6));
        EXPECT_TRUE(isVisit(7));
        EXPECT_STREQ(nameOf(Visit{7}), "the stand-in game");
        EXPECT_EQ(gameOf(Visit::doubleUp)->visit, Visit::doubleUp) << "the games outside the rotation stay";
    }
    EXPECT_EQ(rotationLength(), 5);
    EXPECT_FALSE(isVisit(7));
    EXPECT_STREQ(nameOf(Visit{7}), "a visit");
}

TEST(BonusGames, AGameThatWouldBreakTheTableIsRefusedWithOneLine) {
    struct Case {
        const char* what;
        BonusGame game;
    };
    // Each copy breaks exactly one rule, so a refusal can be put down to that rule. Place 7 would
    // leave 6 empty.
    BonusGame afterAGap = standIn(), takenVisit = standIn(), noFlag = standIn();
    afterAGap.rotationPlace = 7;
    takenVisit.visit = Visit::dice;
    noFlag.flag = nullptr;
    for (const Case& c : {Case{"a place after a gap", afterAGap},
                          {"a visit number another game has", takenVisit},
                          {"a scene without a flag", noFlag}}) {
        SCOPED_TRACE(c.what);
        platform::log::Capture log;
        const AddedBonusGame added(c.game);
        EXPECT_FALSE(added.added());
        EXPECT_TRUE(log.contains("the stand-in game does not join the bonus games")) << log.text();
        // A refusal leaves the table untouched: still five places, and the dice game still holds
        // its visit at place 4.
        EXPECT_EQ(rotationLength(), 5);
        EXPECT_EQ(gameOf(Visit::dice)->rotationPlace, 4);
    }
}

TEST(Credits, AnAmountIsCreditedAsItIsOrMadeSafeWithItsReason) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The field problem is set whenever the amount had to be changed, refused only when it was not
    // acceptable at all: a debit where none is due, or a value that is not finite. Cutting to fit
    // is no refusal: -300 on a balance of 100 becomes -100, and on 0 it becomes 0, both with a
    // problem but not refused. At the top, 1e30 on 1000 becomes kMostCoins - 1000, and a balance
    // already past the limit gets 0 rather than being pulled down.
    struct Case {
        const char* what;
        float amount;
        bool debitAllowed;
        float balance;
        float credited;
        bool problem;
        bool refused = false;
    };
    const Case cases[] = {
        {"a win", 500, false, 1000, 500, false},
        {"nothing", 0, false, 1000, 0, false},
        {"a paid wheel turn", -300, true, 1000, -300, false},
        {"a turn costing the whole balance", -300, true, 300, -300, false},
        {"a turn costing more than the balance", -300, true, 100, -100, true},
        {"a debit from an empty balance", -300, true, 0, 0, true},
        {"a debit where none is due", -300, false, 1000, 0, true, true},
        {"not a number", nan, true, 1000, 0, true, true},
        {"an infinite win", inf, false, 1000, 0, true, true},
        {"an infinite debit", -inf, true, 1000, 0, true, true},
        {"a win that reaches the most a balance holds", kMostCoins - 1000, false, 1000, kMostCoins - 1000,
         false},
        {"a win past the most a balance holds", 1e30f, false, 1000, kMostCoins - 1000, true},
        {"a win on a balance already past it", 50, false, 2 * kMostCoins, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Credit credit = creditFor(c.amount, c.debitAllowed, c.balance);
        EXPECT_EQ(credit.amount, c.credited);
        EXPECT_EQ(!credit.problem.empty(), c.problem) << credit.problem;
        EXPECT_EQ(credit.refused, c.refused);
        // Also catches a NaN that slipped through, since any comparison with NaN is false.
        EXPECT_GE(c.balance + credit.amount, 0) << "never a negative balance";
    }
}
