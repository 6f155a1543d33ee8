// The lobby's machine selection and loading bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "flow_support.h"
#include "platform/core/text_file.h"

using namespace flowtest;

namespace {

int count(const std::vector<std::string>& list, const std::string& value) {
    return static_cast<int>(std::count(list.begin(), list.end(), value));
}

// A lobby on a player of the given stored level, with a loading bar too slow to end the test.
std::unique_ptr<platform::Engine> lobbyAtLevel(const TempDir& dir, int level) {
    {
        auto store = platform::openSqliteStore(dir.str());
        store->setInt("Level", level);
    }
    auto engine = startIn(dir.str(), "Lobby");
    engine->world().find("Canvas")->get<flow::LobbyX>()->speed = 1;
    engine->step();
    return engine;
}

}  // namespace

TEST(Lobby, PagesStopAtZeroAndAtFour) {
    TempDir dir;
    auto engine = lobbyAtLevel(dir, 1);
    flow::Lobby& lobby = lobbyOf(*engine);
    for (int i = 0; i < 6; ++i) clickAndSettle(*engine, kNextPage);
    EXPECT_EQ(lobby.pageNumber, 4);
    clickAndSettle(*engine, kPreviousPage);
    EXPECT_EQ(lobby.pageNumber, 3);
    for (int i = 0; i < 6; ++i) clickAndSettle(*engine, kPreviousPage);
    EXPECT_EQ(lobby.pageNumber, 0);
}

TEST(Lobby, AMachineNeedingLevelThreeOpensOnlyFromStoredLevelThreeAndShowsItsLevelWhenHovered) {
    struct Case {
        int level;
        bool opens;
    };
    for (const Case& c : {Case{0, false}, Case{2, false}, Case{3, true}, Case{7, true}}) {
        TempDir dir;
        auto engine = lobbyAtLevel(dir, c.level);
        flow::Lobby& lobby = lobbyOf(*engine);
        ASSERT_EQ(lobby.slotData[1].levelToUnlock, 3);
        // Machines of scenes that exist in place of the placeholders, so an opening shows.
        for (std::size_t i = 1; i <= 4; ++i) {
            lobby.slotData[i].Icon.name = "Machine " + std::to_string(i);
            lobby.slotData[i].sceneName = "ZuruduRoz";
        }
        RecordingGui gui(*engine);
        clickAndSettle(*engine, lobbyCell(1));
        EXPECT_EQ(engine->world().sceneName(), c.opens ? "ZuruduRoz" : "Lobby") << "level " << c.level;
        if (c.opens) continue;
        // The pointer stays where it was released, over the locked machine.
        gui.clear();
        engine->step();
        EXPECT_EQ(count(gui.labels, "Level 3"), 1) << "level " << c.level;
        EXPECT_EQ(count(gui.images, lobby.lockTexture), 4) << "the four locked machines of the first page";
    }
}

TEST(Lobby, APlaceholderNeverOpensAndShowsNoLock) {
    TempDir dir;
    auto engine = lobbyAtLevel(dir, 99);
    flow::Lobby& lobby = lobbyOf(*engine);
    ASSERT_EQ(lobby.slotData[5].Icon.name, flow::kComingSoonIcon);
    lobby.slotData[5].sceneName = "ZuruduRoz";
    lobby.slotData[5].levelToUnlock = 100;
    clickAndSettle(*engine, kNextPage);
    RecordingGui gui(*engine);
    clickAndSettle(*engine, lobbyCell(0));
    EXPECT_EQ(engine->world().sceneName(), "Lobby");
    EXPECT_EQ(count(gui.images, lobby.lockTexture), 0);
    EXPECT_EQ(count(gui.labels, "Level 100"), 0);
}

TEST(Lobby, EveryMachineTheLobbyOffersOpensASceneOfThisBuildOrIsAPlaceholder) {
    TempDir dir;
    auto engine = lobbyAtLevel(dir, 99);
    const flow::Lobby& lobby = lobbyOf(*engine);
    ASSERT_FALSE(lobby.slotData.empty());
    for (const flow::LevelInfo& entry : lobby.slotData)
        EXPECT_TRUE(entry.Icon.name == flow::kComingSoonIcon || engine->world().hasScene(entry.sceneName))
            << entry.Icon.name << " opens \"" << entry.sceneName << "\", which this build does not have";
}

TEST(Lobby, TheLoadingBarAtSpeedFiftyFillsInTwoSecondsThenOpensTheMachine) {
    TempDir dir;
    auto engine = startIn(dir.str(), "Lobby");
    auto& bar = *engine->world().find("Canvas")->get<flow::LobbyX>();
    EXPECT_TRUE(bar.loading);
    bar.currentAmount = 0;
    bar.speed = 50;
    engine->stepSeconds(1.95);
    EXPECT_EQ(engine->world().sceneName(), "Lobby");
    EXPECT_NEAR(bar.currentAmount, 97.5f, 0.01f);
    EXPECT_NEAR(bar.LoadingBar->localScale.x, 0.975f, 1e-4f);
    engine->stepSeconds(0.1);
    EXPECT_EQ(engine->world().sceneName(), "ZuruduRoz");
}

TEST(Lobby, TheAuthoredDataIsReadAndBrokenDataIsRefusedByField) {
    std::string error;
    std::string text;
    ASSERT_TRUE(platform::readTextFile(std::string(std::getenv("ZORVELLA_ASSETS")) + "/scenes/Lobby.json",
                                       text, error));
    const auto authored = flow::parseLobbyData(text, "Lobby.json", error);
    ASSERT_TRUE(authored) << error;
    EXPECT_EQ(authored->machines.front().sceneName, "ZuruduRoz");
    EXPECT_EQ(authored->machines.front().levelToUnlock, 0);
    for (const auto& [json, field] : std::vector<std::pair<std::string, std::string>>{
             {R"({"lockTexture": "l.svg"})", "machines"},
             {R"({"machines": [], "lockTexture": "l.svg", "buttonSize": [44]})", "buttonSize"},
             {R"({"machines": [{"icon": "a.svg", "iconName": "A", "sceneName": "A", "levelToUnlock": -1}],
                  "lockTexture": "l.svg"})",
              "machines[0].levelToUnlock"},
             {R"({"machines": [{"icon": "a.svg", "sceneName": "A"}], "lockTexture": "l.svg"})",
              "machines[0].iconName"},
             {R"({"machines": [], "lockTexture": "l.svg", "loadingSpeed": 0})", "loadingSpeed"},
             {R"([1, 2])", "(top level)"},
             {R"({"machines": )", "Lobby.json"}}) {
        EXPECT_FALSE(flow::parseLobbyData(json, "Lobby.json", error)) << json;
        EXPECT_NE(error.find(field), std::string::npos) << "expected " << field << " in: " << error;
    }
}
