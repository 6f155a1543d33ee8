// The services over real sockets: the answer flags as a client sees them, refused and
// malformed raw requests, one masked log line per request, and the program itself.
#include "server.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <thread>

#include "options.h"
#include "platform/core/log.h"
#include "platform/net/curl_http.h"
#include "started_server.h"
#include "support/raw_http.h"
#include "support/services_process.h"

using namespace services;

namespace {

// Port 0 lets the system pick a free port, which the tests read back with server->port(). Servers
// of tests running side by side therefore do not compete for one number.
ServicesConfig testConfig() {
    ServicesConfig config;
    config.port = 0;
    config.threads = 8;
    config.publicCode = "pub";
    config.privateCode = "s3cret";
    return config;
}

// Turns the callback client into a blocking call: it polls every millisecond until the callback
// has filled answer. Failures arrive through the same callback, so the 1500 ms limit also bounds
// this loop. The callback holds a reference to the local answer, which is sound because the
// function does not return before the callback has run.
platform::HttpResponse fetch(const std::string& url) {
    auto http = platform::makeCurlHttpClient({.totalTimeout = std::chrono::milliseconds(1500)}, {});
    std::optional<platform::HttpResponse> answer;
    http->get(url, [&](const platform::HttpResponse& response) { answer = response; });
    while (!answer) {
        http->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return *answer;
}

TEST(ServicesServer, ServesTheConfiguredAnswersAsAClientSeesThem) {
    ServicesConfig config = testConfig();
    config.ads.text = "ad|1|1|2|2|net|2|a|b";
    // A configured error status still carries its text, so the client must see both the 503 and
    // the body.
    config.country.status = 503;
    config.country.text = "down";
    auto server = startServer(config);
    const std::string base = "http://127.0.0.1:" + std::to_string(server->port());
    const auto ads = fetch(base + "/ads?bundle=com.zorvella.slots");
    EXPECT_TRUE(ads.ok);
    EXPECT_EQ(ads.body, "ad|1|1|2|2|net|2|a|b");
    const auto country = fetch(base + "/country");
    EXPECT_EQ(country.status, 503);
    EXPECT_EQ(country.body, "down");
    EXPECT_EQ(fetch(base + "/nothing").status, 404);
}

TEST(ServicesServer, ADelayedOrDroppedAnswerFailsAtTheClient) {
    ServicesConfig config = testConfig();
    // The delay is well above the 1500 ms that fetch waits, so the client gives up first. The text
    // for the dropped answer is long enough that part of it is still owed when the connection
    // closes, which libcurl reports as "transfer closed".
    config.ads.delay = std::chrono::milliseconds(5000);
    config.country.drop = true;
    config.country.text = "RS|1|and a longer tail";
    auto server = startServer(config);
    const std::string base = "http://127.0.0.1:" + std::to_string(server->port());
    EXPECT_NE(fetch(base + "/ads").error.find("timed out"), std::string::npos);
    const auto dropped = fetch(base + "/country");
    EXPECT_FALSE(dropped.ok);
    EXPECT_NE(dropped.error.find("transfer closed"), std::string::npos) << dropped.error;
    // The client left /ads after 1.5 s of the 5 s delay, so about 3.5 s of it remain. A stop that
    // waited the delay out would exceed the 3 s allowed here.
    const auto stopping = std::chrono::steady_clock::now();
    server->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(3))
        << "a delay must not hold the stop";
}

TEST(ServicesServer, RefusesLargeAndMalformedRequestsAndGoesOnServing) {
    auto server = startServer(testConfig());
    const int port = server->port();
    struct Case {
        std::string name, bytes, status;  // status: the start of the status line, or "" for a hang-up
    };
    const std::string crlf = "\r\n";
    // The binary row passes its length of 8, because a string built from the bare literal would
    // end at the leading zero byte. Size limits show at different points: 5000 bytes of header
    // give 431, a 9000-byte target gives 414, and a single header line of 9000 bytes may end in a
    // hang-up. A small body on a GET is tolerated. Rows with a shortened status, such as "HTTP/1.1
    // 4", accept any answer that begins that way.
    const std::vector<Case> cases = {
        {"garbage", "GARBAGE" + crlf + crlf, "HTTP/1.1 400"},
        {"binary", std::string("\x00\xff\x10\x80\r\n\r\n", 8), "HTTP/1.1 400"},
        {"no version", "GET /ads" + crlf + crlf, "HTTP/1.1 400"},
        {"unknown method", "BREW /ads HTTP/1.1" + crlf + crlf, "HTTP/1.1 405"},
        {"long line and headers",
         "GET /ads HTTP/1.1" + crlf + "X-Fill: " + std::string(5000, 'a') + crlf + crlf, "HTTP/1.1 431"},
        {"very long target", "GET /" + std::string(9000, 'a') + " HTTP/1.1" + crlf + crlf, "HTTP/1.1 414"},
        {"header line too long", "GET /ads HTTP/1.1" + crlf + "X: " + std::string(9000, 'a') + crlf + crlf,
         ""},
        {"large body",
         "POST /ads HTTP/1.1" + crlf + "Content-Length: 5000" + crlf + crlf + std::string(5000, 'b'),
         "HTTP/1.1 413"},
        {"body on a GET", "GET /ads HTTP/1.1" + crlf + "Content-Length: 3" + crlf + crlf + "abc",
         "HTTP/1.1 200"},
        {"negative length", "POST /ads HTTP/1.1" + crlf + "Content-Length: -1" + crlf + crlf, "HTTP/1.1 4"},
        {"header without colon", "GET /ads HTTP/1.1" + crlf + "nonsense" + crlf + crlf, "HTTP/1.1 "},
        {"cut off mid-request", "GET /ads HTTP/1.1" + crlf + "Host: x", ""},
        {"bare line feeds", "GET /ads HTTP/1.1\n\n", "HTTP/1.1 400"},
        {"line feed in the target", "GET /a%0Ads HTTP/1.1" + crlf + crlf, "HTTP/1.1 404"},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) {
        const std::string answer = rawhttp::roundTrip(port, c.bytes);
        // An empty status stands for a hang-up, but a 4xx reply sent before closing is accepted as
        // well. What must not happen is a success.
        if (c.status.empty())
            EXPECT_TRUE(answer.empty() || answer.starts_with("HTTP/1.1 4")) << c.name << ": " << answer;
        else
            EXPECT_TRUE(answer.starts_with(c.status))
                << c.name << ": expected " << c.status << ", got " << rawhttp::statusLine(answer);
    }
    // The same server took all the rows above, so an ordinary request at the end shows that none
    // of them brought it down or left it stuck.
    EXPECT_EQ(
        rawhttp::statusLine(rawhttp::roundTrip(port, "GET /ads HTTP/1.1" + crlf + "Host: x" + crlf + crlf)),
        "HTTP/1.1 200 OK");
}

TEST(ServicesServer, LogsOneLinePerRequestAndNeverThePrivateCode) {
    // The capture begins before the server starts, so lines from its start would be caught too and
    // would upset the count at the end.
    platform::log::Capture capture;
    auto server = startServer(testConfig());
    const std::string base = "http://127.0.0.1:" + std::to_string(server->port());
    // The three requests are a write with the right code, the same write with one letter wrong,
    // and a public read. They should log 200, 403 and 200.
    fetch(base + "/leaderboard/s3cret/add-pipe/bob/12");
    fetch(base + "/leaderboard/s3crex/add-pipe/bob/12");
    fetch(base + "/leaderboard/pub/pipe-get/bob");
    // Stopping first means the log is read when the server has finished with its requests.
    server->stop();
    // The client's own line about the 403 is not the services'.
    std::string log;
    std::istringstream lines(capture.text());
    // Client and server share this process and therefore the capture. Lines starting with "http: "
    // are the client's, and they would spoil both the count and the search for the code.
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("http: ")) log += line + "\n";
    // The prefix s3cre is common to the private code and its misspelling, so one search covers
    // both.
    EXPECT_EQ(log.find("s3cre"), std::string::npos) << log;
    EXPECT_NE(log.find("GET /leaderboard/***/add-pipe/bob/12 200 "), std::string::npos) << log;
    EXPECT_NE(log.find("GET /leaderboard/***/add-pipe/bob/12 403 "), std::string::npos) << log;
    EXPECT_NE(log.find("GET /leaderboard/pub/pipe-get/bob 200 "), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
}

TEST(ServicesServer, ATakenPortIsAClearError) {
    auto first = startServer(testConfig());
    ServicesConfig config = testConfig();
    // The first server keeps running and holds the port, so the second start must return nothing
    // and name the address it could not take.
    config.port = first->port();
    std::string error;
    EXPECT_FALSE(ServicesServer::start(config, error));
    EXPECT_NE(error.find("cannot listen on 127.0.0.1:" + std::to_string(first->port())), std::string::npos)
        << error;
}

TEST(ServicesOptions, FlagsReplaceTheSettings) {
    std::string error;
    // --country-drop is a switch without a value, whereas the other flags here take the argument
    // after them. An empty result means refusal, with the reason in error.
    const auto config =
        parseOptions({"--port", "0", "--ads", "ad|1", "--ads-status", "500", "--country-file", "c.txt",
                      "--country-delay-ms", "250", "--country-drop", "--db", ":memory:"},
                     error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->port, 0);
    EXPECT_EQ(config->host, "127.0.0.1");
    EXPECT_EQ(config->ads.text, "ad|1");
    EXPECT_EQ(config->ads.status, 500);
    EXPECT_EQ(config->country.file, "c.txt");
    EXPECT_EQ(config->country.delay, std::chrono::milliseconds(250));
    EXPECT_TRUE(config->country.drop);
    EXPECT_FALSE(config->ads.drop);
    // The rest comes from the settings file.
    EXPECT_EQ(config->adsPath, "/ads");
    // No flag above sets these values, so editing the paths or the number of rows in the settings
    // file makes this part fail.
    EXPECT_EQ(config->leaderboardPath, "/leaderboard");
    EXPECT_FALSE(config->privateCode.empty());
    EXPECT_EQ(config->boardRows, 25u);

    // The store may be a Redis address instead of a file, with a second address for reading. Both
    // end up in the config as they were given.
    const auto redis =
        parseOptions({"--store", "redis://10.0.0.5:6380", "--board-rows", "18", "--read-store",
                      "redis://10.0.0.6:6380", "--store-threads", "8", "--max-connections", "500"},
                     error);
    ASSERT_TRUE(redis) << error;
    EXPECT_EQ(redis->database, "redis://10.0.0.5:6380");
    EXPECT_EQ(redis->readDatabase, "redis://10.0.0.6:6380");
    EXPECT_EQ(redis->boardRows, 18u);
    EXPECT_EQ(redis->storeThreads, 8);
    EXPECT_EQ(redis->maxConnections, 500);

    // The rows cover a missing value, text where a number belongs, numbers out of range (70000 is
    // above the highest port, 65535) and flags that exclude each other, such as a text together
    // with a file. --store takes an address and not a path, and --read-store needs a --store
    // beside it. The private code cannot be given as a flag at all.
    for (const std::vector<std::string>& refused :
         std::vector<std::vector<std::string>>{{"--port"},
                                               {"--port", "x"},
                                               {"--port", "70000"},
                                               {"--ads-status", "42"},
                                               {"--ads", "a", "--ads-file", "f"},
                                               {"--threads", "0"},
                                               {"--private-code", "x"},
                                               {"--country-delay-ms", "-1"},
                                               {"--store", "/tmp/board.db"},
                                               {"--store", "redis://h:1", "--db", "b.db"},
                                               {"--board-rows", "0"},
                                               {"--read-store", "redis://h:1"},
                                               {"--store", "redis://h:1", "--read-store", "/tmp/board.db"},
                                               {"--store-threads", "0"},
                                               {"--max-connections", "0"}}) {
        EXPECT_FALSE(parseOptions(refused, error)) << refused.front();
        EXPECT_FALSE(error.empty());
    }
}

TEST(ServicesOptions, SplitsAServiceAddress) {
    const auto full = splitAddress("http://127.0.0.1:8470/leaderboard");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->host, "127.0.0.1");
    EXPECT_EQ(full->port, 8470);
    EXPECT_EQ(full->path, "/leaderboard");
    // Without a port the address means 80, the default for http, and without a path it means "/".
    const auto bare = splitAddress("http://localhost");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->port, 80);
    EXPECT_EQ(bare->path, "/");
    // The refused ones are an empty string, a scheme other than http, a missing host, port 0 and a
    // port that is not a number.
    for (const char* bad : {"", "https://a/", "http://:80/x", "http://a:0/x", "http://a:port/x"})
        EXPECT_FALSE(splitAddress(bad)) << bad;
}

// The program as the play script starts it: on a free port, answering, stopped by SIGTERM.
TEST(ServicesProgram, StartsOnAFreePortAndStopsOnSigterm) {
    ServicesProcess program({"--ads", "ad|3"});
    // Port 0 would mean the program never announced a port, and the fetch below would have nowhere
    // to go.
    ASSERT_NE(program.port(), 0);
    EXPECT_EQ(fetch(program.url("/ads")).body, "ad|3");
    // stop returns the raw wait status. WIFEXITED is false for a process killed by a signal, so
    // this passes only if the program handles SIGTERM and leaves with code 0 by itself.
    const int status = program.stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
