// The double-up game played from the machine, headless: a win taken to the card table, the calls,
// the joker, a loss and collecting, and what the machine credits when it is back.
#include <gtest/gtest.h>

#include <functional>

#include "cards/blackjack_scene.h"
#include "cards/card_game.h"
#include "platform/core/log.h"
#include "platform/render/components.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"
#include "scenarios/visits.h"
#include "support/pictures.h"

using namespace scenario;

namespace {

// The table's buttons, in reference pixels.
const glm::vec2 kRed{129, 531}, kBlack{351, 531};
const glm::vec2 kHeart{74, 620}, kSpade{185, 620}, kDiamond{296, 620}, kClub{407, 620};
const glm::vec2 kJoker{129, 720}, kCollect{351, 720};

glm::vec2 suitButton(const std::string& suit) {
    if (suit == "Heart") return kHeart;
    if (suit == "Spade") return kSpade;
    if (suit == "Diamond") return kDiamond;
    return kClub;
}

cards::CardGame& table(platform::Engine& engine) {
    return *engine.world().find("Table")->get<cards::CardGame>();
}

bool atTheTable(platform::Engine& engine) { return engine.world().sceneName() == cards::kSceneName; }

// A fresh game whose first winning spin was taken to the card table.
struct Visit {
    TempDir dir;
    std::unique_ptr<platform::Engine> engine = startGame(dir.path());
    float balance = 0;  // before the stake left
    float stake = 0;

    Visit() {
        platform::log::setEcho(false);
        if (!spinUntilAWin(*engine)) return;
        balance = player(*engine).coins;
        stake = machine(*engine).totalWin();
        engine->click(leaderboardButton(*engine));
        for (int i = 0; i < 10 && !atTheTable(*engine); ++i) engine->step();
        engine->step();
    }
    cards::CardGame& game() { return table(*engine); }
    const cards::CardDef& next() { return *game().Deck->m_cards.back(); }
    void click(glm::vec2 at) {
        engine->click(at);
        engine->step();
    }
    // The call that the next card makes right, or wrong; the pile is there once the first card is dealt.
    glm::vec2 colourCall(bool right) {
        const bool red = cards::colourOf(next().Symbol) == "red";
        return red == right ? kRed : kBlack;
    }
    std::string shownAmount() { return textOf(*engine, "WinCoinsText"); }
    // Plays until the machine is back and has counted what it credited.
    bool backAtTheMachine() {
        for (int i = 0; i < 60 * 3 && atTheTable(*engine); ++i) engine->step();
        if (atTheTable(*engine)) return false;
        engine->stepSeconds(4);
        return true;
    }
};

}  // namespace

TEST(DoubleUp, AWinIsTheStakeAndRightCallsDoubleAndQuadrupleItUntilCollected) {
    Visit visit;
    ASSERT_GT(visit.stake, 0);
    ASSERT_TRUE(atTheTable(*visit.engine));
    EXPECT_EQ(player(*visit.engine).coins, visit.balance - visit.stake);
    EXPECT_EQ(visit.shownAmount(), platform::fixedNoDecimals(visit.stake));
    RecordingAudio audio(*visit.engine);

    // The first-run joker charge: a sure double, spent and kept with the amount it doubled.
    ASSERT_EQ(player(*visit.engine).jokerBr, 1);
    visit.click(kJoker);
    EXPECT_EQ(player(*visit.engine).jokerBr, 0);
    EXPECT_EQ(visit.engine->store().getInt("JokerBr"), 0);
    EXPECT_EQ(textOf(*visit.engine, "JokerBr"), "0");
    EXPECT_EQ(visit.game().coins, visit.stake * 2);
    EXPECT_EQ(visit.game().m_dealer.size(), 1u);
    EXPECT_EQ(visit.game().Deck->m_cards.size(), 51u);

    visit.click(visit.colourCall(true));
    EXPECT_EQ(visit.game().coins, visit.stake * 4);
    visit.click(suitButton(visit.next().Symbol));
    EXPECT_EQ(visit.game().coins, visit.stake * 16);
    EXPECT_EQ(visit.shownAmount(), platform::fixedNoDecimals(visit.stake * 16));
    EXPECT_EQ(audio.timesPlayed("card_win"), 3);
    // A killed run gives back the amount as it stands after the last call.
    EXPECT_EQ(visit.engine->store().getFloat("PendingVisitCoins"), visit.stake * 16);

    // The row: the n-th card lands at x = s × (n − 1) × 0.5 − 2, one in front of the other.
    visit.engine->stepSeconds(0.6);
    const auto& row = visit.game().m_dealer;
    const float s = visit.game().deckPlane->localScale.x;
    ASSERT_EQ(row.size(), 3u);
    for (std::size_t n = 0; n < row.size(); ++n) {
        const auto f = static_cast<float>(n);
        EXPECT_EQ(row[n]->position(), glm::vec3(s * f * 0.5f - 2, 2.5f, -0.01f * f)) << "card " << n;
    }

    visit.click(kCollect);
    ASSERT_TRUE(visit.backAtTheMachine());
    EXPECT_EQ(player(*visit.engine).coins, visit.balance - visit.stake + visit.stake * 16);
    EXPECT_EQ(visit.engine->store().getInt("PendingVisit"), 0);
}

