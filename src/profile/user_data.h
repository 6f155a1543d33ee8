#pragma once
// The player profile: balance, experience and level, bet step, boost flags and timers, the
// counters that pace offers, the free-bonus clock and the reminder notification. One per
// run, on the persistent object "UserData(Clone)" tagged "Player".
#include <array>
#include <functional>
#include <string>

#include "handoff/bonus_games.h"
#include "handoff/handoff.h"
#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/clock.h"
#include "platform/render/components.h"

namespace platform {
class SoundPlayer;
class KeyValueStore;
class Notifications;
}  // namespace platform

namespace ads {
class Ads;
}

namespace profile {

struct SavedKey;
using AdsController = ads::Ads;

struct SoundEntry {
    platform::SoundClip clip;
    float volume = 1.0f;
};

// The level rule: experience (the coins staked) that reaches experienceToLevel starts the next
// level, which ends at twice that. One level a call; true when the level went up.
bool climbLevel(float amount, int& level, float& experience, float& lastLevelExperience,
                float& experienceToLevel);

// The scene flags (isWheelScene and the others) are the hand-off's, which the table of games names.
class UserData : public platform::Behaviour, public handoff::SceneFlags {
public:
    static constexpr const char* kObjectName = "UserData(Clone)";
    static constexpr const char* kTag = "Player";
    static constexpr float kExpBarFullScale = 148.5f;
    // How long each win boost runs once set.
    static constexpr float kDoubleWinSeconds = 300, kTripleWinSeconds = 60;

    UserData();
    ~UserData() override;

    // Displays (set by the slot machine scene when it starts; may be absent elsewhere).
    platform::NodeRef coinText, levelText, expText, expBar;
    std::array<SoundEntry, 2> audioInfo{};  // 0 coin-count loop, 1 count finished

    int TripleXBr = 0;
    bool BlockAllAds = false;
    int jokerBr = 0;
    float coins = 0;
    float oldCoins = 0;
    float fluxCoins = 0;
    int level = 1;
    float experience = 0;
    float lastLevelExperience = 0;
    float experienceToLevel = 1000;
    int incrementMuliplier = 0;
    bool doubleWinEnabled = true;
    bool doubleWinPayout = false;
    bool tripleWinPayout = false;
    int nextDoubleWinPopup = 500;
    int counterDoubleWin = 400;
    float currentBet = 0;
    bool dataSaved = false;
    bool winDoubleBet = false;
    int counterBonus = 0;
    int nextBonus = 30;
    int counterrateUs = 0;
    int NextrateUs = 8;
    bool rateusactive = false;
    int reviewCounter = 1;
    bool review = false;
    float fluxInc = 0;
    float doubleWinPayoutTimer = 0;
    float tripleWinPayoutTimer = 0;
    float moreBonusTimer = 0;
    float intervalTimer = 0;
    int tempBonusFrequency = 0;
    bool IsTripleX = false;
    bool isMoreBonus = false;
    float moreScatterTimer = 0;
    int tempScatterFrequency = 0;
    bool isMoreScatter = false;
    int scattersLeft = 0;
    bool scatterSpinning = false;
    bool freeBonusActive = false;
    int bonusGame = 4;
    bool inExternalBonusGame = false;
    bool inBonusGame = false;
    int interstitialCounter = 0;
    int interstitialBonusCounter = 0;
    platform::TimePoint lastFreeBonusDate{};
    std::string lastFreeBonus;
    static constexpr int kFreeBonusPeriod = 10800;  // 3 hours
    int freeBonusPeriod = kFreeBonusPeriod;
    int notificationPeriod = 172800;
    float pendingWin = 0;  // mirrors the saved PendingWin
    // The visit of another scene whose return the machine owes, kept in the store from its start
    // until the machine credits it, so that a killed run neither loses nor repeats it.
    int pendingVisit = 0;            // a handoff::Visit
    float pendingVisitCoins = 0;     // what the player is owed now: the double-up's stake, then the result
    bool pendingVisitResult = false;  // the scene has written its result
    // A bonus game that a killed run left before its result, which the machine starts again.
    int restartBonus = 0;
    float pendingPickBonus = 0;    // mirrors the saved PendingPickBonus
    AdsController* ads = nullptr;  // the advertising controller on this object, which sets it
    platform::NodeRef objCoinInfo, objExpInfo, objLevelInfo;

    void created() override;
    void started() override;
    void perFrame() override;
    void paused() override;
    void resumed() override;
    void quitting() override;

    void AddCoins(float amount, bool increment, int speed);
    void AddExperience(float amount);
    void UpdateUserInfo();
    // Sizes the experience bar to the progress through the current level.
    void setExpBar();
    void SetDoubleWinPayout();
    void ResetDoubleWinPayout();
    void SetTripleWinPayout();
    void ResetTripleWinPayout();
    void setLastFreeBonus();
    void SetNotification();
    void SavePrefs();
    void LoadPrefs();
    // Written when they change, in one commit with the change, so a killed run does not lose them.
    void setPendingWin(float amount);
    void setPendingPickBonus(float amount);
    void saveCoins();
    void saveBetStep();
    void saveBonusRotation();
    void saveFreeBonusActive();
    void saveRateUsCounter();
    void saveJokers();
    void saveBoosts();
    void saveInterstitialCounters();
    // Every amount owed at start (a run's interrupted win, a scene's return) is paid here: within
    // the balance cap of handoff::creditFor, counting up, logged as credited, and in one commit with
    // forget, which clears what was owed, so a kill pays it exactly once. Gives what was credited.
    float payOwed(const std::string& what, float owed, bool debitAllowed,
                  const std::function<void()>& forget);
    // The visit is noted with what the player is owed should it end now, and forgotten once credited.
    void beginVisit(handoff::Visit visit, float owed);
    void endVisit();
    void SetBoolPrefs(const std::string& key, bool value);
    bool GetBoolPrefs(const std::string& key) const;
    void SetTimePrefs(const std::string& key, platform::TimePoint value);
    platform::TimePoint GetTimePrefs(const std::string& key);

    // The sound source of the coin display.
    platform::SoundPlayer* sound() const;

private:
    void writeFirstRunDefaults();
    void repairDamagedBalance();
    void restoreVisit();
    void heardCoins(handoff::RecordId record, float coins);
    void writeVisit();
    void setOwed(const SavedKey& key, float amount);
    void creditOwed(const SavedKey& key, const std::string& what);
    void write(const SavedKey& key);
    void load(const SavedKey& key);
    void repairLoaded(const SavedKey& key);
    platform::KeyValueStore& store() const;
    platform::TimePoint now() const;

    float sinceBoostSave_ = 0;
};

// Builds the profile object (the template both the lobby and the slot machine use).
platform::Node& makeUserData(platform::World& world);

// Schedules the reminder notification: cancels id 1, then repeats every given seconds.
class Notification {
public:
    static void SetNotification(platform::Notifications& notifications, const std::string& productName, int seconds);
    static void CancelNotification(platform::Notifications& notifications);
};

}  // namespace profile
