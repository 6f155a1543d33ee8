// Autospin, turbo and the sound settings, played headless through the machine's own buttons.
#include <gtest/gtest.h>

#include "platform/audio/sound_player.h"
#include "platform/store/store.h"
#include "profile/sound_settings.h"
#include "scenarios/scenario.h"

using namespace scenario;
using dudur::PanelId;

namespace {

struct Play {
    TempDir dir;
    std::unique_ptr<platform::Engine> engine;
    explicit Play(std::uint64_t seed = 7) : engine(startGame(dir.path(), seed)) {}
    dudur::VegasDudur& slot() { return machine(*engine); }
    profile::UserData& user() { return player(*engine); }
    void tap(const std::string& object) {
        engine->click(onScreen(*engine, object));
        engine->step();
    }
    void clickAuto() { engine->click(buttonOnScreen(*engine, ButtonFunction::Auto)); }
};

// What an autospin run did: the spins it started, whether the last ended on a bonus, and the spins
// started in the five seconds after it stopped.
struct AutospinRun {
    int spins = 0;
    bool endedOnBonus = false;
    int spinsAfterStop = 0;
};

AutospinRun autospin(Play& play, const std::string& choice) {
    play.clickAuto();
    play.engine->step();
    EXPECT_TRUE(play.slot().panels.shown(PanelId::AutospinPanel)) << "AUTO opens the choice";
    play.tap("AutospinPanel Spins " + choice);
    AutospinRun run;
    bool wasSpinning = false, bonusAhead = false;
    auto watch = [&](int& starts) {
        play.engine->step();
        const bool spinning = play.slot().isSpinning();
        // The last stop starts the bonus and clears its count in one frame: noted while the reels run.
        if (spinning) bonusAhead = play.slot().bonusPicksPending() > 0;
        if (spinning && !wasSpinning) ++starts;
        if (!spinning && wasSpinning)
            run.endedOnBonus = bonusAhead || play.user().inBonusGame || play.user().scattersLeft > 0;
        wasSpinning = spinning;
    };
    for (int frame = 0; frame < 60 * 120 && (play.slot().autospin.spinsLeft() != 0 || wasSpinning); ++frame)
        watch(run.spins);
    for (int frame = 0; frame < 60 * 5; ++frame) watch(run.spinsAfterStop);
    return run;
}

}  // namespace

// Ten spins unless a bonus comes first. The bonus turn (the offer that every 30th spin request
// brings) is due at the fourth: the autospin stops at that spin.
TEST(Autospin, TenPlaysTenSpinsAndStopsEarlyOnABonus) {
    int allTen = 0;
    for (std::uint64_t seed : {3, 5, 9}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Play play(seed);
        const AutospinRun run = autospin(play, "10");
        EXPECT_EQ(play.slot().autospin.spinsLeft(), 0);
        EXPECT_EQ(run.spinsAfterStop, 0);
        if (!run.endedOnBonus) {
            EXPECT_EQ(run.spins, 10);
            EXPECT_EQ(play.user().counterBonus, 10);
            ++allTen;
        } else {
            EXPECT_LE(run.spins, 10);
        }
    }
    EXPECT_GT(allTen, 0) << "at least one seed plays all ten";

    Play play(5);
    play.user().counterBonus = play.user().nextBonus - 4;
    const AutospinRun run = autospin(play, "10");
    EXPECT_EQ(run.spins, 4);
    EXPECT_TRUE(play.slot().panels.shown(PanelId::BonusSpinPanel));
    EXPECT_EQ(play.slot().autospin.spinsLeft(), 0);
    EXPECT_EQ(run.spinsAfterStop, 0);
}

TEST(Autospin, StopsOnAutoEscapeATapOnTheReelsOrAShortBalance) {
    Play play;
    auto& slot = play.slot();
    struct Stop {
        const char* how;
        std::function<void()> act;
    };
    const Stop stops[] = {
        {"AUTO", [&] { play.clickAuto(); }},
        {"Escape", [&] { play.engine->pressKey(platform::Key::Escape); }},
        {"a tap on the reels", [&] { play.engine->click(onScreen(*play.engine, "ReelWindow")); }},
    };
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.how);
        slot.autospin.StartAutospin(dudur::Autospin::kUntilStopped);
        play.engine->stepSeconds(1.0);
        ASSERT_NE(slot.autospin.spinsLeft(), 0);
        stop.act();
        play.engine->step();
        EXPECT_EQ(slot.autospin.spinsLeft(), 0);
        EXPECT_FALSE(slot.panels.shown(PanelId::QuitPanel)) << "Escape stops the autospin and asks nothing";
        EXPECT_FALSE(slot.panels.shown(PanelId::AutospinPanel));
        play.engine->stepSeconds(3.0);
    }
    play.user().coins = 5;
    slot.autospin.StartAutospin(25);
    play.engine->step();
    EXPECT_EQ(slot.autospin.spinsLeft(), 0) << "a balance below the stake";
    EXPECT_FALSE(slot.isSpinning());
}

