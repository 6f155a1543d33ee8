#include "profile/user_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/audio/sound_player.h"
#include "platform/core/assets.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/settings.h"
#include "platform/core/world.h"
#include "platform/os/notifications.h"
#include "platform/store/store.h"
#include "profile/prefs_codec.h"

namespace profile {
namespace {

bool isSane(float value) { return std::isfinite(value) && value >= 0; }

int plusOneSaturating(int value) { return value == std::numeric_limits<int>::max() ? value : value + 1; }

constexpr float kFirstRunCoins = 500;
constexpr float kBoostSaveInterval = 1.0f;

}  // namespace

UserData::UserData() = default;

platform::KeyValueStore& UserData::store() const { return *services().store; }

platform::TimePoint UserData::now() const { return services().wallClock->now(); }

platform::SoundPlayer* UserData::sound() const { return node().get<platform::SoundPlayer>(); }

void UserData::created() {
    doubleWinEnabled = true;
    freeBonusPeriod = 10800;
    notificationPeriod = 172800;
    platform::log::line("UserData Awake");
    node().persistent = true;

    auto& prefs = store();
    // Before anything is written, so that the copy kept aside shows the store as it was found.
    repairDamagedBalance();
    {
        const platform::StoreBatch firstRun(prefs);
        if (!prefs.hasKey("Coins")) writeFirstRunDefaults();
        if (!prefs.hasKey("JokerBr")) {
            jokerBr = 1;
            prefs.setInt("JokerBr", 1);
        }
    }
    LoadPrefs();
    intervalTimer = 4.6f;
    lastFreeBonusDate = GetTimePrefs("LastFreeBonus");

    reviewCounter = prefs.getInt("ReviewCounter");
    counterrateUs = prefs.getInt("rateUsCounter", 0);
    if (!rateusactive) {
        counterrateUs = plusOneSaturating(counterrateUs);
        NextrateUs = 8;
        platform::log::line("Rate Us " + std::to_string(counterrateUs));
        if (reviewCounter == 3 || counterrateUs == NextrateUs) {
            review = true;
            counterrateUs = 3;
        }
        reviewCounter = plusOneSaturating(reviewCounter);
        const platform::StoreBatch counters(prefs);
        prefs.setInt("rateUsCounter", counterrateUs);
        prefs.setInt("ReviewCounter", reviewCounter);
    }

    level = prefs.getInt("Level");
    experience = prefs.getFloat("Experience");
    lastLevelExperience = prefs.getFloat("LastLevelExperience");
    experienceToLevel = prefs.getFloat("ExperienceToLevel");
    sanitizeProgress();
    fluxCoins = coins;
    setExpBar();
    UpdateUserInfo();
    SetNotification();
    creditPendingWin();
}

// Only the keys that are absent: a lost balance must not also cost the player's level.
void UserData::writeFirstRunDefaults() {
    auto& prefs = store();
    const auto fillInt = [&](const char* key, int value) {
        if (!prefs.hasKey(key)) prefs.setInt(key, value);
    };
    const auto fillFloat = [&](const char* key, float value) {
        if (!prefs.hasKey(key)) prefs.setFloat(key, value);
    };
    fillFloat("Coins", kFirstRunCoins);
    fillInt("Level", 1);
    fillFloat("Experience", 0);
    fillFloat("LastLevelExperience", 0);
    fillFloat("ExperienceToLevel", 1000);
    fillInt("ReviewCounter", 1);
    fillInt("BonusGame", 4);
    fillInt("InterstitialCounter", 0);
}

// One rule for every balance that cannot be used (another kind, text, a blob, beyond float range,
// not finite, negative): the first-run balance, after a copy of the store is kept aside as found.
void UserData::repairDamagedBalance() {
    const platform::FloatRead saved = store().readFloat("Coins");
    using Found = platform::FloatRead::Found;
    if (saved.found == Found::Missing || (saved.found == Found::Number && isSane(saved.value))) return;
    const std::string found =
        saved.found == Found::Number ? "the number " + platform::generalNumber(saved.value) : saved.what;
    const std::string copy = store().keepCopyAside();
    platform::log::line("saved Coins holds " + found + ", which is not a balance; " +
                        (copy.empty() ? "no copy of the store could be kept" : "kept the store as " + copy) +
                        "; using " + platform::fixedNoDecimals(kFirstRunCoins));
    store().setFloat("Coins", kFirstRunCoins);
}

void UserData::setPendingWin(float amount) {
    if (amount == pendingWin) return;
    pendingWin = amount;
    store().setFloat(kPendingWinKey, amount);
}

// A spin killed between its stake and its stop left its win here; it is paid once, counting up.
void UserData::creditPendingWin() {
    const float win = store().getFloat(kPendingWinKey);
    if (win == 0) return;
    const platform::StoreBatch credit(store());
    if (!isSane(win)) {
        platform::log::line("saved PendingWin " + platform::generalNumber(win) + " is not valid; dropped");
    } else {
        platform::log::line("paying the win of a spin that was interrupted before its reels stopped: " +
                            platform::fixedNoDecimals(win));
        AddCoins(win, true, static_cast<int>(currentBet));
    }
    pendingWin = 0;
    store().setFloat(kPendingWinKey, 0);
}

void UserData::saveBetStep() { store().setFloat("CurrentBet", currentBet); }

void UserData::saveBoosts() {
    auto& prefs = store();
    const platform::StoreBatch boosts(prefs);
    prefs.setInt("TripleXBr", TripleXBr);
    SetBoolPrefs("DoubleWinPayout", doubleWinPayout);
    prefs.setFloat("DoubleWinPayoutTimer", doubleWinPayoutTimer);
    SetBoolPrefs("IsMoreBonus", isMoreBonus);
    SetBoolPrefs("TripleWinPayout", tripleWinPayout);
    prefs.setFloat("TripleWinPayoutTimer", tripleWinPayoutTimer);
    prefs.setInt("TempBonusFrequency", tempBonusFrequency);
    prefs.setFloat("MoreBonusTimer", moreBonusTimer);
    SetBoolPrefs("IsTripleX", IsTripleX);
    sinceBoostSave_ = 0;
}

void UserData::started() {
    nextDoubleWinPopup = 500;
    counterDoubleWin = 400;
    nextBonus = 30;
    platform::log::line("UserData variable");
}

void UserData::perFrame() {
    const float dt = frameTime();
    platform::SoundPlayer* source = sound();
    if (fluxCoins < coins) {
        fluxCoins = std::min(coins, fluxCoins + static_cast<float>(incrementMuliplier) * dt);
        incrementMuliplier = static_cast<int>(static_cast<float>(incrementMuliplier) + fluxInc);
        platform::setText(coinText, platform::fixedNoDecimals(fluxCoins));
        if (source != nullptr && !source->isPlaying()) {
            if (!(source->clip == audioInfo[0].clip)) source->clip = audioInfo[0].clip;
            source->loop = true;
            source->volume = audioInfo[0].volume;
            source->play();
        }
    }
    if (fluxCoins > coins) {
        fluxCoins = coins;
        platform::setText(coinText, platform::fixedNoDecimals(fluxCoins));  // else the panel keeps showing the balance before the debit
    }
    if (fluxCoins == coins && source != nullptr && source->loop) {
        source->setLooping(false);
        source->loop = false;
        source->clip = audioInfo[1].clip;
        source->volume = audioInfo[1].volume;
        source->play();
    }

    if (!freeBonusActive) {
        intervalTimer += dt;
        if (intervalTimer > 5.0f) {
            intervalTimer = 0;
            const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now() - lastFreeBonusDate).count();
            platform::log::line(std::to_string(elapsed));
            if (elapsed > freeBonusPeriod) {
                freeBonusActive = true;
                SetBoolPrefs("FreeBonusActive", true);
                if (platform::Node* slot = world().find("SlotCamera")) {
                    for (const auto& component : slot->components())
                        if (auto* behaviour = component->asBehaviour()) behaviour->call("ShowCollectBonus");
                }
            }
        }
    }

