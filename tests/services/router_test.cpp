// What each request is answered with, without sockets: the answers as configured, the
// leaderboard's requests and line format, refused writes, unknown paths.
#include "router.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

#include "support/temp_dir.h"

using namespace services;

namespace {

// Apart from the two codes the config keeps its defaults, so bodies such as "ad|2|2|3|2" and
// "XX|0" in the table below are the default answers, and changing a default breaks those rows.
ServicesConfig testConfig() {
    ServicesConfig config;
    config.publicCode = "pub";
    config.privateCode = "s3cret";
    return config;
}

// Member order matters here: members are built from top to bottom, so error exists before
// openSqliteBoard writes to it, and config and board exist before the router is given them. Tests
// change s.config after construction and expect the next request to show the change, so the router
// has to look at this config and not at a copy taken at the start.
struct Services {
    ServicesConfig config = testConfig();
    std::string error;
    std::unique_ptr<BoardStore> board = openSqliteBoard(":memory:", error);
    Router router{config, *board};
    Reply get(const std::string& target) { return router.answer("GET", target); }
};

TEST(Router, AnswersEachRequestOrRefusesIt) {
    Services s;
    struct Case {
        std::string method, target;
        int status;
        std::string body;
    };
    // The rows also fix the order of the checks. A request of the wrong shape is 404 whatever its
    // code: add-pipe without a score gets that even with the public code. The codes s3cre and
    // s3cretx are one character short and one too long. The score 99999999999 is beyond a 32-bit
    // integer, %7C decodes to the bar that separates the fields of a board line, %2 is an escape
    // cut short, and the last name has 101 characters. Reads that succeed have an empty body
    // because the board is empty.
    const std::vector<Case> cases = {
        {"GET", "/ads?bundle=com.zorvella.slots", 200, "ad|2|2|3|2"},
        {"HEAD", "/ads", 200, "ad|2|2|3|2"},
        {"GET", "/country", 200, "XX|0"},
        {"POST", "/ads", 405, "only GET is served\n"},
        {"GET", "/", 404, "no such service\n"},
        {"GET", "/adsx", 404, "no such service\n"},
        {"GET", "/ads/", 404, "no such service\n"},
        {"GET", "/leaderboard", 404, "no such service\n"},
        {"GET", "/leaderboard/", 404, "no such service\n"},
        {"GET", "/leaderboard/pub", 404, "no such leaderboard request\n"},
        {"GET", "/leaderboard/pub/pipe/extra", 404, "no such leaderboard request\n"},
        {"GET", "/leaderboard/pub/top", 404, "no such leaderboard request\n"},
        {"GET", "/leaderboard/pub/add-pipe/bob", 404, "no such leaderboard request\n"},
        {"GET", "/leaderboard/pub/pipe", 200, ""},
        {"GET", "/leaderboard/s3cret/pipe", 200, ""},
        {"GET", "/leaderboard/pub/pipe-get/nobody", 200, ""},
        {"GET", "/leaderboard/wrong/pipe", 403, "unknown code\n"},
        {"GET", "/leaderboard//pipe", 403, "unknown code\n"},
        {"GET", "/leaderboard/pub/add-pipe/bob/3", 403, "writing needs the private code\n"},
        {"GET", "/leaderboard/pub/delete/bob", 403, "writing needs the private code\n"},
        {"GET", "/leaderboard/s3cre/delete/bob", 403, "writing needs the private code\n"},
        {"GET", "/leaderboard/s3cretx/delete/bob", 403, "writing needs the private code\n"},
        {"GET", "/leaderboard/%zz/pipe", 400, "unreadable code\n"},
        {"GET", "/leaderboard/s3cret/add-pipe/bob/3.5", 400, "expected a name and a whole score\n"},
        {"GET", "/leaderboard/s3cret/add-pipe/bob/99999999999", 400, "expected a name and a whole score\n"},
        {"GET", "/leaderboard/s3cret/add-pipe/bob/", 404, "no such leaderboard request\n"},
        {"GET", "/leaderboard/s3cret/add-pipe/%7C/3", 400, "expected a name and a whole score\n"},
        {"GET", "/leaderboard/s3cret/add-pipe/bo%2/3", 400, "unreadable name\n"},
        {"GET", "/leaderboard/s3cret/add-pipe/" + std::string(101, 'n') + "/3", 400,
         "expected a name and a whole score\n"},
    };
    for (const Case& c : cases) {
        const Reply reply = s.router.answer(c.method, c.target);
        EXPECT_EQ(reply.status, c.status) << c.method << " " << c.target;
        EXPECT_EQ(reply.body, c.body) << c.method << " " << c.target;
    }
    // The rows share one in-memory board, so an add that got through in spite of its error status
    // would show up as a line here.
    EXPECT_EQ(s.get("/leaderboard/pub/pipe").body, "") << "no refused request wrote anything";
}

// answerAtOnce gives a reply when the request can be settled without the store, and an empty
// result when the caller has to go through answer, which may wait.
TEST(Router, AnswersAtOnceWhatNeedsNoWaitOnTheStore) {
    Services s;
    const auto atOnce = [&](const std::string& target) { return s.router.answerAtOnce("GET", target); };
    // A configured answer, an unknown path and a wrong code need no store. Neither does a name or
    // score that fails its check: "05" is settled here while "5" in the next list has to wait, and
    // %7C and %0A decode to a bar and a line feed inside the name.
    for (const char* refused :
         {"/ads", "/nothing", "/leaderboard/wrong/pipe", "/leaderboard/s3cret/add-pipe/bo/05",
          "/leaderboard/pub/pipe-get/bo%7Cb", "/leaderboard/s3cret/delete/bo%0A"})
        EXPECT_TRUE(atOnce(refused)) << refused;
    // The whole board is in this list because nothing has read it yet, so this loop has to run
    // before the read below.
    for (const char* waits : {"/leaderboard/pub/pipe-get/bo", "/leaderboard/s3cret/add-pipe/bo/5",
                              "/leaderboard/s3cret/delete/bo", "/leaderboard/pub/pipe"})
        EXPECT_FALSE(atOnce(waits)) << waits;
    // The ordinary read goes to the store and leaves the board at hand, which turns the same
    // target from waiting to answered at once.
    s.get("/leaderboard/pub/pipe");
    const auto board = atOnce("/leaderboard/pub/pipe");
    ASSERT_TRUE(board) << "the board is at hand once read";
    EXPECT_EQ(board->status, 200);
}

TEST(Router, WithoutAPrivateCodeEveryWriteIsRefused) {
    Services s;
    // With an empty private code, the empty segment in "/leaderboard//add-pipe" would equal it
    // under a plain string comparison and the write would go through. The refusal rests on an
    // unset secret matching nothing, while reading with the public code goes on working.
    s.config.privateCode = "";
    EXPECT_EQ(s.get("/leaderboard//add-pipe/bob/3").status, 403);
    EXPECT_EQ(s.get("/leaderboard/pub/pipe").status, 200);
}

TEST(Router, AnAnswerFileIsReadAtEveryRequest) {
    Services s;
    TempDir dir;
    // The file does not exist yet, as the folder is new and empty, so the first request has to
    // fail. The same router then finds the file once it is written, which shows that neither the
    // failure nor the content is kept between requests.
    s.config.country.file = (dir.path() / "country.txt").string();
    EXPECT_EQ(s.get("/country").status, 500) << "a missing file is the service's fault";
    std::FILE* f = std::fopen(s.config.country.file.c_str(), "w");
    std::fputs("RS|1", f);
    std::fclose(f);
    EXPECT_EQ(s.get("/country").body, "RS|1");
    // Status, delay and drop come back as fields of the Reply. Carrying them out on the connection
    // is tested with the real server, not here.
    s.config.ads.status = 503;
    s.config.ads.delay = std::chrono::milliseconds(40);
    s.config.ads.drop = true;
    const Reply ads = s.get("/ads");
    EXPECT_EQ(ads.status, 503);
    EXPECT_EQ(ads.delay, std::chrono::milliseconds(40));
    EXPECT_TRUE(ads.drop);
}

TEST(Router, TheLogNeverShowsACodeOtherThanThePublicOne) {
    Services s;
    // A wrong code is masked like the right one, since s3crex is the private code with one typing
    // error and would nearly give it away. The private code is masked outside the code segment
    // too, as a name or in a query. The carriage return and the line feed each become a question
    // mark, so a target cannot start a log line of its own.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/leaderboard/s3cret/add-pipe/bob/3", "/leaderboard/***/add-pipe/bob/3"},
        {"/leaderboard/s3crex/delete/bob", "/leaderboard/***/delete/bob"},
        {"/leaderboard/s3cret", "/leaderboard/***"},
        {"/leaderboard/s3cret?x=1", "/leaderboard/***?x=1"},
        {"/leaderboard/pub/pipe-get/s3cret", "/leaderboard/pub/pipe-get/***"},
        {"/ads?bundle=s3cret", "/ads?bundle=***"},
        {"/leaderboard/pub/pipe", "/leaderboard/pub/pipe"},
        {"/ads\r\nforged 200", "/ads??forged 200"},
    };
    for (const auto& [target, shown] : cases) EXPECT_EQ(s.router.forLog(target), shown);
}

