#include "profile/user_data.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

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
#include "profile/saved_keys.h"
#include "profile/sound_settings.h"

namespace profile {
namespace {

bool isSane(double value) { return std::isfinite(value) && value >= 0; }

int plusOneSaturating(int value) { return value == std::numeric_limits<int>::max() ? value : value + 1; }

constexpr float kBoostSaveInterval = 1.0f;
constexpr double kTopBetStep = 2;  // every machine has the same three bet steps
constexpr double kTopLevel = 60;
constexpr float kFirstRunCoins = static_cast<float>(*key::coins.firstRun);

template <typename... Calls>
struct Overloaded : Calls... {
    using Calls::operator()...;
};
template <typename... Calls>
Overloaded(Calls...) -> Overloaded<Calls...>;  // clang 14 does not deduce aggregates by itself

// The value that replaces a damaged one under a check that looks at that value alone; nothing
// when the saved value can stand.
std::optional<double> safeValue(Check check, double saved) {
    switch (check) {
        case Check::betStep:
            if (std::isfinite(saved) && saved >= 0 && saved <= kTopBetStep && saved == std::floor(saved))
                return std::nullopt;
            return std::isfinite(saved) ? std::clamp(std::floor(saved), 0.0, kTopBetStep) : 0.0;
        // 0 is what a missing key reads: the next trigger then starts game 1. The last place does
        // the same, as an overflow of the rotation would.
        case Check::bonusRotation: {
            const double last = handoff::rotationLength();
            return saved < 0 || saved > last ? std::optional(last) : std::nullopt;
        }
        case Check::notNegative:
            return isSane(saved) ? std::nullopt : std::optional(0.0);
        case Check::levelRange:
            return saved < 1 || saved > kTopLevel ? std::optional(1.0) : std::nullopt;
        case Check::visit:
            return handoff::isVisit(static_cast<int>(saved)) ? std::nullopt : std::optional(0.0);
        default:
            return std::nullopt;
    }
}

// The experience a level ends at: the first level's, doubled for every level after it.
float experienceToReach(int level) {
    return static_cast<float>(*key::experienceToLevel.firstRun) * std::exp2(static_cast<float>(level - 1));
}

float experienceAtStartOf(int level) { return level > 1 ? experienceToReach(level) / 2 : 0.0f; }

}  // namespace

bool climbLevel(float amount, int& level, float& experience, float& lastLevelExperience,
                float& experienceToLevel) {
    experience += amount;
    if (experience < experienceToLevel) return false;
    lastLevelExperience = experienceToLevel;
    ++level;
    experienceToLevel *= 2;
    return true;
}

UserData::UserData() = default;

UserData::~UserData() { handoff::stopListening(this); }

platform::KeyValueStore& UserData::store() const { return *services().store; }

platform::TimePoint UserData::now() const { return services().wallClock->now(); }

platform::SoundPlayer* UserData::sound() const { return node().get<platform::SoundPlayer>(); }

void UserData::created() {
    doubleWinEnabled = true;
    freeBonusPeriod = kFreeBonusPeriod;
    notificationPeriod = 172800;
    platform::log::debug("UserData Awake");
    node().persistent = true;
    restoreSound(store(), *world().services().audio);

    // What the start writes (a first start's defaults, the counters) is one commit.
    const platform::StoreBatch start(store());
    // Before anything is committed, so that the copy kept aside shows the store as it was found.
    repairDamagedBalance();
    writeFirstRunDefaults();
    LoadPrefs();
    intervalTimer = 4.6f;
    load(key::lastFreeBonus);

    load(key::reviewCounter);
    load(key::rateUsCounter);
    if (!rateusactive) {
        counterrateUs = plusOneSaturating(counterrateUs);
        NextrateUs = 8;
        platform::log::debug("Rate Us " + std::to_string(counterrateUs));
        if (reviewCounter == 3 || counterrateUs == NextrateUs) {
            review = true;
            counterrateUs = 3;
        }
        reviewCounter = plusOneSaturating(reviewCounter);
        const platform::StoreBatch counters(store());
        write(key::rateUsCounter);
        write(key::reviewCounter);
    }

    for (const SavedKey* key : kProgressKeys) load(*key);
    fluxCoins = coins;
    setExpBar();
    UpdateUserInfo();
    SetNotification();
    creditOwed(key::pendingWin, "the win of a spin that was interrupted before its reels stopped");
    creditOwed(key::pendingPickBonus,
               "the pick bonus that was interrupted before its board closed (the chests picked, and the "
               "average chest for each pick not made)");
    restoreVisit();
    handoff::listenToCoins(this,
                           [this](handoff::RecordId record, float amount) { heardCoins(record, amount); });
}

// A store without a balance is a first start. Only the keys that are absent: a lost balance must
// not also cost the player's level.
void UserData::writeFirstRunDefaults() {
    auto& prefs = store();
    const platform::StoreBatch firstRun(prefs);
    const bool firstStart = !prefs.hasKey(key::coins.name);
    for (const SavedKey* key : kSavedKeys) {
        if (!key->firstRun || prefs.hasKey(key->name)) continue;
        if (!firstStart && key->whenMissing != WhenMissing::firstRunValue) continue;
        if (key->kind == Kind::Float)
            prefs.setFloat(key->name, static_cast<float>(*key->firstRun));
        else
            prefs.setInt(key->name, static_cast<int>(*key->firstRun));
    }
}

// One rule for every balance that cannot be used (another kind, text, a blob, beyond float range,
// not finite, negative): the first-run balance, after a copy of the store is kept aside as found.
void UserData::repairDamagedBalance() {
    const platform::FloatRead saved = store().readFloat(key::coins.name);
    using Found = platform::FloatRead::Found;
    if (saved.found == Found::Missing || (saved.found == Found::Number && isSane(saved.value))) return;
    const std::string found =
        saved.found == Found::Number ? "the number " + platform::generalNumber(saved.value) : saved.what;
    const std::string copy = store().keepCopyAside();
    platform::log::warning(
        "saved Coins holds " + found + ", which is not a balance; " +
        (copy.empty() ? "no copy of the store could be kept" : "kept the store as " + copy) + "; using " +
        platform::fixedNoDecimals(kFirstRunCoins));
    store().setFloat(key::coins.name, kFirstRunCoins);
}

void UserData::setPendingWin(float amount) { setOwed(key::pendingWin, amount); }

void UserData::setPendingPickBonus(float amount) { setOwed(key::pendingPickBonus, amount); }

void UserData::setOwed(const SavedKey& key, float amount) {
    float& owed = this->*std::get<float UserData::*>(key.field);
    if (amount == owed) return;
    owed = amount;
    write(key);
}

// What a run ended too early left owing the player (what names it in the log).
void UserData::creditOwed(const SavedKey& key, const std::string& what) {
    load(key);
    float& owed = this->*std::get<float UserData::*>(key.field);
    if (owed == 0) return;
    payOwed(what, owed, false, [&] {
        owed = 0;
        write(key);
    });
}

float UserData::payOwed(const std::string& what, float owed, bool debitAllowed,
                        const std::function<void()>& forget) {
    const handoff::Credit credit = handoff::creditFor(owed, debitAllowed, coins);
    if (credit.problem.empty())
        platform::log::line("paying " + what + ": " + platform::fixedNoDecimals(credit.amount));
    else
        platform::log::warning("paying " + what + ": " + credit.problem +
                               (credit.refused ? "; nothing is credited" : ""));
    const platform::StoreBatch paid(store());
    if (!credit.refused) AddCoins(credit.amount, true, static_cast<int>(currentBet));
    forget();
    return credit.amount;
}

void UserData::beginVisit(handoff::Visit visit, float owed) {
    pendingVisit = static_cast<int>(visit);
    pendingVisitCoins = owed;
    pendingVisitResult = false;
    writeVisit();
}

void UserData::endVisit() { beginVisit(handoff::Visit::none, 0); }

void UserData::writeVisit() {
    const platform::StoreBatch visit(store());
    for (const SavedKey* key : kVisitKeys) write(*key);
}

// A run killed during a visit left it in the store. A result, or the double-up's stake, is credited
// by the machine's next start as if the player had come back; a bonus game left before its result
// is played again, since the player was shown it starting and got nothing from it.
void UserData::restoreVisit() {
    for (const SavedKey* key : kVisitKeys) load(*key);
    const handoff::BonusGame* game = handoff::gameOf(static_cast<handoff::Visit>(pendingVisit));
    if (game == nullptr) {
        // A damaged visit was repaired to none: forgotten in the store too, so it is reported once.
        if (store().getInt(key::pendingVisit.name) != 0) endVisit();
        return;
    }
    if (game->credited == handoff::Credited::onReturn && !pendingVisitResult) {
        platform::log::warning(std::string("the last run ended during ") + game->name +
                               ", before its result; it starts again");
        restartBonus = pendingVisit;
        return;
    }
    platform::log::warning(std::string("the last run ended during ") + game->name +
                           "; what it owes is credited at the machine's start");
    this->*game->flag = true;
}

// The amount a scene writes for the visit under way is what the player is owed from now on. An
// amount that is no amount at all leaves what was owed (the double-up's stake) standing.
void UserData::heardCoins(handoff::RecordId record, float amount) {
    const handoff::BonusGame* game = handoff::gameOf(static_cast<handoff::Visit>(pendingVisit));
    if (game == nullptr || game->record != record) {
        if (amount != 0 && record != handoff::RecordId::score)
            platform::log::warning(std::string(handoff::nameOf(record)) + " brought " +
                                   platform::generalNumber(amount) +
                                   " coins, but no visit of its scene is under way; nothing is credited");
        return;
    }
    const handoff::Credit credit = handoff::creditFor(amount, game->mayDebit, coins);
    if (!credit.problem.empty()) {
        const std::string standing = "; the " + platform::generalNumber(pendingVisitCoins) + " coins owed stand";
        platform::log::warning(std::string(handoff::nameOf(record)) + " from " + game->name + ": " +
                               credit.problem + (credit.refused ? standing : ""));
    }
    if (!credit.refused) pendingVisitCoins = credit.amount;
    pendingVisitResult = true;
    writeVisit();
}

void UserData::saveCoins() { write(key::coins); }

void UserData::saveBetStep() { write(key::currentBet); }

void UserData::saveBonusRotation() { write(key::bonusGame); }

void UserData::saveFreeBonusActive() { write(key::freeBonusActive); }

void UserData::saveRateUsCounter() { write(key::rateUsCounter); }

void UserData::saveJokers() { write(key::jokerBr); }

void UserData::saveBoosts() {
    const platform::StoreBatch boosts(store());
    for (const SavedKey* key : kBoostKeys) write(*key);
    sinceBoostSave_ = 0;
}

void UserData::saveInterstitialCounters() {
    const platform::StoreBatch counters(store());
    for (const SavedKey* key : kInterstitialKeys) write(*key);
}

void UserData::started() {
    nextDoubleWinPopup = 500;
    counterDoubleWin = 400;
    nextBonus = 30;
    platform::log::debug("UserData variable");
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
            platform::log::debug("free bonus: " + std::to_string(elapsed) + " s since the last");
            if (elapsed < 0) {
                // A collection in the future: the clock was set back. The period starts again now
                // rather than waiting for the clock to come back to it.
                platform::log::warning(
                    "the last free bonus lies " + std::to_string(-elapsed) +
                    " s in the future (the clock was set back); its period starts again now");
                setLastFreeBonus();
            } else if (elapsed > freeBonusPeriod) {
                freeBonusActive = true;
                saveFreeBonusActive();
                if (platform::Node* slot = world().find("SlotCamera")) {
                    for (const auto& component : slot->components())
                        if (auto* behaviour = component->asBehaviour()) behaviour->call("ShowCollectBonus");
                }
            }
        }
    }

    // The timers stop at 0, so an expired boost, or one never started, has no time left to resume.
    if (doubleWinPayout) {
        doubleWinPayoutTimer = std::max(0.0f, doubleWinPayoutTimer - dt);
        if (doubleWinPayoutTimer <= 0) ResetDoubleWinPayout();
    }
    if (tripleWinPayout) {
        tripleWinPayoutTimer = std::max(0.0f, tripleWinPayoutTimer - dt);
        if (tripleWinPayoutTimer <= 0) {
            if (doubleWinPayoutTimer > 0) doubleWinPayout = true;  // the double win it suspended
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
    saveCoins();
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
    // A level-up's keys and its triple-X charge go with the experience that earned them, or a kill
    // between them would grant a level or lose its charge.
    const platform::StoreBatch progress(store());
    const bool levelUp = climbLevel(amount, level, experience, lastLevelExperience, experienceToLevel);
    write(key::experience);
    if (levelUp) {
        TripleXBr = plusOneSaturating(TripleXBr);
        write(key::level);
        write(key::lastLevelExperience);
        write(key::experienceToLevel);
        write(key::tripleXBr);
    }
    UpdateUserInfo();
    setExpBar();
}

void UserData::setExpBar() {
    if (!expBar) return;
    const float span = experienceToLevel - lastLevelExperience;
    // A store whose experience lies outside its level's span (written by hand, or damaged) must
    // not draw the bar backwards over the coin panel or past its frame.
    const float progress = span > 0 ? std::clamp((experience - lastLevelExperience) / span, 0.0f, 1.0f) : 0.0f;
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
    doubleWinPayoutTimer = kDoubleWinSeconds;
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
    tripleWinPayoutTimer = kTripleWinSeconds;
    saveBoosts();
}

void UserData::ResetTripleWinPayout() {
    tripleWinPayout = false;
    platform::log::line("TripleWinPayout reset");
    saveBoosts();
}

void UserData::setLastFreeBonus() {
    lastFreeBonusDate = now();
    write(key::lastFreeBonus);
}

void UserData::SetNotification() {
    const std::string product = services().settings->get("productName", "Zorvella");
    Notification::SetNotification(*services().notifications, product, notificationPeriod);
    platform::log::line("Notification set");
}

void UserData::SavePrefs() {
    {
        const platform::StoreBatch all(store());
        for (const SavedKey* key : kSaveOrder) write(*key);
    }
    store().flush();
    platform::log::line("User prefs saved");
}

void UserData::LoadPrefs() {
    for (const SavedKey* key : kLoadOrder) load(*key);
    platform::log::line("User prefs loaded");
}

void UserData::write(const SavedKey& key) {
    std::visit(
        Overloaded{[&](int UserData::*field) { store().setInt(key.name, this->*field); },
                   [&](float UserData::*field) { store().setFloat(key.name, this->*field); },
                   [&](bool UserData::*field) { SetBoolPrefs(key.name, this->*field); },
                   [&](platform::TimePoint UserData::*field) { SetTimePrefs(key.name, this->*field); }},
        key.field);
}

void UserData::load(const SavedKey& key) {
    // The balance is checked on its stored row, which a read could not tell apart from a number.
    if (key.check == Check::balance) repairDamagedBalance();
    std::visit(
        Overloaded{[&](int UserData::*field) { this->*field = store().getInt(key.name); },
                   [&](float UserData::*field) { this->*field = store().getFloat(key.name); },
                   [&](bool UserData::*field) { this->*field = GetBoolPrefs(key.name); },
                   [&](platform::TimePoint UserData::*field) { this->*field = GetTimePrefs(key.name); }},
        key.field);
    repairLoaded(key);
}

// A damaged store must not start the game from impossible values.
void UserData::repairLoaded(const SavedKey& key) {
    const auto repairValue = [&](auto& value) {
        if (const std::optional<double> safe = safeValue(key.check, value)) {
            platform::log::warning(std::string("saved ") + key.name + " " + std::to_string(value) +
                                   " is not valid; using " + std::to_string(static_cast<int>(*safe)));
            value = static_cast<std::remove_reference_t<decltype(value)>>(*safe);
        }
    };
    switch (key.check) {
        case Check::experienceOfLevel:
            if (!isSane(experience)) {
                experience = experienceAtStartOf(level);
                platform::log::warning(std::string("saved ") + key.name + " is not valid; using " +
                                       platform::fixedNoDecimals(experience));
            }
            break;
        case Check::levelThresholds:
            if (!isSane(experienceToLevel) || !isSane(lastLevelExperience) ||
                experienceToLevel <= lastLevelExperience) {
                platform::log::warning("saved level thresholds are not valid; using those of level " +
                                       std::to_string(level));
                experienceToLevel = experienceToReach(level);
                lastLevelExperience = experienceAtStartOf(level);
            }
            break;
        default:
            if (const auto* field = std::get_if<int UserData::*>(&key.field)) repairValue(this->**field);
            if (const auto* field = std::get_if<float UserData::*>(&key.field)) repairValue(this->**field);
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