    if (doubleWinPayout) {
        doubleWinPayoutTimer -= dt;
        if (doubleWinPayoutTimer <= 0) ResetDoubleWinPayout();
    }
    if (tripleWinPayout) {
        tripleWinPayoutTimer -= dt;
        if (tripleWinPayoutTimer <= 0) {
            if (doubleWinPayoutTimer >= 0) doubleWinPayout = true;
            ResetTripleWinPayout();
        }
    }
    // The expiries above save at once; a running timer is saved once a second, so a kill costs at most that.
    if (doubleWinPayout || tripleWinPayout || isMoreBonus) {
        sinceBoostSave_ += dt;
        if (sinceBoostSave_ >= kBoostSaveInterval) saveBoosts();
    }
}

void UserData::paused() {
    SavePrefs();
    platform::log::line("User on pause True save prefs");
    SetNotification();
}

void UserData::resumed() {
    LoadPrefs();
    platform::log::line("User on pause False load prefs");
    SetNotification();
}

void UserData::quitting() {
    platform::log::line("OnApplicationQuit");
    SavePrefs();
    SetNotification();
}

void UserData::AddCoins(float amount, bool increment, int speed) {
    coins += amount;
    store().setFloat("Coins", coins);
    incrementMuliplier = speed * 10;
    fluxInc = amount / 500.0f + 4.0f;
    if (amount >= 0 && !increment) {
        fluxCoins = coins;
        if (platform::SoundPlayer* source = sound()) {
            source->setLooping(false);
            source->loop = false;
            source->clip = audioInfo[1].clip;
            source->volume = audioInfo[1].volume;
            source->play();
        }
    }
    UpdateUserInfo();
}

