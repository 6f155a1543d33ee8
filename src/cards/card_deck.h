#pragma once
// The deck that keeps a list of cards, turns it into a pile, shuffles the pile and deals from
// its top.
#include <memory>
#include <vector>

#include "cards/card_atlas.h"
#include "cards/rules/playing_cards.h"
#include "platform/core/behaviour.h"

namespace cards {

class CardDeck : public platform::Behaviour {
public:
    struct DeckItem {
        int Count = 1;
        std::shared_ptr<CardDef> Card;
    };
    std::vector<DeckItem> m_itemList;
    std::vector<CardRef> m_cards;  // the pile; the last one is on top

    virtual void Initialize() {}
    // The pile from the list, in list order: the last item's cards end on top.
    void Reset();
    // With the game's random source.
    void Shuffle();
    // The top card, taken off the pile; none when the pile is empty.
    CardRef Pop();
};

class DeckStandard : public CardDeck {
public:
    CardAtlas* Atlas = nullptr;
    CardStock* Stock = nullptr;
    void Initialize() override;
};

}  // namespace cards
