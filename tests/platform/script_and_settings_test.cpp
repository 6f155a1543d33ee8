/*
 * Checks three separate parts through their public calls: the parser for play scripts, the
 * settings file reader and the sprite frame player. The parser gets its text as a string, while
 * the settings go through a real file that is written, loaded, overwritten with broken text and
 * loaded again. The animation is driven by direct update calls, with no world frame run.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/settings.h"
#include "platform/core/world.h"
#include "platform/run/script.h"
#include "platform/render/components.h"

using namespace platform;

TEST(Script, ParsesEveryCommandAndNamesTheLineOfABadOne) {
    std::string error;
    // A # starts a comment that runs to the end of its line, so click keeps just its two numbers.
    // The indices below count commands from 0: click is 2, the second key is 6 and clock is 10.
    const auto commands = parseScript(
        "wait 1.5\nframes 3\nclick 392 734 # spin\npress 1 2\nrelease\nkey back\nkey f11\nscreenshot a.png\n"
        "pause\nresume\nclock +3.5\nquit\n",
        "play.script", error);
    ASSERT_TRUE(commands) << error;
    ASSERT_EQ(commands->size(), 12u);
    EXPECT_EQ((*commands)[2].kind, ScriptCommand::Kind::Click);
    EXPECT_EQ((*commands)[2].point, glm::vec2(392, 734));
    EXPECT_EQ((*commands)[6].key, Key::F11);
    EXPECT_DOUBLE_EQ((*commands)[10].number, 3.5);

    // The expected text is the start of the message: script name, line number counted from 1, then
    // the command. An empty script has no line to blame, so its message carries the name alone. In
    // the table, 1e39 is finite as a double but too large for a float, and clock needs its plus
    // sign followed by a number that is not negative.
    for (const auto& [text, message] : std::vector<std::pair<std::string, std::string>>{
             {"wait\n", "play.script:1: wait"},
             {"frames 1\nclick 3\n", "play.script:2: click"},
             {"key tab\n", "play.script:1: key"},
             {"clock 3\n", "play.script:1: clock"},
             {"jump 2\n", "play.script:1: unknown command \"jump\""},
             {"release now\n", "play.script:1: unexpected \"now\""},
             // Numbers whose conversion was undefined, or that would make a run without end.
             {"clock +inf\n", "play.script:1: clock"},
             {"clock +nan\n", "play.script:1: clock"},
             {"clock +1e10\n", "play.script:1: clock"},
             {"clock +-1\n", "play.script:1: clock"},
             {"frames 1e19\n", "play.script:1: frames"},
             {"frames 18446744073709551616\n", "play.script:1: frames"},
             {"frames 2.5\n", "play.script:1: frames"},
             {"wait inf\n", "play.script:1: wait"},
             {"wait -0.5\n", "play.script:1: wait"},
             {"wait 1e300\n", "play.script:1: wait"},
             {"click 1e39 2\n", "play.script:1: click"},
             {"press nan 2\n", "play.script:1: press"},
             {"click 481 2\n", "play.script:1: click"},
             // Nothing to run would leave a headless run without an end.
             {"", "play.script: no commands"},
             {"# only a comment\n\n   \n", "play.script: no commands"}}) {
        EXPECT_FALSE(parseScript(text, "play.script", error)) << text;
        EXPECT_EQ(error.rfind(message, 0), 0u) << "expected \"" << message << "\", got \"" << error << "\"";
    }
}

TEST(Settings, SecretsNeverReachTheLogAndABrokenFileKeepsTheDefaults) {
    const std::string path = ::testing::TempDir() + "/settings.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before load opens it.
    std::ofstream(path)
        << R"({"productName": "Zorvella", "leaderboardPrivateCode": "hush", "leaderboardPublicCode": "open",
        "sdkAppKey": "k3y", "apiToken": "t0ken", "ADMIN_PASSWORD": "pa55", "db-passwd": "pw", "clientCredentials": "cr3d",
        "authHeader": "bearer", "n": 3})";
    // Has to exist before load runs, because the complaint about the number in n is logged while
    // loading.
    log::Capture capture;
    const Settings settings = Settings::load(path);
    // The value stays readable to code that asks for it by name; the masking is done in describe.
    EXPECT_EQ(settings.get("leaderboardPrivateCode"), "hush");
    const std::string described = settings.describe();
    // The short value is searched for together with its equals sign, as describe writes
    // name=value, which ties the match to a value rather than to letters inside some other word.
    for (const char* secret : {"hush", "k3y", "t0ken", "pa55", "=pw", "cr3d", "bearer"})
        EXPECT_EQ(described.find(secret), std::string::npos) << secret << " in " << described;
    for (const char* shown : {"leaderboardPrivateCode=***", "apiToken=***", "ADMIN_PASSWORD=***",
                              "productName=Zorvella", "leaderboardPublicCode=open"})
        EXPECT_NE(described.find(shown), std::string::npos) << shown << " not in " << described;
    EXPECT_TRUE(capture.contains("n: expected a string"));

    std::ofstream(path) << "{ broken";
    // The broken text holds no product name, so the value found here has to be the default. The
    // good file above happened to hold the same one.
    EXPECT_EQ(Settings::load(path).get("productName"), "Zorvella");
}

TEST(FrameAnimation, PlaysItsFramesOnTheSpriteAndStopsOnTheLastUnlessItLoops) {
    Services services;
    World world(services);
    Node& node = world.create("anim");
    auto& renderer = node.add<SpriteView>();
    auto& animation = node.add<FrameAnimation>();
    // Three frames of 0.1 s without looping. play shows the first at once; 0.15 s falls in the
    // second, and 0.35 s in total is past the end at 0.3, so the last frame stays and playing
    // stops.
    animation.clips["glow"] = {{Sprite{"a.svg"}, Sprite{"b.svg"}, Sprite{"c.svg"}}, 0.1f, false};
    animation.play("glow");
    EXPECT_EQ(renderer.sprite.art, "a.svg");
    animation.update(0.15f);
    EXPECT_EQ(renderer.sprite.art, "b.svg");
    animation.update(0.2f);
    EXPECT_EQ(renderer.sprite.art, "c.svg");
    EXPECT_FALSE(animation.isPlaying());
    animation.clips["glow"].loop = true;
    animation.play("glow");
    // 0.35 s is 0.05 s into the second round, which is the first frame again.
    animation.update(0.35f);
    EXPECT_EQ(renderer.sprite.art, "a.svg") << "a looping clip starts over";
    // An unknown clip name leaves the looping clip running instead of stopping it.
    animation.play("missing");
    EXPECT_TRUE(animation.isPlaying());
}