void UserData::AddExperience(float amount) {
    // A level-up's keys go with the experience that earned it, or a kill between them would grant a level.
    const platform::StoreBatch progress(store());
    experience += amount;
    store().setFloat("Experience", experience);
    if (experience >= experienceToLevel) {
        lastLevelExperience = experienceToLevel;
        ++level;
        experienceToLevel *= 2;
        store().setInt("Level", level);
        store().setFloat("LastLevelExperience", lastLevelExperience);
        store().setFloat("ExperienceToLevel", experienceToLevel);
    }
    UpdateUserInfo();
    setExpBar();
}

void UserData::setExpBar() {
    if (!expBar) return;
    const float span = experienceToLevel - lastLevelExperience;
    const float progress = span > 0 ? (experience - lastLevelExperience) / span : 0.0f;
    expBar->localScale.x = progress * kExpBarFullScale;
}

void UserData::UpdateUserInfo() {
    platform::setText(coinText, platform::fixedNoDecimals(fluxCoins));
    platform::setText(levelText, std::to_string(level));
    platform::setText(expText, platform::fixedNoDecimals(experience) + " / " + platform::fixedNoDecimals(experienceToLevel));
}

void UserData::SetDoubleWinPayout() {
    doubleWinPayout = true;
    platform::log::line("DoubleWinPayout set");
    doubleWinPayoutTimer = 300;
    saveBoosts();
}

void UserData::ResetDoubleWinPayout() {
    doubleWinPayout = false;
    platform::log::line("DoubleWinPayout reset");
    saveBoosts();
}

void UserData::SetTripleWinPayout() {
    tripleWinPayout = true;
    platform::log::line("TripleWinPayout set");
    tripleWinPayoutTimer = 60;
    saveBoosts();
}

void UserData::ResetTripleWinPayout() {
    tripleWinPayout = false;
    platform::log::line("TripleWinPayout reset");
    saveBoosts();
}

void UserData::setLastFreeBonus() {
    lastFreeBonusDate = now();
    SetTimePrefs("LastFreeBonus", lastFreeBonusDate);
}

