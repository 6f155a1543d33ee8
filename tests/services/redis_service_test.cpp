// The services on Redis, each test with its own redis-server on a free loopback port: reads and
// writes in one round trip, cached board reads that cost Redis nothing, several services on one
// Redis, a replica to read from, and Redis slow, killed, restarted, the replica or the primary
// gone: 503 within the request's time-out, connected again by itself, no acknowledged write lost.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "platform/core/log.h"
#include "router.h"
#include "server.h"
#include "started_server.h"
#include "support/http_load.h"
#include "support/raw_http.h"
#include "support/redis_process.h"
#include "support/temp_dir.h"

using namespace services;

namespace {

// The two path prefixes, with the public and the private code, that the tests put before each
// action and name.
const std::string kRead = "/leaderboard/pub", kWrite = "/leaderboard/s3cret";

// Five rows are few enough for a test to place one score inside the cached board and another below
// it. Without a replica, readDatabase keeps its default.
ServicesConfig redisConfig(const RedisProcess& primary, const RedisProcess* replica = nullptr) {
    ServicesConfig config;
    config.port = 0;
    config.threads = 2;
    config.publicCode = "pub";
    config.privateCode = "s3cret";
    config.boardRows = 5;
    config.database = primary.address();
    if (replica != nullptr) config.readDatabase = replica->address();
    return config;
}

// Asks until the answer has the status and starts with the text, at most a few seconds: what
// another service or a replica has heard of arrives a moment after the write.
rawhttp::Answer getUntil(int port, const std::string& target, int status, const std::string& start = "") {
    rawhttp::Answer answer;
    // 300 tries with 10 ms between them, so about three seconds at least. The last answer is
    // returned even when it does not match, and the caller checks it. The request is sent anew
    // each time, so a write given here must be one that can be repeated, such as an add of the
    // same name and score.
    for (int attempt = 0; attempt < 300; ++attempt) {
        answer = rawhttp::get(port, target);
        if (answer.status == status && answer.body.starts_with(start)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return answer;
}

class RedisService : public testing::Test {
protected:
    void SetUp() override {
        // The skip returns before the echo is turned off. TearDown runs even after a failed
        // ASSERT, so the echo comes back on whatever a test does.
        if (!RedisProcess::installed()) GTEST_SKIP() << RedisProcess::missing();
        platform::log::setEcho(false);
    }
    void TearDown() override { platform::log::setEcho(true); }
};

TEST_F(RedisService, EachRequestIsOneCommandAndCachedBoardReadsNone) {
    RedisProcess redis;
    ServicesConfig config = redisConfig(redis);
    std::string error;
    // The router is called directly, with no server between, so the commands counted below come
    // from the requests alone.
    auto store = openBoardStore(config.database, "", error);
    ASSERT_TRUE(store) << error;
    Router router(config, *store);
    const auto get = [&](const std::string& target) { return router.answer("GET", target); };
    // p0 to p9 score 100 to 109, so the five cached rows are p9 down to p5 and p0 lies outside
    // them.
    for (int i = 0; i < 10; ++i)
        get(kWrite + "/add-pipe/p" + std::to_string(i) + "/" + std::to_string(100 + i));
    get(kRead + "/pipe-get/p0");
    get(kRead + "/pipe");
    // Reads of requests, one a round trip; both INFOs count themselves.
    const auto commandsFor = [&](const std::function<void()>& requests) {
        const long long before = redis.figure("total_reads_processed");
        requests();
        return redis.figure("total_reads_processed") - before - 2;
    };
    // Twenty reads cost nothing, because the board read just before has already filled the cache.
    EXPECT_EQ(commandsFor([&] {
                  for (int i = 0; i < 20; ++i) EXPECT_TRUE(get(kRead + "/pipe").body.starts_with("p9|109|"));
              }),
              0)
        << "board reads from the cache";
    // A lookup asks Redis even while the board is cached; p0 is tenth, and its position 9 is not
    // to be had from five rows.
    EXPECT_EQ(commandsFor([&] { EXPECT_TRUE(get(kRead + "/pipe-get/p0").body.ends_with("|9")); }), 1);
    // A score of 1 is below the fifth row's 105, so the cached rows still hold and can be sent
    // back as they are.
    EXPECT_EQ(commandsFor([&] { EXPECT_TRUE(get(kWrite + "/add-pipe/low/1").body.starts_with("p9|109|")); }),
              1)
        << "an add below the rows answers the cached board";
    EXPECT_EQ(
        commandsFor([&] { EXPECT_TRUE(get(kWrite + "/add-pipe/high/500").body.starts_with("high|500|")); }),
        1)
        << "an add into the rows brings the new rows with it";
    // No round trip for this read: the add before it has already put the new rows into the cache.
    EXPECT_EQ(commandsFor([&] { EXPECT_TRUE(get(kRead + "/pipe").body.starts_with("high|500|")); }), 0);
    EXPECT_EQ(commandsFor([&] { EXPECT_EQ(get(kWrite + "/delete/high").body, "OK\n"); }), 1);
    // The cached rows still had high on top, so the delete must have put them out of use for this
    // read to start with p9.
    EXPECT_TRUE(get(kRead + "/pipe").body.starts_with("p9|109|")) << "the delete reached into the rows";
}

TEST_F(RedisService, ServicesOnOneRedisServeTheSameBoard) {
    RedisProcess redis;
    auto first = startServer(redisConfig(redis)), second = startServer(redisConfig(redis));
    ASSERT_EQ(rawhttp::get(first->port(), kWrite + "/add-pipe/ana/5").status, 200);
    // A lookup goes to Redis itself, so the second service sees the write at once and needs no
    // waiting.
    EXPECT_TRUE(rawhttp::get(second->port(), kRead + "/pipe-get/ana").body.starts_with("ana|5|"));
    // Also fills the second service's cache, so that the next write has something out of date to
    // replace there.
    EXPECT_TRUE(rawhttp::get(second->port(), kRead + "/pipe").body.starts_with("ana|5|"))
        << rawhttp::get(second->port(), kRead + "/pipe").body << "now cached there";
    // A write through one reaches the other's cached rows once announced.
    ASSERT_EQ(rawhttp::get(first->port(), kWrite + "/add-pipe/bo/9").status, 200);
    EXPECT_TRUE(getUntil(second->port(), kRead + "/pipe", 200, "bo|9|").body.starts_with("bo|9|"));
    // The same the other way round: a delete through the second service has to reach the rows
    // cached by the first.
    ASSERT_EQ(rawhttp::get(second->port(), kWrite + "/delete/bo").status, 200);
    EXPECT_TRUE(getUntil(first->port(), kRead + "/pipe", 200, "ana|5|").body.starts_with("ana|5|"));
    const auto withoutDates = [](std::string board) {
        // Finds a year by its bar and 20, then replaces the nineteen characters of date and time.
        // DATE no longer matches, so the search moves on to the next row. A score beginning with
        // 20 would match too; the scores here are 5 and 9.
        for (std::size_t at = 0; (at = board.find("|20", at)) != std::string::npos;)
            board.replace(at + 1, 19, "DATE");
        return board;
    };
    const std::string settled = withoutDates(getUntil(first->port(), kRead + "/pipe", 200, "ana").body);
    // Waits up to about a second for the second service to catch up, then the check below asks
    // once more.
    for (int i = 0; i < 100 && withoutDates(rawhttp::get(second->port(), kRead + "/pipe").body) != settled;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(withoutDates(rawhttp::get(second->port(), kRead + "/pipe").body), settled);
}

TEST_F(RedisService, LookupsAskedTogetherEachGetTheirOwnLine) {
    RedisProcess redis;
    auto server = startServer(redisConfig(redis));
    // The score equals the number in the name, so n has 39 - n names above it and each line can be
    // worked out from its name.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(
            rawhttp::get(server->port(), kWrite + "/add-pipe/n" + std::to_string(i) + "/" + std::to_string(i))
                .status,
            200);
    // Many at once share round trips to Redis; each answer is still its own name's, or empty.
    std::vector<int> asked(64, 0);
    std::atomic<long> wrong = 0, right = 0;
    httpload::run(
        {.ports = {server->port()}, .clients = 64, .threads = 2, .timeout = std::chrono::seconds(5)},
        [&](std::size_t c) -> std::optional<httpload::Ask> {
            if (asked[c] == 20) return std::nullopt;
            // Clients start seven names apart, so requests waiting together are mostly for
            // different names. n40 to n49 were never added and must come back empty.
            const int n = static_cast<int>((c * 7 + static_cast<std::size_t>(asked[c]++)) % 50);
            // kind travels with the request and comes back as the second argument of the answer's
            // callback, which tells it which name was asked for.
            return httpload::Ask{.target = kRead + "/pipe-get/n" + std::to_string(n), .kind = n};
        },
        [&](std::size_t, int n, int status, const std::string& body, double) {
            // For n = 7 the line must start with n7|7|0|| and end with |32. The bars keep n1 from
            // passing for n10.
            const std::string want = n < 40 ? "n" + std::to_string(n) + "|" + std::to_string(n) + "|0||" : "";
            const bool good = status == 200 && (n < 40 ? body.starts_with(want) : body.empty()) &&
                              (n >= 40 || body.ends_with("|" + std::to_string(39 - n)));
            (good ? right : wrong)++;
        });
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(right, 64 * 20);
}

TEST_F(RedisService, ASlowRedisIsA503WithinTheTimeOutAndTheOtherServicesGoOn) {
    RedisProcess redis;
    ServicesConfig config = redisConfig(redis);
    config.ads.text = "ad|1";
    auto server = startServer(config);
    ASSERT_EQ(rawhttp::get(server->port(), kWrite + "/add-pipe/ana/5").status, 200);
    // Unlike a stopped Redis, a paused one gives no reply until resume(), so the requests can end
    // only by their time-out.
    redis.pause();
    // 40 lookups wait on Redis at once, more than there are store threads; the ads answer goes on.
    std::map<int, int> statuses;
    std::mutex guard;
    std::thread stuck([&] {
        // One flag per client, each asking once. A vector of bool packs its flags into shared
        // bytes, so this relies on the single client thread set below.
        std::vector<bool> asked(40, false);
        httpload::run(
            {.ports = {server->port()}, .clients = 40, .threads = 1, .timeout = std::chrono::seconds(10)},
            [&](std::size_t c) -> std::optional<httpload::Ask> {
                if (asked[c]) return std::nullopt;
                asked[c] = true;
                return httpload::Ask{.target = kRead + "/pipe-get/ana"};
            },
            [&](std::size_t, int, int status, const std::string&, double ms) {
                std::lock_guard lock(guard);
                ++statuses[status];
                // The clients would wait ten seconds, so it is the service that ends each request;
                // half a second is allowed on top for a busy machine.
                EXPECT_LT(ms, static_cast<double>(config.requestTimeout.count()) + 500)
                    << "answered within the request's time-out";
            });
    });
    // Asked while the 40 lookups hang, so an ads request that had to wait for a store thread would
    // hold up this loop.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(rawhttp::get(server->port(), "/ads").body, "ad|1");
    // After the join nobody else writes to statuses, so it can be read without the lock.
    stuck.join();
    EXPECT_EQ(statuses[503], 40);
    EXPECT_EQ(rawhttp::get(server->port(), kWrite + "/add-pipe/bo/3").status, 503);
    redis.resume();
    // Asked until it works, because the service needs a moment to get through to Redis again.
    EXPECT_EQ(getUntil(server->port(), kWrite + "/add-pipe/bo/3", 200).status, 200);
    EXPECT_TRUE(rawhttp::get(server->port(), kRead + "/pipe").body.starts_with("ana|5|"));
}

TEST_F(RedisService, AKilledAndRestartedRedisLosesNoAcknowledgedWriteAndIsReconnected) {
    TempDir dir;
    // With appendfsync always, Redis has each write on disk before it answers, so an acknowledged
    // write outlives the kill. The directory is declared first and so outlasts the process that
    // writes into it.
    RedisProcess redis(0, {"--appendonly", "yes", "--appendfsync", "always", "--dir", dir.path().string()});
    auto server = startServer(redisConfig(redis));
    // Ten writers, each with names of its own, while Redis is killed and started again.
    std::map<std::string, int> acknowledged;
    std::mutex guard;
    std::atomic<int> sent = 0;
    std::thread writers([&] {
        std::vector<int> count(10, 0);
        httpload::run(
            {.ports = {server->port()}, .clients = 10, .threads = 1, .timeout = std::chrono::seconds(5)},
            [&](std::size_t c) -> std::optional<httpload::Ask> {
                if (count[c] == 60) return std::nullopt;
                ++sent;
                // n runs from 0 to 59 and the name takes n % 30, so client 3 writes w3-5 first
                // with 5 and later with 35.
                const int n = count[c]++;
                // Every name twice, the second score the one that stands.
                return httpload::Ask{.target = kWrite + "/add-pipe/w" + std::to_string(c) + "-" +
                                               std::to_string(n % 30) + "/" + std::to_string(n),
                                     .kind = n};
            },
            [&](std::size_t c, int n, int status, const std::string&, double) {
                std::lock_guard lock(guard);
                const std::string name = "w" + std::to_string(c) + "-" + std::to_string(n % 30);
                // Only a 200 counts as a promise. A client's later number for a name is the higher
                // one, so the entry ends up as the last acknowledged score.
                if (status == 200) acknowledged[name] = n;
                if (status != 200 && status != 503) ADD_FAILURE() << "status " << status;
            });
    });
    while (sent < 200) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Killed after 200 of the 600 writes have been asked for, so that it falls among writes still
    // under way.
    redis.kill9();
    EXPECT_EQ(rawhttp::get(server->port(), kRead + "/pipe-get/w0-0").status, 503) << "Redis is down";
    ASSERT_TRUE(redis.restart());
    // The writers must be done before acknowledged is read below without the lock.
    writers.join();
    EXPECT_EQ(getUntil(server->port(), kWrite + "/add-pipe/after/1", 200).status, 200) << "connected again";
    // Without a single acknowledged write the loop below would check nothing and pass.
    ASSERT_GT(acknowledged.size(), 0u);
    for (const auto& [name, score] : acknowledged) {
        const rawhttp::Answer line = rawhttp::get(server->port(), kRead + "/pipe-get/" + name);
        // A write that failed may still have been made, so a later score than the acknowledged one is
        // allowed.
        const std::size_t bar = line.body.find('|');
        ASSERT_NE(bar, std::string::npos)
            << name << " was acknowledged and is gone: " << line.status << " " << line.body;
        // stoi stops at the next bar, so w3-5|35|0 gives 35.
        EXPECT_GE(std::stoi(line.body.substr(bar + 1)), score) << name;
    }
}

TEST_F(RedisService, ReadsGoToTheReplicaAndEachServerMayGoAndComeBack) {
    RedisProcess primary;
    // Started second because it needs the primary's port to copy from.
    RedisProcess replica(0, {"--replicaof", "127.0.0.1", std::to_string(primary.port())});
    auto server = startServer(redisConfig(primary, &replica));
    const int port = server->port();
    ASSERT_EQ(rawhttp::get(port, kWrite + "/add-pipe/ana/5").status, 200);
    EXPECT_TRUE(getUntil(port, kRead + "/pipe-get/ana", 200, "ana|5|").body.starts_with("ana|5|"))
        << "read from the replica once it has the write";
    EXPECT_EQ(primary.figure("connected_slaves"), 1);

    // The primary is still up and has ana, yet the lookup must answer 503: reads do not fall back
    // to it.
    replica.stop();
    EXPECT_EQ(rawhttp::get(port, kRead + "/pipe-get/ana").status, 503) << "reads need the replica";
    const rawhttp::Answer added = rawhttp::get(port, kWrite + "/add-pipe/bo/9");
    EXPECT_EQ(added.status, 200) << "writes go on";
    EXPECT_TRUE(added.body.starts_with("bo|9|")) << "with the board from the primary";
    ASSERT_TRUE(replica.restart());
    // The replica was away when bo was added, so this also shows that it has caught up with the
    // primary.
    EXPECT_TRUE(getUntil(port, kRead + "/pipe", 200, "bo|9|").body.starts_with("bo|9|")) << "read again";

    // Now the other way round: the replica keeps its copy and goes on answering while the primary
    // is gone.
    primary.stop();
    EXPECT_EQ(rawhttp::get(port, kWrite + "/add-pipe/cy/1").status, 503) << "writes need the primary";
    EXPECT_TRUE(rawhttp::get(port, kRead + "/pipe-get/ana").body.starts_with("ana|5|")) << "reads go on";
    ASSERT_TRUE(primary.restart());
    // Repeating this add until the primary is reached again does no harm, since the same name and
    // score leave the same entry.
    EXPECT_EQ(getUntil(port, kWrite + "/add-pipe/cy/1", 200).status, 200) << "written again";
}

}  // namespace
