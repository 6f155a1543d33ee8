// The start-up flow as a player meets it: the consent screen on the first start, the lobby,
// the machine; the lobby straight away on every later start.
#include "flow/start_up.h"

#include <gtest/gtest.h>

#include "flow/gdpr.h"
#include "flow_support.h"
#include "platform/render/components.h"
#include "platform/ui/text_box.h"
#include "profile/user_data.h"
#include "support/pictures.h"

using namespace flowtest;

// The inner block ends the first engine before the second one starts on the same data folder, so
// the second can know of the consent only through what the first left on disk.
TEST(StartUp, FirstStartAsksForConsentThenTheLobbyOpensTheMachineAndLaterStartsGoStraightToTheLobby) {
    TempDir dir;
    const std::string data = (dir.path() / "data").string();
    {
        auto engine = startIn(data, scenes::kFirstScene);
        EXPECT_EQ(engine->world().sceneName(), flow::kConsentScene);
        engine->stepSeconds(0.5);
        const std::string consent = shotPath(dir, "start_1_gdpr.png");
        ASSERT_TRUE(engine->screenshot(consent));
        EXPECT_TRUE(gold(meanOf(consent, 60, 585, 150, 30))) << "the yes button is gold";
        EXPECT_TRUE(purple(meanOf(consent, 60, 250, 360, 200))) << "the panel is deep purple";

        // The answer only hides the panel; the scene changes with the second click, on the
        // continue button.
        clickAndSettle(*engine, kYes);
        EXPECT_FALSE(engine->world().find("MainPanel")->activeInTree());
        clickAndSettle(*engine, kContinue);
        ASSERT_EQ(engine->world().sceneName(), "Lobby");
        engine->stepSeconds(1.0);
        const std::string lobby = shotPath(dir, "start_2_lobby.png");
        ASSERT_TRUE(engine->screenshot(lobby));
        // The strip's top edge, wherever an ad banner leaves the lobby's canvas.
        bool rim = false;
        // Reads up to eleven strips one pixel high, y = 52 to 62, and stops at the first gold one,
        // so a rim shifted by a few pixels still counts.
        for (float y = 52; y <= 62 && !rim; ++y) rim = gold(meanAt(engine->display(), lobby, 100, y, 280, 1));
        EXPECT_TRUE(rim) << "the machine strip has its gold rim";
        const Rgb fill = meanAt(engine->display(), lobby, 65, 648, 60, 12);
        EXPECT_TRUE(fill.r > 180 && fill.g < 120 && fill.b > 100) << "the loading bar fills in neon pink";

        clickAndSettle(*engine, lobbyCell(0));
        ASSERT_EQ(engine->world().sceneName(), "ZuruduRoz");
        engine->stepSeconds(0.5);
        const std::string machine = shotPath(dir, "start_3_machine.png");
        ASSERT_TRUE(engine->screenshot(machine));
        const Rgb spin = meanAt(engine->display(), machine, 340, 712, 12, 16);
        EXPECT_TRUE(spin.r > 150 && spin.g < 90) << "the spin button is red";
    }
    // Asks for the same first scene as before, so landing in the lobby comes from the stored
    // answer and not from a different request.
    auto again = startIn(data, scenes::kFirstScene);
    EXPECT_EQ(again->world().sceneName(), "Lobby");
}

TEST(StartUp, EitherAnswerOnTheConsentScreenStoresBothKeysAndHidesTheQuestion) {
    struct Case {
        const char* answer;
        glm::vec2 button;
        int sdk;
    };
    // Each answer gets its own folder; with a shared one, the second case would start with the
    // keys of the first and fail the hasKey check.
    for (const Case& c : {Case{"yes", kYes, 1}, Case{"no", kNo, 0}}) {
        TempDir dir;
        auto engine = startIn(dir.str(), flow::kConsentScene);
        engine->step();
        platform::KeyValueStore& store = *engine->services().store;
        EXPECT_FALSE(store.hasKey("result_gdpr")) << c.answer;
        clickAndSettle(*engine, c.button);
        // This key becomes 1 for both answers, so it says that the question was answered, not how.
        // The answer itself is in the second key: 1 for yes, 0 for no. The default of -1 keeps a
        // stored 0 apart from a missing key.
        EXPECT_EQ(store.getInt("result_gdpr", -1), 1) << c.answer;
        EXPECT_EQ(store.getInt("result_gdpr_sdk", -1), c.sdk) << c.answer;
        EXPECT_FALSE(engine->world().find("MainPanel")->activeInTree()) << c.answer;
        EXPECT_EQ(engine->world().sceneName(), flow::kConsentScene)
            << c.answer << ": only the close button leaves";
    }
}

TEST(StartUp, TheConsentTextIsTheSettingsWording) {
    TempDir dir;
    auto engine = startIn(dir.str(), flow::kConsentScene);
    const auto* text = engine->world().find("MainText")->get<platform::UiTextBox>();
    EXPECT_EQ(text->text, engine->settings().get("consentText"));
    // Equality alone would also hold if the setting and the box were both empty; a phrase from the
    // real wording rules that out.
    EXPECT_NE(text->text.find("over the age of 16"), std::string::npos);
}

TEST(StartUp, TheLobbyMakesTheProfileAfterATenthOfASecondUnlessOneExists) {
    TempDir dir;
    auto engine = startIn(dir.str(), "Lobby");
    // The two steps bracket the delay: nothing at 0.05 s, the profile there at 0.15 s.
    engine->stepSeconds(0.05);
    EXPECT_EQ(engine->world().find(profile::UserData::kObjectName), nullptr);
    engine->stepSeconds(0.1);
    platform::Node* made = engine->world().find(profile::UserData::kObjectName);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->tag, profile::UserData::kTag);

    // The profile survives the scene; a lobby opened again keeps the one there is.
    engine->world().loadScene("Lobby");
    // Half a second is well past the tenth, so the second lobby has had its chance to make another
    // profile.
    engine->stepSeconds(0.5);
    int profiles = 0;
    // Counts over the whole tree, because find hands back one node and would not show a duplicate.
    // Each comparison adds 0 or 1.
    engine->world().forEachNode(
        [&](platform::Node& node) { profiles += node.name == profile::UserData::kObjectName; });
    EXPECT_EQ(profiles, 1);
}

TEST(StartUp, TheLobbyCameraTakesItsFixedShapeWhenTheSceneStarts) {
    TempDir dir;
    auto engine = startIn(dir.str(), "Lobby");
    // No step is taken here, so the aspect must already be set when startIn returns.
    EXPECT_FLOAT_EQ(engine->world().find("Main Camera")->get<platform::Camera>()->aspect,
                    flow::camera::kAspect);
}
