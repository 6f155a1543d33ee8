// The HTTP client against a server of the test's own: every way an answer can go wrong ends
// in one failure, within the time-out, at a poll.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/net/curl_http.h"
#include "support/http_test_server.h"

using namespace platform;

namespace {

// Small enough that the slow and the oversized answers hit their limits quickly. The body limit is
// 16 * 1024 = 16384 bytes, the number the error texts below must name.
constexpr HttpLimits kShortLimits{.connectTimeout = std::chrono::milliseconds(500),
                                  .totalTimeout = std::chrono::milliseconds(400),
                                  .maxBodyBytes = 16 * 1024};

// Polls as a frame loop would until the answer comes; a hang fails the test instead of it.
HttpResponse fetch(HttpClient& http, const std::string& url) {
    // Stays empty until the callback runs, which is how the loop tells an unanswered request from
    // a failed one.
    std::optional<HttpResponse> answer;
    http.get(url, [&](const HttpResponse& response) { answer = response; });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!answer && std::chrono::steady_clock::now() < giveUp) {
        http.poll();
        // Gives the transfer time to move between polls instead of spinning on the processor.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A non-fatal check, since GoogleTest's fatal ones cannot be used in a function that returns a
    // value. The caller then gets a default response.
    EXPECT_TRUE(answer.has_value()) << "no answer for " << url;
    return answer.value_or(HttpResponse{});
}

TEST(HttpClient, EachShapeOfAnswerEndsInItsOwnOutcome) {
    HttpTestServer server;
    // Four times the 16 KiB the client accepts.
    server.bigBytes = 64 * 1024;
    auto http = makeCurlHttpClient(kShortLimits, {});
    struct Case {
        std::string path;
        bool ok;
        int status;
        std::string body;
        std::string error;  // a part of the error text
    };
    // The status is kept whenever one arrived, even if the transfer then failed: /dropped and both
    // big answers report 200 with ok false. Their body is empty, so a partial one is never handed
    // over, while a complete error answer such as the 404 keeps its text. /slow has no status to
    // report, hence 0.
    const std::vector<Case> cases = {
        {"/ok", true, 200, "fine", ""},
        {"/missing", false, 404, "no", "status 404"},
        {"/unavailable", false, 503, "busy", "status 503"},
        {"/moved", false, 302, "", "redirects are not followed"},
        {"/slow", false, 0, "", "timed out"},
        {"/dropped", false, 200, "", "transfer closed"},
        {"/big", false, 200, "", "larger than 16384 bytes"},
        {"/big-chunked", false, 200, "", "larger than 16384 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto started = std::chrono::steady_clock::now();
        const HttpResponse answer = fetch(*http, server.url(c.path));
        EXPECT_EQ(answer.ok, c.ok);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.body);
        // Looks for a part of the message, so the rest of its wording may change.
        EXPECT_NE(answer.error.find(c.error), std::string::npos)
            << "expected \"" << c.error << "\", got \"" << answer.error << "\"";
        // A generous bound: only a client that waits for the slow answer itself would pass it.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    }
}

TEST(HttpClient, ADeadServiceFailsAtAPoll) {
    auto http = makeCurlHttpClient(kShortLimits, {});
    // Port 1 on loopback has nobody listening.
    const HttpResponse answer = fetch(*http, "http://127.0.0.1:1/ads");
    EXPECT_FALSE(answer.ok);
    // Status 0 means no HTTP answer arrived. The error's wording is left open here; it just must
    // not be empty.
    EXPECT_EQ(answer.status, 0);
    EXPECT_FALSE(answer.error.empty());
}

TEST(HttpClient, RefusesWhatIsNotAWebAddressBeforeSendingAnything) {
    HttpTestServer server;
    auto http = makeCurlHttpClient(kShortLimits, {});
    // The live server's port is put into several of the bad addresses, so that one sent by mistake
    // would reach it and be counted.
    const std::string port = std::to_string(server.port);
    // Covers other schemes, a missing scheme or host, a space, a line break that would add a
    // header, and an unclosed IPv6 bracket.
    const std::vector<std::string> refused = {"",
                                              "ftp://127.0.0.1:" + port + "/ok",
                                              "file:///etc/passwd",
                                              "gopher://127.0.0.1:" + port,
                                              "127.0.0.1:" + port + "/ok",
                                              "http://",
                                              "http:///ok",
                                              "javascript:alert(1)",
                                              "http://127.0.0.1:" + port + "/o k",
                                              "http://127.0.0.1:" + port + "/ok\r\nHost: x",
                                              "http://[::1/ok"};
    for (const std::string& url : refused) {
        SCOPED_TRACE(url);
        bool answered = false;
        http->get(url, [&](const HttpResponse& response) {
            answered = true;
            EXPECT_FALSE(response.ok);
            EXPECT_EQ(response.status, 0);
            EXPECT_NE(response.error.find("refused"), std::string::npos) << response.error;
        });
        EXPECT_FALSE(answered) << "the answer comes at a poll, not inside get";
        // One poll must be enough: a refusal involves no network to wait for.
        http->poll();
        EXPECT_TRUE(answered);
    }
    // Checked once after the loop, so it covers every address in the list.
    EXPECT_EQ(server.requests, 0);
}

TEST(HttpClient, ACancelledRequestNeverAnswersAndOthersGoOn) {
    HttpTestServer server;
    auto http = makeCurlHttpClient(kShortLimits, {});
    int cancelledAnswers = 0;
    // Two different states to cancel: a request whose answer is still to come from the server, and
    // one already refused whose failure waits for the next poll.
    const auto slow = http->get(server.url("/slow"), [&](const HttpResponse&) { ++cancelledAnswers; });
    const auto refused = http->get("ftp://x/", [&](const HttpResponse&) { ++cancelledAnswers; });
    http->cancel(slow);
    http->cancel(refused);
    http->cancel(12345);  // unknown ids are ignored
    // Fetching polls at least once, which would have delivered the refusal had cancelling not
    // removed it, and shows that the client still serves other requests.
    EXPECT_TRUE(fetch(*http, server.url("/ok")).ok);
    http->cancel(slow);  // and so are finished ones
    EXPECT_EQ(cancelledAnswers, 0);
}

TEST(HttpClient, ACallbackMayAskAgainOrCancelAnAnswerNotYetHanded) {
    HttpTestServer server;
    auto http = makeCurlHttpClient(kShortLimits, {});
    std::vector<std::string> seen;
    // Declared before the first request because that callback captures it by reference. The id is
    // filled in below, before the poll that runs the callback.
    HttpClient::RequestId second = 0;
    http->get("ftp://first/", [&](const HttpResponse&) {
        seen.push_back("first");
        http->cancel(second);
        // Asking from inside a callback adds a request while poll is handing out answers, so the
        // client must cope with its list changing under it.
        http->get("ftp://third/", [&](const HttpResponse&) { seen.push_back("third"); });
    });
    second = http->get("ftp://second/", [&](const HttpResponse&) { seen.push_back("second"); });
    http->poll();
    // The second was cancelled while its answer was already due, and the third waits for the next
    // poll. If it were handed out in the same one, a callback that asks again after each failure
    // could keep poll from returning.
    EXPECT_EQ(seen, std::vector<std::string>{"first"});
    http->poll();
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "third"}));
}

