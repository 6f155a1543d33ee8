/*
 * Checks the key-value store in its memory and SQLite forms. The rules both share run once against
 * each; the SQLite store alone then goes through reopening, foreign rows, batches, locks, missing
 * permissions, damaged files and a killed writer. Many checks read prefs.db directly through
 * queryRows or plain file access, so they do not rest on the store's own answers. Log lines are
 * part of what is tested, so a Capture has to exist before the call that should log. Where a test
 * reopens or damages a file, the earlier store is closed first.
 */
#include "platform/store/store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "support/sqlite_file.h"
#include "support/temp_dir.h"
#include "support/unprivileged_child.h"

namespace fs = std::filesystem;
using platform::KeyValueStore;

namespace {

// Reads without newline translation, so contents can be compared byte for byte. A file that cannot
// be opened reads as an empty string.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces whatever the file held. The stream closes on return, so the bytes are there for the
// next opener.
void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

// The sequence of mt19937 is fixed by the standard, so a given seed gives the same damage in every
// run. The cast keeps the low byte of each draw.
std::string randomBytes(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    return bytes;
}

std::vector<std::string> damagedNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Matches the start of the name only, so -wal and -shm files moved along with a database
        // are listed too.
        if (name.rfind("prefs.db.damaged-", 0) == 0) names.push_back(name);
    }
    // A directory is listed in no fixed order. After sorting, a database comes before its own -wal
    // and -shm files, since its name is the start of theirs; callers take the front as the
    // database.
    std::sort(names.begin(), names.end());
    return names;
}

// prefs.db.damaged-YYYYmmdd-HHMMSS, perhaps with -N when that second is taken already.
bool isDamagedName(const std::string& name) {
    const std::string prefix = "prefs.db.damaged-";
    // In this pattern d stands for a digit and any other character for itself.
    const std::string shape = "dddddddd-dddddd";
    // The length check also covers the indexing in the loop below.
    if (name.size() < prefix.size() + shape.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const char c = name[prefix.size() + i];
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i]) return false;
    }
    // What follows the time may be empty or a dash with digits. For example
    // prefs.db.damaged-20260314-093000-2 passes, while the same name ending in a lone dash or in
    // -wal does not.
    const std::string rest = name.substr(prefix.size() + shape.size());
    return rest.empty() ||
           (rest.size() > 1 && rest[0] == '-' &&
            std::all_of(rest.begin() + 1, rest.end(), [](char c) { return std::isdigit(c) != 0; }));
}

// Turns the log echo off for a scope and on at its end, without remembering the earlier state.
// Guards must therefore follow one another rather than nest.
struct Quiet {
    Quiet() { platform::log::setEcho(false); }
    ~Quiet() { platform::log::setEcho(true); }
};

}  // namespace

// [SECTION] both stores keep the same rules

class EveryStore : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        store_ = std::string(GetParam()) == "memory" ? platform::makeMemoryStore()
                                                     : platform::openSqliteStore(dir_.str());
    }
    // Declared before the store, because members are destroyed in reverse order: the store has to
    // close its file before its folder object goes away.
    TempDir dir_;
    std::unique_ptr<KeyValueStore> store_;
};

