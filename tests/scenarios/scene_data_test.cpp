/*
 * Checks how the machine's scene data is read: the authored JSON loads, each damaged copy is
 * refused with a message that names the file and the field, and a game started on refused data
 * keeps running. The first test breaks a new copy of the authored scene for each case and hands
 * its text straight to parseSceneData; a misspelt field, by contrast, only draws a log line. The
 * second goes through the whole engine, so it swaps in its own assets folder by an environment
 * variable before the game starts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "dudur/zurudu_roz_scene.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "scenarios/scenario.h"

using nlohmann::json;

namespace {

// Parses the file anew on each call, so the damage of one case cannot leak into the next.
json authoredScene(const platform::Assets& assets) {
    std::string text, error;
    EXPECT_TRUE(platform::readTextFile(assets.path("scenes/ZuruduRoz.json"), text, error)) << error;
    return json::parse(text);
}

}  // namespace

TEST(SceneData, TheAuthoredSceneLoadsAndBrokenInvariantsAreRefusedByFileAndField) {
    const platform::Assets assets = platform::Assets::locate();
    std::string error;
    // The damaged cases all start from this data. If it did not load by itself, a refusal further
    // down could come from the file and not from the damage.
    ASSERT_TRUE(dudur::loadSceneData(assets, "", error)) << error;

    struct Case {
        const char* what;
        std::function<void(json&)> damage;
        const char* field;
    };
    // The field is the path the message must give, with entries counted from 0. A swap puts two
    // entries out of place, and the first of them is the one reported.
    const Case cases[] = {
        {"too few buttons",
         [](json& s) {
             // Keeps entries 0 to 7, so the message has to name the whole list and not one entry
             // of it.
             s["buttons"] = json(std::vector<json>(s["buttons"].begin(), s["buttons"].begin() + 8));
         },
         "buttons"},
        {"entry 5 not the leaderboard", [](json& s) { std::swap(s["buttons"][5], s["buttons"][6]); },
         "buttons[5].function"},
        {"entry 8 not collect bonus", [](json& s) { std::swap(s["buttons"][8], s["buttons"][9]); },
         "buttons[8].function"},
        {"unknown button function", [](json& s) { s["buttons"][2]["function"] = "Jackpot"; },
         "buttons[2].function"},
        {"too few sound slots",
         [](json& s) {
             s["sounds"] = json::array({s["sounds"][0], s["sounds"][1]});
         },
         "sounds"},
        {"no spin sounds", [](json& s) { s["spinSounds"] = json::array(); }, "spinSounds"},
        {"a loud sound", [](json& s) { s["sounds"][1]["volume"] = 3; }, "sounds[1].volume"},
        {"a display without a rect", [](json& s) { s["displays"][0].erase("rect"); }, "displays[0].rect"},
        {"no machine", [](json& s) { s.erase("machine"); }, "machine"},
        {"a machine outside the assets", [](json& s) { s["machine"] = "../machines/ZuruduRoz.json"; },
         "machine"},
        // Fields of the wrong kind, which once escaped as an uncaught type error.
        {"a volume in words", [](json& s) { s["sounds"][0]["volume"] = "loud"; }, "sounds[0].volume"},
        {"a numbered clip name", [](json& s) { s["sounds"][2]["clipName"] = 5; }, "sounds[2].clipName"},
        {"a bonus sound list", [](json& s) { s["bonusSymbolSound"] = json::array(); }, "bonusSymbolSound"},
        {"a numbered label", [](json& s) { s["buttons"][0]["label"] = 1; }, "buttons[0].label"},
        {"hidden in words", [](json& s) { s["buttons"][8]["hidden"] = "yes"; }, "buttons[8].hidden"},
        {"a caption object", [](json& s) { s["displays"][1]["caption"] = json::object(); },
         "displays[1].caption"},
        {"a sound that is a number", [](json& s) { s["sounds"][3] = 7; }, "sounds[3]"},
        // Sizes and positions out of reach of the cabinet.
        {"a huge button", [](json& s) { s["buttons"][0]["rect"][2] = 1e30; }, "buttons[0].rect[2]"},
        {"a caption far off", [](json& s) { s["captions"][0]["rect"][0] = -5000; }, "captions[0].rect[0]"},
        {"a thousand spin sounds",
         [](json& s) { s["spinSounds"] = std::vector<std::string>(1000, "spin_1.wav"); }, "spinSounds"},
    };
    for (const Case& c : cases) {
        json scene = authoredScene(assets);
        c.damage(scene);
        // Without this, a refusal that wrote no message could pass on the text left by the case
        // before.
        error.clear();
        EXPECT_FALSE(dudur::parseSceneData(scene.dump(), "ZuruduRoz.json", assets, "", error)) << c.what;
        // The closing colon pins the end of the path: a message about buttons[5].function does not
        // pass for the case that expects buttons.
        EXPECT_NE(error.find(std::string("ZuruduRoz.json: ") + c.field + ":"), std::string::npos)
            << c.what << ": expected the file and field in \"" << error << "\"";
    }
    // Text that is not JSON has no field to name. Searching backwards from position 0 can match
    // only at the very start, so the message must begin with these words.
    EXPECT_FALSE(dudur::parseSceneData("{ not json", "ZuruduRoz.json", assets, "", error));
    EXPECT_EQ(error.rfind("ZuruduRoz.json: not valid JSON (", 0), 0u) << error;

    json misspelt = authoredScene(assets);
    // Indexing a JSON object with a new key adds it, so the scene gains a stray field and loses
    // nothing.
    misspelt["buttons"][1]["lable"] = "LINES";
    platform::log::Capture capture;
    EXPECT_TRUE(dudur::parseSceneData(misspelt.dump(), "ZuruduRoz.json", assets, "", error)) << error;
    EXPECT_TRUE(capture.contains("ZuruduRoz.json: buttons[1].lable: unknown field, ignored"))
        << capture.text();
}

TEST(SceneData, RefusedDataStartsAnErrorScreenInsteadOfCrashing) {
    scenario::TempDir assetsCopy;
    const platform::Assets real = platform::Assets::locate();
    std::filesystem::copy(real.root(), assetsCopy.path() / "assets", std::filesystem::copy_options::recursive);
    // Opening the stream empties the copied scene, and the temporary closes at the end of the
    // statement, so the short text is on disk before the game reads it.
    std::ofstream(assetsCopy.path() / "assets/scenes/ZuruduRoz.json") << R"({"machine": "machines/ZuruduRoz.json"})";
    // Has to be set before startGame. It points back to the real folder right after, so that later
    // tests in this process do not look in a temporary one.
    setenv("ZORVELLA_ASSETS", (assetsCopy.path() / "assets").c_str(), 1);
    scenario::TempDir data;
    platform::log::Capture capture;
    auto engine = scenario::startGame(data.path());
    setenv("ZORVELLA_ASSETS", real.root().c_str(), 1);
    EXPECT_TRUE(capture.contains("scene data refused: ZuruduRoz.json: sounds:")) << capture.text();
    // The camera node is still there but carries no machine. The helper machine() would
    // dereference this null pointer, so the node is asked directly.
    EXPECT_EQ(engine->world().find("SlotCamera")->get<dudur::VegasDudur>(), nullptr);
    engine->stepSeconds(1);
}
