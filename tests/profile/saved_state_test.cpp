// What the profile keeps in prefs.db, when it writes it, and what a later start makes of it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "platform/core/clock.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/store/store.h"
#include "profile/saved_keys.h"
#include "scenarios/scenario.h"
#include "support/sqlite_file.h"
#include "support/unprivileged_child.h"

using namespace scenario;
namespace fs = std::filesystem;

namespace {

// [SECTION] the key table

struct SavedKey {
    const char* key;
    const char* kind;       // as the file says it: a bool is an int
    const char* firstRun;   // the stored text after a first start and a save
    int saveOrder;          // position among SavePrefs' writes, -1 when it does not write it
    int loadOrder;          // position among LoadPrefs' reads, -1 when it does not read it
    double sample;          // a valid value that no default has
    // Reads the live field for the row's key. It is empty in the rows whose two orders are -1, so
    // callers test it before the call.
    std::function<double(const profile::UserData&)> field;
};

// The expected contents of prefs.db, written out by hand and apart from the profile's own table,
// so that a change there has to be repeated here on purpose. Rows stand in save order. The load
// order differs: JokerBr is the sixth write but the eighteenth read.
const std::vector<SavedKey>& savedKeys() {
    using U = profile::UserData;
    // Built once and returned by reference, so begin() and end() taken from two separate calls
    // belong to the same vector.
    static const std::vector<SavedKey> keys{
        {"Coins", "float", "500.0", 0, 0, 777, [](const U& u) { return u.coins; }},
        {"CurrentBet", "float", "0.0", 1, 1, 2, [](const U& u) { return u.currentBet; }},
        {"BonusGame", "int", "4", 2, 2, 3, [](const U& u) { return u.bonusGame; }},
        {"TripleXBr", "int", "0", 3, 3, 5, [](const U& u) { return u.TripleXBr; }},
        {"BlockAllAds", "int", "0", 4, 4, 1, [](const U& u) { return u.BlockAllAds; }},
        {"JokerBr", "int", "1", 5, 17, 6, [](const U& u) { return u.jokerBr; }},
        {"InterstitialCounter", "int", "0", 6, 5, 7, [](const U& u) { return u.interstitialCounter; }},
        {"interstitialBonusCounter", "int", "0", 7, 6, 8, [](const U& u) { return u.interstitialBonusCounter; }},
        {"FreeBonusActive", "int", "0", 8, 7, 1, [](const U& u) { return u.freeBonusActive; }},
        {"DoubleWinPayout", "int", "0", 9, 9, 1, [](const U& u) { return u.doubleWinPayout; }},
        {"DoubleWinPayoutTimer", "float", "0.0", 10, 8, 120.5, [](const U& u) { return u.doubleWinPayoutTimer; }},
        {"IsMoreBonus", "int", "0", 11, 10, 1, [](const U& u) { return u.isMoreBonus; }},
        {"TripleWinPayout", "int", "0", 12, 12, 1, [](const U& u) { return u.tripleWinPayout; }},
        {"TripleWinPayoutTimer", "float", "0.0", 13, 11, 30.5, [](const U& u) { return u.tripleWinPayoutTimer; }},
        {"TempBonusFrequency", "int", "0", 14, 13, 2, [](const U& u) { return u.tempBonusFrequency; }},
        {"MoreBonusTimer", "float", "0.0", 15, 14, 44.5, [](const U& u) { return u.moreBonusTimer; }},
        {"IsMoreScatter", "int", "0", 16, 15, 1, [](const U& u) { return u.isMoreScatter; }},
        {"TempScatterFrequency", "int", "0", 17, 18, 9, [](const U& u) { return u.tempScatterFrequency; }},
        {"MoreScatterTimer", "float", "0.0", 18, 19, 55.5, [](const U& u) { return u.moreScatterTimer; }},
        {"IsTripleX", "int", "0", 19, 16, 1, [](const U& u) { return u.IsTripleX; }},
        {"Level", "int", "1", -1, -1, 0, nullptr},
        {"Experience", "float", "0.0", -1, -1, 0, nullptr},
        {"LastLevelExperience", "float", "0.0", -1, -1, 0, nullptr},
        {"ExperienceToLevel", "float", "1000.0", -1, -1, 0, nullptr},
        {"ReviewCounter", "int", "2", -1, -1, 0, nullptr},  // 1 on first run, counted by the start
        {"rateUsCounter", "int", "1", -1, -1, 0, nullptr},  // absent, counted by the start
        {"LastFreeBonus", "string", nullptr, -1, -1, 0, nullptr},  // now, in the date-time encoding
    };
    return keys;
}

// Takes the column to sort by as a member pointer and puts each key at its own index. By
// loadOrder, JokerBr (17) comes when the list holds five names and stretches it to 18;
// InterstitialCounter then fills slot 5. A number left out of the table would leave an empty name,
// which no recorded key matches.
std::vector<std::string> inOrder(int SavedKey::*order) {
    std::vector<std::string> names;
    for (const auto& k : savedKeys())
        if (k.*order >= 0) {
            if (names.size() <= static_cast<size_t>(k.*order)) names.resize(static_cast<size_t>(k.*order) + 1);
            names[static_cast<size_t>(k.*order)] = k.key;
        }
    return names;
}

// The kind prefs.db shows for a kind of the profile's table.
std::string storedKind(profile::Kind kind) {
    // Int and Bool share a kind because the file has no bool of its own, as the rows for flags
    // such as IsTripleX show.
    switch (kind) {
        case profile::Kind::Int:
        case profile::Kind::Bool:
            return "int";
        case profile::Kind::Float:
            return "float";
        case profile::Kind::DateTime:
            return "string";
    }
    // Reached by a value outside the cases above. The word matches no kind in the table, so the
    // comparison fails instead of passing by chance.
    return "unknown";
}

template <size_t N>
int positionIn(const std::array<const profile::SavedKey*, N>& order, const profile::SavedKey* key) {
    // Looks for the address, not the name, so the order arrays have to point at the same key
    // objects as the profile's table. The -1 for an absent key is the mark savedKeys() uses too.
    const auto it = std::find(order.begin(), order.end(), key);
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

// Remembers the keys written and read, in order, over a memory store.
class RecordingStore final : public platform::KeyValueStore {
public:
    std::vector<std::string> sets;
    // Mutable because the getters that add to it are const in the interface.
    mutable std::vector<std::string> gets;

    // The key is noted first and the call then passed on, so the list follows call order while the
    // inner store keeps the value for a later read.
    void setInt(const std::string& key, int value) override { sets.push_back(key), inner_->setInt(key, value); }
    void setFloat(const std::string& key, float value) override { sets.push_back(key), inner_->setFloat(key, value); }
    void setString(const std::string& key, const std::string& value) override {
        sets.push_back(key), inner_->setString(key, value);
    }
    int getInt(const std::string& key, int fallback) const override {
        return gets.push_back(key), inner_->getInt(key, fallback);
    }
    float getFloat(const std::string& key, float fallback) const override {
        return gets.push_back(key), inner_->getFloat(key, fallback);
    }
    std::string getString(const std::string& key, const std::string& fallback) const override {
        return gets.push_back(key), inner_->getString(key, fallback);
    }
    // This and hasKey pass through unrecorded: the list of reads holds what went through the three
    // typed getters.
    platform::FloatRead readFloat(const std::string& key) const override { return inner_->readFloat(key); }
    bool hasKey(const std::string& key) const override { return inner_->hasKey(key); }
    void flush() override {}
    void beginBatch() override {}
    void commitBatch() override {}
    // Answers as a store that keeps progress would, although the values stay in memory.
    bool savesToDisk() const override { return true; }
    std::string keepCopyAside() override { return {}; }

private:
    std::unique_ptr<platform::KeyValueStore> inner_ = platform::makeMemoryStore();
};

// The keys the game keeps so that a killed run loses nothing: the win of an unfinished spin and the
// visit of another scene.
bool isOurOwnKey(const profile::SavedKey* key) {
    // Names missing from savedKeys(). The table test asks only that they stay out of both orders.
    static const std::set<std::string> names{"PendingWin", "PendingPickBonus", "PendingVisit", "PendingVisitCoins",
                                             "PendingVisitResult"};
    return names.count(key->name) > 0;
}

// Reads the database file by its path instead of asking the engine's store, so a value that the
// game holds but has not committed does not count. A missing row gives "absent", which differs
// from a stored zero such as "0" or "0.0".
std::string onDisk(const TempDir& dir, const std::string& key) {
    const auto rows = queryRows(dir.path() / "prefs.db", "SELECT value FROM prefs WHERE key = '" + key + "'");
    return rows.empty() ? "absent" : rows.front();
}

}  // namespace

// Compares in both directions: each expected key must be in the file, and what is left after
// striking those out must be nothing.
TEST(SavedKeys, ASaveWritesEveryKeyOfTheTableWithItsKindAndFirstRunValueAndNoOther) {
    TempDir dir;
    {
        // The inner block ends the engine before the file is read, so the rows are what a finished
        // run leaves behind.
        auto engine = startGame(dir.path());
        player(*engine).SavePrefs();
    }
    std::map<std::string, std::pair<std::string, std::string>> file;  // key: kind, value
    for (const auto& row : queryRows(dir.path() / "prefs.db", "SELECT key, kind, value FROM prefs")) {
        // A row comes as one text with bars between its columns. For "Coins|float|500.0" the bars
        // are at 5 and 11, which gives the kind from 6 to 10 and the value from 12 on. The value
        // takes all the rest, even if it held a bar.
        const auto bar = row.find('|'), bar2 = row.find('|', bar + 1);
        file[row.substr(0, bar)] = {row.substr(bar + 1, bar2 - bar - 1), row.substr(bar2 + 1)};
    }
    for (const auto& k : savedKeys()) {
        SCOPED_TRACE(k.key);
        ASSERT_EQ(file.count(k.key), 1u) << "not in prefs.db";
        EXPECT_EQ(file[k.key].first, k.kind);
        // LastFreeBonus has no fixed text, since it stores the time of the start; its kind is
        // still checked above.
        if (k.firstRun != nullptr) {
            EXPECT_EQ(file[k.key].second, k.firstRun);
        }
        // Struck out once matched, so that the loop at the end meets the unexpected keys alone.
        file.erase(k.key);
    }
    // Removed without an expectation: the pending win may be in the file or not, and either is
    // fine here.
    file.erase(profile::key::pendingWin.name);
    // The advertising controller on the profile's object stores its default sources at once.
    for (const char* source : {"BannerSource", "InterstitialSource", "VideoSource", "VideoSource2"})
        EXPECT_EQ(file.erase(source), 1u) << source;
    for (const auto& [key, kindAndValue] : file) ADD_FAILURE() << "prefs.db holds a key of no table: " << key;
}

// Checks the same expectations against the profile's compiled table, without starting a game:
// kinds, save positions and load positions, and that neither side has a key the other lacks.
TEST(SavedKeys, TheProfilesOwnTableHoldsTheseKeysWithTheirKindsAndOrders) {
    // Starts with the whole expected list; a name still here after the loop is one the profile's
    // table does not have.
    std::set<std::string> missing;
    for (const auto& k : savedKeys()) missing.insert(k.key);
    for (const profile::SavedKey* key : profile::kSavedKeys) {
        SCOPED_TRACE(key->name);
        if (isOurOwnKey(key)) {
            EXPECT_EQ(positionIn(profile::kSaveOrder, key), -1) << "our own key, saved when it changes";
            EXPECT_EQ(positionIn(profile::kLoadOrder, key), -1);
            continue;
        }
        const auto expected = std::find_if(savedKeys().begin(), savedKeys().end(),
                                           [&](const SavedKey& k) { return k.key == std::string(key->name); });
        // Has to be an ASSERT, because the lines below dereference the iterator.
        ASSERT_NE(expected, savedKeys().end()) << "a key of no table here";
        EXPECT_EQ(storedKind(key->kind), expected->kind);
        EXPECT_EQ(positionIn(profile::kSaveOrder, key), expected->saveOrder);
        EXPECT_EQ(positionIn(profile::kLoadOrder, key), expected->loadOrder);
        missing.erase(expected->key);
    }
    for (const auto& name : missing) ADD_FAILURE() << "the profile's table has no " << name;
}

// Runs the real SavePrefs and LoadPrefs against the recording store, with no scene around the
// profile, and compares the recorded keys with the table's two orders.
TEST(SavedKeys, SaveAndLoadTouchTheTablesKeysInTheirOrderAndLoadFillsTheRightFields) {
    RecordingStore store;
    // A fixed time keeps the run independent of the machine's clock.
    platform::ManualWallClock clock(*platform::parseLocalTime("2026-12-23 12:00:00"));
    platform::Services services;
    services.store = &store;
    services.wallClock = &clock;
    platform::World world(services);
    auto& user = *world.createFrom(profile::makeUserData).get<profile::UserData>();

    // Creating the profile may already have written keys; the list must hold what SavePrefs writes
    // and nothing before it.
    store.sets.clear();
    user.SavePrefs();
    EXPECT_EQ(store.sets, inOrder(&SavedKey::saveOrder));

    for (const auto& k : savedKeys()) {
        if (k.loadOrder < 0) continue;
        // The setter has to fit the row's kind, as the store keeps the kind beside the value. Rows
        // with a load position are ints and floats, so two branches are enough.
        if (std::string(k.kind) == "int") store.setInt(k.key, static_cast<int>(k.sample));
        else store.setFloat(k.key, static_cast<float>(k.sample));
    }
    // Cleared after the samples are in place, so the reads compared next come from LoadPrefs
    // alone.
    store.gets.clear();
    user.LoadPrefs();
    EXPECT_EQ(store.gets, inOrder(&SavedKey::loadOrder));
    for (const auto& k : savedKeys())
        if (k.field) {
            // Exact comparison works because the samples are whole numbers or end in .5, which a
            // float holds without rounding. A field that was not loaded keeps a default, and no
            // sample equals its key's default.
            EXPECT_EQ(k.field(user), k.sample) << k.key;
        }
}

// [SECTION] what a start makes of the store

TEST(SavedState, FirstRunDefaultsFillOnlyAbsentKeysAndAMissingRotationReadsZeroQuietly) {
    {
        TempDir dir;
        {
            // The block closes this store before the game opens the same file. Coins is left out
            // on purpose: it is the one value the start is expected to supply here.
            auto s = platform::openSqliteStore(dir.str());
            s->setInt("Level", 5);
            s->setFloat("Experience", 17000);
            s->setFloat("LastLevelExperience", 16000);
            s->setFloat("ExperienceToLevel", 32000);
            s->setInt("BonusGame", 2);
        }
        auto engine = startGame(dir.path());
        const auto& user = player(*engine);
        EXPECT_EQ(user.coins, 500) << "a lost balance gets the first-run balance";
        EXPECT_EQ(user.level, 5) << "and nothing else is reset";
        EXPECT_EQ(user.experience, 17000);
        EXPECT_EQ(user.lastLevelExperience, 16000);
        EXPECT_EQ(user.experienceToLevel, 32000);
        EXPECT_EQ(user.bonusGame, 2);
        EXPECT_EQ(onDisk(dir, "Level"), "5");
    }
    TempDir dir;
    // The temporary store is gone at the end of the statement, leaving a file with a single Coins
    // row.
    platform::openSqliteStore(dir.str())->setFloat("Coins", 700);
    const platform::log::Capture capture;
    auto engine = startGame(dir.path());
    // A saved balance means the start does not hand out first-run values: the missing rotation
    // reads 0 and not the first-run 4.
    EXPECT_EQ(player(*engine).bonusGame, 0) << "so the next trigger starts game 1";
    // An absent key is an ordinary state, so the log must not mention it as damage.
    EXPECT_FALSE(capture.contains("BonusGame")) << capture.text();
}

// For each kind of damage the start has to do three things: keep a copy of the store with the bad
// row still in it, put the first-run 500 in the balance, and leave the other keys alone.
TEST(SavedState, EveryDamagedBalanceGetsTheFirstRunBalanceAfterTheStoreIsKeptAside) {
    struct Case {
        const char* row;    // kind and value of the "Coins" row
        const char* found;  // what the log line says it held
    };
    // The two large numbers take different paths: 1e308 is still a finite double but exceeds a
    // float's range of about 3.4e38, while 1e999 is already infinite as a double.
    const std::vector<Case> cases{{"'int', 700", "an int"},
                                  {"'float', 'lots'", "a text value in a float row"},
                                  {"'float', x'00ff'", "a blob value in a float row"},
                                  {"'float', 1e308", "a real value beyond float range"},
                                  {"'float', NULL", "the number nan"},
                                  {"'float', -5", "the number -5"},
                                  {"'float', 1e999", "the number inf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        TempDir dir;
        // Creates the database and its table, and leaves a good neighbour value that must survive
        // the repair.
        platform::openSqliteStore(dir.str())->setInt("Level", 3);
        // SQL can set kind and value independently, which the typed setters cannot, for example a
        // text in a float row.
        execSql(dir.path() / "prefs.db", std::string("INSERT INTO prefs VALUES ('Coins', ") + c.row + ")");
        // Taken before the start rewrites the row. quote() keeps the types apart, so NULL, a text
        // and a blob compare as different.
        const auto original = queryRows(dir.path() / "prefs.db", "SELECT kind, quote(value) FROM prefs WHERE key = 'Coins'");
        const platform::log::Capture capture;
        auto engine = startGame(dir.path());
        EXPECT_EQ(player(*engine).coins, 500);
        EXPECT_EQ(player(*engine).level, 3);
        EXPECT_EQ(onDisk(dir, "Coins"), "500.0");
        std::string copy;
        // The test knows only the beginning of the copy's name, so it looks through the folder for
        // it.
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().filename().string().rfind("prefs.db.damaged-", 0) == 0) copy = entry.path().filename();
        ASSERT_FALSE(copy.empty()) << "no copy kept aside";
        // The copy must show the damaged row unchanged, which holds only if it was made before the
        // 500 was written.
        EXPECT_EQ(queryRows(dir.path() / copy, "SELECT kind, quote(value) FROM prefs WHERE key = 'Coins'"), original);
        const std::string line = std::string("saved Coins holds ") + c.found;
        EXPECT_TRUE(capture.contains(line)) << "expected a line with " << line << ", got " << capture.text();
        EXPECT_TRUE(capture.contains("kept the store as " + copy)) << capture.text();
    }
}

// The start adds one to both counters. At INT_MAX a plain increment would overflow, which is
// undefined for a signed int, so the count has to stay where it is.
TEST(SavedState, TheStartCountersStopAtTheLargestCount) {
    TempDir dir;
    {
        auto s = platform::openSqliteStore(dir.str());
        s->setFloat("Coins", 500);
        s->setInt("ReviewCounter", INT_MAX);
        s->setInt("rateUsCounter", INT_MAX);
    }
    auto engine = startGame(dir.path());
    EXPECT_EQ(player(*engine).reviewCounter, INT_MAX);
    EXPECT_EQ(player(*engine).counterrateUs, INT_MAX);
    EXPECT_EQ(onDisk(dir, "ReviewCounter"), std::to_string(INT_MAX));
}

TEST(SavedState, AReadOnlyFolderLoadsTheSavedProgressAndSaysOnceOnScreenThatItCannotBeSaved) {
    TempDir dir;
    // A folder inside the temporary one, so that its rights can be taken away separately from its
    // parent's.
    const fs::path data = dir.path() / "data";
    {
        // A first run with normal rights makes the progress to find later: 500 - 179 = 321 coins,
        // and 1500 experience, past the 1000 of the first level, for level 2.
        auto engine = startGame(data.string());
        EXPECT_EQ(engine->world().find("NoSaveNotice"), nullptr) << "no notice where progress is saved";
        player(*engine).AddCoins(-179, false, 0);
        player(*engine).AddExperience(1500);
    }
    using P = fs::perms;
    // The check runs as another user, who needs read and execute rights on the parent to reach the
    // data folder at all.
    fs::permissions(dir.path(),
                    P::owner_all | P::group_read | P::group_exec | P::others_read | P::others_exec);
    // Without write permission on the folder, no file can be created in it, and that includes the
    // journal files SQLite puts beside the database.
    fs::permissions(data, P::owner_read | P::owner_exec | P::group_read | P::group_exec | P::others_read |
                              P::others_exec);
    // Root is not held back by permission bits, so the check has to run without privileges.
    // Problems come back as text because a failed expectation in a child process would not reach
    // this test's result.
    const std::string report = inUnprivilegedChild([&]() -> std::string {
        platform::log::setEcho(false);
        const platform::log::Capture capture;
        auto engine = startGame(data.string());
        std::string problems;
        if (player(*engine).coins != 321) problems += "coins " + std::to_string(player(*engine).coins) + "; ";
        if (player(*engine).level != 2) problems += "level " + std::to_string(player(*engine).level) + "; ";
        const platform::Node* notice = engine->world().find("NoSaveNotice");
        if (notice == nullptr || !notice->isActive()) problems += "no notice on screen; ";
        const std::string text = capture.text();
        // The first and the last occurrence are at the same place exactly when the line was logged
        // once.
        if (text.find("progress cannot be saved") == std::string::npos ||
            text.find("progress cannot be saved") != text.rfind("progress cannot be saved"))
            problems += "expected one line saying progress cannot be saved, got: " + text;
        return problems;
    });
    // Write permission comes back before the expectation, as the files in the folder cannot be
    // deleted without it.
    fs::permissions(data, P::owner_all);
    EXPECT_EQ(report, "");
}

// [SECTION] the pending win

TEST(SavedState, APendingWinIsPaidOnceAtTheNextStartCountingUpFromTheOldBalance) {
    struct Case {
        // A reference to the profile's own key object, so the name written to the store is the one
        // the game reads.
        const profile::SavedKey& key;
        std::string paying;
    };
    const Case cases[] = {
        {profile::key::pendingWin, "paying the win of a spin that was interrupted before its reels stopped: 40"},
        {profile::key::pendingPickBonus, "paying the pick bonus that was interrupted before its board closed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.name);
        TempDir dir;
        {
            auto s = platform::openSqliteStore(dir.str());
            // 100 saved and 40 owed make the 140 expected below, whichever of the two keys holds
            // the debt.
            s->setFloat("Coins", 100);
            s->setFloat(c.key.name, 40);
        }
        {
            const platform::log::Capture capture;
            auto engine = startGame(dir.path());
            auto& user = player(*engine);
            EXPECT_EQ(user.coins, 140);
            EXPECT_LT(user.fluxCoins, 140) << "the display counts up to it";
            EXPECT_TRUE(capture.contains(c.paying)) << capture.text();
            // Checked before any step has run: the credit and the cleared debt are on disk as soon
            // as the start is over, so a run killed during the count-up does not pay again.
            EXPECT_EQ(onDisk(dir, "Coins"), "140.0");
            EXPECT_EQ(onDisk(dir, c.key.name), "0.0");
            // Enough time for the displayed balance to catch up with the real one.
            engine->stepSeconds(5);
            EXPECT_EQ(user.fluxCoins, 140);
        }
        const platform::log::Capture capture;
        auto engine = startGame(dir.path());
        EXPECT_EQ(player(*engine).coins, 140) << "paid once";
        // Both paying lines contain this word, so one check covers either case.
        EXPECT_FALSE(capture.contains("interrupted")) << capture.text();
    }
}

// A negative or infinite debt must neither change the balance nor stay in the store: it is reset
// to 0, so the next start does not meet it again.
TEST(SavedState, AnOwedAmountThatCannotBeRightIsDroppedWithALine) {
    for (const profile::SavedKey* key : {&profile::key::pendingWin, &profile::key::pendingPickBonus})
        for (const float damaged : {-40.0f, std::numeric_limits<float>::infinity()}) {
            SCOPED_TRACE(key->name + std::string(" ") + std::to_string(damaged));
            TempDir dir;
            {
                auto s = platform::openSqliteStore(dir.str());
                s->setFloat("Coins", 100);
                s->setFloat(key->name, damaged);
            }
            const platform::log::Capture capture;
            auto engine = startGame(dir.path());
            EXPECT_EQ(player(*engine).coins, 100);
            EXPECT_TRUE(capture.contains("; nothing is credited")) << capture.text();
            EXPECT_EQ(onDisk(dir, key->name), "0.0");
        }
}

TEST(SavedState, WhatAStartPaysStopsAtTheMostABalanceHoldsAndTheLogSaysWhatWasCredited) {
    // The logged limit, 16777216, is 2 to the 24th: beyond it a float can no longer hold every
    // whole number, and adding one coin would be lost in rounding.
    const float most = handoff::kMostCoins;
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, float>> floats;
        int visit;  // a handoff::Visit left under way, with the floats' PendingVisitCoins
        std::vector<const char*> logged;
    };
    // The first two cases leave room for 16777216 - 16777000 = 216 of the 1000 owed. In the third
    // the win is paid first and takes those 216, so the stake coming back from the double-up is
    // credited with 0.
    const Case cases[] = {
        {"a pending win",
         {{"Coins", 16'777'000}, {"PendingWin", 1000}},
         0,
         {"1000 would take the balance past 16777216; 216 is credited"}},
        {"a pending pick bonus",
         {{"Coins", 16'777'000}, {"PendingPickBonus", 1000}},
         0,
         {"; 216 is credited"}},
        {"a pending win and a double-up stake",
         {{"Coins", 16'777'000}, {"PendingWin", 16'777'000}, {"PendingVisitCoins", 16'777'000}},
         static_cast<int>(handoff::Visit::doubleUp),
         {"paying the win of a spin that was interrupted before its reels stopped: 16777000 would take the "
          "balance past 16777216; 216 is credited",
          "paying the return from the double-up game: 16777000 would take the balance past 16777216; 0 is "
          "credited"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        {
            auto s = platform::openSqliteStore(dir.str());
            // Keys that a case does not list stay absent, so its debt is the only one the start
            // finds.
            for (const auto& [key, value] : c.floats) s->setFloat(key, value);
            s->setInt("PendingVisit", c.visit);
        }
        {
            const platform::log::Capture capture;
            auto engine = startGame(dir.path());
            engine->stepSeconds(1);
            EXPECT_EQ(player(*engine).coins, most);
            for (const char* line : c.logged) EXPECT_TRUE(capture.contains(line)) << capture.text();
            EXPECT_EQ(onDisk(dir, "Coins"), "16777216.0");
            // The part that did not fit is given up: every debt reads 0 after the payment, whether
            // it was credited in full, in part or not at all.
            for (const char* owed : {"PendingWin", "PendingPickBonus", "PendingVisitCoins"})
                EXPECT_EQ(engine->store().getFloat(owed), 0) << owed;
            EXPECT_EQ(engine->store().getInt("PendingVisit"), 0);
        }
        // The engine above has ended with its block, so this is a true second start on the same
        // file.
        auto again = startGame(dir.path());
        EXPECT_EQ(player(*again).coins, most) << "paid once";
    }
}

// [SECTION] one event, one commit

namespace {

// Commits in prefs.db's write-ahead log since the last flush emptied it: frames that end a transaction.
int commitsInLog(const TempDir& dir) {
    // Walks the log's frames and counts those whose header gives a database size, which SQLite
    // writes only in the last frame of a transaction. The count grows until the next flush, so a
    // caller that wants one event's commits flushes just before it.
    std::ifstream in(dir.path() / "prefs.db-wal", std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), {}};
    // Shorter than the log's own header: nothing has been written since the flush, and reading the
    // page size would run past the end.
    if (log.size() < 32) return 0;
    const auto word = [&](size_t at) {
        // Numbers in the log are big-endian. The cast to unsigned char comes first, because a byte
        // of 0x80 or more in a signed char would otherwise spread its sign over the higher bits.
        return (static_cast<uint32_t>(static_cast<unsigned char>(log[at])) << 24) |
               (static_cast<uint32_t>(static_cast<unsigned char>(log[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<unsigned char>(log[at + 2])) << 8) |
               static_cast<uint32_t>(static_cast<unsigned char>(log[at + 3]));
    };
    // A frame is a 24-byte header and one page, whose size is at byte 8 of the log's header. With
    // pages of 4096 bytes a frame takes 4120, so frames begin at 32, 4152 and so on.
    const size_t frame = 24 + word(8);
    int commits = 0;
    // The condition leaves out a last frame that is not complete.
    for (size_t at = 32; at + frame <= log.size(); at += frame)
        if (word(at + 4) != 0) ++commits;
    return commits;
}

}  // namespace

// A level-up and a spin each change several keys. If these went to disk in separate commits, a run
// killed in between could keep the stake's loss without the win, so the test counts commits and
// not just values.
TEST(SavedState, ALevelUpAndASpinsStakeAndItsWinAreEachOneCommit) {
    const std::uint64_t seed = winningSeed();
    // Zero stands for no seed found; without a winning spin the rest would have nothing to check.
    ASSERT_NE(seed, 0u);
    TempDir dir;
    auto engine = startGame(dir.path(), seed);
    auto& user = player(*engine);
    // Empties the log, so that the commits of the start itself are not counted.
    engine->store().flush();
    // Exactly the ExperienceToLevel of a first run, so one level is gained.
    user.AddExperience(1000);
    ASSERT_EQ(user.level, 2);
    EXPECT_EQ(commitsInLog(dir), 1) << "experience, the three level keys and the level's triple-X charge";
    EXPECT_EQ(onDisk(dir, "TripleXBr"), "1");

    engine->store().flush();
    startSpin(*engine);
    // The reels are still turning here, yet the win is already decided and saved: this is what a
    // later start pays if the run is killed now.
    ASSERT_TRUE(machine(*engine).reels()[0].spinning);
    EXPECT_GT(user.pendingWin, 0);
    EXPECT_EQ(commitsInLog(dir), 1) << "stake, experience and the pending win";
    // The store writes a whole float with ".0" behind it, so a win of 40 reads "40.0".
    EXPECT_EQ(onDisk(dir, profile::key::pendingWin.name), std::to_string(static_cast<int>(user.pendingWin)) + ".0");
    // The limit of 600 steps keeps a spin that does not end from hanging the test; the
    // expectations below then fail.
    for (int i = 0; i < 600 && machine(*engine).isSpinning(); ++i) engine->step();
    // No flush since the spin began, so this is the earlier commit plus one.
    EXPECT_EQ(commitsInLog(dir), 2) << "then the credit with the pending win cleared";
    EXPECT_EQ(onDisk(dir, profile::key::pendingWin.name), "0.0");
}

TEST(SavedState, APickBonusesTurnEachPickAndItsCreditAreEachOneCommit) {
    TempDir dir;
    auto engine = startGame(dir.path());
    auto& user = player(*engine);
    auto& slot = machine(*engine);
    // The last place of the rotation, so the bonus must wrap it round to 1 on disk.
    user.bonusGame = 5;
    engine->store().flush();
    // Called directly, which opens the bonus without needing a spin that wins it.
    slot.BonusSpinWin();
    ASSERT_TRUE(user.inBonusGame);
    EXPECT_EQ(commitsInLog(dir), 1) << "the rotation's turn and what the board owes";
    EXPECT_EQ(onDisk(dir, "BonusGame"), "1");
    // The board already owes something before the first pick, so a run killed at this point still
    // has an amount to pay.
    EXPECT_GT(user.pendingPickBonus, 0);
    engine->stepSeconds(3.7);
    for (int pick = 0; pick < 3; ++pick) {
        // Flushed for each pick, or the counts would add up to 1, 2 and 3.
        engine->store().flush();
        engine->click(chestOnScreen(*engine, static_cast<std::size_t>(pick)));
        engine->step();
        EXPECT_EQ(commitsInLog(dir), 1) << "pick " << pick + 1;
    }
    EXPECT_EQ(user.pendingPickBonus, slot.pickBoard.bonusWinnings()) << "every pick made: exactly the prizes";
    // Kept before the board closes, because the closing adds the winnings to user.coins.
    const float coins = user.coins, won = slot.pickBoard.bonusWinnings();
    engine->store().flush();
    // At most 300 steps; the loop ends as soon as the credit has closed the bonus.
    for (int i = 0; i < 60 * 5 && user.inBonusGame; ++i) engine->step();
    EXPECT_EQ(commitsInLog(dir), 1) << "the credit with what the board owes cleared";
    EXPECT_EQ(onDisk(dir, "Coins"), platform::fixedNoDecimals(coins + won) + ".0");
    EXPECT_EQ(onDisk(dir, profile::key::pendingPickBonus.name), "0.0");
}

TEST(SavedState, TheBetStepBoostsAndFreeBonusFlagAreSavedWhenTheyChange) {
    TempDir dir;
    auto engine = startGame(dir.path());
    auto& user = player(*engine);
    engine->click(buttonOnScreen(*engine, ButtonFunction::IncreaseBet));
    engine->step();
    // One click moves the saved step from the first-run 0.0 to 1.0, without a call to SavePrefs.
    EXPECT_EQ(onDisk(dir, "CurrentBet"), "1.0");

    user.SetDoubleWinPayout();
    EXPECT_EQ(onDisk(dir, "DoubleWinPayout"), "1");
    EXPECT_EQ(onDisk(dir, "DoubleWinPayoutTimer"), "300.0");
    engine->stepSeconds(2.5);
    const float saved = std::stof(onDisk(dir, "DoubleWinPayoutTimer"));
    EXPECT_LT(saved, 300);
    // The timer runs down, so a value saved earlier is equal to or above the live one. After 2.5
    // seconds the live timer is near 297.5 and the saved one at most a second above it.
    EXPECT_GE(saved, user.doubleWinPayoutTimer);
    EXPECT_LE(saved - user.doubleWinPayoutTimer, 1.0f) << "a running timer is saved once a second";
    user.ResetDoubleWinPayout();
    EXPECT_EQ(onDisk(dir, "DoubleWinPayout"), "0");

    engine->advanceWallClock(3.1);
    engine->stepSeconds(6);
    // The flag has to be set in the game first; otherwise the check on disk would say nothing
    // about saving.
    ASSERT_TRUE(user.freeBonusActive);
    EXPECT_EQ(onDisk(dir, "FreeBonusActive"), "1");
}

// [SECTION] pause, resume and quit

namespace {

// Gives -1 for a missing or unreadable file, since parsing without exceptions returns a value that
// is no array. It also insists on a single entry, so a rescheduling that added a second reminder
// instead of replacing the first shows up as -1.
long long firstReminderAt(const TempDir& dir) {
    std::ifstream in(dir.path() / "notifications.json");
    const auto all = nlohmann::json::parse(in, nullptr, false);
    if (!all.is_array() || all.size() != 1) return -1;
    return all[0].value("firstAtUnixSeconds", -1LL);
}

// Asks the engine's clock, the one the tests move forward, and cuts the time down to whole seconds
// as the reminder file has it.
long long unixSeconds(platform::Engine& engine) {
    return std::chrono::duration_cast<std::chrono::seconds>(engine.services().wallClock->now().time_since_epoch())
        .count();
}

// Fields that only SavePrefs writes.
void setUnsavedFields(profile::UserData& user) {
    // Assigned directly and not through methods that might save, so finding these values on disk
    // proves that SavePrefs ran.
    user.moreScatterTimer = 42;
    user.tempScatterFrequency = 3;
    user.isMoreScatter = true;
}

void expectUnsavedFieldsOnDisk(const TempDir& dir) {
    // The texts follow the kinds: a float with its decimal, an int without, and the bool as 1.
    EXPECT_EQ(onDisk(dir, "MoreScatterTimer"), "42.0");
    EXPECT_EQ(onDisk(dir, "TempScatterFrequency"), "3");
    EXPECT_EQ(onDisk(dir, "IsMoreScatter"), "1");
}

}  // namespace

TEST(Lifecycle, PauseSavesAndFlushesResumeReloadsAndBothRescheduleTheReminder) {
    TempDir dir;
    auto engine = startGame(dir.path());
    auto& user = player(*engine);
    setUnsavedFields(user);
    // The clock moves before each of the three events, so a reminder left over from the one before
    // would have the wrong time.
    engine->advanceWallClock(5);
    const platform::log::Capture capture;
    engine->setPaused(true);
    expectUnsavedFieldsOnDisk(dir);
    EXPECT_EQ(fs::file_size(dir.path() / "prefs.db-wal"), 0u) << "the pause flushes";
    EXPECT_TRUE(capture.contains("User on pause True save prefs")) << capture.text();
    // 172800 seconds are 48 hours, counted from the moment of the pause.
    EXPECT_EQ(firstReminderAt(dir), unixSeconds(*engine) + 172800);

    // Changed in the store behind the profile's back, so the 1234 can reach user.coins only by a
    // reload.
    engine->store().setFloat("Coins", 1234);
    engine->advanceWallClock(2);
    engine->setPaused(false);
    EXPECT_EQ(user.coins, 1234) << "the resume reloads";
    EXPECT_TRUE(capture.contains("User on pause False load prefs")) << capture.text();
    EXPECT_EQ(firstReminderAt(dir), unixSeconds(*engine) + 172800);

    // Differs from the 42 saved at the pause, so the check on disk cannot be met by the earlier
    // save.
    user.moreScatterTimer = 7;
    engine->advanceWallClock(1);
    // Shut down but not destroyed, because its clock is still read below.
    engine->shutdown();
    EXPECT_TRUE(capture.contains("OnApplicationQuit")) << capture.text();
    EXPECT_EQ(onDisk(dir, "MoreScatterTimer"), "7.0");
    EXPECT_EQ(firstReminderAt(dir), unixSeconds(*engine) + 172800);
}

// Runs the real game loop in a child process for each signal, then judges it from outside by its
// exit status, its saved values and its log file.
TEST(Lifecycle, AnInterruptOrTerminationSignalRunsTheQuitSave) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir dir;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::log::setEcho(false);
            auto engine = startGame(dir.path());
            setUnsavedFields(player(*engine));
            // _exit ends the child here without unwinding, so it neither deletes the folder the
            // parent still needs nor goes on with the rest of the tests. The loop's return value
            // becomes the status checked below.
            _exit(engine->run(dudur::kSceneName));
        }
        // Signal only once the run has taken the signal over, as /proc shows.
        const unsigned long long bit = 1ULL << (signal - 1);
        // Up to 2000 waits of 5 ms, about ten seconds in all.
        for (int i = 0; i < 2000; ++i) {
            std::ifstream status("/proc/" + std::to_string(child) + "/status");
            std::string line;
            // SigCgt is a hexadecimal mask of the signals that have a handler, with signal n at
            // bit n - 1: SIGINT (2) is 0x2 and SIGTERM (15) is 0x4000.
            unsigned long long caught = 0;
            while (std::getline(status, line))
                if (line.rfind("SigCgt:", 0) == 0) caught = std::stoull(line.substr(7), nullptr, 16);
            if ((caught & bit) != 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        kill(child, signal);
        int status = 0;
        // The save happens on the child's way out, so the disk is read only after the child has
        // ended.
        waitpid(child, &status, 0);
        // False when a signal ended the process, which is what the default action would do without
        // the game's handler.
        ASSERT_TRUE(WIFEXITED(status)) << "the signal killed the game";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        expectUnsavedFieldsOnDisk(dir);
        // The child's log lines are not in this process's memory, so they are read from its file.
        std::ifstream log(dir.path() / "zorvella.log");
        const std::string text{std::istreambuf_iterator<char>(log), {}};
        EXPECT_NE(text.find("stop signal received"), std::string::npos);
        EXPECT_NE(text.find("OnApplicationQuit"), std::string::npos);
    }
}
