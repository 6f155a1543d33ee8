#pragma once
// Every key the profile keeps in the store: what it holds, what a first start writes, what an
// absent key turns into and how a damaged value is repaired. SavePrefs and LoadPrefs walk the
// orders at the end; the keys written the moment they change are named through the same entries.
#include <algorithm>
#include <array>
#include <optional>
#include <variant>

#include "profile/user_data.h"

namespace profile {

// A bool is stored as the int 1 or 0, a date-time as text (prefs_codec.h).
enum class Kind { Int, Float, Bool, DateTime };

// What a start makes of an absent key.
enum class WhenMissing {
    readsZero,      // 0, 0.0 or false, a valid state
    firstRunValue,  // its first-run value is written at any start, not only at the first
    now,            // now is written at the first read, which postpones what waits on it
};

// How a saved value that cannot be right is replaced; each repair logs one line.
enum class Check {
    none,
    balance,        // on the stored row, before it is read: else the first-run balance, the store kept aside
    betStep,        // a whole step from 0 to 2, else the nearest
    bonusRotation,  // 0 to the rotation's last place (handoff::rotationLength), else that place
    notNegative,    // else 0; a float must also be finite
    visit,          // none or the visit of a game of the table (handoff/bonus_games.h), else none
    levelRange,     // 1 to 60, else 1
    experienceOfLevel,  // finite and not negative, else the experience the level starts at
    levelThresholds,    // ExperienceToLevel above LastLevelExperience, else both those of the level
};

// Where the value lives in the profile.
using Field =
    std::variant<int UserData::*, float UserData::*, bool UserData::*, platform::TimePoint UserData::*>;

struct SavedKey {
    const char* name;
    Kind kind;
    std::optional<double> firstRun;  // written where absent when a start finds no balance
    WhenMissing whenMissing;
    Check check;
    Field field;
};

namespace key {
using U = UserData;
using enum Kind;
using enum WhenMissing;
using enum Check;
// clang-format off
//                               name                        kind      first run     when missing   check            field
inline constexpr SavedKey coins                   {"Coins",                    Float,    500,          firstRunValue, balance,         &U::coins};
inline constexpr SavedKey currentBet              {"CurrentBet",               Float,    std::nullopt, readsZero,     betStep,         &U::currentBet};
inline constexpr SavedKey bonusGame               {"BonusGame",                Int,      4,            readsZero,     bonusRotation,   &U::bonusGame};
inline constexpr SavedKey tripleXBr               {"TripleXBr",                Int,      std::nullopt, readsZero,     notNegative,     &U::TripleXBr};
inline constexpr SavedKey blockAllAds             {"BlockAllAds",              Bool,     std::nullopt, readsZero,     none,            &U::BlockAllAds};
inline constexpr SavedKey jokerBr                 {"JokerBr",                  Int,      1,            firstRunValue, notNegative,     &U::jokerBr};
inline constexpr SavedKey interstitialCounter     {"InterstitialCounter",      Int,      0,            readsZero,     notNegative,     &U::interstitialCounter};
inline constexpr SavedKey interstitialBonusCounter{"interstitialBonusCounter", Int,      std::nullopt, readsZero,     notNegative,     &U::interstitialBonusCounter};
inline constexpr SavedKey freeBonusActive         {"FreeBonusActive",          Bool,     std::nullopt, readsZero,     none,            &U::freeBonusActive};
inline constexpr SavedKey doubleWinPayout         {"DoubleWinPayout",          Bool,     std::nullopt, readsZero,     none,            &U::doubleWinPayout};
inline constexpr SavedKey doubleWinPayoutTimer    {"DoubleWinPayoutTimer",     Float,    std::nullopt, readsZero,     notNegative,     &U::doubleWinPayoutTimer};
inline constexpr SavedKey isMoreBonus             {"IsMoreBonus",              Bool,     std::nullopt, readsZero,     none,            &U::isMoreBonus};
inline constexpr SavedKey tripleWinPayout         {"TripleWinPayout",          Bool,     std::nullopt, readsZero,     none,            &U::tripleWinPayout};
inline constexpr SavedKey tripleWinPayoutTimer    {"TripleWinPayoutTimer",     Float,    std::nullopt, readsZero,     notNegative,     &U::tripleWinPayoutTimer};
inline constexpr SavedKey tempBonusFrequency      {"TempBonusFrequency",       Int,      std::nullopt, readsZero,     none,            &U::tempBonusFrequency};
inline constexpr SavedKey moreBonusTimer          {"MoreBonusTimer",           Float,    std::nullopt, readsZero,     notNegative,     &U::moreBonusTimer};
inline constexpr SavedKey isMoreScatter           {"IsMoreScatter",            Bool,     std::nullopt, readsZero,     none,            &U::isMoreScatter};
inline constexpr SavedKey tempScatterFrequency    {"TempScatterFrequency",     Int,      std::nullopt, readsZero,     none,            &U::tempScatterFrequency};
inline constexpr SavedKey moreScatterTimer        {"MoreScatterTimer",         Float,    std::nullopt, readsZero,     notNegative,     &U::moreScatterTimer};
inline constexpr SavedKey isTripleX               {"IsTripleX",                Bool,     std::nullopt, readsZero,     none,            &U::IsTripleX};
inline constexpr SavedKey level                   {"Level",                    Int,      1,            readsZero,     levelRange,      &U::level};
inline constexpr SavedKey experience              {"Experience",               Float,    0,            readsZero,     experienceOfLevel, &U::experience};
inline constexpr SavedKey lastLevelExperience     {"LastLevelExperience",      Float,    0,            readsZero,     none,            &U::lastLevelExperience};  // checked with ExperienceToLevel
inline constexpr SavedKey experienceToLevel       {"ExperienceToLevel",        Float,    1000,         readsZero,     levelThresholds, &U::experienceToLevel};
inline constexpr SavedKey reviewCounter           {"ReviewCounter",            Int,      1,            readsZero,     none,            &U::reviewCounter};
inline constexpr SavedKey rateUsCounter           {"rateUsCounter",            Int,      std::nullopt, readsZero,     none,            &U::counterrateUs};
inline constexpr SavedKey lastFreeBonus           {"LastFreeBonus",            DateTime, std::nullopt, now,           none,            &U::lastFreeBonusDate};
// The win of a spin whose stake is taken and whose reels have not stopped yet; paid, or dropped
// when it is not a win, by the next start.
inline constexpr SavedKey pendingWin              {"PendingWin",               Float,    std::nullopt, readsZero,     none,            &U::pendingWin};
// The visit of another scene that the machine owes the return of (UserData::beginVisit); the
// amount is checked when it is credited.
inline constexpr SavedKey pendingVisit            {"PendingVisit",             Int,      std::nullopt, readsZero,     visit,           &U::pendingVisit};
inline constexpr SavedKey pendingVisitCoins       {"PendingVisitCoins",        Float,    std::nullopt, readsZero,     none,            &U::pendingVisitCoins};
inline constexpr SavedKey pendingVisitResult      {"PendingVisitResult",       Bool,     std::nullopt, readsZero,     none,            &U::pendingVisitResult};
// What a pick bonus under way owes: the prizes picked and, for each pick not made, the average of
// the closed chests; paid by the next start when the run ended before the board closed.
inline constexpr SavedKey pendingPickBonus        {"PendingPickBonus",         Float,    std::nullopt, readsZero,     none,            &U::pendingPickBonus};
// clang-format on
}  // namespace key

// What SavePrefs writes, in its order.
inline constexpr std::array kSaveOrder{
    &key::coins,
    &key::currentBet,
    &key::bonusGame,
    &key::tripleXBr,
    &key::blockAllAds,
    &key::jokerBr,
    &key::interstitialCounter,
    &key::interstitialBonusCounter,
    &key::freeBonusActive,
    &key::doubleWinPayout,
    &key::doubleWinPayoutTimer,
    &key::isMoreBonus,
    &key::tripleWinPayout,
    &key::tripleWinPayoutTimer,
    &key::tempBonusFrequency,
    &key::moreBonusTimer,
    &key::isMoreScatter,
    &key::tempScatterFrequency,
    &key::moreScatterTimer,
    &key::isTripleX,
};

// What LoadPrefs reads, in its order.
inline constexpr std::array kLoadOrder{
    &key::coins,
    &key::currentBet,
    &key::bonusGame,
    &key::tripleXBr,
    &key::blockAllAds,
    &key::interstitialCounter,
    &key::interstitialBonusCounter,
    &key::freeBonusActive,
    &key::doubleWinPayoutTimer,
    &key::doubleWinPayout,
    &key::isMoreBonus,
    &key::tripleWinPayoutTimer,
    &key::tripleWinPayout,
    &key::tempBonusFrequency,
    &key::moreBonusTimer,
    &key::isMoreScatter,
    &key::isTripleX,
    &key::jokerBr,
    &key::tempScatterFrequency,
    &key::moreScatterTimer,
};

// The boost state, written as one commit whenever a boost starts or ends and while its timer runs.
inline constexpr std::array kBoostKeys{
    &key::tripleXBr,          &key::doubleWinPayout, &key::doubleWinPayoutTimer,
    &key::isMoreBonus,        &key::tripleWinPayout, &key::tripleWinPayoutTimer,
    &key::tempBonusFrequency, &key::moreBonusTimer,  &key::isTripleX,
};

// The interstitial counters, written as one commit whenever either changes.
inline constexpr std::array kInterstitialKeys{&key::interstitialCounter, &key::interstitialBonusCounter};

// The visit under way, written as one commit whenever it begins, gets its result or ends.
inline constexpr std::array kVisitKeys{&key::pendingVisit, &key::pendingVisitCoins, &key::pendingVisitResult};

// The level and experience, read once when the profile is created.
inline constexpr std::array kProgressKeys{&key::level, &key::experience, &key::lastLevelExperience,
                                          &key::experienceToLevel};

// The keys read and written one at a time, where they are used.
inline constexpr std::array kSingleKeys{&key::reviewCounter, &key::rateUsCounter, &key::lastFreeBonus,
                                        &key::pendingWin, &key::pendingPickBonus};

// Every entry of the table: what SavePrefs writes, the progress, the visit and the keys used one at
// a time.
inline constexpr auto kSavedKeys = [] {
    std::array<const SavedKey*, kSaveOrder.size() + kProgressKeys.size() + kVisitKeys.size() + kSingleKeys.size()>
        all{};
    auto end = std::copy(kSaveOrder.begin(), kSaveOrder.end(), all.begin());
    end = std::copy(kProgressKeys.begin(), kProgressKeys.end(), end);
    end = std::copy(kVisitKeys.begin(), kVisitKeys.end(), end);
    std::copy(kSingleKeys.begin(), kSingleKeys.end(), end);
    return all;
}();

// Each kind has its own type of field.
constexpr bool fieldFitsKind(const SavedKey& key) {
    switch (key.kind) {
        case Kind::Int:
            return std::holds_alternative<int UserData::*>(key.field);
        case Kind::Float:
            return std::holds_alternative<float UserData::*>(key.field);
        case Kind::Bool:
            return std::holds_alternative<bool UserData::*>(key.field);
        case Kind::DateTime:
            return std::holds_alternative<platform::TimePoint UserData::*>(key.field);
    }
    return false;
}
static_assert(std::all_of(kSavedKeys.begin(), kSavedKeys.end(),
                          [](const SavedKey* key) { return fieldFitsKind(*key); }));

}  // namespace profile
