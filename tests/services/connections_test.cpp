// The services' connections under clients that hold, trickle, idle, flood or pipeline, and under
// many at once: the other clients' requests are still answered, each within a client time-out
// far above what they take, and bodies are refused or drained as the README says.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "server.h"
#include "started_server.h"
#include "support/http_load.h"
#include "support/raw_http.h"

using namespace services;

namespace {

// Port 0 lets the system pick a free port, which the tests then read from server->port(). The ads
// and country answers are given as text, so a test knows their exact bodies without any file.
ServicesConfig servedConfig() {
    ServicesConfig config;
    config.port = 0;
    config.publicCode = "pub";
    config.privateCode = "s3cret";
    config.ads.text = "ad|1";
    config.country.text = "RS|1";
    return config;
}

// Sums up one run of othersAsk: a status of 200 counts as answered and anything else as failed.
// The p99 stays 0 when no answer came at all.
struct Outcome {
    long answered = 0, failed = 0;
    double p99Ms = 0;
};

// clients fresh clients, each asking each times for the ads answer and the board, each answer
// due within a second (some fifty times what one takes here).
Outcome othersAsk(int port, std::size_t clients, int each) {
    // One counter for each client, so no two clients write to the same element. The outcome and
    // the latencies are shared by all of them and need the lock.
    std::vector<int> asked(clients, 0);
    std::vector<double> latencies;
    Outcome outcome;
    std::mutex guard;
    httpload::run(
        {.ports = {port}, .clients = clients, .threads = 2, .timeout = std::chrono::milliseconds(1000)},
        [&](std::size_t c) -> std::optional<httpload::Ask> {
            // Returning nothing ends this client's run once it has asked its share.
            if (asked[c] == each) return std::nullopt;
            // Even turns ask for the ads and odd ones for the board, so with 10 turns a client
            // asks for each five times.
            return httpload::Ask{.target = asked[c]++ % 2 == 0 ? "/ads" : "/leaderboard/pub/pipe"};
        },
        [&](std::size_t, int, int status, const std::string&, double ms) {
            // Answers arrive on two threads, and both the counters and the vector are changed
            // here.
            std::lock_guard lock(guard);
            (status == 200 ? outcome.answered : outcome.failed)++;
            latencies.push_back(ms);
        });
    std::sort(latencies.begin(), latencies.end());
    // 200 latencies give index 198, the second largest. Rounding down keeps the index below the
    // size for any count above zero.
    if (!latencies.empty()) outcome.p99Ms = latencies[latencies.size() * 99 / 100];
    return outcome;
}

// Both counts are checked, because a client that stopped early would raise no failure and show
// only in a total below clients times requests.
void expectAllAnswered(const Outcome& outcome, long expected, const char* beside) {
    EXPECT_EQ(outcome.failed, 0) << beside;
    EXPECT_EQ(outcome.answered, expected) << beside;
    std::printf("%s: %ld answered, p99 %.2f ms\n", beside, outcome.answered, outcome.p99Ms);
}

// Connections the test opens and keeps open, closed when it goes.
struct Held {
    // Owned by this object: whoever closes one of these early must also take it out, and a copy of
    // Held would close them all a second time.
    std::vector<int> fds;
    // Runs also when a failed ASSERT leaves the test early.
    ~Held() {
        for (int fd : fds) close(fd);
    }
    // Opens count connections and sends the same bytes on each; with an empty text they stay
    // silent.
    void open(int port, std::size_t count, const std::string& sent) {
        for (std::size_t i = 0; i < count; ++i) {
            const int fd = rawhttp::connectTo(port);
            // A failed ASSERT leaves this helper only. The test is marked as failed but carries on
            // with fewer connections.
            ASSERT_GE(fd, 0);
            if (!sent.empty()) rawhttp::sendAll(fd, sent);
            fds.push_back(fd);
        }
    }
};

TEST(Connections, HalfOpenAndIdleConnectionsKeepNoOneWaiting) {
    platform::log::setEcho(false);
    auto server = startServer(servedConfig());
    // Declared after the server, so it is destroyed first and its connections are closed while the
    // server still runs.
    Held held;
    // Half a request each, never finished; then connections that asked once and stay idle.
    held.open(server->port(), 300, "GET /ads HTTP/1.1\r\nHost: x");
    held.open(server->port(), 200, "");
    // The last 200 are the idle ones. The 300 before them never get the blank line that would end
    // their request.
    for (int fd : std::vector<int>(held.fds.end() - 200, held.fds.end())) {
        rawhttp::sendAll(fd, "GET /ads HTTP/1.1\r\nHost: x\r\n\r\n");
        // Waiting for the answer makes sure the connection has been served and is really idle
        // before the other clients start.
        ASSERT_TRUE(rawhttp::readAnswers(fd, 1).starts_with("HTTP/1.1 200"));
    }
    expectAllAnswered(othersAsk(server->port(), 20, 10), 200,
                      "beside 300 half-open and 200 idle connections");
    platform::log::setEcho(true);
}

TEST(Connections, TricklingAndFloodingClientsKeepNoOneWaiting) {
    platform::log::setEcho(false);
    auto server = startServer(servedConfig());
    const int port = server->port();
    std::atomic<bool> done = false;
    // Counts the loads that have begun: one trickle, four floods and one churn. Measuring starts
    // at six, so the other clients are timed beside all of them.
    std::atomic<int> going = 0;
    // A byte every few milliseconds on each of 100 connections.
    Held slow;
    slow.open(port, 100, "");
    std::thread trickle([&] {
        // 240 bytes at one byte every 5 ms, so a single request takes more than a second to
        // arrive.
        const std::string request =
            "GET /ads HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(200, 's') + "\r\n\r\n";
        ++going;
        // The index wraps round, so a connection that has finished one request starts on the next.
        for (std::size_t at = 0; !done; at = (at + 1) % request.size()) {
            // MSG_DONTWAIT keeps one full connection from holding up the other 99, and
            // MSG_NOSIGNAL keeps a connection the server has closed from ending the test process
            // with SIGPIPE.
            for (int fd : slow.fds) send(fd, &request[at], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // Pipelined requests as fast as the server takes them, answers never read, on 4 connections;
    // and connections opened and closed in a loop.
    std::vector<std::thread> floods;
    std::string burst;
    for (int k = 0; k < 100; ++k) burst += "GET /leaderboard/pub/pipe HTTP/1.1\r\nHost: x\r\n\r\n";
    for (int i = 0; i < 4; ++i)
        floods.emplace_back([&] {
            // first holds during a thread's first connection only, so a thread that connects again
            // is not counted twice in going.
            for (bool first = true; !done; first = false) {
                const int fd = rawhttp::connectTo(port);
                for (int round = 0; round < 50 && !done; ++round) {
                    // Fails once the send buffer is full, since the answers are never read, or
                    // once the server has closed the connection. Either way the thread drops the
                    // connection and opens another.
                    if (send(fd, burst.data(), burst.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0) break;
                    if (first && round == 0) ++going;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                close(fd);
            }
        });
    // Opens and closes connections without sending a byte on them.
    std::thread churn([&] {
        ++going;
        while (!done) close(rawhttp::connectTo(port));
    });
    while (going < 6) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const Outcome outcome = othersAsk(port, 20, 10);
    // Set only after the measurement, so the load lasts all through it. Every loop watches this
    // flag, and the joins below would wait forever without it.
    done = true;
    trickle.join();
    churn.join();
    // The threads use burst, slow and done by reference, so they must have ended before the test
    // returns.
    for (std::thread& flood : floods) flood.join();
    expectAllAnswered(outcome, 200, "beside trickling, flooding and churning clients");
    platform::log::setEcho(true);
}

TEST(Connections, TwoThousandAtOnceAreAllAnswered) {
    platform::log::setEcho(false);
    auto server = startServer(servedConfig());
    // Four client threads do nothing here but count, so atomics take the place of a lock.
    std::atomic<long> answered = 0, failed = 0;
    std::vector<int> asked(2000, 0);
    httpload::run(
        {.ports = {server->port()}, .clients = 2000, .threads = 4, .timeout = std::chrono::seconds(3)},
        [&](std::size_t c) -> std::optional<httpload::Ask> {
            // Five requests each, three for the ads and two for the board, which makes the 10,000
            // expected below.
            if (asked[c] == 5) return std::nullopt;
            return httpload::Ask{.target = asked[c]++ % 2 == 0 ? "/ads" : "/leaderboard/pub/pipe"};
        },
        [&](std::size_t, int, int status, const std::string&, double) {
            (status == 200 ? answered : failed)++;
        });
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(answered, 10'000);
    platform::log::setEcho(true);
}

TEST(Connections, PipelinedRequestsAreAllAnsweredInOrder) {
    auto server = startServer(servedConfig());
    std::string requests;
    // The two answers alternate, so two neighbours answered in the wrong order would both show a
    // wrong body.
    for (int i = 0; i < 51; ++i)
        requests += std::string("GET ") + (i % 2 == 0 ? "/ads" : "/country") + " HTTP/1.1\r\nHost: x\r\n\r\n";
    const int fd = rawhttp::connectTo(server->port());
    ASSERT_TRUE(rawhttp::sendAll(fd, requests));
    std::string answers = rawhttp::readAnswers(fd, 51);
    close(fd);
    for (int i = 0; i < 51; ++i) {
        // The length of the first whole answer in the text, or 0 when there is none. Each answer
        // is checked and then cut off the front, so the next one starts at 0 again.
        const std::size_t end = rawhttp::answerEnd(answers);
        ASSERT_NE(end, 0u) << "answer " << i << " of 51 is missing";
        const std::string answer = answers.substr(0, end);
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << i;
        EXPECT_TRUE(answer.ends_with(i % 2 == 0 ? "ad|1" : "RS|1")) << i << ": " << answer;
        answers.erase(0, end);
    }
}

TEST(Connections, BodiesAreRefusedOverTheLimitAndDrainedBelowIt) {
    auto server = startServer(servedConfig());
    // Left without the blank line that ends the head, so that each case can add headers of its
    // own.
    const std::string get = "GET /ads HTTP/1.1\r\nHost: x\r\n";
    struct Case {
        std::string name, head, body, status;
    };
    // 413 is for a body over the limit and 400 for a length that cannot be made sense of, such as
    // two ways at once to tell where the body ends. The case of 10^12 bytes sends just 4096, so it
    // has to be refused on its header. Chunk sizes are hexadecimal: 800 is 2048 bytes.
    const std::vector<Case> cases = {
        {"2048 bytes", "Content-Length: 2048\r\n", std::string(2048, 'b'), "HTTP/1.1 413"},
        {"10^12 bytes", "Content-Length: 1000000000000\r\n", std::string(4096, 'b'), "HTTP/1.1 413"},
        {"a negative length", "Content-Length: -5\r\n", "", "HTTP/1.1 400"},
        {"a garbage length", "Content-Length: 12abc\r\n", "", "HTTP/1.1 400"},
        {"a length and chunks", "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n",
         "5\r\nhello\r\n0\r\n\r\n", "HTTP/1.1 400"},
        {"chunks over the limit", "Transfer-Encoding: chunked\r\n",
         "800\r\n" + std::string(2048, 'c') + "\r\n0\r\n\r\n", "HTTP/1.1 413"},
    };
    for (const Case& c : cases) {
        const std::string answer = rawhttp::roundTrip(server->port(), get + c.head + "\r\n" + c.body);
        EXPECT_TRUE(answer.starts_with(c.status)) << c.name << ": " << rawhttp::statusLine(answer);
        // The refused body may still be on its way, and on a kept connection its bytes would be
        // taken for the next request.
        EXPECT_NE(answer.find("Connection: close"), std::string::npos) << c.name;
    }
    // A short body is read and dropped: the request after it on the same connection is answered.
    for (const std::string& head :
         {std::string("Content-Length: 5\r\n\r\nhello"),
          std::string("Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n")}) {
        const int fd = rawhttp::connectTo(server->port());
        // Both requests go out in one write. If the short body were not taken off the connection,
        // hello would be read as the start of the second request line.
        rawhttp::sendAll(fd, get + head + "GET /country HTTP/1.1\r\nHost: x\r\n\r\n");
        const std::string answers = rawhttp::readAnswers(fd, 2);
        close(fd);
        EXPECT_TRUE(answers.starts_with("HTTP/1.1 200")) << head;
        EXPECT_TRUE(answers.ends_with("RS|1")) << head << ": " << answers;
    }
}

TEST(Connections, AnIdleConnectionIsClosedAfterTheIdleLimit) {
    ServicesConfig config = servedConfig();
    config.idleLimit = std::chrono::milliseconds(100);
    auto server = startServer(config);
    const int fd = rawhttp::connectTo(server->port());
    rawhttp::sendAll(fd, "GET /ads HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(rawhttp::readAnswers(fd, 1).starts_with("HTTP/1.1 200"));
    // The next read ends with the server's hang-up, not with the test's own patience.
    char byte = 0;
    pollfd waiting{.fd = fd, .events = POLLIN, .revents = 0};
    // Waits up to ten seconds, a hundred times the idle limit, so a slow machine does not fail the
    // test.
    ASSERT_EQ(poll(&waiting, 1, 10'000), 1);
    // 0 means the server closed in good order; leftover bytes would give 1 and a reset -1.
    EXPECT_EQ(recv(fd, &byte, 1, 0), 0);
    close(fd);
}

TEST(Connections, ConnectionsBeyondTheMostAllowedAreClosedAndTheRestServed) {
    // Collects what is logged from here on, so it has to stand before the server starts.
    platform::log::Capture capture;
    ServicesConfig config = servedConfig();
    config.maxConnections = 3;
    auto server = startServer(config);
    Held held;
    held.open(server->port(), 3, "");
    // A connect succeeds as soon as the system has queued it, before the server has taken it. An
    // answer on each shows that all three are counted before the fourth arrives.
    for (int fd : held.fds) {
        rawhttp::sendAll(fd, "GET /ads HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_TRUE(rawhttp::readAnswers(fd, 1).starts_with("HTTP/1.1 200"));
    }
    EXPECT_EQ(rawhttp::roundTrip(server->port(), "GET /ads HTTP/1.1\r\nHost: x\r\n\r\n"), "")
        << "a fourth is closed at once";
    EXPECT_TRUE(capture.contains("3 connections are open, the most allowed"));
    close(held.fds.back());
    // Taken out of the list so that Held does not close the same number again, which by then may
    // belong to another connection.
    held.fds.pop_back();
    // The closed one is counted out once the server has seen it go.
    std::string answer;
    // Tries for about two seconds, since a refused connection gives an empty answer until the
    // server has noticed the close.
    for (int attempt = 0; attempt < 100 && answer.empty(); ++attempt) {
        answer = rawhttp::roundTrip(server->port(), "GET /ads HTTP/1.1\r\nHost: x\r\n\r\n");
        if (answer.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
}

TEST(Connections, TheOpenFileLimitIsRaisedForTheConnections) {
    ServicesConfig config = servedConfig();
    config.maxConnections = 12'000;
    auto server = startServer(config);
    rlimit files{};
    // The limit belongs to the whole process, and the server runs in this one, so the test can
    // read back what the server set.
    getrlimit(RLIMIT_NOFILE, &files);
    const ServicesServer::Limits limits = server->limits();
    EXPECT_EQ(static_cast<long>(files.rlim_cur), limits.openFiles);
    // How far the limit can be raised depends on the machine. A hard limit above 13,000 must leave
    // room for all 12,000 connections; under a lower one the server has to settle for fewer
    // connections than it may open files.
    if (files.rlim_max == RLIM_INFINITY || files.rlim_max > 13'000)
        EXPECT_EQ(limits.connections, 12'000);
    else
        EXPECT_LT(static_cast<long>(limits.connections), limits.openFiles)
            << "cut to what the hard limit leaves";
}

}  // namespace
