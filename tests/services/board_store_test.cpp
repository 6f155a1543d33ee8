// The leaderboard's requests on each store, SQLite and Redis, through the router: one suite,
// run on both, and the same requests answered alike by both.
#include "board_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>

#include "router.h"
#include "support/redis_process.h"

using namespace services;

namespace {

// Sets the two codes that requests carry as their second path segment: the public one for pipe and
// pipe-get, the private one for add-pipe and delete. The rest stays at its defaults. Every Board
// takes its own copy, so a test can change a setting without touching another test's.
ServicesConfig boardConfig() {
    ServicesConfig config;
    config.publicCode = "pub";
    config.privateCode = "s3cret";
    return config;
}

// A router over a fresh store of one kind.
struct Board {
    // The order of the members matters: they are destroyed in reverse, so the router goes before
    // the store and config it was built from, and the store goes before the Redis process it is
    // connected to.
    ServicesConfig config = boardConfig();
    std::unique_ptr<RedisProcess> redis;
    std::unique_ptr<BoardStore> store;
    std::unique_ptr<Router> router;
    // Filled by openBoardStore when no store could be opened; the tests print it when router is
    // null.
    std::string error;

    // Any kind but "redis" gets SQLite's in-memory database, which starts empty and leaves no file
    // behind. A store that fails to open leaves router null instead of throwing, so get() may be
    // called only after a test has asserted router.
    explicit Board(const std::string& kind) {
        std::string where = ":memory:";
        if (kind == "redis") {
            // The process must be there before the store is opened on its address. It stays a
            // member so that a test can stop and restart it under the open store.
            redis = std::make_unique<RedisProcess>();
            where = redis->address();
        }
        store = openBoardStore(where, "", error);
        if (store) router = std::make_unique<Router>(config, *store);
    }
    // Calls the router directly, with no server or socket between, so the target is given as it
    // would stand in a request line, still percent-encoded.
    Reply get(const std::string& target) const { return router->answer("GET", target); }
    std::string body(const std::string& target) const { return get(target).body; }
};

// Dates differ from run to run; the rest of a board is the same.
std::string withoutDates(const std::string& board) {
    // The pattern wants the full nineteen characters of date and time. A date a test makes up
    // itself, such as "d", passes through unchanged.
    return std::regex_replace(board, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"), "DATE");
}

// count slot machines, four bytes each, escaped.
std::string slots(int count) {
    std::string name;
    // One machine is U+1F3B0, four bytes in UTF-8 and twelve characters once escaped: slots(24) is
    // 288 characters in the target and 96 bytes after decoding.
    for (int i = 0; i < count; ++i) name += "%F0%9F%8E%B0";
    return name;
}

// Runs each TEST_P once per store. GoogleTest makes a new fixture object for every test, so each
// one starts with an empty board of its own.
class BoardSuite : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, as a failed ASSERT here does, so
        // no test dereferences a null board or router.
        if (GetParam() == "redis" && !RedisProcess::installed()) GTEST_SKIP() << RedisProcess::missing();
        board = std::make_unique<Board>(GetParam());
        ASSERT_TRUE(board->router) << board->error;
    }
    // Made in SetUp and not in a constructor, because the skip and ASSERT macros return from the
    // function they stand in, which a constructor does not allow.
    std::unique_ptr<Board> board;
};

// A line is name, score, 0, an empty field, date and position, split by bars. bob arrives after
// carol with the same 12 and still stands above her, so ties go by name and not by time of
// arrival.
TEST_P(BoardSuite, ListsHighToLowWithEqualScoresByNameAndPositionsFromZero) {
    Board& b = *board;
    ASSERT_EQ(b.get("/leaderboard/s3cret/add-pipe/carol/12").status, 200);
    ASSERT_EQ(b.get("/leaderboard/s3cret/add-pipe/alice/30").status, 200);
    const Reply added = b.get("/leaderboard/s3cret/add-pipe/bob/12");
    EXPECT_EQ(withoutDates(added.body), "alice|30|0||DATE|0\nbob|12|0||DATE|1\ncarol|12|0||DATE|2\n")
        << "the add answers with the board";
    // Compared with the dates left in: the public read must give the very text that the add
    // answered with.
    EXPECT_EQ(b.body("/leaderboard/pub/pipe"), added.body);
    // A lookup gives the same line as the board but without the newline; a name that is not there
    // gives an empty body.
    EXPECT_EQ(withoutDates(b.body("/leaderboard/pub/pipe-get/carol")), "carol|12|0||DATE|2");
    EXPECT_EQ(b.body("/leaderboard/pub/pipe-get/nobody"), "");

    // A returning player's delete and add replace the entry.
    EXPECT_EQ(b.body("/leaderboard/s3cret/delete/carol"), "OK\n");
    EXPECT_EQ(b.body("/leaderboard/pub/pipe-get/carol"), "");
    // carol rises to 40 after a delete, while bob falls from 12 to 0 by an add alone. The last
    // score stands even when it is lower, so an add replaces and does not keep the best.
    b.get("/leaderboard/s3cret/add-pipe/carol/40");
    b.get("/leaderboard/s3cret/add-pipe/bob/0");
    EXPECT_EQ(withoutDates(b.body("/leaderboard/pub/pipe")),
              "carol|40|0||DATE|0\nalice|30|0||DATE|1\nbob|0|0||DATE|2\n");
    EXPECT_EQ(b.get("/leaderboard/s3cret/delete/nobody").status, 200)
        << "deleting a missing name is no error";
}