void UserData::SetNotification() {
    const std::string product = services().settings->get("productName", "Zorvella");
    Notification::SetNotification(*services().notifications, product, notificationPeriod);
    platform::log::line("Notification set");
}

void UserData::SavePrefs() {
    auto& prefs = store();
    {
        const platform::StoreBatch all(prefs);
        prefs.setFloat("Coins", coins);
        prefs.setFloat("CurrentBet", currentBet);
        prefs.setInt("BonusGame", bonusGame);
        prefs.setInt("TripleXBr", TripleXBr);
        SetBoolPrefs("BlockAllAds", BlockAllAds);
        prefs.setInt("JokerBr", jokerBr);
        prefs.setInt("InterstitialCounter", interstitialCounter);
        prefs.setInt("interstitialBonusCounter", interstitialBonusCounter);
        SetBoolPrefs("FreeBonusActive", freeBonusActive);
        SetBoolPrefs("DoubleWinPayout", doubleWinPayout);
        prefs.setFloat("DoubleWinPayoutTimer", doubleWinPayoutTimer);
        SetBoolPrefs("IsMoreBonus", isMoreBonus);
        SetBoolPrefs("TripleWinPayout", tripleWinPayout);
        prefs.setFloat("TripleWinPayoutTimer", tripleWinPayoutTimer);
        prefs.setInt("TempBonusFrequency", tempBonusFrequency);
        prefs.setFloat("MoreBonusTimer", moreBonusTimer);
        SetBoolPrefs("IsMoreScatter", isMoreScatter);
        prefs.setInt("TempScatterFrequency", tempScatterFrequency);
        prefs.setFloat("MoreScatterTimer", moreScatterTimer);
        SetBoolPrefs("IsTripleX", IsTripleX);
    }
    prefs.flush();
    platform::log::line("User prefs saved");
}

void UserData::LoadPrefs() {
    auto& prefs = store();
    repairDamagedBalance();
    coins = prefs.getFloat("Coins");
    currentBet = prefs.getFloat("CurrentBet");
    bonusGame = prefs.getInt("BonusGame");
    TripleXBr = prefs.getInt("TripleXBr");
    BlockAllAds = GetBoolPrefs("BlockAllAds");
    interstitialCounter = prefs.getInt("InterstitialCounter");
    interstitialBonusCounter = prefs.getInt("interstitialBonusCounter");
    freeBonusActive = GetBoolPrefs("FreeBonusActive");
    doubleWinPayoutTimer = prefs.getFloat("DoubleWinPayoutTimer");
    doubleWinPayout = GetBoolPrefs("DoubleWinPayout");
    isMoreBonus = GetBoolPrefs("IsMoreBonus");
    tripleWinPayoutTimer = prefs.getFloat("TripleWinPayoutTimer");
    tripleWinPayout = GetBoolPrefs("TripleWinPayout");
    tempBonusFrequency = prefs.getInt("TempBonusFrequency");
    moreBonusTimer = prefs.getFloat("MoreBonusTimer");
    isMoreScatter = GetBoolPrefs("IsMoreScatter");
    IsTripleX = GetBoolPrefs("IsTripleX");
    jokerBr = prefs.getInt("JokerBr");
    tempScatterFrequency = prefs.getInt("TempScatterFrequency");
    moreScatterTimer = prefs.getFloat("MoreScatterTimer");
    sanitizeLoaded();
    platform::log::line("User prefs loaded");
}

