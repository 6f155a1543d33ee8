// The lobby's machine selection and loading bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "dudur/machine/machine.h"
#include "dudur/machine_choice.h"
#include "flow_support.h"
#include "platform/core/text_file.h"
#include "platform/render/components.h"

using namespace flowtest;

namespace {

// Counts whole-string matches, so "Level 1" is not found in "Level 10".
int count(const std::vector<std::string>& list, const std::string& value) {
    return static_cast<int>(std::count(list.begin(), list.end(), value));
}

// A lobby on a player of the given stored level, with a loading bar too slow to end the test.
std::unique_ptr<platform::Engine> lobbyAtLevel(const TempDir& dir, int level) {
    {
        // The level is stored before the game starts, and the inner block closes this store before
        // the engine opens the same folder.
        auto store = platform::openSqliteStore(dir.str());
        store->setInt("Level", level);
    }
    auto engine = startIn(dir.str(), "Lobby");
    // The bar fills at speed units a second up to 100, so at speed 1 it needs about 100 seconds,
    // far longer than the few frames these tests run.
    engine->world().find("Canvas")->get<flow::LobbyX>()->speed = 1;
    engine->step();
    return engine;
}

}  // namespace

TEST(Lobby, PagesStopAtZeroAndAtFour) {
    TempDir dir;
    auto engine = lobbyAtLevel(dir, 1);
    flow::Lobby& lobby = lobbyOf(*engine);
    // Four clicks reach page 4 and the other two must do nothing. The single step back to 3 then
    // shows that the extra clicks were not stored up; a hidden count of 6 would have given 5.
    for (int i = 0; i < 6; ++i) clickAndSettle(*engine, kNextPage);
    EXPECT_EQ(lobby.pageNumber, 4);
    clickAndSettle(*engine, kPreviousPage);
    EXPECT_EQ(lobby.pageNumber, 3);
    for (int i = 0; i < 6; ++i) clickAndSettle(*engine, kPreviousPage);
    EXPECT_EQ(lobby.pageNumber, 0);
}

TEST(Lobby, ALockedMachineOpensOnlyFromItsStoredLevelAndShowsItsLevelWhenHovered) {
    TempDir probe;
    // The level comes from the lobby's own data, so the test follows a change to it. The temporary
    // engine lives until the end of this statement, which is long enough to copy the number out.
    const int needed = lobbyOf(*lobbyAtLevel(probe, 0)).slotData[1].levelToUnlock;
    // Keeps needed - 1 at 1 or more, so that case differs from the level 0 case.
    ASSERT_GT(needed, 1);
    struct Case {
        int level;
        bool opens;
    };
    // The levels on both sides of the limit are tried: needed - 1 must stay locked and needed
    // itself must open, so the comparison includes equality.
    for (const Case& c : {Case{0, false}, Case{needed - 1, false}, Case{needed, true}, Case{needed + 4, true}}) {
        TempDir dir;
        auto engine = lobbyAtLevel(dir, c.level);
        flow::Lobby& lobby = lobbyOf(*engine);
        RecordingGui gui(*engine);
        clickAndSettle(*engine, lobbyCell(1));
        EXPECT_EQ(engine->world().sceneName(), c.opens ? "ZuruduRoz" : "Lobby") << "level " << c.level;
        // Once the machine has opened, the lobby scene has been left, and the checks below read
        // the lobby.
        if (c.opens) continue;
        const std::string levelText = "Level " + std::to_string(needed);
        // The pointer stays where it was released, over the locked machine: the text is over the
        // picture's upper half instead of under the lock, once.
        gui.clear();
        // Runs a single frame after the clear, so the recorded lists hold one drawing of the page
        // and the counts are per frame.
        engine->step();
        EXPECT_EQ(count(gui.labels, levelText), 1) << "level " << c.level;
        // A page shows five machines, so the first five entries are the page on screen. The
        // hovered machine is counted too: it keeps its lock while its level text moves.
        const auto lockedOnPage = std::count_if(lobby.slotData.begin(), lobby.slotData.begin() + 5,
                                                [&](const flow::LevelInfo& e) { return e.levelToUnlock > c.level; });
        EXPECT_EQ(count(gui.images, lobby.lockTexture), lockedOnPage) << "level " << c.level;
    }
}

