// The memory scene played through presses on its cards: the end on the third copy, the reveal,
// the presses it ignores, the back button and a board it refuses.
#include <gtest/gtest.h>

#include "memory/memory_play.h"
#include "platform/core/log.h"
#include "scenarios/scenario.h"

namespace {

using namespace memoryplay;

// A picture's place in this list is its cardnumber, so withPicture(0) finds the tens,
// withPicture(1) the twenties and withPicture(2) the fifties.
constexpr const char* kTenTwentyFifty = R"({"cards": 9, "pictures": [
    {"art": "memory/cherry.svg", "value": 10}, {"art": "memory/bell.svg", "value": 20},
    {"art": "memory/crown.svg", "value": 50}]})";

// A test that wants its own board makes its BoardAssets before calling open(), because that object
// redirects the assets folder. The data folder is declared before the engine and so outlives it.
struct MemoryScene : ::testing::Test {
    TempDir data;
    std::unique_ptr<platform::Engine> engine;

    // A second call replaces the engine with a new one on the same data folder.
    void open() {
        engine = scenario::openGame(data.str());
        engine->world().loadScene(sceneName(*engine));
        engine->step();
    }
    // Finds cards by picture, so that a test need not know where the shuffle put them.
    std::vector<memory::MemoryCard*> withPicture(int picture) {
        std::vector<memory::MemoryCard*> found;
        for (memory::MemoryCard* card : cards(*engine))
            if (card->cardnumber == picture) found.push_back(card);
        return found;
    }
    bool ended() { return engine->world().find("EndText")->isActive(); }
};

TEST_F(MemoryScene, TwoFiftiesATenAndTheThirdFiftyWinFiftyAndTheRestIsRevealedDimmed) {
    BoardAssets board(kTenTwentyFifty);
    open();
    // Stops here if the board is wrong, before cards are picked by index below.
    ASSERT_EQ(cards(*engine).size(), 9u);
    EXPECT_EQ(logic(*engine).setsofcards, 3);
    const auto fifties = withPicture(2);
    const auto tens = withPicture(0);
    clickCard(*engine, *fifties[0]);
    clickCard(*engine, *fifties[1]);
    clickCard(*engine, *tens[0]);
    EXPECT_FALSE(ended()) << "two of a picture face up do not end the game";
    platform::log::Capture log;
    platform::log::setDebug(true);  // the tally is the developer's line
    clickCard(*engine, *fifties[2]);
    platform::log::setDebug(false);
    ASSERT_TRUE(ended());
    EXPECT_TRUE(log.contains("Game has ended, number of tries: 4")) << log.text();
    EXPECT_EQ(engine->world().find("YouWinText")->get<platform::TextView>()->text, "50 coins");
    EXPECT_EQ(handoff::MemoryScore().getCoins(), 50);
    for (memory::MemoryCard* card : cards(*engine)) EXPECT_EQ(card->winner, card->cardnumber == 2);
    EXPECT_FALSE(onCamera<memory::ClickController>(*engine).enabled);

    // The face-down cards turn one by one, 0.3 s apart, starting 1 s after the end.
    std::vector<memory::MemoryCard*> faceDown;
    // Collected before any frame of the reveal runs. Four of the nine cards were pressed, which
    // leaves five.
    for (memory::MemoryCard* card : cards(*engine))
        if (!card->selected) faceDown.push_back(card);
    ASSERT_EQ(faceDown.size(), 5u);
    // -1 means not seen turning yet. Only the first frame is kept, since an animation goes on
    // playing for several.
    std::vector<int> turnedAtFrame(faceDown.size(), -1);
    // At 60 frames a second the fifth card turns at frame 60 + 4 * 18 = 132, so 180 frames cover
    // the whole reveal.
    for (int frame = 1; frame <= 60 * 3; ++frame) {
        engine->step();
        for (std::size_t i = 0; i < faceDown.size(); ++i)
            if (turnedAtFrame[i] < 0 && faceDown[i]->node().get<platform::FrameAnimation>()->isPlaying())
                turnedAtFrame[i] = frame;
    }
    for (std::size_t i = 0; i < faceDown.size(); ++i) {
        SCOPED_TRACE(i);
        // 0.3 s is 18 frames: the cards turn at about 60, 78, 96, 114 and 132, with one frame
        // allowed either way.
        EXPECT_NEAR(turnedAtFrame[i], 60 + 18 * static_cast<int>(i), 1);
        EXPECT_EQ(faceDown[i]->node().get<platform::SpriteView>()->sprite.art, "memory/card_face.svg");
    }
    const auto dimmed = [](const memory::MemoryCard* card) {
        return card->picture->get<platform::SpriteView>()->color.a == 0.5f;
    };
    EXPECT_TRUE(dimmed(tens[0])) << "the ten turned before the end is greyed with the others";
    for (const memory::MemoryCard* card : fifties) {
        EXPECT_FALSE(dimmed(card));
        EXPECT_TRUE(card->glow->isActive());
    }
}