// A damaged store must not start the game from impossible values.
void UserData::sanitizeLoaded() {
    auto fix = [](const char* what, const std::string& value, const std::string& replacement) {
        platform::log::line(std::string("saved ") + what + " " + value + " is not valid; using " + replacement);
    };
    if (!std::isfinite(currentBet) || currentBet < 0 || currentBet > 2 || currentBet != std::floor(currentBet)) {
        const float safe = std::isfinite(currentBet) ? std::clamp(std::floor(currentBet), 0.0f, 2.0f) : 0.0f;
        fix("CurrentBet", std::to_string(currentBet), std::to_string(static_cast<int>(safe)));
        currentBet = safe;
    }
    // 0 is what a missing key reads: the next trigger then starts game 1.
    if (bonusGame < 0 || bonusGame > 5) {
        // 5 makes the next trigger start game 1, as an overflow of the rotation would.
        fix("BonusGame", std::to_string(bonusGame), "5");
        bonusGame = 5;
    }
    for (auto [name, timer] : {std::pair{"DoubleWinPayoutTimer", &doubleWinPayoutTimer},
                               std::pair{"TripleWinPayoutTimer", &tripleWinPayoutTimer},
                               std::pair{"MoreBonusTimer", &moreBonusTimer},
                               std::pair{"MoreScatterTimer", &moreScatterTimer}}) {
        if (!isSane(*timer)) {
            fix(name, std::to_string(*timer), "0");
            *timer = 0;
        }
    }
    for (auto [name, count] : {std::pair{"TripleXBr", &TripleXBr}, std::pair{"JokerBr", &jokerBr},
                               std::pair{"InterstitialCounter", &interstitialCounter},
                               std::pair{"interstitialBonusCounter", &interstitialBonusCounter}}) {
        if (*count < 0) {
            fix(name, std::to_string(*count), "0");
            *count = 0;
        }
    }
}

void UserData::sanitizeProgress() {
    if (level < 1 || level > 60) {
        platform::log::line("saved Level " + std::to_string(level) + " is not valid; using 1");
        level = 1;
    }
    const float threshold = 1000.0f * std::exp2(static_cast<float>(level - 1));
    const float previous = level > 1 ? threshold / 2 : 0.0f;
    if (!isSane(experience)) {
        platform::log::line("saved Experience is not valid; using " + platform::fixedNoDecimals(previous));
        experience = previous;
    }
    if (!isSane(experienceToLevel) || !isSane(lastLevelExperience) || experienceToLevel <= lastLevelExperience) {
        platform::log::line("saved level thresholds are not valid; using those of level " + std::to_string(level));
        experienceToLevel = threshold;
        lastLevelExperience = previous;
    }
}

void UserData::SetBoolPrefs(const std::string& key, bool value) { setBoolPrefs(store(), key, value); }

bool UserData::GetBoolPrefs(const std::string& key) const { return getBoolPrefs(store(), key); }

void UserData::SetTimePrefs(const std::string& key, platform::TimePoint value) {
    setTimePrefs(store(), key, value, lastFreeBonus);
}

platform::TimePoint UserData::GetTimePrefs(const std::string& key) {
    return getTimePrefs(store(), key, now(), lastFreeBonus);
}

void Notification::SetNotification(platform::Notifications& notifications, const std::string& productName,
                                   int seconds) {
    notifications.cancel(1);
    platform::LocalNotification n;
    n.id = 1;
    n.delayMillis = static_cast<std::int64_t>(seconds) * 1000;
    n.repeatMillis = n.delayMillis;
    n.title = productName;
    n.text = "Your bonus is ready, click here to collect";
    n.ticker = n.text;
    n.colorRgb = (255u << 16) | (68u << 8) | 68u;
    n.sound = n.vibrate = n.lights = true;
    n.largeIcon = "app_icon";
    n.smallIcon = "notify_icon_small";
    notifications.schedule(n);
}

void Notification::CancelNotification(platform::Notifications& notifications) { notifications.cancel(1); }

platform::Node& makeUserData(platform::World& world) {
    platform::Node& node = world.create(UserData::kObjectName);
    node.tag = UserData::kTag;
    node.add<platform::SoundPlayer>();
    auto& profile = node.add<UserData>();
    platform::AudioDevice& audio = *world.services().audio;
    profile.audioInfo[0] = {audio.load(world.services().assets->sound("coin_count.wav")), 0.5f};
    profile.audioInfo[1] = {audio.load(world.services().assets->sound("count_done.wav")), 0.8f};
    return node;
}

}  // namespace profile