// A joker's card is dealt like a called one: to the next place of the row, in front of the last
// card and a step to its right, so the last card's corner still shows.
TEST(DoubleUp, AJokersCardLandsAtTheNextPlaceAndLeavesTheLastCardsCornerInView) {
    Visit visit;
    ASSERT_TRUE(atTheTable(*visit.engine));
    player(*visit.engine).jokerBr = 4;
    // The first card comes by a joker: a call needs the pile, which the first deal shuffles.
    const char* const actions[] = {"joker", "call", "joker", "joker", "call", "joker"};
    for (const std::string action : actions) {
        visit.click(action == "joker" ? kJoker : visit.colourCall(true));
        visit.engine->stepSeconds(0.6);
    }
    const auto& row = visit.game().m_dealer;
    ASSERT_EQ(row.size(), std::size(actions));
    const float s = visit.game().deckPlane->localScale.x;
    for (std::size_t n = 1; n < row.size(); ++n) {
        SCOPED_TRACE(testing::Message() << "card " << n << ", dealt by a " << actions[n]);
        const glm::vec3 last = row[n - 1]->position(), card = row[n]->position();
        EXPECT_FLOAT_EQ(card.x - last.x, s * 0.5f);
        EXPECT_EQ(card.y, last.y);
        EXPECT_LT(card.z, last.z) << "in front";
    }
}

// The row and the deck on the felt: the felt's inside (the table art's 16..464 × 178..472) holds
// the deck and the first fifteen cards of a visit, each of them wholly.
TEST(DoubleUp, TheDeckAndFifteenCardsOfTheRowLieWhollyOnTheFelt) {
    Visit visit;
    ASSERT_TRUE(atTheTable(*visit.engine));
    visit.click(kJoker);
    for (int n = 1; n < 15; ++n) visit.click(visit.colourCall(true));
    visit.engine->stepSeconds(0.6);
    const auto* eye = visit.game().Camera->get<platform::Camera>();
    const platform::Display& display = visit.engine->display();
    auto onFelt = [&](const platform::Node& card) {
        const glm::vec2 half = card.get<cards::Card>()->Definition->Stock->Size * 0.5f;
        for (const glm::vec2 corner : {glm::vec2(-half.x, half.y), half, glm::vec2(half.x, -half.y), -half}) {
            const glm::vec3 at = glm::vec3(card.localToWorld() * glm::vec4(corner, 0, 1));
            const glm::vec2 p = display.toReference(eye->toScreen(at, display));
            if (p.x < 16 || p.x > 464 || p.y < 178 || p.y > 472) return false;
        }
        return true;
    };
    const auto& row = visit.game().m_dealer;
    ASSERT_EQ(row.size(), 15u);
    for (std::size_t n = 0; n < row.size(); ++n) EXPECT_TRUE(onFelt(*row[n])) << "card " << n;
    visit.engine->world().forEachNode([&](platform::Node& node) {
        if (node.name == "DeckCard") {
            EXPECT_TRUE(onFelt(node)) << "the deck";
        }
    });
}

// A right call is seen and heard: the new amount springs up from the stake's plate and settles,
// and the win's sound plays.
TEST(DoubleUp, ARightCallsNewAmountSpringsUpWithItsSound) {
    Visit visit;
    ASSERT_TRUE(atTheTable(*visit.engine));
    visit.click(kJoker);
    visit.engine->stepSeconds(0.6);
    RecordingAudio audio(*visit.engine);
    const platform::NodeRef& amount = visit.game().WinCoinsText;
    EXPECT_EQ(amount->localScale.x, 1.0f);
    visit.click(visit.colourCall(true));
    float largest = 0;
    for (int frame = 0; frame < 30; ++frame) {
        largest = std::max(largest, amount->localScale.x);
        visit.engine->step();
    }
    EXPECT_GT(largest, 1.2f);
    EXPECT_EQ(amount->localScale, glm::vec3(1.0f)) << "settled";
    EXPECT_EQ(audio.timesPlayed("card_win"), 1);
    EXPECT_EQ(visit.shownAmount(), platform::fixedNoDecimals(visit.stake * 4));
}

TEST(DoubleUp, AWrongCallShowsNoWinAndGoesBackWithNothingAfterTwoSecondsOrAtTheNextPress) {
    for (const bool pressAgain : {false, true}) {
        SCOPED_TRACE(pressAgain ? "a press during the two seconds" : "waiting");
        Visit visit;
        ASSERT_TRUE(atTheTable(*visit.engine));
        RecordingAudio audio(*visit.engine);
        visit.click(kJoker);  // the first card, and a pile to see the next card of
        visit.click(visit.colourCall(false));
        EXPECT_TRUE(visit.game().lose);
        EXPECT_EQ(visit.game().coins, 0);
        EXPECT_TRUE(visit.engine->world().find("WinDealerText")->isActive());
        EXPECT_FALSE(visit.engine->world().find("WinCoinsText")->isActive());
        EXPECT_EQ(audio.timesPlayed("card_lose"), 1);
        EXPECT_EQ(visit.engine->store().getFloat("PendingVisitCoins"), 0.0f);
        if (pressAgain) {
            visit.click(kRed);  // collects at once, dealing nothing
            visit.engine->step();
            EXPECT_FALSE(atTheTable(*visit.engine));
        } else {
            visit.engine->stepSeconds(1.9);
            EXPECT_TRUE(atTheTable(*visit.engine));
            visit.engine->stepSeconds(0.15);
            EXPECT_FALSE(atTheTable(*visit.engine));
        }
        ASSERT_TRUE(visit.backAtTheMachine());
        EXPECT_EQ(player(*visit.engine).coins, visit.balance - visit.stake);
    }
}