// Until stopped, only a win above the limit, a bonus, a panel or a short balance ends it.
TEST(Autospin, AWinAboveTheLimitStopsIt) {
    Play play(5);
    auto& slot = play.slot();
    slot.autospin.ChangeWinLimit(1);
    ASSERT_EQ(slot.autospin.winLimit(), 10.0f);
    const float stake = static_cast<float>(slot.activeLines()) * slot.betPerLine();
    slot.autospin.StartAutospin(dudur::Autospin::kUntilStopped);
    for (int i = 0; i < 60 * 900 && slot.autospin.spinsLeft() != 0; ++i) play.engine->step();
    ASSERT_EQ(slot.autospin.spinsLeft(), 0);
    const bool bonus = play.user().inBonusGame || play.user().scattersLeft > 0;
    const bool panel = slot.panels.shown(PanelId::BonusSpinPanel) ||
                       slot.panels.shown(PanelId::DoubleWinPanel) || slot.panels.shown(PanelId::isOutofMoney);
    const bool shortOfCoins = play.user().coins < stake;
    if (!bonus && !panel && !shortOfCoins) {
        EXPECT_GT(slot.lineWinTotal(), 10 * stake);
    }
    EXPECT_EQ(play.engine->store().getInt("AutospinWinLimit"), 1) << "remembered";
}

// The same seed with and without turbo: the same faces and balances after every spin, in fewer frames.
TEST(Turbo, ChangesTheTimingOnly) {
    struct Spin {
        std::vector<int> faces;
        float coins;
        int frames;
    };
    auto play = [](bool turbo) {
        Play game(11);
        if (turbo) {
            game.engine->pressKey(platform::Key::T);
            game.engine->step();
        }
        EXPECT_EQ(game.slot().autospin.turbo(), turbo);
        std::vector<Spin> spins;
        for (int i = 0; i < 8; ++i) {
            game.engine->click(buttonOnScreen(*game.engine, ButtonFunction::Spin));
            int frames = 0;
            game.engine->step();
            while (game.slot().isSpinning() && frames < 600) {
                game.engine->step();
                ++frames;
            }
            spins.push_back({game.slot().faces(), game.user().coins, frames});
            game.engine->stepSeconds(2.5);
            if (game.user().inBonusGame) break;
        }
        return spins;
    };
    const std::vector<Spin> normal = play(false), fast = play(true);
    ASSERT_EQ(normal.size(), fast.size());
    for (std::size_t i = 0; i < normal.size(); ++i) {
        SCOPED_TRACE("spin " + std::to_string(i + 1));
        EXPECT_EQ(normal[i].faces, fast[i].faces);
        EXPECT_EQ(normal[i].coins, fast[i].coins);
        EXPECT_LT(fast[i].frames * 2, normal[i].frames);
    }
    TempDir dir;
    {
        auto engine = startGame(dir.path());
        machine(*engine).autospin.ToggleTurbo();
    }
    auto again = startGame(dir.path());
    EXPECT_TRUE(machine(*again).autospin.turbo()) << "remembered";
}

// With turbo, a tap on the reels once the outcome is fixed stops all three in that frame, left to
// right, on that outcome; without turbo the reels run on.
TEST(Turbo, ATapOnTheReelsStopsThemOnTheFixedOutcome) {
    for (const bool turbo : {false, true}) {
        SCOPED_TRACE(turbo ? "turbo" : "no turbo");
        Play play(13);
        auto& slot = play.slot();
        if (turbo) slot.autospin.ToggleTurbo();
        RecordingAudio audio(*play.engine);
        const float before = play.user().coins;
        startSpin(*play.engine);
        ASSERT_TRUE(slot.reels()[0].spinning);
        const std::vector<int> fixed = slot.faces();
        const float win = slot.lineWinTotal();
        audio.played.clear();
        play.engine->click(onScreen(*play.engine, "ReelWindow"));
        play.engine->step();  // the tap is seen
        play.engine->step();  // and the reels stop
        if (!turbo) {
            EXPECT_TRUE(slot.isSpinning());
            continue;
        }
        EXPECT_FALSE(slot.isSpinning());
        EXPECT_EQ(audio.timesPlayed("reel_stop"), 3) << "each reel stops once";
        for (const auto& reel : slot.reels()) EXPECT_FALSE(reel.spinning);
        EXPECT_EQ(slot.faces(), fixed);
        EXPECT_FLOAT_EQ(play.user().coins, before - 9 + win);
    }
}

