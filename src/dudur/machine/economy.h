#pragma once
// The coins the machine gives outside its prizes: the out-of-money gift. Shared by the
// machine's offers and zorvella-sim's sessions.

namespace dudur {

// A spin request with a balance below this shows the out-of-money gift.
inline constexpr float kOutOfMoneyBelow = 10;
inline constexpr float kGiftCoins = 1000;

}  // namespace dudur