TEST_P(BoardSuite, RefusesNamesAndScoresItCannotKeepAndKeepsTheRest) {
    Board& b = *board;
    struct Case {
        // The name and score are put into the target as they stand, so anything special in them is
        // already percent-encoded here.
        std::string name, score;
        int status;
    };
    // Characters and bytes are limited separately: 33 plain letters are refused although they are
    // only 33 bytes, and 25 slot machines are refused although they are only 25 characters.
    const std::string longest(32, 'n');
    // A bar or a line break in a name would break the board's own lines, which are split by
    // exactly those. A score is a plain decimal from 0 to 2147483647, the largest 32-bit signed
    // integer, with no sign, leading zero, fraction or space, so every score has one spelling.
    const Case cases[] = {
        {"ana", "0", 200},
        {"max", "2147483647", 200},
        {"%C5%A0ime%20%F0%9F%8E%B0", "5", 200},  // "Šime 🎰"
        {"100%25", "1", 200},                    // "100%"
        {"a%2Fb", "2", 200},                     // "a/b": a name of the service may hold "/"
        {longest, "3", 200},
        {longest + "n", "3", 400},
        {slots(24), "4", 200},  // 24 characters in 96 bytes
        {slots(25), "4", 400},  // 25 characters in 100 bytes: too many bytes
        {"", "3", 400},
        {"bo%7Cb", "3", 400},
        {"bo%0Ab", "3", 400},
        {"bo%0D", "3", 400},
        {"bo%09b", "3", 400},
        {"bo%7F", "3", 400},
        {"bo%FF", "3", 400},
        {"%C0%AF", "3", 400},     // an overlong "/"
        {"%ED%A0%80", "3", 400},  // a surrogate
        {"%C2%85", "3", 400},     // a C1 control
        {"bo%2", "3", 400},
        // Bidirectional controls and a byte-order mark would turn the rest of a line around.
        {"ab%E2%80%AAc", "3", 400},  // U+202A
        {"ab%E2%80%AEc", "3", 400},  // U+202E
        {"ab%E2%81%A6c", "3", 400},  // U+2066
        {"ab%E2%81%A9c", "3", 400},  // U+2069
        {"%EF%BB%BFbom", "3", 400},  // U+FEFF
        {"ab%E2%80%AFc", "3", 200},  // U+202F, a narrow space beside them, is a character of a name
        {"lead", "05", 400},
        {"negzero", "-0", 400},
        {"zeros", "00", 400},
        {"neg", "-1", 400},
        {"frac", "1.5", 400},
        {"huge", "2147483648", 400},
        {"word", "ten", 400},
        {"plus", "+5", 400},
        {"space", "%205", 400},
    };
    // All cases go to one board, so the accepted names pile up and a refused one that left a trace
    // would show in the count below.
    for (const Case& c : cases)
        EXPECT_EQ(b.get("/leaderboard/s3cret/add-pipe/" + c.name + "/" + c.score).status, c.status)
            << c.name << " " << c.score;
    const std::string listed = b.body("/leaderboard/pub/pipe");
    // Eight cases expect 200, each with a different name, and every row ends in a newline.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 8) << listed;
    EXPECT_TRUE(listed.starts_with("max|2147483647|")) << listed;
    // The newline in front ties the match to the start of a row, so the whole name has to be there
    // in its decoded form.
    EXPECT_NE(listed.find("\nŠime 🎰|5|"), std::string::npos) << listed;
    EXPECT_NE(listed.find("\na/b|2|"), std::string::npos) << listed;
    // Names the board cannot hold are simply not on it.
    EXPECT_EQ(b.get("/leaderboard/pub/pipe-get/bo%0Ab").body, "");
    // Looking up or deleting a name that could not be added is answered like any absent name, with
    // 200, where the add of the same name is answered 400.
    EXPECT_EQ(b.get("/leaderboard/pub/pipe-get/" + longest + "n").status, 200);
    EXPECT_EQ(b.get("/leaderboard/s3cret/delete/bo%FF").body, "OK\n");
}