TEST(Router, SecretsCompareWholly) {
    EXPECT_TRUE(sameSecret("s3cret", "s3cret"));
    // These are near misses of different kinds: a bare prefix, a trailing space, another case, the
    // secret written twice, and a difference in the first character only. A comparison that stops
    // at the shorter length would accept several of them.
    for (const char* other : {"", "s", "s3cre", "s3cret ", "S3cret", "s3crets3cret", "x3cret"})
        EXPECT_FALSE(sameSecret(other, "s3cret")) << other;
    EXPECT_FALSE(sameSecret("", "")) << "an unset secret matches nothing";
}

TEST(SqliteBoard, KeepsTheBoardInItsFile) {
    TempDir dir;
    const std::string path = (dir.path() / "board.db").string();
    std::string error;
    {
        // The board lives only in this block, so it is closed before the file is opened again and
        // the second board has to get its entries from the disk.
        auto board = openSqliteBoard(path, error);
        ASSERT_TRUE(board) << error;
        EXPECT_TRUE(board->add({.name = "bob", .score = 7, .date = "d"}));
    }
    auto reopened = openSqliteBoard(path, error);
    ASSERT_TRUE(reopened) << error;
    const auto entries = reopened->top(10);
    ASSERT_TRUE(entries && entries->size() == 1);
    // The 0 and the empty field between score and date are values the add above left unset. The
    // last field is the position passed to boardLine.
    EXPECT_EQ(boardLine(entries->front(), 0), "bob|7|0||d|0");
    // The ranks are the file's, read again at the start.
    ASSERT_TRUE(reopened->add({.name = "amy", .score = 7, .date = "d"}));
    // Positions count from 0. bob held 0 while alone and moves to 1, although amy was added later,
    // so among equal scores the earlier entry does not come first.
    EXPECT_EQ(reopened->find("bob").found->position, 1) << "after amy, of the same score";
    // SQLite creates a missing file but not the folders above it, so this open has to fail.
    EXPECT_FALSE(openSqliteBoard((dir.path() / "no" / "such" / "folder.db").string(), error));
}