// The counters show what was ignored: three presses, one of them on a new card, leave one try and
// one open card. The other two tens then end the game at three tries.
TEST_F(MemoryScene, ASecondPressOnACardAPressBesideThemAndPressesAfterTheEndChangeNothing) {
    BoardAssets board(kTenTwentyFifty);
    open();
    const auto tens = withPicture(0);
    clickCard(*engine, *tens[0]);
    clickCard(*engine, *tens[0]);
    engine->click({240, 40});  // the title
    engine->step();
    EXPECT_EQ(logic(*engine).nroftries, 1);
    EXPECT_EQ(logic(*engine).cardsOpen, 1);
    clickCard(*engine, *tens[1]);
    clickCard(*engine, *tens[2]);
    ASSERT_TRUE(ended());
    // Nine presses step nine frames, far short of the 1 s before the reveal, so a twenty found
    // turned below could only have been turned by a press.
    for (memory::MemoryCard* card : cards(*engine)) clickCard(*engine, *card);
    EXPECT_EQ(logic(*engine).nroftries, 3);
    EXPECT_EQ(handoff::MemoryScore().getCoins(), 10);
    EXPECT_EQ(withPicture(1)[0]->selected, false);
}

// Plays the real assets' board, whose prizes the test does not know, so it only rules out a prize
// of nothing.
TEST_F(MemoryScene, TheBackKeyLeavesOnlyOnceThePrizeIsShownAsTheBackButtonDoes) {
    open();
    engine->pressKey(platform::Key::Escape);
    engine->stepSeconds(0.1);
    ASSERT_TRUE(inMemoryGame(*engine)) << "the game cannot be left before it is won";
    const std::string prize = playThrough(*engine);
    EXPECT_NE(prize, "0 coins");
    engine->pressKey(platform::Key::SystemBack);
    engine->stepSeconds(0.1);
    EXPECT_EQ(engine->world().sceneName(), handoff::DefData::mainScene);

    // The back key has already left the scene, so the button needs a game of its own, won again
    // before it is pressed.
    open();
    playThrough(*engine);
    clickBack(*engine);
    engine->step();
    EXPECT_EQ(engine->world().sceneName(), handoff::DefData::mainScene);
}

// Three pictures with three copies each make 9 cards, not 12. The capture starts before open(), as
// the board is refused while the scene is being opened.
TEST_F(MemoryScene, ABoardThatItsPicturesDoNotFillGoesBackToTheMachineWithOneLine) {
    BoardAssets board(R"({"cards": 12, "pictures": [{"art": "memory/cherry.svg", "value": 10},
        {"art": "memory/bell.svg", "value": 20}, {"art": "memory/crown.svg", "value": 50}]})");
    platform::log::Capture log;
    open();
    // One more frame lets the change back to the main scene take place.
    engine->step();
    EXPECT_EQ(engine->world().sceneName(), handoff::DefData::mainScene);
    EXPECT_TRUE(log.contains("MemoryGame.json: pictures: 3 pictures make 9 cards, but the board holds 12"))
        << log.text();
}

}  // namespace
