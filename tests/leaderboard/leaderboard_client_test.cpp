// The leaderboard client's requests and what it makes of the answers, on scripted HTTP.
#include "platform/net/leaderboard_client.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/services.h"
#include "platform/run/engine.h"
#include "support/scripted_http.h"
#include "support/temp_dir.h"

namespace {

// Runs the client in a headless engine whose HTTP service is scripted. A test registers answers
// under the start of a URL, calls the client, steps the engine so the answers arrive, then checks
// the URLs asked or the entries held. Answers must be registered before the steps that deliver
// them, and a URL without one counts as a failed request.
const std::string kBase = "http://board.test/lb";

// The engine is declared after the HTTP object it points to, so it is destroyed first and never
// outlives it.
struct ClientRun {
    TempDir dir;
    ScriptedHttp http;
    std::unique_ptr<platform::Engine> engine;
    platform::LeaderboardClient* client = nullptr;

    ClientRun() {
        platform::EngineOptions options;
        options.headless = true;
        options.dataDir = dir.str();
        options.settingsFile = (dir.path() / "settings.json").string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the engine is given its path.
        std::ofstream(options.settingsFile)
            << R"({"leaderboardUrl": ")" << kBase
            << R"(", "leaderboardPublicCode": "pub", "leaderboardPrivateCode": "priv"})";
        engine = std::make_unique<platform::Engine>(options);
        engine->services().http = &http;
        // The scene function runs at every load and points client at the newest component. It
        // captures this, so a ClientRun must stay where it was built.
        engine->world().registerScene("Client", [this](platform::World& world) {
            client = &world.create("LeaderboardClient").add<platform::LeaderboardClient>();
        });
        engine->world().loadScene("Client");
        engine->step();
    }
    // A submit needs several answers in turn, as the add waits for the delete's, so one frame is
    // not enough.
    void answerAll() {
        for (int i = 0; i < 4; ++i) engine->step();
    }
};

}  // namespace

TEST(LeaderboardClient, AsksWithTheCodesAndEscapedNamesAndSubmitsWithoutSlashOrBar) {
    ClientRun run;
    run.client->fetchBoard();
    run.client->lookUp("a b/ü%|");
    // Only the delete needs an OK, because the add depends on it. The add and the lookup after it
    // are listed without a scripted answer.
    run.http.answer(kBase + "/priv/delete/", ScriptedHttp::ok("OK\n"));
    run.client->submit("Ni/ko|la~", 12);
    run.answerAll();
    // A lookup escapes each byte, so ü becomes the two UTF-8 bytes C3 BC, while a submit drops /
    // and | from the name.
    const std::vector<std::string> expected = {
        kBase + "/pub/pipe",
        kBase + "/pub/pipe-get/a%20b%2F%C3%BC%25%7C",
        kBase + "/priv/delete/Nikola~",
        kBase + "/priv/add-pipe/Nikola~/12",
        kBase + "/pub/pipe-get/Nikola~",
    };
    EXPECT_EQ(run.http.requested, expected);
}

TEST(LeaderboardClient, ReadsTheBoardAndOneLineAndNeverAnErrorsText) {
    ClientRun run;
    run.http.answer(kBase + "/pub/pipe-get/ana", ScriptedHttp::ok("ana|40|0|||6\nbo|3|0|||7\n"));
    run.http.answer(kBase + "/pub/pipe", ScriptedHttp::ok("bo|3|0|||1\r\nana|40|0|||0\r\n"));
    run.http.answer(kBase + "/priv/delete/", ScriptedHttp::ok("OK\n"));
    run.http.answer(kBase + "/priv/add-pipe/", {false, 503, "the board is not available\n", "status 503"});
    run.client->fetchBoard();
    run.client->lookUp("ana");
    run.answerAll();
    ASSERT_EQ(run.client->board().size(), 2u);
    EXPECT_EQ(run.client->board()[0].playerName, "ana") << "highest first";
    EXPECT_TRUE(run.client->lookUpLoaded());
    EXPECT_EQ(run.client->lookedUp().playerName, "ana");
    EXPECT_EQ(run.client->lookedUp().position, 7) << "the first line only, its position plus 1";

    run.client->submit("ana", 50);
    // Checked before any frame runs: the submit itself clears both flags, so old results do not
    // pass for new ones.
    EXPECT_FALSE(run.client->boardLoaded());
    EXPECT_FALSE(run.client->lookUpLoaded());
    run.answerAll();
    EXPECT_TRUE(run.client->boardLoaded());
    EXPECT_TRUE(run.client->board().empty()) << "a refused add's text is no board";
}

TEST(LeaderboardClient, AFailedLookupIsAnErrorAndAFailedDeleteAddsNothing) {
    ClientRun run;
    // Nothing is scripted, so the delete fails. Both flags must still end up set, or a screen
    // waiting on them would wait forever.
    run.client->submit("ana", 9);
    run.answerAll();
    EXPECT_FALSE(run.http.wasAsked(kBase + "/priv/add-pipe/")) << "no second entry beside the old one";
    EXPECT_TRUE(run.client->boardLoaded());
    EXPECT_TRUE(run.client->lookUpLoaded());
    EXPECT_TRUE(run.client->lookedUp().error);
}

TEST(LeaderboardClient, OnlyTheLatestLookupCountsAndAGoneClientHearsNothing) {
    ClientRun run;
    run.http.answer(kBase + "/pub/pipe-get/old", ScriptedHttp::ok("old|1"));
    run.http.answer(kBase + "/pub/pipe-get/new", ScriptedHttp::ok("new|2"));
    // Holding the first answer makes it arrive after the second, when it is stale.
    run.http.hold(kBase + "/pub/pipe-get/old");
    run.client->lookUp("old");
    run.client->lookUp("new");
    run.answerAll();
    run.http.release();
    run.answerAll();
    EXPECT_EQ(run.client->lookedUp().playerName, "new");

    run.http.hold(kBase);
    run.client->fetchBoard();
    run.engine->world().loadScene("Client");  // the old client goes with its scene
    run.engine->step();
    run.http.release();
    run.answerAll();  // the cancelled answer reaches nobody
    // client now points to the reloaded scene's component, which asked for nothing, so a set flag
    // would mean it got the old one's answer.
    EXPECT_FALSE(run.client->boardLoaded());
}
