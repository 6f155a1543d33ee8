#pragma once
// What one playing card shows, the standard 52 and the game's shuffle of a pile of them.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/random.h"

namespace cards {

// Where a card's faces are drawn from; only the table knows them.
class CardAtlas;
class CardStock;

struct CardDef {
    CardDef() = default;
    CardDef(CardAtlas* atlas, CardStock* stock, std::string text, std::string symbol, int pattern)
        : Atlas(atlas), Stock(stock), Text(std::move(text)), Symbol(std::move(symbol)), Pattern(pattern) {}

    CardAtlas* Atlas = nullptr;
    CardStock* Stock = nullptr;
    std::string Text;    // the rank's shape: "A", "2" … "10", "J", "Q", "K"
    std::string Symbol;  // the suit's shape: "Heart", "Spade", "Diamond" or "Club"
    int Pattern = 0;     // the pip layout, 1 to 10; 0 for none
    std::string Image;   // a court card's picture; empty for pip cards
    bool FullImage = false;
};

// "red" for hearts and diamonds, "black" for the rest.
std::string colourOf(const std::string& symbol);

using CardRef = std::shared_ptr<const CardDef>;

// The pile shuffled in place: every position in turn swaps with a partner drawn from the whole
// pile, not only from the positions still to come. The game's own rule, kept as it is.
void shufflePile(std::vector<CardRef>& pile, platform::Random& random);

// The 52 cards, hearts ace to king, then spades, diamonds and clubs.
std::vector<std::shared_ptr<CardDef>> standardCards(CardAtlas* atlas, CardStock* stock);

}  // namespace cards
