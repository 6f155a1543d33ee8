// The engine's network services: real HTTP answered inside frames that keep coming while a
// request is outstanding, and links recorded instead of opened when nobody sees the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/core/services.h"
#include "platform/net/curl_http.h"
#include "platform/os/links.h"
#include "platform/run/engine.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"

using namespace platform;

namespace {

std::unique_ptr<Engine> headlessEngine(const TempDir& dir) {
    EngineOptions options;
    options.headless = true;
    options.dataDir = dir.str();
    return std::make_unique<Engine>(options);
}

// Steps frames until the answer comes or the (real) time is up; returns the frames run.
long long stepUntilAnswered(Engine& engine, const std::optional<HttpResponse>& answer) {
    long long frames = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!answer && std::chrono::steady_clock::now() < giveUp) {
        engine.step();
        ++frames;
    }
    return frames;
}

TEST(EngineNetwork, TheHeadlessEngineSpeaksRealHttpInsideItsFrames) {
    HttpTestServer server;
    TempDir dir;
    auto engine = headlessEngine(dir);
    std::optional<HttpResponse> answer;
    std::uint64_t frameOfAnswer = 0;
    engine->services().http->get(server.url("/ok"), [&](const HttpResponse& response) {
        answer = response;
        frameOfAnswer = engine->world().frameCount();
    });
    stepUntilAnswered(*engine, answer);
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->ok) << answer->error;
    EXPECT_EQ(answer->body, "fine");
    EXPECT_EQ(frameOfAnswer, engine->world().frameCount()) << "handed inside the frame that polled it";
}

TEST(EngineNetwork, FramesKeepComingWhileASlowRequestRunsOutOfTime) {
    HttpTestServer server;
    TempDir dir;
    auto engine = headlessEngine(dir);
    // The engine's own client waits eight seconds; this one gives up sooner.
    auto impatient = makeCurlHttpClient({.totalTimeout = std::chrono::milliseconds(300)}, {});
    engine->services().http = impatient.get();
    std::optional<HttpResponse> answer;
    impatient->get(server.url("/slow"), [&](const HttpResponse& response) { answer = response; });
    const auto started = std::chrono::steady_clock::now();
    const long long frames = stepUntilAnswered(*engine, answer);
    const auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(answer.has_value());
    EXPECT_NE(answer->error.find("timed out"), std::string::npos) << answer->error;
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    // A frame that waited for the answer would make this a handful.
    EXPECT_GT(frames, 100);
}

TEST(EngineNetwork, HeadlessLinksAreRecordedNotOpened) {
    TempDir dir;
    auto engine = headlessEngine(dir);
    LinkOpener& links = *engine->services().links;
    EXPECT_TRUE(links.open("https://store.example.invalid/zorvella"));
    EXPECT_FALSE(links.open("market://details?id=com.zorvella.slots"));
    EXPECT_FALSE(links.open("https://a\nforged line"));
    EXPECT_TRUE(links.open("http://zorvella.example.invalid/privacy"));
    std::ifstream recorded(dir.path() / "opened-links.txt");
    std::stringstream text;
    text << recorded.rdbuf();
    EXPECT_EQ(text.str(),
              "https://store.example.invalid/zorvella\nhttp://zorvella.example.invalid/privacy\n");
}

}  // namespace
