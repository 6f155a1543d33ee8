// Bonus dispatch: the rotation of the five bonus games, the start of the four that have scenes
// of their own, the leaderboard button's two doors, and the return to the machine.
//
// Leaving for another scene is a visit (handoff::Visit) that the profile keeps in the store until
// the machine has credited its return, so that a run killed on the way neither loses the player's
// coins nor pays them twice: see UserData::beginVisit and UserData::restoreVisit.
#include "dudur/vegas_dudur.h"

#include "dudur/machine/bonus_rotation.h"
#include "platform/audio/sound_player.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/settings.h"
#include "platform/store/store.h"
#include "profile/user_data.h"

namespace dudur {
namespace {

using handoff::Visit;

constexpr float kBonusStartSeconds = 4.0f;
constexpr float kBonusWordSeconds = 3.1f;
constexpr std::size_t kBonusWordSound = 3;
constexpr std::size_t kBonusStartSound = 4;
constexpr int kDoubleUpReturnsPerInterstitial = 3;

void clearRecordOf(Visit visit) {
    switch (handoff::recordOf(visit)) {
        case handoff::RecordId::wheelScore:
            handoff::WheelScore::setCoins(0);
            break;
        case handoff::RecordId::memoryScore:
            handoff::MemoryScore::setCoins(0);
            break;
        case handoff::RecordId::betScore:
            handoff::BetScore::setCoins(0);
            handoff::BetScore::isBetGame = false;
            break;
        case handoff::RecordId::score:
            break;
    }
}

}  // namespace

// [SECTION] the rotation

void VegasDudur::SetNextBonus() {
    if (userData == nullptr) return;
    userData->bonusGame = nextBonusGame(userData->bonusGame);
    userData->saveBonusRotation();  // at once: a kill must not replay the same game
}

void VegasDudur::CallBonus() {
    // The turn of the rotation and what the started game stores at once are one commit.
    const platform::StoreBatch turn(*services().store);
    SetNextBonus();
    if (userData == nullptr) return;
    switch (userData->bonusGame) {
        case 1:
            pickBoard.grantPicks(tempBonusState);
            startRoutine(BonusFade());
            break;
        case 2:
            startRoutine(Wheel());
            break;
        case 3:
            startRoutine(Memory());
            break;
        case 4:
            startRoutine(Dice());
            break;
        case 5:
            startRoutine(HorceRace());
            break;
        default:
            // A damaged rotation starts nothing; the next trigger brings it back into range.
            platform::log::warning("VegasDudur: bonus game " + std::to_string(userData->bonusGame) +
                                   " is none of the five; nothing starts");
            break;
    }
}

// [SECTION] the bonus games of their own scenes

platform::Routine VegasDudur::Wheel() { return startExternalBonus(Visit::wheel); }

platform::Routine VegasDudur::Memory() { return startExternalBonus(Visit::memory); }

platform::Routine VegasDudur::Dice() { return startExternalBonus(Visit::dice); }

platform::Routine VegasDudur::HorceRace() { return startExternalBonus(Visit::horseRace); }

std::string VegasDudur::sceneOf(Visit visit) const {
    switch (visit) {
        case Visit::wheel:
            return handoff::scene::kWheel;
        case Visit::memory:
            return services().settings->get(handoff::scene::kMemorySetting, handoff::scene::kMemoryDefault);
        case Visit::dice:
            return handoff::scene::kDice;
        case Visit::horseRace:
            return handoff::scene::kHorseRace;
        case Visit::doubleUp:
            return handoff::scene::kDoubleUp;
        case Visit::none:
            break;
    }
    return {};
}

platform::Routine VegasDudur::startExternalBonus(Visit visit) {
    if (userData == nullptr) co_return;
    if (spinning || userData->inBonusGame) {
        platform::log::warning(std::string("VegasDudur: ") + handoff::nameOf(visit) +
                               " does not start while " +
                               (spinning ? "the reels spin" : "another bonus game runs"));
        co_return;
    }
    {
        // The record is cleared before the visit is noted: the visit takes what it hears from then
        // on as the game's result. A kill from here on finds the visit in the store.
        const platform::StoreBatch start(*services().store);
        clearRecordOf(visit);
        userData->beginVisit(visit, 0);
    }
    startRoutine(ExternalBonusFade());
    co_await platform::seconds(kBonusStartSeconds);
    SaveData();
    const std::string scene = sceneOf(visit);
    if (!world().hasScene(scene)) {
        stayForMissingScene(visit, scene);
        co_return;
    }
    userData->sceneFlag(visit) = true;
    HideUserData();
    world().loadScene(scene);
}

void VegasDudur::stayForMissingScene(Visit visit, const std::string& scene) {
    platform::log::warning(std::string("VegasDudur: ") + handoff::nameOf(visit) +
                           " cannot open: this build has no scene \"" + scene + "\"; the machine plays on");
    ShowUserData();
    userData->inBonusGame = false;
    userData->inExternalBonusGame = false;
    userData->endVisit();
}

void VegasDudur::playSpecial(std::size_t slot) {
    if (audioInfo.size() <= slot || !specialAudio) return;
    if (auto* source = specialAudio->get<platform::SoundPlayer>())
        source->playOnce(audioInfo[slot].audioClip, audioInfo[slot].audioVolume);
}

platform::Routine VegasDudur::ExternalBonusFade() {
    userData->inBonusGame = true;
    userData->inExternalBonusGame = true;
    stopSpinSound();
    playSpecial(kBonusWordSound);
    pickBoard.showBonusWord();
    co_await platform::seconds(kBonusWordSeconds);
    tempBonusState = 0;
    playSpecial(kBonusStartSound);
}

void VegasDudur::EndExternalBonusGame() {
    ShowUserData();
    displayWinningEffects = true;
    userData->inBonusGame = false;
    userData->inExternalBonusGame = false;
}

void VegasDudur::HideUserData() {
    for (const char* name : {"CoinInfo", "ExpInfo", "LevelInfo"})
        if (platform::Node* panel = world().find(name); panel != nullptr && panel->isActive())
            panel->setActive(false);
}

void VegasDudur::ShowUserData() {
    for (const platform::NodeRef& panel :
         {userData->objCoinInfo, userData->objExpInfo, userData->objLevelInfo})
        show(panel, true);
}

void VegasDudur::SaveData() { userData->dataSaved = true; }

// The profile object itself came through the scene change: there is nothing to restore.
void VegasDudur::GetSavedData() {}

// [SECTION] the leaderboard button

void VegasDudur::PayTable() {
    if (spinning || userData == nullptr || userData->inBonusGame) return;
    handoff::Score::setCoins(userData->coins);
    SaveData();
    if (!userData->winDoubleBet) {
        if (world().hasScene(handoff::scene::kLeaderboard))
            world().loadScene(handoff::scene::kLeaderboard);
        else
            platform::log::warning(std::string("VegasDudur: this build has no leaderboard scene \"") +
                                   handoff::scene::kLeaderboard + "\"; the machine plays on");
        return;
    }
    // Checked before the stake is taken, so a missing game leaves the win where it is.
    if (!world().hasScene(handoff::scene::kDoubleUp)) {
        platform::log::warning(std::string("VegasDudur: this build has no double-up scene \"") +
                               handoff::scene::kDoubleUp + "\"; the win stays on the balance");
        return;
    }
    const float stake = totalPayout;
    userData->winDoubleBet = false;
    userData->isDoubleWinScene = true;
    {
        // Until the card game answers, the stake is what a killed run gives back.
        const platform::StoreBatch leave(*services().store);
        userData->AddCoins(-stake, false, static_cast<int>(userData->currentBet));
        userData->beginVisit(Visit::doubleUp, stake);
    }
    handoff::BetScore::setCoins(stake);
    world().loadScene(handoff::scene::kDoubleUp);
}

// [SECTION] the return

void VegasDudur::returnOnCreation() {
    if (userData->dataSaved) GetSavedData();
    if (!userData->inExternalBonusGame) return;
    userData->inExternalBonusGame = false;
    // Every return from a bonus game of its own scene is followed by an interstitial.
    userData->interstitialBonusCounter += 1;
    if (userData->interstitialBonusCounter >= 1) {
        userData->interstitialBonusCounter = 0;
        InterstitialAds();
    }
    userData->saveInterstitialCounters();
}

// A kill before the credit pays it at the next start; a kill after it (during the counting) finds it paid.
void VegasDudur::creditVisit() {
    const auto visit = static_cast<Visit>(userData->pendingVisit);
    totalPayout += userData->payOwed(std::string("the return from ") + handoff::nameOf(visit),
                                     userData->pendingVisitCoins, handoff::mayDebit(visit),
                                     [this] { userData->endVisit(); });
}

void VegasDudur::returnOnStart() {
    if (userData->isDoubleWinScene) {
        creditVisit();
        displayWinningEffects = true;
        userData->isDoubleWinScene = false;
        userData->interstitialCounter += 1;
        if (userData->interstitialCounter >= kDoubleUpReturnsPerInterstitial) {
            userData->interstitialCounter = 0;
            InterstitialAds();
        }
        userData->saveInterstitialCounters();
    }
    userData->winDoubleBet = false;
    for (bool* flag : {&userData->isWheelScene, &userData->isMemoryScene, &userData->isHorceRace}) {
        if (!*flag) continue;
        creditVisit();
        EndExternalBonusGame();
        *flag = false;
    }
    if (userData->restartBonus != 0) {
        const auto visit = static_cast<Visit>(userData->restartBonus);
        userData->restartBonus = 0;
        startRoutine(startExternalBonus(visit));
    }
}

}  // namespace dudur
