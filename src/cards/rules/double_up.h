#pragma once
// The double-up game's rule, shared by its table and the simulator.
#include <string>

#include "cards/rules/playing_cards.h"

namespace cards {

enum class CallKind { colour, suit };

// What a right call multiplies the amount at stake by; a wrong one leaves nothing.
inline constexpr float kColourFactor = 2.0f;
inline constexpr float kSuitFactor = 4.0f;

// The choice is a colour ("red", "black") or a suit ("Heart", "Spade", "Diamond", "Club").
inline bool callWins(const CardDef& card, CallKind kind, const std::string& choice) {
    return choice == (kind == CallKind::colour ? colourOf(card.Symbol) : card.Symbol);
}

inline float factorOf(CallKind kind) { return kind == CallKind::colour ? kColourFactor : kSuitFactor; }

}  // namespace cards