TEST_P(BoardSuite, TheAnswerHasAtMostTheConfiguredRowsAndRanksReachBeyondThem) {
    Board& b = *board;
    // Set after the router was built, so this test relies on the router reading this very object
    // and not a copy taken earlier.
    b.config.boardRows = 5;
    for (int i = 0; i < 12; ++i)
        b.get("/leaderboard/s3cret/add-pipe/p" + std::to_string(i) + "/" + std::to_string(100 + i));
    // The scores run from 100 for p0 to 111 for p11, so the five rows are p11 down to p7.
    const std::string listed = b.body("/leaderboard/pub/pipe");
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 5);
    EXPECT_TRUE(listed.starts_with("p11|111|"));
    EXPECT_TRUE(b.body("/leaderboard/pub/pipe-get/p0").ends_with("|11")) << "the last of 12";
    // p6 has five names above it, p7 to p11, and so takes position 5, the first one past the
    // listed rows.
    EXPECT_TRUE(b.body("/leaderboard/pub/pipe-get/p6").ends_with("|5"));
}

TEST_P(BoardSuite, WritesWithoutThePrivateCodeAreRefusedAndChangeNothing) {
    Board& b = *board;
    b.get("/leaderboard/s3cret/add-pipe/ana/50");
    // Kept with its dates, so that an entry written again with the same score at a later second
    // would show as well.
    const std::string before = b.body("/leaderboard/pub/pipe");
    // The public code, the private one cut short, lengthened, left out and in capitals. The last
    // decodes to the right code followed by a zero byte, which a comparison that stops at the zero
    // would take for a match.
    for (const char* code : {"pub", "s3cre", "s3crets", "", "S3CRET", "%73%33cret%00"}) {
        EXPECT_EQ(b.get(std::string("/leaderboard/") + code + "/add-pipe/eve/99").status, 403) << code;
        EXPECT_EQ(b.get(std::string("/leaderboard/") + code + "/delete/ana").status, 403) << code;
    }
    EXPECT_EQ(b.body("/leaderboard/pub/pipe"), before);
}

// The entries go straight to the store with dates of their own, and the reads afterwards go
// through the router, so no date has to be masked.
TEST_P(BoardSuite, ManyEntriesAtOnceReplaceTheirNamesAsSingleAddsDo) {
    Board& b = *board;
    b.get("/leaderboard/s3cret/add-pipe/ana/1");
    std::vector<BoardEntry> many;
    for (int i = 0; i < 2500; ++i) many.push_back({.name = "m" + std::to_string(i), .score = i, .date = "d"});
    // ana is already on the board with 1; the batch has to replace that entry and not add a second
    // one.
    many.push_back({.name = "ana", .score = 5000, .date = "d"});
    ASSERT_TRUE(b.store->addMany(many));
    EXPECT_TRUE(b.body("/leaderboard/pub/pipe").starts_with("ana|5000|0||d|0\nm2499|2499|"));
    // 2500 names and ana make 2501 entries, so the lowest has position 2500. Had ana been kept
    // twice, it would be 2501.
    EXPECT_EQ(b.body("/leaderboard/pub/pipe-get/m0"), "m0|0|0||d|2500");
}

TEST_P(BoardSuite, RanksFollowEveryReplacementAndDeletion) {
    Board& b = *board;
    // Ties, a name moving past others both ways, deletions: each rank as the board's order says.
    std::map<std::string, int> scores;
    for (int i = 0; i < 200; ++i) {
        // 37 and 41 have no common factor, so the steps go round all of r0 to r40, and each name
        // comes up four or five times in 200 steps.
        const std::string name = "r" + std::to_string((i * 37) % 41);
        // Some deletes hit a name that is not there: step 3 deletes r29 before anything has added
        // it. The map ignores that just as the board must.
        if (i % 7 == 3) {
            b.get("/leaderboard/s3cret/delete/" + name);
            scores.erase(name);
        } else {
            // Nine possible scores for up to 41 names make many ties, so the order by name is
            // tested along with the order by score.
            const int score = (i * 13) % 9;
            b.get("/leaderboard/s3cret/add-pipe/" + name + "/" + std::to_string(score));
            scores[name] = score;
        }
    }
    std::vector<std::pair<int, std::string>> order;
    // With the score negated, plain ascending order of pairs gives high scores first and equal
    // ones by name. Names compare as text, so r10 comes before r2.
    for (const auto& [name, score] : scores) order.push_back({-score, name});
    std::sort(order.begin(), order.end());
    for (std::size_t at = 0; at < order.size(); ++at) {
        const std::string& name = order[at].second;
        // The bar before the position keeps a 1 from matching the end of 11.
        EXPECT_TRUE(b.body("/leaderboard/pub/pipe-get/" + name).ends_with("|" + std::to_string(at))) << name;
    }
}