TEST_P(EveryStore, ValuesRoundTripExactly) {
    KeyValueStore& s = *store_;
    const std::vector<int> ints{0, 1, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    const std::vector<float> floats{0.0f,
                                    -0.0f,
                                    0.1f,
                                    500.0f,
                                    -FLT_MAX,
                                    FLT_MAX,
                                    FLT_TRUE_MIN,
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity()};
    // The explicit length keeps the NUL and the b behind it, which a plain literal would lose.
    const std::vector<std::string> strings{"", "yes", "naïve ✓", std::string("a\0b", 3),
                                           std::string(100000, 'x')};
    for (size_t i = 0; i < ints.size(); ++i) s.setInt("i" + std::to_string(i), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i) s.setFloat("f" + std::to_string(i), floats[i]);
    for (size_t i = 0; i < strings.size(); ++i) s.setString("s" + std::to_string(i), strings[i]);
    // Kept out of the list because NaN is not equal to itself and would fail the comparison there.
    s.setFloat("nan", std::numeric_limits<float>::quiet_NaN());

    // The fallback of 7 is not among the stored values, so a lost entry cannot pass. The floats
    // and strings below use 7.0 and a question mark in the same way.
    for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(s.getInt("i" + std::to_string(i), 7), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i) {
        const float got = s.getFloat("f" + std::to_string(i), 7.0f);
        EXPECT_EQ(got, floats[i]) << "entry " << i;
        // -0.0 equals 0.0, so the comparison above would not notice a lost sign.
        EXPECT_EQ(std::signbit(got), std::signbit(floats[i])) << "entry " << i;
    }
    for (size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(s.getString("s" + std::to_string(i), "?"), strings[i]);
    EXPECT_TRUE(std::isnan(s.getFloat("nan", 7.0f))) << "the store hands back what it was given";
}

TEST_P(EveryStore, OverwriteReplacesValueAndKind) {
    KeyValueStore& s = *store_;
    EXPECT_FALSE(s.hasKey("Coins"));
    EXPECT_EQ(s.getFloat("Coins", 500.0f), 500.0f);
    // The 500 given as a fallback one line earlier was not stored, so this read finds nothing and
    // gives the default of zero.
    EXPECT_EQ(s.getFloat("Coins"), 0.0f);
    s.setFloat("Coins", 1.0f);
    s.setFloat("Coins", 2.5f);
    EXPECT_EQ(s.getFloat("Coins"), 2.5f);
    // Changing the kind replaces the row: the key keeps one value and one kind, with no float left
    // behind it.
    s.setString("Coins", "many");
    EXPECT_TRUE(s.hasKey("Coins"));
    EXPECT_EQ(s.getString("Coins"), "many");
    EXPECT_FALSE(s.hasKey("coins")) << "keys are case-sensitive";
}

TEST_P(EveryStore, WrongKindGivesFallbackAndNamesKeyAndKinds) {
    KeyValueStore& s = *store_;
    s.setInt("Level", 3);
    s.setFloat("Coins", 9.0f);
    s.setString("playerName", "7");
    const Quiet quiet;
    struct Case {
        // Performs one read of the wrong kind and tells whether the fallback came back.
        std::function<bool()> readsFallback;
        const char* line;
    };
    const std::vector<Case> cases{
        {[&] { return s.getFloat("Level", -1.0f) == -1.0f; }, "\"Level\" holds an int, read as float"},
        {[&] { return s.getString("Level", "fb") == "fb"; }, "\"Level\" holds an int, read as string"},
        {[&] { return s.getInt("Coins", -1) == -1; }, "\"Coins\" holds a float, read as int"},
        {[&] { return s.getInt("playerName", -1) == -1; }, "\"playerName\" holds a string, read as int"},
        {[&] { return s.getFloat("playerName", -1.0f) == -1.0f; },
         "\"playerName\" holds a string, read as float"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that a line logged by an earlier one cannot satisfy the
        // check.
        const platform::log::Capture capture;
        EXPECT_TRUE(c.readsFallback()) << c.line;
        EXPECT_TRUE(capture.contains(c.line))
            << "expected a line with " << c.line << ", got " << capture.text();
    }
    EXPECT_EQ(s.getInt("Level"), 3) << "a wrong read leaves the value alone";
}

TEST_P(EveryStore, ReadFloatTellsAMissingKeyFromOneThatHoldsSomethingElse) {
    KeyValueStore& s = *store_;
    s.setFloat("Coins", 12.5f);
    s.setInt("Level", 3);
    s.setString("playerName", "Ana");
    using Found = platform::FloatRead::Found;
    // readFloat tells its caller what it found through the result and must stay silent. The
    // getters in the test above log the mismatch themselves.
    const platform::log::Capture capture;
    EXPECT_EQ(s.readFloat("Absent").found, Found::Missing);
    const auto coins = s.readFloat("Coins");
    EXPECT_EQ(coins.found, Found::Number);
    EXPECT_EQ(coins.value, 12.5f);
    const auto level = s.readFloat("Level");
    EXPECT_EQ(level.found, Found::Unreadable);
    EXPECT_EQ(level.what, "an int");
    EXPECT_EQ(s.readFloat("playerName").what, "a string");
    EXPECT_EQ(capture.text(), "") << "the reader decides what to say";
}

TEST_P(EveryStore, SetsInsideABatchReadBackAtOnce) {
    KeyValueStore& s = *store_;
    {
        const platform::StoreBatch outer(s);
        s.setInt("Level", 2);
        {
            // Batches nest. The inner one ends before the outer, and its values must be readable
            // while the outer is still open.
            const platform::StoreBatch inner(s);
            s.setFloat("ExperienceToLevel", 4000);
        }
        EXPECT_EQ(s.getInt("Level"), 2);
        EXPECT_EQ(s.getFloat("ExperienceToLevel"), 4000);
        EXPECT_TRUE(s.hasKey("ExperienceToLevel"));
    }
    EXPECT_EQ(s.getInt("Level"), 2);
}

// The parameter becomes the last part of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Stores, EveryStore, testing::Values("memory", "sqlite"),
                         [](const auto& param) { return std::string(param.param); });

// [SECTION] the file

TEST(SqliteStore, ValuesSurviveReopenInTheAgreedLayout) {
    TempDir dir;
    {
        // The block closes the store, so the second opening has to find the values in the file.
        auto s = platform::openSqliteStore(dir.str());
        s->setInt("Level", 4);
        s->setFloat("Coins", 1234.5f);
        s->setString("playerName", "Ana");
        s->setInt("Level", 5);
    }
    {
        auto s = platform::openSqliteStore(dir.str());
        EXPECT_EQ(s->getInt("Level"), 5);
        EXPECT_EQ(s->getFloat("Coins"), 1234.5f);
        EXPECT_EQ(s->getString("playerName"), "Ana");
        s->setFloat("Experience", 10.0f);
        s->flush();
        // Flushing folds the log into the main file, so the file alone holds everything.
        EXPECT_EQ(fs::file_size(dir.path() / "prefs.db-wal"), 0u);
        // The journal mode is stored in the file itself, so another connection reports it too.
        EXPECT_EQ(queryRows(dir.path() / "prefs.db", "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    }
    // queryRows joins the columns of a row with a bar. Level was written twice but has a single
    // row, and Experience is kept as a real although 10.0 is a whole number.
    const std::vector<std::string> rows{"Coins|float|real", "Experience|float|real", "Level|int|integer",
                                        "playerName|string|text"};
    EXPECT_EQ(queryRows(dir.path() / "prefs.db", "SELECT key, kind, typeof(value) FROM prefs ORDER BY key"),
              rows);
}

TEST(SqliteStore, ForeignValuesOfTheWrongTypeGiveTheFallback) {
    TempDir dir;
    // The store is destroyed at the end of the statement, which leaves an empty prefs table for
    // the rows inserted next.
    platform::openSqliteStore(dir.str());
    // 4294967296 is 2^32, past the range of int, and 1e300 is past the largest float of about
    // 3.4e38. Neither may be cut down to fit, and the text '2.5' may not be converted to a number.
    execSql(dir.path() / "prefs.db",
            "INSERT INTO prefs VALUES ('textInt', 'int', 'twelve'), ('realInt', 'int', 1.5),"
            " ('bigInt', 'int', 4294967296), ('blobString', 'string', x'00ff'), ('oddKind', 'bool', 1),"
            " ('hugeFloat', 'float', 1e300), ('textFloat', 'float', '2.5'), ('intFloat', 'float', 5)");
    auto s = platform::openSqliteStore(dir.str());
    const Quiet quiet;
    const platform::log::Capture capture;
    EXPECT_EQ(s->getInt("textInt", -1), -1);
    EXPECT_EQ(s->getInt("realInt", -1), -1);
    EXPECT_EQ(s->getInt("bigInt", -1), -1);
    EXPECT_EQ(s->getString("blobString", "fb"), "fb");
    EXPECT_EQ(s->getInt("oddKind", -1), -1);
    EXPECT_EQ(s->getFloat("hugeFloat", -1.0f), -1.0f);
    EXPECT_EQ(s->getFloat("textFloat", -1.0f), -1.0f);
    EXPECT_EQ(s->getFloat("intFloat", -1.0f), 5.0f) << "a whole number is a float too";
    EXPECT_TRUE(capture.contains("\"textInt\" holds a text value in an int row")) << capture.text();
    EXPECT_TRUE(capture.contains("\"oddKind\" holds a bool, read as int")) << capture.text();
    // A row whose value cannot be read still counts as present.
    EXPECT_TRUE(s->hasKey("oddKind"));
}

TEST(SqliteStore, ReadFloatSaysWhatAForeignRowHolds) {
    TempDir dir;
    platform::openSqliteStore(dir.str());
    // SQLite stores a NaN as NULL, so a NULL in a float row has to come back as NaN rather than as
    // a missing or damaged value.
    execSql(
        dir.path() / "prefs.db",
        "INSERT INTO prefs VALUES ('text', 'float', 'many'), ('blob', 'float', x'00ff'),"
        " ('huge', 'float', 1e308), ('intKind', 'int', 5), ('nan', 'float', NULL), ('whole', 'float', 7)");
    auto s = platform::openSqliteStore(dir.str());
    using Found = platform::FloatRead::Found;
    struct Case {
        const char* key;
        Found found;
        const char* what;
    };
    const std::vector<Case> cases{{"text", Found::Unreadable, "a text value in a float row"},
                                  {"blob", Found::Unreadable, "a blob value in a float row"},
                                  {"huge", Found::Unreadable, "a real value beyond float range"},
                                  {"intKind", Found::Unreadable, "an int"},
                                  {"nan", Found::Number, ""},
                                  {"whole", Found::Number, ""}};
    for (const Case& c : cases) {
        const auto read = s->readFloat(c.key);
        EXPECT_EQ(read.found, c.found) << c.key;
        // Compares just the start, so the store may add details after the expected words. An empty
        // expectation therefore matches any text.
        EXPECT_EQ(read.what.rfind(c.what, 0), 0u) << c.key << ": " << read.what;
    }
    // The table above checks only that a number was found; NaN needs a test of its own because it
    // equals nothing.
    EXPECT_TRUE(std::isnan(s->readFloat("nan").value));
    EXPECT_EQ(s->readFloat("whole").value, 7.0f);
}

TEST(SqliteStore, ABatchIsOneCommitThatOthersSeeWholeOrNotAtAll) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.db";
    auto s = platform::openSqliteStore(dir.str());
    const std::string committed = "SELECT key FROM prefs ORDER BY key";
    {
        // The outermost batch decides the commit. The end of the inner one must not write
        // anything, which the query inside this block shows.
        const platform::StoreBatch outer(*s);
        s->setInt("Level", 2);
        {
            const platform::StoreBatch inner(*s);
            s->setFloat("LastLevelExperience", 1000);
        }
        s->setFloat("ExperienceToLevel", 2000);
        EXPECT_EQ(queryRows(file, committed), std::vector<std::string>{})
            << "nothing is on disk before the commit";
    }
    // Three keys appear together, including the one set inside the inner batch. The order is that
    // of the query, not of the writes.
    EXPECT_EQ(queryRows(file, committed),
              (std::vector<std::string>{"ExperienceToLevel", "LastLevelExperience", "Level"}));
}

TEST(SqliteStore, KeepCopyAsideCopiesTheFileAsItIsAndLeavesItInPlace) {
    TempDir dir;
    auto s = platform::openSqliteStore(dir.str());
    // A string stands where a float is expected. The file itself is sound, so nothing is moved
    // aside on its own and the copy has to be asked for.
    s->setString("Coins", "damaged");
    s->setInt("Level", 4);
    // Returns a bare file name; the copy lies in the same folder as prefs.db.
    const std::string name = s->keepCopyAside();
    ASSERT_TRUE(isDamagedName(name)) << name;
    const std::string rows = "SELECT key, kind, value FROM prefs ORDER BY key";
    // The store is still open, so the copy must be complete without relying on anything left in
    // the original's log.
    EXPECT_EQ(queryRows(dir.path() / name, rows),
              (std::vector<std::string>{"Coins|string|damaged", "Level|int|4"}));
    EXPECT_EQ(queryRows(dir.path() / "prefs.db", rows), queryRows(dir.path() / name, rows));
    // Both copies may fall within the same second, in which case the time alone would give the
    // same name twice.
    EXPECT_NE(s->keepCopyAside(), name) << "a second copy gets a name of its own";
    // A memory store has no file to copy and says so with an empty name.
    EXPECT_EQ(platform::makeMemoryStore()->keepCopyAside(), "");
}

// [SECTION] another program holds the write lock

namespace {

// A second connection that holds the write lock until released, as another program would.
class WriteLock {
public:
    explicit WriteLock(const fs::path& file) {
        sqlite3_open(file.string().c_str(), &db_);
        // IMMEDIATE takes the write lock now instead of at the first write. If another connection
        // has it already, held_ stays false, and a test should check held() before relying on the
        // lock.
        held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLock() {
        release();
        sqlite3_close(db_);
    }
    bool held() const { return held_; }
    // May be called early and again by the destructor: clearing held_ makes the second call do
    // nothing.
    void release() {
        if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        held_ = false;
    }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

}  // namespace

TEST(SqliteStoreBusy, AWriteThatMeetsALockIsKeptReadBackAndSavedOnceTheLockIsGone) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.db";
    auto s = platform::openSqliteStore(dir.str());
    // Written before the lock is taken, so the disk has an old value to show while the newer one
    // waits.
    s->setFloat("Coins", 500);
    const std::string coinsOnDisk = "SELECT value FROM prefs WHERE key = 'Coins'";
    const Quiet quiet;
    const platform::log::Capture capture;
    WriteLock lock(file);
    ASSERT_TRUE(lock.held());
    // These two writes meet the lock and stay in memory. The flush after them cannot save them
    // either, and must not drop them.
    s->setFloat("Coins", 491);
    s->setInt("Level", 2);
    s->flush();
    EXPECT_EQ(s->getFloat("Coins"), 491) << "reads see the waiting write";
    EXPECT_TRUE(s->hasKey("Level"));
    // In WAL mode a writer does not block readers, so this query works under the lock and sees the
    // last committed value.
    EXPECT_EQ(queryRows(file, coinsOnDisk), std::vector<std::string>{"500.0"});
    EXPECT_TRUE(capture.contains("locked by another program")) << capture.text();
    // The first and the last occurrence being the same means the word appears once, although two
    // writes and a flush met the lock.
    EXPECT_EQ(capture.text().find("locked"), capture.text().rfind("locked"))
        << "said once: " << capture.text();

    lock.release();
    // No explicit retry is made. The next write after the release has to take the waiting ones
    // along, so three rows are on disk afterwards.
    s->setFloat("Experience", 9);
    EXPECT_EQ(queryRows(file, "SELECT key, value FROM prefs ORDER BY key"),
              (std::vector<std::string>{"Coins|491.0", "Experience|9.0", "Level|2"}));
    EXPECT_TRUE(capture.contains("works again")) << capture.text();
}

TEST(SqliteStoreBusy, ClosingWaitsForALockThatIsReleasedSoon) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.db";
    auto s = platform::openSqliteStore(dir.str());
    const Quiet quiet;
    {
        WriteLock lock(file);
        // This value cannot reach the disk while the lock is held, so closing the store is its
        // last chance.
        s->setFloat("Coins", 77);
        // Closing may block until the lock is gone, and the lock is released by this thread, so
        // the closing has to run on another one.
        std::thread closer([&] { s.reset(); });
        // Gives the closing thread time to run into the lock. Releasing at once could let it pass
        // without waiting, and the test would show nothing.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        lock.release();
        // The thread uses s by reference, so s must not be touched before this point.
        closer.join();
    }
    EXPECT_EQ(platform::openSqliteStore(dir.str())->getFloat("Coins"), 77);
}

// [SECTION] a file or folder that cannot be written

namespace {

// Moves on by one character after a match, so overlapping matches count separately: "aa" occurs
// twice in "aaa".
size_t occurrences(const std::string& text, const std::string& needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

}  // namespace

TEST(SqliteStoreReadOnly, WhatIsSavedIsLoadedAndChangesStayInMemory) {
    struct Case {
        const char* name;
        fs::perms folder, file;
        bool rollbackJournal;  // a file not in WAL mode, whose journal mode cannot then be set
    };
    using P = fs::perms;
    // Every set covers owner, group and others, so the outcome does not depend on which of them
    // the child counts as.
    const P readable = P::owner_read | P::group_read | P::others_read;
    // On a folder the execute bit allows reaching the files inside; without it even a readable
    // file could not be opened.
    const P searchable = P::owner_exec | P::group_exec | P::others_exec;
    const P writable = P::owner_write | P::group_write | P::others_write;
    const std::vector<Case> cases{
        {"read-only folder and file", readable | searchable, readable, false},
        {"read-only folder, writable file", readable | searchable, readable | writable, false},
        {"read-only file in a writable folder", readable | searchable | writable, readable, false},
        {"journal mode cannot be set", readable | searchable, readable | writable, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path data = dir.path() / "data";
        const fs::path file = data / "prefs.db";
        {
            auto s = platform::openSqliteStore(data.string());
            s->setFloat("Coins", 321);
            // Overwrites the float with a string, so that Coins counts as damaged when read as a
            // float later on.
            s->setString("Coins", "broken");
            s->setInt("Level", 6);
        }
        // Done after the store has closed, because leaving WAL mode needs the database without
        // other connections.
        if (c.rollbackJournal) execSql(file, "PRAGMA journal_mode = DELETE");
        const auto before = queryRows(file, "SELECT key, value FROM prefs ORDER BY key");
        // The child has to pass through this folder to reach the data folder, whatever user it
        // runs as.
        fs::permissions(dir.path(), readable | searchable | P::owner_write);
        fs::permissions(file, c.file);
        fs::permissions(data, c.folder);
        // Permission bits do not hold back root, so the store is used through a child without
        // privileges. Its findings come back as text, and the parent expects that text to be
        // empty.
        const std::string report = inUnprivilegedChild([&]() -> std::string {
            const Quiet quiet;
            const platform::log::Capture capture;
            auto s = platform::openSqliteStore(data.string());
            std::string problems;
            if (s->savesToDisk()) problems += "claims to save to disk; ";
            if (s->getInt("Level") != 6) problems += "Level was not loaded; ";
            if (s->readFloat("Coins").found != platform::FloatRead::Found::Unreadable)
                problems += "a damaged value is not reported as such; ";
            s->setInt("Level", 7);
            s->flush();
            if (s->getInt("Level") != 7) problems += "a change is not kept in memory; ";
            // Opening, changing and flushing all meet the same obstacle, yet the player should be
            // told once.
            if (occurrences(capture.text(), "progress cannot be saved") != 1)
                problems += "expected one line saying progress cannot be saved, got: " + capture.text();
            return problems;
        });
        // Gives the owner full rights again, so that the queries below can create the side files
        // SQLite may need and the folder can be removed.
        fs::permissions(data, P::owner_all);
        EXPECT_EQ(report, "");
        EXPECT_EQ(queryRows(file, "SELECT key, value FROM prefs ORDER BY key"), before)
            << "the file is untouched";
        // Lack of permission says nothing about the contents, so no file may be set aside for it.
        EXPECT_TRUE(damagedNames(data).empty());
    }
}

// [SECTION] damaged and unusable files

TEST(SqliteStore, UnsoundFileIsMovedAsideAndAFreshStoreBegins) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> make;
        // False marks files that hold nothing yet; these are filled in place, with no complaint
        // and no copy.
        bool damaged;
    };
    const std::vector<Case> cases{
        {"random bytes", [](const fs::path& f) { writeFile(f, randomBytes(8192, 1)); }, true},
        {"a few random bytes", [](const fs::path& f) { writeFile(f, randomBytes(40, 2)); }, true},
        {"random bytes with a log beside them",
         [](const fs::path& f) {
             writeFile(f, randomBytes(8192, 3));
             // The log must leave together with its database. Left behind, it would sit beside the
             // fresh prefs.db under the name SQLite looks for.
             writeFile(f.string() + "-wal", randomBytes(4096, 4));
         },
         true},
        {"a database of another program",
         [](const fs::path& f) { execSql(f, "CREATE TABLE scores(name, points)"); }, true},
        {"a prefs table of another shape",
         [](const fs::path& f) { execSql(f, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value)"); }, true},
        {"a prefs view",
         [](const fs::path& f) { execSql(f, "CREATE VIEW prefs AS SELECT 1 AS key, 2 AS kind, 3 AS value"); },
         true},
        {"a truncated database",
         [](const fs::path& f) {
             {
                 // The inner block closes the store, so the data is in the main file before it is
                 // cut in half. Its 400 values of 200 bytes take up about 80000 bytes, spread over
                 // many pages.
                 auto s = platform::openSqliteStore(f.parent_path().string());
                 for (int i = 0; i < 400; ++i) s->setString("key" + std::to_string(i), std::string(200, 'v'));
             }
             // The first half keeps a good header while pages it relies on are gone.
             fs::resize_file(f, fs::file_size(f) / 2);
         },
         true},
        {"a database with a page overwritten",
         [](const fs::path& f) {
             {
                 auto s = platform::openSqliteStore(f.parent_path().string());
                 for (int i = 0; i < 400; ++i) s->setString("key" + std::to_string(i), std::string(200, 'v'));
             }
             // Opening for both reading and writing keeps the contents; opening for output alone
             // would empty the file first.
             std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
             // Byte 12288 is the start of the fourth page when pages are 4096 bytes. The header
             // stays intact, so reading just the header would not reveal this damage.
             io.seekp(3 * 4096);
             io << randomBytes(4096, 5);
         },
         true},
        {"an empty file", [](const fs::path& f) { writeFile(f, ""); }, false},
        {"an empty database", [](const fs::path& f) { execSql(f, "PRAGMA user_version = 1"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path() / "prefs.db";
        {
            // Some cases open a store and may log. This guard has to end before the next one
            // begins, since its end turns the echo on.
            const Quiet quiet;
            c.make(file);
        }
        // Taken before the store is opened, as the reference for the file that is set aside.
        const std::string before = readFile(file);
        const Quiet quiet;
        const platform::log::Capture capture;
        auto s = platform::openSqliteStore(dir.str());
        EXPECT_EQ(capture.contains("is not a sound database"), c.damaged) << capture.text();
        const auto names = damagedNames(dir.path());
        if (c.damaged) {
            ASSERT_FALSE(names.empty());
            EXPECT_TRUE(isDamagedName(names.front())) << names.front();
            EXPECT_EQ(readFile(dir.path() / names.front()), before) << "the damaged file is kept as it was";
            EXPECT_TRUE(capture.contains(names.front())) << "the log says where it went: " << capture.text();
            // Besides the database, only its own log and shared-memory files may have been moved,
            // and under the same new name.
            for (const auto& name : names)
                EXPECT_TRUE(name == names.front() || name == names.front() + "-wal" ||
                            name == names.front() + "-shm")
                    << name;
        } else {
            EXPECT_TRUE(names.empty());
        }
        // Two of the damaged databases held this key, and nothing of their contents may reappear.
        EXPECT_FALSE(s->hasKey("key1"));
        s->setFloat("Coins", 42.0f);
        // Closes the store before the next opening. The assignment alone would open the second
        // store while the first still existed.
        s.reset();
        s = platform::openSqliteStore(dir.str());
        EXPECT_EQ(s->getFloat("Coins"), 42.0f) << "the fresh store is a real file";
        // An unchanged list means the second opening found nothing to set aside.
        EXPECT_EQ(damagedNames(dir.path()), names) << "the fresh store is sound";
    }
}

TEST(SqliteStore, UnusableFolderFallsBackToMemory) {
    struct Case {
        const char* name;
        std::function<std::string(const fs::path& dir)> prepare;  // gives the data folder to open
    };
    const std::vector<Case> cases{
        {"folder below a plain file",
         [](const fs::path& d) {
             // A plain file in the middle of the path stops the folder from being created even for
             // root, so no child process is needed here.
             writeFile(d / "plain", "x");
             return (d / "plain" / "data").string();
         }},
        {"the data folder is a plain file",
         [](const fs::path& d) {
             writeFile(d / "plain", "x");
             return (d / "plain").string();
         }},
        {"prefs.db is a folder",
         [](const fs::path& d) {
             // The name is taken by a folder, so the data folder is fine but the database cannot
             // be opened.
             fs::create_directories(d / "prefs.db");
             return d.string();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string dataDir = c.prepare(dir.path());
        const Quiet quiet;
        const platform::log::Capture capture;
        auto s = platform::openSqliteStore(dataDir);
        // Failure is reported through the log and savesToDisk, not by a null pointer, so callers
        // can go on using the store.
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(capture.contains("progress cannot be saved")) << capture.text();
        EXPECT_FALSE(s->savesToDisk());
        s->setInt("Level", 2);
        EXPECT_EQ(s->getInt("Level"), 2);
        EXPECT_TRUE(damagedNames(dir.path()).empty()) << "a file we cannot open is not damaged";
    }
}

TEST(SqliteStore, MissingDataFolderIsCreated) {
    TempDir dir;
    const fs::path nested = dir.path() / "a" / "b";
    // The temporary store closes at the end of the statement, so the next line reads what was
    // saved. Both missing levels of the path have to be created.
    platform::openSqliteStore(nested.string())->setInt("Level", 1);
    EXPECT_EQ(platform::openSqliteStore(nested.string())->getInt("Level"), 1);
}

// A kill while a new file was being set up leaves its temporary file; the next start sets up anew.
TEST(SqliteStore, ASetUpLeftHalfDoneByAKillIsReplaced) {
    TempDir dir;
    // The side files matter too: a stale journal or log beside a new temporary database could be
    // taken for its own.
    for (const char* left : {"prefs.db.new", "prefs.db.new-journal", "prefs.db.new-wal"})
        writeFile(dir.path() / left, "half a database");
    platform::openSqliteStore(dir.path().string())->setInt("Level", 4);
    EXPECT_EQ(platform::openSqliteStore(dir.path().string())->getInt("Level"), 4);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    // The exact list shows that the leftovers are gone and that a closed store leaves no -wal or
    // -shm file behind.
    EXPECT_EQ(names, std::vector<std::string>{"prefs.db"});
}

// [SECTION] a killed process

namespace {

// Reads whole ints from the pipe; the last one is the newest completed write.
bool readReport(int fd, int& last) {
    char buffer[sizeof(int)];
    size_t got = 0;
    // A read from a pipe may return fewer bytes than asked for, so the number is put together over
    // several calls.
    while (got < sizeof buffer) {
        const ssize_t n = read(fd, buffer + got, sizeof buffer - got);
        // Zero means the writing end is closed, and a negative value is an error. In both cases
        // last keeps the previous complete number.
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    std::memcpy(&last, buffer, sizeof last);
    return true;
}

// Runs in the forked child and never returns. The number goes into the pipe after both sets have
// returned, so a reported i means that k<i> and latest were written.
[[noreturn]] void writeUntilKilled(const std::string& dir, int first, int reportFd) {
    platform::log::setEcho(false);
    auto s = platform::openSqliteStore(dir);
    for (int i = first;; ++i) {
        s->setInt("k" + std::to_string(i), i);
        s->setFloat("latest", static_cast<float>(i));
        // _exit leaves without the exit handlers and test state inherited from the parent. The
        // parent sees a normal exit instead of a signal and fails the test.
        if (write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(1);
    }
}

}  // namespace

TEST(SqliteStoreCrash, KilledWriterKeepsEveryCompletedWrite) {
    TempDir dir;
    // Each run kills at different moments. The trace names the seed, so a failing run can be
    // repeated with the same draws, though not with the same timing.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // First key number of the coming round. The rounds share one database, so later ones also
    // check that earlier keys outlive further kills.
    int next = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child keeps just its writing end.
            close(fds[0]);
            writeUntilKilled(dir.str(), next, fds[1]);
        }
        // As long as the parent held a writing end, the pipe would never report its end and the
        // draining loop below would wait forever.
        close(fds[1]);
        const int reportsBeforeKill = std::uniform_int_distribution<int>(1, 60)(rng);
        // Stands for no report in this round: if nothing arrives, last stays below next and the
        // check after the kill fails.
        int last = next - 1;
        // Waits for at least one report, so the kill cannot come before the child has opened the
        // store and written something.
        for (int i = 0; i < reportsBeforeKill && readReport(fds[0], last); ++i) {
        }
        // A random pause of up to 3 milliseconds moves the kill to different points within a
        // write.
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(rng)));
        kill(child, SIGKILL);
        // Reports sent before the kill may still be in the pipe. They count as completed writes,
        // so they are read to the end before last is used.
        while (readReport(fds[0], last)) {
        }
        close(fds[0]);
        int status = 0;
        // Collects the child, so that it is gone before the database is opened again and its
        // status can be examined.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
        ASSERT_GE(last, next) << "the writer never completed a write";

        const Quiet quiet;
        const platform::log::Capture capture;
        auto s = platform::openSqliteStore(dir.str());
        // After a kill the log must be recovered. Treating the file as damaged or falling back to
        // memory would hide lost data behind a store that works.
        EXPECT_FALSE(capture.contains("not a sound database")) << capture.text();
        EXPECT_FALSE(capture.contains("in memory")) << capture.text();
        // Goes back to zero, not to next, so keys from earlier rounds are checked again.
        for (int i = 0; i <= last; ++i) ASSERT_EQ(s->getInt("k" + std::to_string(i), -1), i) << "key k" << i;
        const float latest = s->getFloat("latest", -1.0f);
        // The kill may fall between setting latest and reporting it. With 41 as the last report,
        // latest may therefore be 41 or already 42.
        EXPECT_TRUE(latest == static_cast<float>(last) || latest == static_cast<float>(last + 1)) << latest;
        // The next round starts with the first unreported key. If that one was in fact written
        // before the kill, it is simply set again to the same value.
        next = last + 1;
    }
}
