// The card records, the deck and its shuffle, the atlas lookup and the stock's validation.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cards/card_art.h"
#include "cards/card_deck.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/world.h"

using namespace cards;

namespace {

struct Table {
    platform::Services services;
    platform::World world{services};
    Table() { platform::log::setEcho(false); }
};

std::string nameOf(const CardRef& card) { return card ? card->Text + " " + card->Symbol : "none"; }

}  // namespace

TEST(Deck, TheStandardDeckDealsFromTheKingOfClubsDownToTheAceOfHeartsThenNothing) {
    Table table;
    auto& deck = table.world.create("Deck").add<DeckStandard>();
    deck.Initialize();
    ASSERT_EQ(deck.m_itemList.size(), 52u);
    EXPECT_TRUE(deck.m_cards.empty());  // the pile comes with the next reset
    deck.Reset();
    ASSERT_EQ(deck.m_cards.size(), 52u);
    std::vector<CardRef> dealt;
    for (int i = 0; i < 52; ++i) dealt.push_back(deck.Pop());
    EXPECT_EQ(nameOf(dealt.front()), "K Club");
    EXPECT_EQ(nameOf(dealt.back()), "A Heart");
    EXPECT_EQ(deck.Pop(), nullptr);
    EXPECT_TRUE(deck.m_cards.empty());
    for (const CardRef& card : dealt) {
        const bool court = card->Text == "J" || card->Text == "Q" || card->Text == "K";
        EXPECT_EQ(card->Pattern == 0, court) << nameOf(card);
        EXPECT_EQ(card->Image.empty(), !court) << nameOf(card);
        // Court cards have pattern 0 and a picture; the others have a pattern equal to their rank,
        // with the ace as 1. The ace is picked out first because stoi cannot read a letter.
        if (!court) {
            EXPECT_EQ(card->Pattern, card->Text == "A" ? 1 : std::stoi(card->Text)) << nameOf(card);
        }
    }
    // Hearts are dealt last, king to ace at 39 to 51, so the jack is eleventh from the end, at 41.
    EXPECT_EQ(dealt[52 - 11]->Image, "H-Jack");
}

TEST(Deck, CountsPutThatManyCopiesAndABadCountIsNamed) {
    Table table;
    auto& deck = table.world.create("Shoe").add<CardDeck>();
    auto card = [](const char* text) { return std::make_shared<CardDef>(nullptr, nullptr, text, "Club", 2); };
    // One entry for each case: three copies, none, a negative count, a missing card and an
    // ordinary one. The pile must come out as 2, 2, 2, 5, and the two bad entries are named by
    // their index in this list.
    deck.m_itemList = {{3, card("2")}, {0, card("3")}, {-2, card("4")}, {1, nullptr}, {1, card("5")}};
    platform::log::Capture log;
    deck.Reset();
    std::vector<std::string> pile;
    for (const CardRef& c : deck.m_cards) pile.push_back(c->Text);
    EXPECT_EQ(pile, (std::vector<std::string>{"2", "2", "2", "5"}));
    EXPECT_EQ(deck.m_cards[0], deck.m_cards[2]);  // the same definition, not copies
    EXPECT_TRUE(
        log.contains("CardDeck Shoe: m_itemList[2].Count -2 is negative; it puts no card in the pile"))
        << log.text();
    EXPECT_TRUE(log.contains("m_itemList[3].Card is not set")) << log.text();
}

TEST(Deck, TheShuffleSwapsEachPlaceWithAnyPlaceAndSoFavoursSomeOrders) {
    // A fixed seed gives the same draws on each run, so the statistical check below cannot pass
    // one time and fail the next.
    platform::Random random(11);
    std::vector<CardRef> empty;
    shufflePile(empty, random);
    EXPECT_TRUE(empty.empty());
    std::vector<CardRef> one{std::make_shared<CardDef>()};
    const CardRef only = one[0];
    shufflePile(one, random);
    EXPECT_EQ(one, std::vector<CardRef>{only});

    // Three cards: 27 equally likely draw sequences fall on 6 orders, three of them 5 times and three
    // 4 times. An unbiased shuffle would give each order 1/6.
    std::vector<int> start{0, 1, 2};
    std::map<std::vector<int>, int> ways;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            for (int c = 0; c < 3; ++c) {
                std::vector<int> order = start;
                // These swaps stand for what shufflePile should do: each place in turn is swapped
                // with one drawn from all three, itself included. Draws of 0, 0, 0 turn 0 1 2 into
                // 1 0 2 and then into 2 0 1.
                std::swap(order[0], order[static_cast<std::size_t>(a)]);
                std::swap(order[1], order[static_cast<std::size_t>(b)]);
                std::swap(order[2], order[static_cast<std::size_t>(c)]);
                ++ways[order];
            }
    std::vector<CardRef> cards{std::make_shared<CardDef>(), std::make_shared<CardDef>(),
                               std::make_shared<CardDef>()};
    std::map<std::vector<int>, int> seen;
    constexpr int kShuffles = 270000;
    for (int n = 0; n < kShuffles; ++n) {
        // Each shuffle starts from the same order; going on from the last pile would even out the
        // bias that is being measured.
        std::vector<CardRef> pile = cards;
        shufflePile(pile, random);
        std::vector<int> order;
        // The cards are told apart by pointer, since the three definitions have the same contents.
        for (const CardRef& c : pile)
            order.push_back(static_cast<int>(std::find(cards.begin(), cards.end(), c) - cards.begin()));
        ++seen[order];
    }
    ASSERT_EQ(seen.size(), 6u);
    // The expected shares are 5/27 = 0.185 and 4/27 = 0.148, each about 0.0185 away from an even
    // 1/6. The tolerance is well under that, so an unbiased shuffle would fail, yet it is some
    // five times the usual spread by chance over this many shuffles.
    for (const auto& [order, count] : ways)
        EXPECT_NEAR(static_cast<double>(seen[order]) / kShuffles, count / 27.0, 0.004)
            << order[0] << order[1] << order[2];
}