TEST(SqliteBoard, RanksStayTrueUnderWritesCommittedTogether) {
    std::string error;
    auto board = openSqliteBoard(":memory:", error);
    ASSERT_TRUE(board) << error;
    // Eight writers on the same few names: one commit often holds a name's delete and its add.
    std::vector<std::thread> writers;
    for (int w = 0; w < 8; ++w)
        writers.emplace_back([&, w] {
            // The offset w makes the writers meet on the same 30 names at different steps. Of its
            // 150 steps each writer spends 30 on removals and 120 on adds, and the scores run from
            // 0 to 10, so ties are frequent and the order among equals is tested as well.
            for (int i = 0; i < 150; ++i) {
                const std::string name = "n" + std::to_string((i + w) % 30);
                if (i % 5 == 0)
                    board->remove(name);
                else
                    board->add({.name = name, .score = (i * w) % 11, .date = "d"});
            }
        });
    for (std::thread& writer : writers) writer.join();
    // The writers have been joined, so the board stands still. At most 30 names exist, so a limit
    // of 100 lists them all.
    const auto listed = board->top(100);
    ASSERT_TRUE(listed);
    for (std::size_t at = 0; at < listed->size(); ++at) {
        // The position find reports has to equal the index in the list from top. A rank that
        // slipped during a commit holding both a delete and an add shows up as a difference here.
        const Lookup lookup = board->find((*listed)[at].name);
        ASSERT_TRUE(lookup.found);
        EXPECT_EQ(lookup.found->position, static_cast<long long>(at)) << (*listed)[at].name;
    }
}

TEST(SqliteBoard, TakesOverTheEntriesOfAnOlderFile) {
    TempDir dir;
    const std::string path = (dir.path() / "old.db").string();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // The file is made by hand with the entries table alone, without using the board's own
        // code. Scores 9 and 4 put ana at position 0 and bo at 1.
        sqlite3_exec(
            db,
            "CREATE TABLE entries(name TEXT PRIMARY KEY, score INTEGER NOT NULL, seconds INTEGER NOT NULL,"
            " short_text TEXT NOT NULL, date TEXT NOT NULL, added INTEGER NOT NULL);"
            "INSERT INTO entries VALUES('ana', 9, 0, '', 'd', 1), ('bo', 4, 0, '', 'd', 2);",
            nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    std::string error;
    auto board = openSqliteBoard(path, error);
    ASSERT_TRUE(board) << error;
    const auto entries = board->top(10);
    ASSERT_TRUE(entries && entries->size() == 2);
    EXPECT_EQ(entries->front().name, "ana");
    const Lookup bo = board->find("bo");
    // Both flags are checked before the position is read, because found holds nothing when the
    // name is not there.
    ASSERT_TRUE(bo.reached && bo.found);
    EXPECT_EQ(bo.found->position, 1);
}

TEST(SqliteBoard, AFileThatIsNoDatabaseIsRefusedWithItsName) {
    TempDir dir;
    const std::string path = (dir.path() / "junk.db").string();
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("this is not a database, only some text that is long enough to look like a header", f);
    std::fclose(f);
    std::string error;
    // SQLite opens a file lazily and would notice the wrong content only at the first access, so
    // openSqliteBoard has to touch the database before it reports success.
    EXPECT_FALSE(openSqliteBoard(path, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

}  // namespace
