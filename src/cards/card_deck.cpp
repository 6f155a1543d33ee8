#include "cards/card_deck.h"

#include <utility>

#include "platform/core/log.h"
#include "platform/core/services.h"

namespace cards {

std::string colourOf(const std::string& symbol) {
    return symbol == "Heart" || symbol == "Diamond" ? "red" : "black";
}

void shufflePile(std::vector<CardRef>& pile, platform::Random& random) {
    const int n = static_cast<int>(pile.size());
    for (int i = 0; i < n; ++i) {
        const int j = random.rangeInt(0, n - 1);
        if (j != i) std::swap(pile[static_cast<std::size_t>(i)], pile[static_cast<std::size_t>(j)]);
    }
}

std::vector<std::shared_ptr<CardDef>> standardCards(CardAtlas* atlas, CardStock* stock) {
    struct Suit {
        const char* name;
        const char* prefix;
    };
    static constexpr Suit kSuits[] = {{"Heart", "H-"}, {"Spade", "S-"}, {"Diamond", "D-"}, {"Club", "C-"}};
    static constexpr const char* kPipRanks[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    static constexpr std::pair<const char*, const char*> kCourts[] = {
        {"J", "Jack"}, {"Q", "Queen"}, {"K", "King"}};
    std::vector<std::shared_ptr<CardDef>> cards;
    for (const Suit& suit : kSuits) {
        for (int pattern = 1; pattern <= 10; ++pattern)
            cards.push_back(
                std::make_shared<CardDef>(atlas, stock, kPipRanks[pattern - 1], suit.name, pattern));
        for (const auto& [text, court] : kCourts) {
            auto card = std::make_shared<CardDef>(atlas, stock, text, suit.name, 0);
            card->Image = std::string(suit.prefix) + court;
            cards.push_back(std::move(card));
        }
    }
    return cards;
}

void CardDeck::Reset() {
    m_cards.clear();
    for (std::size_t i = 0; i < m_itemList.size(); ++i) {
        const DeckItem& item = m_itemList[i];
        if (!item.Card) {
            platform::log::warning("CardDeck " + node().name + ": m_itemList[" + std::to_string(i) +
                                "].Card is not set; it puts no card in the pile");
            continue;
        }
        if (item.Count < 0)
            platform::log::warning("CardDeck " + node().name + ": m_itemList[" + std::to_string(i) + "].Count " +
                                std::to_string(item.Count) + " is negative; it puts no card in the pile");
        for (int copy = 0; copy < item.Count; ++copy) m_cards.push_back(item.Card);
    }
}

void CardDeck::Shuffle() { shufflePile(m_cards, *services().random); }

CardRef CardDeck::Pop() {
    if (m_cards.empty()) return nullptr;
    CardRef top = std::move(m_cards.back());
    m_cards.pop_back();
    return top;
}

void DeckStandard::Initialize() {
    platform::log::debug("Atlas = " + (Atlas != nullptr ? Atlas->node().name : std::string("(none)")));
    m_itemList.clear();
    for (auto& card : standardCards(Atlas, Stock)) m_itemList.push_back(DeckItem{1, std::move(card)});
}

}  // namespace cards