TEST(DoubleUp, CollectingAtOnceOrGoingBackReturnsTheStake) {
    for (const bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "the back key" : "COLLECT");
        Visit visit;
        ASSERT_TRUE(atTheTable(*visit.engine));
        if (backKey) {
            visit.engine->pressKey(platform::Key::Escape);
            visit.engine->step();
        } else {
            visit.click(kCollect);
        }
        ASSERT_TRUE(visit.backAtTheMachine());
        EXPECT_EQ(player(*visit.engine).coins, visit.balance);
    }
}

TEST(DoubleUp, FiveJokersAVisitTheFifthStillDoublesAndWithoutAChargeTheJokerDoesNothing) {
    Visit visit;
    ASSERT_TRUE(atTheTable(*visit.engine));
    profile::UserData& user = player(*visit.engine);
    user.jokerBr = 0;
    visit.click(kJoker);
    EXPECT_EQ(user.jokerBr, 0);
    EXPECT_TRUE(visit.game().m_dealer.empty());
    EXPECT_EQ(visit.game().coins, visit.stake);

    user.jokerBr = 7;
    for (int use = 1; use <= 5; ++use) visit.click(kJoker);
    EXPECT_EQ(user.jokerBr, 2);
    EXPECT_EQ(visit.game().coins, visit.stake * 32);
    EXPECT_EQ(visit.game().m_dealer.size(), 5u);
    EXPECT_FALSE(visit.game().JokerButton->get<platform::UiButton>()->interactable);
    EXPECT_TRUE(visit.game().MessageJokerPanel->isActive());
    visit.click(kJoker);  // the button is off
    EXPECT_EQ(user.jokerBr, 2);
    visit.engine->stepSeconds(5.1);
    EXPECT_FALSE(visit.game().MessageJokerPanel->isActive());
    EXPECT_EQ(visit.engine->store().getInt("JokerBr"), 2);
}

TEST(DoubleUp, AfterTheWholeDeckNoCardIsDealtAndACallIsComparedWithTheLastCard) {
    Visit visit;
    ASSERT_TRUE(atTheTable(*visit.engine));
    visit.click(kJoker);
    while (!visit.game().Deck->m_cards.empty()) visit.click(visit.colourCall(true));
    ASSERT_EQ(visit.game().m_dealer.size(), 52u);
    const std::string last = visit.game().lastCard->Definition->Symbol;
    const float before = visit.game().coins;
    visit.click(suitButton(last));
    EXPECT_EQ(visit.game().m_dealer.size(), 52u);
    EXPECT_EQ(visit.game().coins, before * 4);
    EXPECT_FALSE(visit.game().lose);
}

// The table as the player sees it: a card in the air turning over, then the row face up.
TEST(DoubleUp, TheTableMidDealAndAfterACallLooksFinished) {
    Visit visit;
    ASSERT_TRUE(atTheTable(*visit.engine));
    visit.click(kJoker);
    visit.engine->stepSeconds(0.6);
    visit.click(visit.colourCall(true));
    visit.engine->stepSeconds(0.6);
    visit.click(suitButton(visit.next().Symbol));
    visit.engine->stepSeconds(0.25);
    const std::string mid = shotPath(visit.dir, "double_up_mid_deal.png");
    ASSERT_TRUE(visit.engine->screenshot(mid));
    visit.engine->stepSeconds(0.4);
    const std::string after = shotPath(visit.dir, "double_up_after_call.png");
    ASSERT_TRUE(visit.engine->screenshot(after));
    const platform::Display& display = visit.engine->display();
    // The first card of the row rests face up on the felt: its cream paper left of the next card.
    const Rgb paper = meanAt(display, after, 56, 300, 12, 40);
    EXPECT_GT(paper.r, 200) << paper.r << " " << paper.g << " " << paper.b;
    EXPECT_GT(paper.b, 170);
    // The felt around the row in its gold rim.
    EXPECT_TRUE(gold(meanAt(display, after, 9, 300, 5, 40)));
    const Rgb felt = meanAt(display, after, 300, 440, 60, 12);
    EXPECT_GT(felt.b, felt.r);
    // Mid-deal the third card is in the air over the felt, nearer than the row, between the deck and its
    // place.
    const Rgb air = meanAt(display, mid, 180, 300, 30, 30);
    const Rgb rest = meanAt(display, after, 180, 300, 30, 30);
    EXPECT_NE(air.r, rest.r);
}
