#pragma once
// What the prize table pays, in words and pictures taken from the machine's own symbol table:
// the rows of the paytable screen and the win ticker's account of a paying line.
#include <array>
#include <span>
#include <string>

#include "dudur/machine/machine.h"

namespace dudur {

// A position of a row's example where any symbol but a paying one stands.
inline constexpr int kAnyOther = kNoSymbol;

// The symbols a paytable row shows: three of its symbol, a group's members in turn, or the
// cherries followed by kAnyOther.
std::array<int, kNumReels> rowExample(const PrizeRow& row);

// "3 × Red Seven", "Any 3 Bars", "1 × Cherry": the row as the paytable names it, with the names
// of the symbol table.
std::string rowLabel(const PrizeRow& row, std::span<const std::string> names);

// What paid on a line that won with the row prizeRow of kPrizeTable: the row, the wilds that stood in and the
// multipliers, such as "Any 3 Sevens: Wild stands in" or "Lone Cherry · ×50".
std::string describeLineWin(const LineValues& v, int prizeRow, const PayContext& context,
                            std::span<const std::string> names);

}  // namespace dudur