TEST(HttpClient, SecretsInAnAddressAreMaskedInTheLog) {
    HttpTestServer server;
    // Starts before the client exists, so nothing the client logs is missed.
    log::Capture capture;
    auto http = makeCurlHttpClient(kShortLimits, {"pri vate/code", ""});
    // The secret is given to the client in plain form but stands here percent-encoded, with %20
    // for the space and %2F for the slash. Both spellings have to be masked.
    fetch(*http, server.url("/leaderboard/pri%20vate%2Fcode/add-pipe/bob/3"));
    fetch(*http, "ftp://pri vate/code/");
    EXPECT_TRUE(capture.contains("/leaderboard/***/add-pipe/bob/3")) << capture.text();
    // This fragment occurs in the plain and the encoded spelling alike, so one search covers both
    // addresses.
    EXPECT_EQ(capture.text().find("vate"), std::string::npos) << capture.text();
}

TEST(WebAddress, OnlyHttpAndHttpsWithAHost) {
    // The scheme is matched without regard to case, and a port, path or query may follow the host.
    for (const char* yes :
         {"http://a", "https://example.invalid/x?y=1", "HTTPS://A.B/", "http://127.0.0.1:8470/ads"})
        EXPECT_TRUE(isWebAddress(yes)) << yes;
    // Near misses matter most here: a single slash, a slash where the host belongs, a space before
    // or inside the address, and a newline at its end.
    for (const char* no :
         {"", "http://", "https:///x", "http:/a", "ftp://a", "mailto:a@b", "market://details?id=x",
          "http://a b", "http://a\n", "file:///etc/passwd", " http://a"})
        EXPECT_FALSE(isWebAddress(no)) << no;
}

}  // namespace
