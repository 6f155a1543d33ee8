#pragma once
// The hand-off records that carry coins between the slot machine and the scenes it opens: the
// bonus games of their own scenes, the double-up game and the leaderboard. A record's amount
// is process-wide, so it outlives the scene change that ends the scene which wrote it.
#include <functional>
#include <string>
#include <type_traits>

namespace handoff {

// The slot machine's scene, which every other scene loads to return.
struct DefData {
    static constexpr const char* mainScene = "ZuruduRoz";
};

// The scenes the slot machine opens; the memory game's name is the setting below.
namespace scene {
inline constexpr const char* kWheel = "demo";
inline constexpr const char* kDice = "demoDice";
inline constexpr const char* kHorseRace = "HorseRaceGame";
inline constexpr const char* kDoubleUp = "Blackjack";
inline constexpr const char* kLeaderboard = "LeaderBoardSampleScene";
inline constexpr const char* kLobbySetting = "lobbySceneName";
inline constexpr const char* kLobbyDefault = "Lobby";  // when the setting is missing
inline constexpr const char* kMemorySetting = "memorySceneName";
inline constexpr const char* kMemoryDefault = "MemoryGame";  // when the setting is missing
}  // namespace scene

enum class RecordId { betScore, wheelScore, memoryScore, score };
const char* nameOf(RecordId record);

// Hears every setCoins of every record. The profile listens, to keep what the player is owed in the
// store before the machine credits it. One listener at a time, the last to start; an owner that is
// no longer the listener stops nothing.
using CoinsListener = std::function<void(RecordId, float)>;
void listenToCoins(const void* owner, CoinsListener listener);
void stopListening(const void* owner);
void tellCoins(RecordId record, float coins);

// The amount every instance of one record shares, and the copy an instance keeps when it reads.
template <RecordId Id, typename Copy>
class Record {
public:
    static constexpr RecordId id = Id;
    Copy tempCoins{};

    Copy getCoins() {
        tempCoins = copyOf(coins_);
        return tempCoins;
    }
    static void setCoins(float coin) {
        coins_ = coin;
        tellCoins(Id, coin);
    }

private:
    // A whole-coin copy takes the amount truncated, within the range of its type.
    static Copy copyOf(float coins) {
        if constexpr (std::is_integral_v<Copy>) {
            if (!(coins > -2e9f && coins < 2e9f)) return 0;
        }
        return static_cast<Copy>(coins);
    }
    static inline float coins_ = 0;
};

// The stake into and the result out of the double-up game; the winnings of the horse race.
class BetScore : public Record<RecordId::betScore, float> {
public:
    // The horse race stakes BetScore's coins instead of its own stake.
    static inline bool isBetGame = false;
};
// The wheel's last coin change: a reward, or minus the price of a paid turn.
class WheelScore : public Record<RecordId::wheelScore, float> {};
// The winnings of the memory game and of the dice game.
class MemoryScore : public Record<RecordId::memoryScore, float> {};
// The balance when the leaderboard opens, read as whole coins.
class Score : public Record<RecordId::score, int> {};

// A scene the slot machine left for and whose return it still owes the player, by the number the
// store keeps; each game's row gives its own (bonus_games.h).
enum class Visit { none = 0, wheel = 2, memory = 3, dice = 4, horseRace = 5, doubleUp = 6 };

// Clears a record before the visit that writes it: a scene that writes nothing brings back 0.
void clearRecord(RecordId record);

// The most coins a balance may hold: every whole number up to it is a float, so stakes and wins
// still add up exactly.
inline constexpr float kMostCoins = 16'777'216.0f;

// What a returning amount credits to a balance: nothing for an amount that is not a number or a
// debit where none may be (refused, and problem says why); a debit no larger than the balance and
// no more than takes the balance to kMostCoins (problem says what is credited instead). problem is
// empty when the amount stands.
struct Credit {
    float amount = 0;
    std::string problem;
    bool refused = false;  // the amount was no amount at all, rather than too large
};
Credit creditFor(float amount, bool debitAllowed, float balance);

}  // namespace handoff
