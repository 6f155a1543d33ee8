/*
 * Plays the machine's pick bonus through a running engine and checks what the player sees, hears
 * and is paid. The tests set the rotation so that the pick bonus is next, start it by a spin's
 * offer, by bonus symbols or by a direct BonusSpinWin, wait out the word, click chests on screen
 * and step until the board closes. The board's state is read from the live machine and profile, so
 * each check depends on how many frames have run before it. The last test leaves the board aside
 * and times authored free spins.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "dudur/machine/bonus_rotation.h"
#include "platform/audio/sound_player.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/store/store.h"
#include "scenarios/scenario.h"
#include "support/recording_gui.h"

using namespace scenario;
using dudur::PanelId;

namespace {

// Member order matters: the directory must exist before the engine starts in it and must outlive
// it, and slot and user are references into that engine, so they are bound after it. Each test
// gets its own profile and store.
struct PickBonus : ::testing::Test {
    TempDir dir;
    std::unique_ptr<platform::Engine> engine = startGame(dir.path());
    dudur::VegasDudur& slot = machine(*engine);
    profile::UserData& user = player(*engine);

    // The next turn of the rotation is the pick bonus.
    void pickBonusIsNext() { user.bonusGame = 5; }

    // The 30th spin attempt, by the Spin button, brings the offer; PLAY accepts it.
    void acceptTheOfferByItsButtons() {
        // One short of the threshold, so the single spin below is the one that reaches it.
        user.counterBonus = user.nextBonus - 1;
        ASSERT_TRUE(spinOnce(*engine));
        ASSERT_TRUE(slot.panels.shown(PanelId::BonusSpinPanel));
        engine->click(onScreen(*engine, "BonusSpinPanel PLAY"));
        engine->step();
        ASSERT_TRUE(user.inBonusGame);
    }

    // Looks the board up on each call, so it follows a scene swapped in by reauthorBoard.
    const dudur::BonusInfo& board() const { return slot.pickBoard.scene().bonusInfo; }
    void click(ButtonFunction function) {
        engine->click(buttonOnScreen(*engine, function));
        engine->step();
    }
    // A camera counts as on only if its node is active and its component is enabled. The named
    // node must exist, since the result of find is used directly.
    bool cameraOn(const std::string& camera) const {
        const platform::Node* node = engine->world().find(camera);
        return node->isActive() && node->get<platform::Camera>()->enabled;
    }
    // Hands the machine another board: the one it has, changed.
    template <typename Change>
    void reauthorBoard(Change change) {
        // Works on a copy of the scene and attaches it whole. The copy still points to the same
        // chest nodes, so only the list and the factors differ. Call it before the bonus opens.
        dudur::PickBoard::Scene scene = slot.pickBoard.scene();
        change(scene.bonusInfo);
        slot.pickBoard.attach(scene);
    }

    // The word shows for 3.1 s and the board fades in for 0.5 s.
    void waitForTheBoard() { engine->stepSeconds(3.7); }

    // Reads the prize the chest carries now, which after opening is a factor times the bet and no
    // longer the authored one at that index.
    float valueOf(std::size_t chest) const {
        return board().bonusItemInfo[chest].object->get<dudur::BonusObjectValue>()->Value;
    }
    // Prizes change places when the board opens, so a test that needs a given amount must look for
    // its chest. The exact float comparison suits the whole numbers used here; a miss fails the
    // test and falls back to chest 0.
    std::size_t chestHolding(float value) const {
        for (std::size_t i = 0; i < board().bonusItemInfo.size(); ++i)
            if (valueOf(i) == value) return i;
        ADD_FAILURE() << "no chest holds " << value;
        return 0;
    }
    void pick(std::size_t chest) {
        engine->click(chestOnScreen(*engine, chest));
        engine->step();
    }
    void playUntilTheBoardCloses() {
        // The board closes about three seconds after the last pick, one of waiting and two of
        // reveal, so a limit of 300 frames leaves room without letting a stuck board hang the
        // test.
        for (int i = 0; i < 60 * 5 && user.inBonusGame; ++i) engine->step();
        ASSERT_FALSE(user.inBonusGame);
    }
    // The board of the example: four chests with the factors 5, 10, 20 and 50.
    void boardOfFourChests() {
        reauthorBoard([](dudur::BonusInfo& board) {
            // Chests and factors are cut to the same count, so each of the four chests has exactly
            // one factor.
            board.bonusItemInfo.resize(4);
            board.winningAmounts = {5, 10, 20, 50};
        });
    }
};

TEST_F(PickBonus, PaysTheSumOfThePicksAtTheBetItStartedWithAndMovesEveryPrize) {
    RecordingAudio audio(*engine);
    // A bet of 2 makes the multiplication visible: a factor of 10 must give 20, where a missing
    // multiplication gives 10 and a repeated one 40.
    click(ButtonFunction::IncreaseBet);
    ASSERT_EQ(slot.betPerLine(), 2);
    pickBonusIsNext();
    acceptTheOfferByItsButtons();
    waitForTheBoard();
    EXPECT_FALSE(cameraOn("SlotCamera"));
    EXPECT_TRUE(cameraOn("BonusCamera"));

    std::vector<float> values, expected;
    for (std::size_t i = 0; i < board().bonusItemInfo.size(); ++i) values.push_back(valueOf(i));
    std::string error;
    const auto file = dudur::loadMachineFile(engine->assets().path("machines/ZuruduRoz.json"), error);
    ASSERT_TRUE(file) << error;
    // Compared index by index before sorting, because this loop is about places: no chest may hold
    // the prize authored for it.
    for (std::size_t i = 0; i < file->pickBonusFactors.size(); ++i) {
        expected.push_back(file->pickBonusFactors[i] * 2);
        EXPECT_NE(values[i], expected[i]) << "chest " << i << " keeps its authored prize";
    }
    // Sorting both sides drops the places and leaves only the amounts, so a lost or duplicated
    // prize would show.
    std::sort(values.begin(), values.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(values, expected) << "each authored factor times the bet of the start, once";

    click(ButtonFunction::IncreaseBet);
    EXPECT_EQ(slot.betPerLine(), 2) << "the bet stays while the board is open";

    // Read after the triggering spin has settled, so whatever that spin paid is already in both
    // numbers and only the picks can change them.
    const float coins = user.coins, lineWins = slot.totalWin();
    pick(0);
    // The second click lands on the chest just opened: of three picks two must remain, not one.
    pick(0);
    EXPECT_EQ(slot.pickBoard.picks(), 2) << "an open chest cannot be picked again";
    pick(4);
    pick(8);
    EXPECT_EQ(slot.pickBoard.picks(), 0);
    const float picked = valueOf(0) + valueOf(4) + valueOf(8);
    EXPECT_EQ(user.coins, coins) << "paid when the board closes";
    playUntilTheBoardCloses();
    EXPECT_EQ(user.coins, coins + picked);
    EXPECT_EQ(slot.totalWin(), lineWins + picked);
    EXPECT_EQ(engine->store().getFloat("Coins"), user.coins);
    // The default of -1 tells a stored 0 from a missing key, so the entry must have been written
    // and then cleared.
    EXPECT_EQ(engine->store().getFloat("PendingPickBonus", -1), 0);
    EXPECT_TRUE(cameraOn("SlotCamera"));
    EXPECT_FALSE(cameraOn("BonusCamera"));
    for (const auto& reel : slot.reels()) EXPECT_TRUE(reel.reel->isActive());

    for (const char* sound : {"bonus_word", "bonus_start", "bonus_music", "bonus_end"})
        EXPECT_EQ(audio.timesPlayed(sound), 1) << sound;
    // Four clicks but three sounds, as the repeated click on chest 0 opens nothing.
    EXPECT_EQ(audio.timesPlayed("chest_open"), 3);
}

TEST_F(PickBonus, TheWinDisplayShowsTheLineWinsThenTheBoardsTotalAdded) {
    boardOfFourChests();
    click(ButtonFunction::IncreaseBet);
    pickBonusIsNext();
    startSpin(*engine);
    ASSERT_TRUE(slot.isSpinning());
    // The outcome: three bonus symbols on the deciding line and line wins of 20.
    std::fill(slot.faces().begin(), slot.faces().end(), slot.bonusSymbol());
    // The outcome is replaced while the reels still turn, then CalculatePayout evaluates the new
    // faces, which yields the three pending picks.
    slot.blankStops() = {0, 0, 0};
    slot.CalculatePayout();
    ASSERT_EQ(slot.bonusPicksPending(), 3);
    // Done after CalculatePayout, so the line wins are exactly 20 whatever a full screen of bonus
    // symbols paid.
    for (auto& line : slot.paylines()) {
        line.winningValue = 0;
        line.winner = false;
    }
    slot.paylines()[0].winningValue = 20;
    slot.paylines()[0].winner = true;
    for (int i = 0; i < 60 * 10 && slot.isSpinning(); ++i) engine->step();
    EXPECT_EQ(textOf(*engine, "Display 3 Value"), "20");
    ASSERT_TRUE(user.inBonusGame);

    waitForTheBoard();
    std::vector<float> values;
    for (std::size_t i = 0; i < 4; ++i) values.push_back(valueOf(i));
    std::sort(values.begin(), values.end());
    // The factors 5, 10, 20 and 50 at a bet of 2.
    EXPECT_EQ(values, (std::vector<float>{10, 20, 40, 100}));
    const float coins = user.coins;
    // 10 + 40 + 100 = 150, leaving the 20 unpicked; with the line wins of 20 the display then
    // reads 170. The balance rises by 150 only, because coins was read after the spin had paid.
    for (const float value : {10.0f, 40.0f, 100.0f}) pick(chestHolding(value));
    EXPECT_EQ(textOf(*engine, "Bonus Win"), "150");
    playUntilTheBoardCloses();
    EXPECT_EQ(textOf(*engine, "Display 3 Value"), "170");
    EXPECT_EQ(user.coins, coins + 150);

    // The coin shower runs while the balance counts up; the big-win banner is not for bonus wins.
    bool showered = false;
    // fluxCoins is the balance as displayed, so the loop lasts until the count reaches the real
    // one, or ten seconds at most.
    for (int i = 0; i < 60 * 10 && user.fluxCoins != user.coins; ++i) {
        engine->step();
        // Accumulated over the frames, since the shower need only run during part of the count.
        showered |= engine->world().find("CoinShower")->get<platform::ParticleEmitter>()->emitting;
        EXPECT_FALSE(isShown(*engine, "BigWin"));
    }
    EXPECT_TRUE(showered);
}

TEST_F(PickBonus, APickedChestsPrizeFloatsOverItOutlinedAndFadingInAndEveryPrizeShowsAtTheEnd) {
    boardOfFourChests();
    RecordingGui gui(*engine);
    pickBonusIsNext();
    // Opens the bonus directly, without the spin and the offer panel.
    slot.BonusSpinWin();
    waitForTheBoard();
    engine->step();
    EXPECT_TRUE(gui.labels.empty()) << "no label before a pick";

    pick(2);
    const std::string prize = platform::generalNumber(valueOf(2));
    const glm::vec2 centre = chestOnScreen(*engine, 2);
    float lastAlpha = 0;
    // Clearing before each step leaves the labels of one frame. The alpha must rise on each of the
    // 30 frames and stay below 1, so the fade has to last longer than half a second.
    for (int frame = 0; frame < 30; ++frame) {
        gui.clear();
        engine->step();
        ASSERT_EQ(gui.drawnLabels.size(), 5u) << "four outline copies and the label";
        for (std::size_t i = 0; i < 4; ++i) {
            const auto& outline = gui.drawnLabels[i];
            EXPECT_EQ(outline.text, prize);
            EXPECT_EQ(outline.style.color.r, 0);
            EXPECT_EQ(outline.style.color.a, 1);
            // The offsets in x and y add up to 1, so a copy lies straight beside, above or below
            // the label; a diagonal shift of one pixel would give 2.
            EXPECT_FLOAT_EQ(
                std::abs(outline.rect.x - (centre.x - 50)) + std::abs(outline.rect.y - (centre.y - 40)), 1)
                << "one pixel beside the label";
        }
        // Drawn last, so the label lies over its outline. Its 100 by 80 box is centred on the
        // chest, hence the offsets of 50 and 40.
        const auto& label = gui.drawnLabels[4];
        EXPECT_EQ(label.text, prize);
        EXPECT_NEAR(label.rect.x, centre.x - 50, 1e-3);
        EXPECT_NEAR(label.rect.y, centre.y - 40, 1e-3);
        EXPECT_EQ(label.rect.w, 100);
        EXPECT_EQ(label.rect.h, 80);
        EXPECT_EQ(label.style.fontSize, 24);
        EXPECT_EQ(label.style.color.r, 1);
        EXPECT_GT(label.style.color.a, lastAlpha) << "fading in, frame " << frame;
        EXPECT_LT(label.style.color.a, 1);
        lastAlpha = label.style.color.a;
    }

    pick(0);
    pick(1);
    // Lands inside the reveal, which runs from about one to three seconds after the last pick.
    engine->stepSeconds(1.5);
    gui.clear();
    engine->step();
    EXPECT_EQ(gui.drawnLabels.size(), 4u * 5) << "every prize, picked or not, while the board reveals";
    playUntilTheBoardCloses();
    gui.clear();
    engine->step();
    EXPECT_TRUE(gui.labels.empty());
}

// The reveal reads as a result: a second after the last pick every chest stands open where it
// stood (the chests themselves are no longer drawn), the picked ones marked, the others dimmer,
// and the picks left still on the board; all of it goes with the board.
TEST_F(PickBonus, TheRevealShowsEveryChestOpenWhereItStoodThePickedOnesMarkedAndThePicksLeft) {
    pickBonusIsNext();
    slot.BonusSpinWin();
    waitForTheBoard();
    const auto& revealed = slot.pickBoard.scene().revealed;
    ASSERT_EQ(revealed.size(), board().bonusItemInfo.size());
    auto resultShown = [&] {
        return std::any_of(revealed.begin(), revealed.end(),
                           [](const auto& c) { return c.opened->activeInTree(); });
    };
    const std::set<std::size_t> picked{0, 4, 8};
    for (const std::size_t chest : picked) pick(chest);
    // Checked at 0.95 s and again at 1.05 s, close on both sides of the one-second mark.
    engine->stepSeconds(0.95);
    EXPECT_FALSE(resultShown()) << "the picks stay as they are for a second";
    engine->stepSeconds(0.1);
    ASSERT_TRUE(resultShown());
    for (std::size_t i = 0; i < revealed.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "chest " << i);
        const platform::Node& chest = *board().bonusItemInfo[i].object;
        EXPECT_FALSE(chest.get<platform::SpriteView>()->enabled) << "the chest itself is not drawn";
        const platform::Node& opened = *revealed[i].opened;
        EXPECT_TRUE(opened.activeInTree());
        EXPECT_EQ(opened.position(), chest.position());
        EXPECT_EQ(opened.get<platform::SpriteView>()->sprite.art, slot.pickBoard.scene().openChest.art);
        const bool wasPicked = picked.count(i) == 1;
        EXPECT_EQ(revealed[i].picked->activeInTree(), wasPicked);
        // White leaves the art at full brightness, so equality with white must hold for the picked
        // chests and fail for the others.
        EXPECT_EQ(opened.get<platform::SpriteView>()->color == platform::Color::white(), wasPicked)
            << "the chests not picked are dimmer";
    }
    EXPECT_TRUE(isShown(*engine, "Bonus Picks")) << "the picks left stay readable";
    EXPECT_EQ(textOf(*engine, "Bonus Picks"), "0");
    EXPECT_FALSE(dudur::VegasDudur::shown(board().bonusInfoParent));
    // About 2.95 s after the last pick, just before the reveal ends.
    engine->stepSeconds(1.9);
    EXPECT_TRUE(resultShown()) << "for the two seconds of the reveal";
    playUntilTheBoardCloses();
    EXPECT_FALSE(resultShown());
    for (const auto& chest : revealed) EXPECT_FALSE(chest.picked->activeInTree());
}

TEST_F(PickBonus, TheWordShowsOverTheMachineThenTheBoardAndItsMusicFadeIn) {
    pickBonusIsNext();
    slot.BonusSpinWin();
    const auto* word = board().bonusText->get<platform::SpriteView>();
    engine->stepSeconds(1.5);
    EXPECT_TRUE(word->sprite) << "the word is up";
    EXPECT_TRUE(cameraOn("SlotCamera")) << "over the machine";
    // 3.7 s in all, which is 0.6 s past the word's 3.1 s: the curtain has gone from 1 to 0.4 and
    // the volume from 0 to 0.6.
    engine->stepSeconds(2.2);
    EXPECT_FALSE(word->sprite) << "and gone";
    EXPECT_TRUE(cameraOn("BonusCamera"));

    // The curtain over the board clears and the music comes in, one second for the whole way.
    auto& curtain = *board().fadeObjects.front()->get<platform::SpriteView>();
    auto& music = *board().bonusBackground->get<platform::SoundPlayer>();
    EXPECT_NEAR(curtain.color.a, 0.4f, 0.05f) << "0.6 s after the fade began";
    EXPECT_NEAR(music.volume, 0.6f, 0.05f);
    EXPECT_TRUE(music.isPlaying());
    // Now 1.1 s into the fade, past its end, so both values must rest exactly on their limits.
    engine->stepSeconds(0.5);
    EXPECT_EQ(curtain.color.a, 0);
    EXPECT_EQ(music.volume, 1);

    for (std::size_t chest = 0; chest < 3; ++chest) pick(chest);
    playUntilTheBoardCloses();
    EXPECT_FALSE(music.isPlaying());
    engine->stepSeconds(1.1);
    EXPECT_EQ(curtain.color.a, 1) << "dark again for the next visit";
}

TEST_F(PickBonus, TheOfferAcceptedDuringABonusGameWaitsForItsEnd) {
    pickBonusIsNext();
    slot.BonusSpinWin();
    ASSERT_TRUE(user.inBonusGame);
    // Starting the pick bonus has already moved the rotation on, wrapping from 5 to 1.
    ASSERT_EQ(user.bonusGame, 1);
    // The panel is forced open over the running board to bring the two together.
    slot.panels.show(PanelId::BonusSpinPanel, true);
    engine->pressKey(platform::Key::Escape);
    engine->step();
    EXPECT_TRUE(slot.panels.shown(PanelId::BonusSpinPanel))
        << "the back key accepts the offer only after the bonus";
    // An accepted offer would have moved the rotation to 2, so 1 and three untouched picks show
    // that the key did nothing.
    EXPECT_EQ(user.bonusGame, 1);
    EXPECT_EQ(slot.pickBoard.picks(), 3);

    playPickBonus(*engine);
    engine->pressKey(platform::Key::Escape);
    engine->step();
    EXPECT_FALSE(slot.panels.shown(PanelId::BonusSpinPanel));
    EXPECT_EQ(user.bonusGame, 2) << "the offer's own turn of the rotation";
}

// The simulator counts the rotation with these numbers; the profile starts a fresh install with them.
TEST_F(PickBonus, AFreshProfileStandsWhereTheRotationsRulesSay) {
    EXPECT_EQ(user.bonusGame, dudur::kFreshInstallBonusGame);
    EXPECT_EQ(user.nextBonus, dudur::kSpinsPerBonusOffer);
}

TEST_F(PickBonus, AMachineWithNoChestsOpensNoBoard) {
    // With no chest to pick the board could not be played to its end, so the machine must log the
    // reason and stay out of the bonus.
    reauthorBoard([](dudur::BonusInfo& board) { board.bonusItemInfo.clear(); });
    pickBonusIsNext();
    platform::log::Capture log;
    slot.BonusSpinWin();
    EXPECT_TRUE(log.contains("authors no chests")) << log.text();
    EXPECT_FALSE(user.inBonusGame);
    EXPECT_EQ(slot.pickBoard.picks(), 0);
    EXPECT_TRUE(slot.inputOpen()) << "the machine plays on";
}

TEST_F(PickBonus, AuthoredScatterSpinsFollowTheFirstSpinTwoThenThreeSecondsApart) {
    dudur::MachineSettings settings = slot.settings();
    settings.tempScatter = 5;
    slot.configure(settings);
    const float coins = user.coins;
    ASSERT_TRUE(spinOnce(*engine));
    // Kept now, because totalWin changes with each later spin.
    const float firstWin = slot.totalWin();
    ASSERT_TRUE(isShown(*engine, "ScatterIndicator"));
    EXPECT_EQ(textOf(*engine, "ScatterCount"), "5");
    EXPECT_EQ(user.scattersLeft, 5);
    // The authored count has moved into scattersLeft and is cleared in the settings, so the free
    // spins do not grant it again.
    EXPECT_EQ(slot.settings().tempScatter, 0);

    // The time from each stop to the next free spin's start, and what the free spins paid.
    std::vector<double> pauses;
    float won = firstWin;
    double idle = 0;
    // Waits for a sixth pause that should not come: with five free spins the loop runs its full 40
    // seconds, which shows that no extra spin follows.
    for (int frame = 0; frame < 60 * 40 && pauses.size() < 6; ++frame) {
        const bool wasSpinning = slot.isSpinning();
        engine->step();
        if (!slot.isSpinning()) idle += engine->world().frameTime();
        // A start closes the pause and resets the clock; a stop, below, adds that spin's win.
        // Comparing the state before and after the step catches each change once.
        if (!wasSpinning && slot.isSpinning()) {
            pauses.push_back(idle);
            idle = 0;
        }
        if (wasSpinning && !slot.isSpinning()) won += slot.totalWin();
    }
    ASSERT_EQ(pauses.size(), 5u) << "five free spins and no more";
    EXPECT_NEAR(pauses[0], 2.0, 0.05);
    for (std::size_t i = 1; i < pauses.size(); ++i) EXPECT_NEAR(pauses[i], 3.0, 0.05) << "spin " << i + 1;
    for (int i = 0; i < 60 * 3 && slot.isSpinning(); ++i) engine->step();
    EXPECT_FALSE(isShown(*engine, "ScatterIndicator"));
    // Coins was read before the first spin, whose stake is 9, and won holds the wins of all six
    // spins. A stake taken from any free spin would leave the balance lower.
    EXPECT_EQ(user.coins, coins - 9 + won) << "only the first spin was staked";
}

}  // namespace
