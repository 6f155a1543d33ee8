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
    if (listening().owner == owner) listening() = {};
}

void tellCoins(RecordId record, float coins) {
    if (listening().listener) listening().listener(record, coins);
}

bool isVisit(int value) { return value == 0 || (value >= 2 && value <= 6); }

const char* nameOf(Visit visit) {
    switch (visit) {
        case Visit::none:
            return "no visit";
        case Visit::wheel:
            return "the wheel";
        case Visit::memory:
            return "the memory game";
        case Visit::dice:
            return "the dice game";
        case Visit::horseRace:
            return "the horse race";
        case Visit::doubleUp:
            return "the double-up game";
    }
    return "a visit";
}

RecordId recordOf(Visit visit) {
    switch (visit) {
        case Visit::wheel:
            return RecordId::wheelScore;
        case Visit::memory:
        case Visit::dice:
            return RecordId::memoryScore;
        case Visit::none:
        case Visit::horseRace:
        case Visit::doubleUp:
            break;
    }
    return RecordId::betScore;
}

bool mayDebit(Visit visit) { return visit == Visit::wheel; }

Credit creditFor(float amount, bool debitAllowed, float balance) {
    if (!std::isfinite(amount))
        return {0, platform::generalNumber(amount) + " is not an amount of coins", true};
    if (amount < 0 && !debitAllowed)
        return {0, platform::generalNumber(amount) + " is a debit where none is due", true};
    const float held = std::clamp(balance, 0.0f, kMostCoins);
    if (amount < -held)
        return {-held, "a debit of " + platform::generalNumber(-amount) + " is more than the balance; " +
                           platform::generalNumber(held) + " is debited"};
    if (amount > kMostCoins - held)
        return {kMostCoins - held, platform::generalNumber(amount) + " would take the balance past " +
                                       platform::generalNumber(kMostCoins) + "; " +
                                       platform::generalNumber(kMostCoins - held) + " is credited"};
    return {amount, {}};
}

}  // namespace handoff