TEST(Lobby, APlaceholderNeverOpensAndShowsNoLock) {
    TempDir dir;
    auto engine = lobbyAtLevel(dir, 99);
    flow::Lobby& lobby = lobbyOf(*engine);
    ASSERT_EQ(lobby.slotData[5].Icon.name, flow::kComingSoonIcon);
    // Gives the placeholder a scene that exists and a level just above the player's 99. An
    // ordinary machine with these values would show a lock and "Level 100", so the result depends
    // on the icon name alone.
    lobby.slotData[5].sceneName = "ZuruduRoz";
    lobby.slotData[5].levelToUnlock = 100;
    clickAndSettle(*engine, kNextPage);
    // Made after the page turn, so the first page's pictures are not recorded. Entry 5 is cell 0
    // of the second page.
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
    // Both environment variables must be set, as a std::string cannot be made from a null pointer.
    const std::filesystem::path art = std::string(std::getenv("ZORVELLA_ASSETS")) + "/art";
    const std::filesystem::path sounds = std::string(std::getenv("ZORVELLA_GENERATED")) + "/sounds";
    for (std::size_t i = 0; i < lobby.slotData.size(); ++i) {
        const flow::LevelInfo& entry = lobby.slotData[i];
        EXPECT_TRUE(entry.Icon.name == flow::kComingSoonIcon || engine->world().hasScene(entry.sceneName))
            << entry.Icon.name << " opens \"" << entry.sceneName << "\", which this build does not have";
        // An entry that names no machine has no machine file, so there are no pictures or sounds
        // to look for.
        if (entry.machine.empty()) continue;
        // The cards run parallel to slotData, so index i means the same machine in both.
        ASSERT_FALSE(lobby.cards[i].cannotOpen) << entry.machine;
        std::string error;
        const auto machine = dudur::readMachineFile(
            std::string(std::getenv("ZORVELLA_ASSETS")) + "/" + dudur::machineFileOf(entry.machine), error);
        ASSERT_TRUE(machine) << error;
        const dudur::MachineLook& look = machine->look;
        // Gathers the pictures named by the entry, the look and the symbols, animation frames
        // included. They are checked with EXPECT, so one run lists each missing file instead of
        // stopping at the first.
        std::vector<std::string> pictures{entry.Icon.art, look.background, look.front, look.marquee, look.strip};
        for (const dudur::SymbolSpec& symbol : machine->symbols) {
            pictures.push_back(symbol.sprite);
            pictures.insert(pictures.end(), symbol.animation.begin(), symbol.animation.end());
        }
        for (const std::string& picture : pictures)
            EXPECT_TRUE(std::filesystem::exists(art / picture)) << entry.machine << ": " << picture;
        for (const std::string& sound : {look.music, look.winJingle, look.bigWinFanfare})
            EXPECT_TRUE(std::filesystem::exists(sounds / sound)) << entry.machine << ": " << sound;
    }
}

