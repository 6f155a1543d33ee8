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
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using platform::KeyValueStore;

namespace {

// Runs sql on a file directly, as another program would.
void execSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

std::vector<std::string> queryRows(const fs::path& file, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    sqlite3_open(file.string().c_str(), &db);
    sqlite3_exec(
        db, sql.c_str(),
        [](void* out, int columns, char** values, char**) {
            std::string row;
            for (int i = 0; i < columns; ++i)
                row += std::string(i ? "|" : "") + (values[i] ? values[i] : "NULL");
            static_cast<std::vector<std::string>*>(out)->push_back(row);
            return 0;
        },
        &rows, nullptr);
    sqlite3_close(db);
    return rows;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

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
        if (name.rfind("prefs.db.damaged-", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// prefs.db.damaged-YYYYmmdd-HHMMSS, perhaps with -N when that second is taken already.
bool isDamagedName(const std::string& name) {
    const std::string prefix = "prefs.db.damaged-";
    const std::string shape = "dddddddd-dddddd";
    if (name.size() < prefix.size() + shape.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const char c = name[prefix.size() + i];
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i]) return false;
    }
    const std::string rest = name.substr(prefix.size() + shape.size());
    return rest.empty() ||
           (rest.size() > 1 && rest[0] == '-' &&
            std::all_of(rest.begin() + 1, rest.end(), [](char c) { return std::isdigit(c) != 0; }));
}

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
    const std::vector<std::string> strings{"", "yes", "naïve ✓", std::string("a\0b", 3),
                                           std::string(100000, 'x')};
    for (size_t i = 0; i < ints.size(); ++i) s.setInt("i" + std::to_string(i), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i) s.setFloat("f" + std::to_string(i), floats[i]);
    for (size_t i = 0; i < strings.size(); ++i) s.setString("s" + std::to_string(i), strings[i]);
    s.setFloat("nan", std::numeric_limits<float>::quiet_NaN());

    for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(s.getInt("i" + std::to_string(i), 7), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i) {
        const float got = s.getFloat("f" + std::to_string(i), 7.0f);
        EXPECT_EQ(got, floats[i]) << "entry " << i;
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
    EXPECT_EQ(s.getFloat("Coins"), 0.0f);
    s.setFloat("Coins", 1.0f);
    s.setFloat("Coins", 2.5f);
    EXPECT_EQ(s.getFloat("Coins"), 2.5f);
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
        const platform::log::Capture capture;
        EXPECT_TRUE(c.readsFallback()) << c.line;
        EXPECT_TRUE(capture.contains(c.line))
            << "expected a line with " << c.line << ", got " << capture.text();
    }
    EXPECT_EQ(s.getInt("Level"), 3) << "a wrong read leaves the value alone";
}

INSTANTIATE_TEST_SUITE_P(Stores, EveryStore, testing::Values("memory", "sqlite"),
                         [](const auto& param) { return std::string(param.param); });

// [SECTION] the file

TEST(SqliteStore, ValuesSurviveReopenInTheAgreedLayout) {
    TempDir dir;
    {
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
        EXPECT_EQ(queryRows(dir.path() / "prefs.db", "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    }
    const std::vector<std::string> rows{"Coins|float|real", "Experience|float|real", "Level|int|integer",
                                        "playerName|string|text"};
    EXPECT_EQ(queryRows(dir.path() / "prefs.db", "SELECT key, kind, typeof(value) FROM prefs ORDER BY key"),
              rows);
}

TEST(SqliteStore, ForeignValuesOfTheWrongTypeGiveTheFallback) {
    TempDir dir;
    platform::openSqliteStore(dir.str());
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
    EXPECT_TRUE(s->hasKey("oddKind"));
}

// [SECTION] damaged and unusable files

TEST(SqliteStore, UnsoundFileIsMovedAsideAndAFreshStoreBegins) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> make;
        bool damaged;
    };
    const std::vector<Case> cases{
        {"random bytes", [](const fs::path& f) { writeFile(f, randomBytes(8192, 1)); }, true},
        {"a few random bytes", [](const fs::path& f) { writeFile(f, randomBytes(40, 2)); }, true},
        {"random bytes with a log beside them",
         [](const fs::path& f) {
             writeFile(f, randomBytes(8192, 3));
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
                 auto s = platform::openSqliteStore(f.parent_path().string());
                 for (int i = 0; i < 400; ++i) s->setString("key" + std::to_string(i), std::string(200, 'v'));
             }
             fs::resize_file(f, fs::file_size(f) / 2);
         },
         true},
        {"a database with a page overwritten",
         [](const fs::path& f) {
             {
                 auto s = platform::openSqliteStore(f.parent_path().string());
                 for (int i = 0; i < 400; ++i) s->setString("key" + std::to_string(i), std::string(200, 'v'));
             }
             std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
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
            const Quiet quiet;
            c.make(file);
        }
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
            for (const auto& name : names)
                EXPECT_TRUE(name == names.front() || name == names.front() + "-wal" ||
                            name == names.front() + "-shm")
                    << name;
        } else {
            EXPECT_TRUE(names.empty());
        }
        EXPECT_FALSE(s->hasKey("key1"));
        s->setFloat("Coins", 42.0f);
        s.reset();
        s = platform::openSqliteStore(dir.str());
        EXPECT_EQ(s->getFloat("Coins"), 42.0f) << "the fresh store is a real file";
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
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(capture.contains("saved values stay in memory")) << capture.text();
        s->setInt("Level", 2);
        EXPECT_EQ(s->getInt("Level"), 2);
        EXPECT_TRUE(damagedNames(dir.path()).empty()) << "a file we cannot open is not damaged";
    }
}

TEST(SqliteStore, MissingDataFolderIsCreated) {
    TempDir dir;
    const fs::path nested = dir.path() / "a" / "b";
    platform::openSqliteStore(nested.string())->setInt("Level", 1);
    EXPECT_EQ(platform::openSqliteStore(nested.string())->getInt("Level"), 1);
}

// [SECTION] a killed process

namespace {

// Reads whole ints from the pipe; the last one is the newest completed write.
bool readReport(int fd, int& last) {
    char buffer[sizeof(int)];
    size_t got = 0;
    while (got < sizeof buffer) {
        const ssize_t n = read(fd, buffer + got, sizeof buffer - got);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    std::memcpy(&last, buffer, sizeof last);
    return true;
}

[[noreturn]] void writeUntilKilled(const std::string& dir, int first, int reportFd) {
    platform::log::setEcho(false);
    auto s = platform::openSqliteStore(dir);
    for (int i = first;; ++i) {
        s->setInt("k" + std::to_string(i), i);
        s->setFloat("latest", static_cast<float>(i));
        if (write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(1);
    }
}

}  // namespace

TEST(SqliteStoreCrash, KilledWriterKeepsEveryCompletedWrite) {
    TempDir dir;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    int next = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            writeUntilKilled(dir.str(), next, fds[1]);
        }
        close(fds[1]);
        const int reportsBeforeKill = std::uniform_int_distribution<int>(1, 60)(rng);
        int last = next - 1;
        for (int i = 0; i < reportsBeforeKill && readReport(fds[0], last); ++i) {
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(rng)));
        kill(child, SIGKILL);
        while (readReport(fds[0], last)) {
        }
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
        ASSERT_GE(last, next) << "the writer never completed a write";

        const Quiet quiet;
        const platform::log::Capture capture;
        auto s = platform::openSqliteStore(dir.str());
        EXPECT_FALSE(capture.contains("not a sound database")) << capture.text();
        EXPECT_FALSE(capture.contains("in memory")) << capture.text();
        for (int i = 0; i <= last; ++i) ASSERT_EQ(s->getInt("k" + std::to_string(i), -1), i) << "key k" << i;
        const float latest = s->getFloat("latest", -1.0f);
        EXPECT_TRUE(latest == static_cast<float>(last) || latest == static_cast<float>(last + 1)) << latest;
        next = last + 1;
    }
}