// The volumes set on the menu's sliders and the sound switch are the same after a restart.
TEST(SoundSettings, VolumesAndMuteSurviveARestart) {
    TempDir dir;
    {
        auto engine = startGame(dir.path());
        auto& slot = machine(*engine);
        EXPECT_FLOAT_EQ(engine->services().audio->groupVolume(platform::SoundGroup::Music),
                        profile::kDefaultVolume);
        engine->click(buttonOnScreen(*engine, ButtonFunction::Settings));
        engine->step();
        ASSERT_TRUE(slot.panels.shown(PanelId::MenuPanel));
        // Press a quarter along the music track, hold for a few frames, let go.
        const glm::vec2 left = onScreen(*engine, "MenuPanel MUSIC Fill");
        const glm::vec2 knob = onScreen(*engine, "MenuPanel MUSIC Knob");
        const glm::vec2 quarter{left.x + (knob.x - left.x) / profile::kDefaultVolume * 0.25f, knob.y};
        engine->press(quarter);
        engine->stepSeconds(0.1);
        engine->release();
        engine->step();
        EXPECT_NEAR(engine->services().audio->groupVolume(platform::SoundGroup::Music), 0.25f, 0.02f);
        EXPECT_EQ(textOf(*engine, "MenuPanel MUSIC Value"), "25%");
        engine->click(onScreen(*engine, "MenuPanel ONOFF"));
        engine->step();
        EXPECT_TRUE(engine->services().audio->paused());
    }
    auto engine = startGame(dir.path());
    platform::AudioDevice& audio = *engine->services().audio;
    EXPECT_NEAR(audio.groupVolume(platform::SoundGroup::Music), 0.25f, 0.02f);
    EXPECT_FLOAT_EQ(audio.groupVolume(platform::SoundGroup::Effects), profile::kDefaultVolume);
    EXPECT_TRUE(audio.paused());
    engine->step();
    EXPECT_EQ(textOf(*engine, "MenuPanel OnOffText"), "OFF");

    engine->store().setFloat(profile::kEffectsVolumeKey, 7.0f);
    auto damaged = startGame(dir.path());
    EXPECT_FLOAT_EQ(damaged->services().audio->groupVolume(platform::SoundGroup::Effects),
                    profile::kDefaultVolume);
}

// The speaker in the menu is the switch itself: a tap on it or on its word turns the sound off and on.
TEST(SoundSettings, TheMenusSpeakerSwitchesTheSoundAndShowsWhichWay) {
    TempDir dir;
    auto engine = startGame(dir.path());
    auto& slot = machine(*engine);
    const platform::AudioDevice& audio = *engine->services().audio;
    engine->click(buttonOnScreen(*engine, ButtonFunction::Settings));
    engine->step();
    ASSERT_TRUE(slot.panels.shown(PanelId::MenuPanel));
    const auto& look = slot.sound.scene().OnOff;
    const platform::NodeRef speaker = engine->world().find("MenuPanel ONOFF");
    for (const char* tapped : {"MenuPanel ONOFF", "MenuPanel OnOffText", "MenuPanel ONOFF"}) {
        SCOPED_TRACE(tapped);
        const bool wasPaused = audio.paused();
        engine->click(onScreen(*engine, tapped));
        engine->step();
        EXPECT_NE(audio.paused(), wasPaused);
        EXPECT_EQ(textOf(*engine, "MenuPanel OnOffText"), audio.paused() ? "OFF" : "ON");
        EXPECT_EQ(shownSprite(speaker).art, look[audio.paused() ? 1 : 0].art);
        EXPECT_TRUE(slot.panels.shown(PanelId::MenuPanel)) << "the menu stays open";
    }
}

// Sounds asked for while muted are not held back to start together when the sound comes back.
TEST(SoundSettings, NoSoundStartsWhenUnmuting) {
    Play play(13);
    RecordingAudio audio(*play.engine);
    play.engine->pressKey(platform::Key::M);
    play.engine->step();
    ASSERT_TRUE(audio.paused());
    ASSERT_TRUE(spinOnce(*play.engine));
    play.engine->stepSeconds(1.0);
    int asked = 0;
    for (const auto& p : audio.played)
        if (!p.loop) {
            ++asked;
            EXPECT_FALSE(audio.isPlaying(p.voice)) << p.clip << " is held for the unmute";
        }
    EXPECT_GT(asked, 3) << "the spin, its reel stops and its clicks were asked for";
    audio.played.clear();
    play.engine->pressKey(platform::Key::M);
    play.engine->step();
    EXPECT_FALSE(audio.paused());
    EXPECT_TRUE(audio.played.empty());
    const auto* music = play.engine->world().find("MachineMusic")->get<platform::SoundPlayer>();
    EXPECT_TRUE(music->isPlaying()) << "the music goes on";
}

// Every button clicks once: the machine's own, and the panels' retained ones.
TEST(SoundSettings, EveryButtonClicksOnce) {
    Play play;
    RecordingAudio audio(*play.engine);
    for (const ButtonFunction button :
         {ButtonFunction::IncreaseBet, ButtonFunction::DecreaseLines, ButtonFunction::Settings}) {
        audio.played.clear();
        play.engine->click(buttonOnScreen(*play.engine, button));
        play.engine->step();
        EXPECT_EQ(audio.timesPlayed("click"), 1);
    }
    audio.played.clear();
    play.tap("MenuPanel CLOSE");
    EXPECT_EQ(audio.timesPlayed("click"), 1);
}