TEST(Lobby, TheLoadingBarAtSpeedFiftyFillsInTwoSecondsThenOpensTheMachine) {
    TempDir dir;
    auto engine = startIn(dir.str(), "Lobby");
    auto& bar = *engine->world().find("Canvas")->get<flow::LobbyX>();
    EXPECT_TRUE(bar.loading);
    // Starting the scene has already run a frame, so the bar is put back to zero to make the
    // timing exact.
    bar.currentAmount = 0;
    bar.speed = 50;
    // At 50 units a second, 1.95 seconds give 97.5 of 100 and a bar scale of 0.975, just short of
    // opening. The further 0.1 second passes the two-second mark.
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
    // Each case pairs broken JSON with the text its error must contain, indexed for a list entry,
    // as in machines[0].iconName. Text that ends too early has no field to blame, so there the
    // file name is expected.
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

namespace {

std::string titleShown(platform::Engine& engine) { return platform::textOf(engine.world().find("Title")); }

// The result of the read is dropped, so a missing log shows up in the caller's search and not
// here.
std::string logOf(const TempDir& dir) {
    std::string text, error;
    platform::readTextFile((dir.path() / "zorvella.log").string(), text, error);
    return text;
}

// The game's assets with one machine file replaced, for as long as it lives: every other file
// is the real one, linked.
class AssetsWithMachine {
public:
    // The links store the path as given, so ZORVELLA_ASSETS must be absolute: a relative one would
    // be resolved from the temporary folder. The variable is changed for the whole process, so
    // this must be made before the engine that is to read it.
    AssetsWithMachine(const std::string& machine, const std::string& text) : real_(std::getenv("ZORVELLA_ASSETS")) {
        namespace fs = std::filesystem;
        for (const auto& entry : fs::directory_iterator(real_))
            if (entry.path().filename() != "machines")
                fs::create_directory_symlink(entry.path(), dir_.path() / entry.path().filename());
        // A real folder and not a link, because writing the replacement through a linked folder
        // would change the real assets.
        fs::create_directory(dir_.path() / "machines");
        for (const auto& entry : fs::directory_iterator(fs::path(real_) / "machines"))
            if (entry.path().stem() != machine)
                fs::create_symlink(entry.path(), dir_.path() / "machines" / entry.path().filename());
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the variable points to it.
        std::ofstream(dir_.path() / "machines" / (machine + ".json")) << text;
        setenv("ZORVELLA_ASSETS", dir_.str().c_str(), 1);
    }
    // The body runs before the members are destroyed, so the variable is back on the real folder
    // before dir_ goes.
    ~AssetsWithMachine() { setenv("ZORVELLA_ASSETS", real_.c_str(), 1); }

private:
    std::string real_;
    TempDir dir_;
};

}  // namespace

TEST(Lobby, ATappedMachineIsSavedAndPlayedAndTheNextStartOpensItAgain) {
    TempDir dir;
    std::string chosen, title;
    {
        auto engine = lobbyAtLevel(dir, 99);
        const flow::Lobby& lobby = lobbyOf(*engine);
        // The name and title are copied because the click below leaves the lobby that holds them.
        chosen = lobby.slotData[1].machine;
        title = lobby.cards[1].title;
        ASSERT_FALSE(lobby.cards[1].cannotOpen);
        // With no choice saved yet, the bar is set to open the first machine.
        EXPECT_EQ(platform::textOf(engine->world().find("Loading Caption")), "OPENING " + lobby.cards[0].title);
        clickAndSettle(*engine, lobbyCell(1));
        ASSERT_EQ(engine->world().sceneName(), "ZuruduRoz");
        EXPECT_EQ(titleShown(*engine), title);
    }
    // The first engine ended with its block, so this reads what was really stored and not what a
    // running game holds.
    EXPECT_EQ(platform::openSqliteStore(dir.str())->getString("ChosenMachine"), chosen);

    // Uses startIn because the bar must finish this time: its speed is left as authored, and six
    // seconds are enough to fill it.
    auto engine = startIn(dir.str(), "Lobby");
    EXPECT_EQ(platform::textOf(engine->world().find("Loading Caption")), "OPENING " + title);
    engine->stepSeconds(6);
    ASSERT_EQ(engine->world().sceneName(), "ZuruduRoz");
    EXPECT_EQ(titleShown(*engine), title) << "the loading bar opens the machine last played";
}

TEST(Lobby, AMachineThatCannotOpenSaysSoAndTheOthersPlayOn) {
    std::string text, error;
    ASSERT_TRUE(platform::readTextFile(std::string(std::getenv("ZORVELLA_ASSETS")) + "/machines/CherryNights.json",
                                       text, error));
    // The first match belongs to symbols[0], the field the log must name. The 25 characters are
    // the whole key and value: 11 for the quoted key, 2 for the colon and space, 12 for the quoted
    // value. If the text were not found, replace would throw.
    text.replace(text.find("\"frequency\": \"MostCommon\""), 25, "\"frequency\": \"Often\"");
    // Declared before the engine, so it is destroyed after it and the altered assets last as long
    // as the game does.
    const AssetsWithMachine assets("CherryNights", text);
    TempDir dir;
    platform::openSqliteStore(dir.str())->setString("ChosenMachine", "CherryNights");
    auto engine = lobbyAtLevel(dir, 99);
    const flow::Lobby& lobby = lobbyOf(*engine);
    ASSERT_EQ(lobby.slotData[1].machine, "CherryNights");
    EXPECT_TRUE(lobby.cards[1].cannotOpen);
    EXPECT_NE(logOf(dir).find("CherryNights.json: symbols[0].frequency"), std::string::npos) << logOf(dir);
    EXPECT_EQ(platform::textOf(engine->world().find("Loading Caption")), "OPENING " + lobby.cards[0].title)
        << "the saved choice cannot open: the bar opens the first machine";

    // Copied now, since opening the third machine leaves the lobby.
    const std::string first = lobby.cards[0].title, third = lobby.cards[2].title;
    {
        RecordingGui gui(*engine);
        engine->step();
        EXPECT_EQ(count(gui.labels, "CANNOT OPEN"), 1);
        clickAndSettle(*engine, lobbyCell(1));
        EXPECT_EQ(engine->world().sceneName(), "Lobby");
    }
    clickAndSettle(*engine, lobbyCell(2));
    ASSERT_EQ(engine->world().sceneName(), "ZuruduRoz");
    EXPECT_EQ(titleShown(*engine), third);

    // A saved choice whose file broke since: the hub plays the first machine, with one line.
    engine.reset();
    // Opening the third machine replaced the saved choice, so the broken one is stored again. The
    // engine is gone by now, so the next one starts from this value.
    platform::openSqliteStore(dir.str())->setString("ChosenMachine", "CherryNights");
    // Starts in the machine scene itself, so the fallback to the first machine cannot come from
    // the lobby's check.
    engine = startIn(dir.str(), "ZuruduRoz");
    EXPECT_EQ(titleShown(*engine), first);
    const std::string log = logOf(dir);
    const std::string line = "the saved machine \"CherryNights\" cannot open (CherryNights.json: symbols[0].frequency";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    // The first and last matches are at the same place, so the line occurs once. The assertion
    // above is needed, because with no match both searches would return npos and be equal.
    EXPECT_EQ(log.find(line), log.rfind(line));
}
