/*
 * Turns a list of card definitions into a pile and deals from it. Initialize fills the list, Reset
 * rebuilds the pile from it, Shuffle mixes the pile and Pop takes from its back. Pile entries
 * share the list's definitions rather than copying them.
 */
#include "cards/card_deck.h"

#include <utility>

#include "platform/core/log.h"
#include "platform/core/services.h"

namespace cards {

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
        // A Count of 3 puts three pointers to one definition in the pile; zero or a negative count
        // adds nothing.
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