// The function at the end names each run after its store, so a failure reads as sqlite or redis
// and not as a number.
INSTANTIATE_TEST_SUITE_P(Stores, BoardSuite, testing::Values("sqlite", "redis"),
                         [](const testing::TestParamInfo<std::string>& store) { return store.param; });

TEST(BoardStores, AnswerTheSameRequestsAlike) {
    if (!RedisProcess::installed()) GTEST_SKIP() << RedisProcess::missing();
    Board sqlite("sqlite"), redis("redis");
    ASSERT_TRUE(sqlite.router) << sqlite.error;
    ASSERT_TRUE(redis.router) << redis.error;
    std::vector<std::string> requests;
    // 60 steps go round the 23 names n0 to n22 two or three times, so later adds meet entries that
    // are already there. The lookups run to n24, so they also ask for two names never added.
    for (int i = 0; i < 60; ++i) {
        const std::string name = "n" + std::to_string((i * 7) % 23);
        requests.push_back("/leaderboard/s3cret/delete/" + name);
        requests.push_back("/leaderboard/s3cret/add-pipe/" + name + "/" + std::to_string((i * 37) % 11));
        requests.push_back("/leaderboard/pub/pipe-get/n" + std::to_string(i % 25));
    }
    requests.push_back("/leaderboard/pub/pipe");
    for (const std::string& request : requests) {
        // The two stores may write the same add on either side of a second, so the bodies are
        // compared with dates masked. An add answers with the board, so a difference in order
        // shows at the request that caused it.
        const Reply a = sqlite.get(request), b = redis.get(request);
        EXPECT_EQ(a.status, b.status) << request;
        EXPECT_EQ(withoutDates(a.body), withoutDates(b.body)) << request;
    }
}

TEST(RedisStore, AnswersUnavailableWhileRedisIsGoneAndRecoversWhenItIsBack) {
    if (!RedisProcess::installed()) GTEST_SKIP() << RedisProcess::missing();
    Board b("redis");
    ASSERT_TRUE(b.router) << b.error;
    ASSERT_EQ(b.get("/leaderboard/s3cret/add-pipe/ana/5").status, 200);
    const std::string board = b.body("/leaderboard/pub/pipe");
    b.redis->stop();
    // A lookup, an add and a delete each need Redis itself, so none of them may be answered from
    // rows held in memory.
    for (const char* request : {"/leaderboard/pub/pipe-get/ana", "/leaderboard/s3cret/add-pipe/bo/3",
                                "/leaderboard/s3cret/delete/ana"})
        EXPECT_EQ(b.get(request).status, 503) << request;
    // The rows at hand may still be served until the service hears that Redis has gone: no
    // write can have changed them since.
    const Reply listed = b.get("/leaderboard/pub/pipe");
    EXPECT_TRUE(listed.status == 503 || listed.body == board) << listed.status << " " << listed.body;
    ASSERT_TRUE(b.redis->restart());
    EXPECT_EQ(b.get("/leaderboard/s3cret/add-pipe/bo/3").status, 200) << "the same service, connected again";
    // ana is gone because the restarted Redis came up empty. The board must say so too, and not
    // bring back the rows cached before the stop.
    EXPECT_EQ(withoutDates(b.body("/leaderboard/pub/pipe")), "bo|3|0||DATE|0\n");
}

TEST(RedisStore, AServerThatCannotBeReachedIsAClearErrorAtStart) {
    RedisProcess none;  // a free port, and nobody on it once stopped
    none.stop();
    std::string error;
    EXPECT_FALSE(openBoardStore(none.address(), "", error));
    // The port differs from run to run, so the text is checked only up to it.
    EXPECT_NE(error.find("cannot reach redis at 127.0.0.1:"), std::string::npos) << error;
    // No host or port, an empty port, a port above 65535, no host, and a port with a letter behind
    // its digit, which must not be read as port 8.
    for (const char* bad :
         {"redis://", "redis://host:", "redis://host:99999", "redis://:80", "redis://h:8x"}) {
        EXPECT_FALSE(openBoardStore(bad, "", error)) << bad;
        EXPECT_NE(error.find("expected redis://HOST:PORT"), std::string::npos) << bad << ": " << error;
    }
}

}  // namespace
