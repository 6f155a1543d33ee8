/*
 * Passes on coin amounts between scenes and decides how much of a returning amount a balance can
 * take. Each setCoins of a record calls tellCoins, which forwards the amount to the one current
 * listener. clearRecord also goes through setCoins, so the listener hears a 0 for it.
 */
#include "handoff/handoff.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/format.h"

namespace handoff {
namespace {

struct Listening {
    const void* owner = nullptr;
    CoinsListener listener;
};

Listening& listening() {
    static Listening current;
    return current;
}

}  // namespace

const char* nameOf(RecordId record) {
    switch (record) {
        case RecordId::betScore:
            return "BetScore";
        case RecordId::wheelScore:
            return "WheelScore";
        case RecordId::memoryScore:
            return "MemoryScore";
        case RecordId::score:
            return "Score";
    }
    return "a record";
}

void listenToCoins(const void* owner, CoinsListener listener) { listening() = {owner, std::move(listener)}; }

void stopListening(const void* owner) {
    // The owner is compared because a new listener may have registered before the old one stops;
    // the late stop must not remove it.
    if (listening().owner == owner) listening() = {};
}

void tellCoins(RecordId record, float coins) {
    if (listening().listener) listening().listener(record, coins);
}

void clearRecord(RecordId record) {
    switch (record) {
        case RecordId::wheelScore:
            WheelScore::setCoins(0);
            break;
        case RecordId::memoryScore:
            MemoryScore::setCoins(0);
            break;
        case RecordId::betScore:
            BetScore::setCoins(0);
            BetScore::isBetGame = false;  // the race stakes its own
            break;
        case RecordId::score:
            Score::setCoins(0);
            break;
    }
}

Credit creditFor(float amount, bool debitAllowed, float balance) {
    // This has to come first: comparisons with NaN are false, so a NaN would pass the tests below
    // and be credited as it is.
    if (!std::isfinite(amount))
        return {0, platform::generalNumber(amount) + " is not an amount of coins", true};
    if (amount < 0 && !debitAllowed)
        return {0, platform::generalNumber(amount) + " is a debit where none is due", true};
    const float held = std::clamp(balance, 0.0f, kMostCoins);
    // With a balance of 100, a debit of 150 is cut to 100, which leaves 0.
    if (amount < -held)
        return {-held, "a debit of " + platform::generalNumber(-amount) + " is more than the balance; " +
                           platform::generalNumber(held) + " is debited"};
    // Comparing with the room left avoids a rounded sum. At a full balance, adding 1 as a float
    // gives 16777216 again and would look allowed, while the room left is 0 and 1 exceeds it.
    if (amount > kMostCoins - held)
        return {kMostCoins - held, platform::generalNumber(amount) + " would take the balance past " +
                                       platform::generalNumber(kMostCoins) + "; " +
                                       platform::generalNumber(kMostCoins - held) + " is credited"};
    return {amount, {}};
}

}  // namespace handoff