TEST(Atlas, LookupIsExactAndTheFirstOfTwoWins) {
    Table table;
    auto& atlas = table.world.create("Atlas").add<CardAtlas>();
    atlas.ShapeList = {
        {"", {}, {0, 0}, {1, 1}}, {"Heart", {}, {0, 0}, {0.5f, 0.5f}}, {"Heart", {}, {0.5f, 0.5f}, {1, 1}}};
    // An empty id finds nothing although the list holds a shape with one, so an unset name cannot
    // match by accident.
    EXPECT_EQ(atlas.FindById(""), nullptr);
    ASSERT_NE(atlas.FindById("Heart"), nullptr);
    EXPECT_EQ(atlas.FindById("Heart")->Max, glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(atlas.FindById("heart"), nullptr);
    // Refers into ShapeList, so it is not to be used once the list is replaced below.
    const CardShape& shape = atlas.ShapeList[1];
    EXPECT_EQ(shape.UV0(), glm::vec2(0, 0.5f));
    EXPECT_EQ(shape.UV2(), glm::vec2(0.5f, 0));

    // The game's own atlas has every shape the deck and the stock name.
    atlas.ShapeList = standardShapes();
    auto& stock = table.world.create("Stock").add<CardStock>();
    setUpStandardStock(stock);
    for (const std::string& id : {stock.Paper, stock.Back}) EXPECT_NE(atlas.FindById(id), nullptr) << id;
    for (const auto& card : standardCards(&atlas, &stock)) {
        EXPECT_NE(atlas.FindById(card->Text), nullptr) << card->Text;
        EXPECT_NE(atlas.FindById(card->Symbol), nullptr) << card->Symbol;
        // Number cards have no image, and looking up the empty id would give null.
        if (!card->Image.empty()) {
            EXPECT_NE(atlas.FindById(card->Image), nullptr) << card->Image;
        }
    }
}

TEST(Stock, ValidationRaisesSizesTrimsCornersAndNamesWhatIsMissing) {
    Table table;
    auto& stock = table.world.create("Stock").add<CardStock>();
    stock.Paper = "Paper";
    stock.Back = "Back";
    {
        platform::log::Capture log;
        stock.Size = {0, -1};
        stock.Validate();
        EXPECT_EQ(stock.Size, glm::vec2(0.01f, 0.01f));
        EXPECT_TRUE(log.contains("CardStock: Size.y -1 is below the smallest card side")) << log.text();
    }
    stock.Size = {2, 3};
    stock.Smooth = 2;
    stock.CornerSize = 1;
    stock.Validate();
    // A corner of 1 on this 2 by 3 card is cut to 0.5, a quarter of the shorter side.
    EXPECT_FLOAT_EQ(stock.CornerSize, 0.5f);
    EXPECT_EQ(stock.Smooth, 2);
    stock.CornerSize = 0.02f;
    stock.Validate();
    // A corner of 0.02 is too small to round, so its points are dropped; at 0.5 they were kept.
    EXPECT_EQ(stock.Smooth, 0);

    stock.Paper.clear();
    stock.Back.clear();
    // The first capture ended with its block, so this one sees the last validation alone, where a
    // missing paper is named and a missing back is not.
    platform::log::Capture log;
    stock.Validate();
    EXPECT_TRUE(log.contains("Paper must be set to a valid shape from your atlas.")) << log.text();
    EXPECT_FALSE(log.contains("Back must be set")) << log.text();
}

// Validate gives the first fault as text, or nullopt when it finds none. Each step mends the fault
// just named, so that the next one shows.
TEST(AtlasDescription, ValidationNamesTheFirstFieldThatIsWrong) {
    Table table;
    auto& desc = table.world.create("Desc").add<AtlasDesc>();
    auto& atlas = table.world.create("Atlas").add<CardAtlas>();
    const std::string art = ZORVELLA_TEST_ART;
    EXPECT_EQ(desc.Validate(art), "Atlas property is not set.");
    desc.Atlas = &atlas;
    EXPECT_EQ(desc.Validate(art), "List of shapes is empty.");
    desc.List = {{"Heart", {"cards/atlas.svg", {128, 128}}, 2}, {"Spade", {}, 2}};
    EXPECT_EQ(desc.Validate(art), "List[1].Image is not set.");
    desc.List[1].Image = {"cards/no_such_art.svg", {128, 128}};
    EXPECT_EQ(desc.Validate(art), "List[1].Image names a missing image: cards/no_such_art.svg");
    desc.List[1].Image = {"cards/atlas.svg", {128, 128}};
    EXPECT_EQ(desc.Validate(art), std::nullopt);
}
