// Bonus dispatch: the rotation of the bonus games, the start of those that have scenes of their
// own, the leaderboard button's two doors, and the return to the machine. What each game is (its
// place, scene, record, flag and how its result is credited) is its row in handoff/bonus_games.h.
//
// Leaving for another scene is a visit (handoff::Visit) that the profile keeps in the store until
// the machine has credited its return, so that a run killed on the way neither loses the player's
// coins nor pays them twice: see UserData::beginVisit and UserData::restoreVisit.
#include "dudur/vegas_dudur.h"

#include <array>

#include "dudur/machine/bonus_rotation.h"
#include "handoff/bonus_games.h"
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

// "five" games: a count as the log writes it.
std::string inWords(int count) {
    constexpr std::array<const char*, 13> kWords{"no",    "one",   "two",  "three", "four",   "five",  "six",
                                                 "seven", "eight", "nine", "ten",   "eleven", "twelve"};
    return count >= 0 && count < static_cast<int>(kWords.size()) ? kWords[static_cast<std::size_t>(count)]
                                                                 : std::to_string(count);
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
    const handoff::BonusGame* game = handoff::gameAt(userData->bonusGame);
    if (game == nullptr) {
        // A damaged rotation starts nothing; the next trigger brings it back into range.
        platform::log::warning("VegasDudur: bonus game " + std::to_string(userData->bonusGame) +
                               " is none of the " + inWords(handoff::rotationLength()) + "; nothing starts");
        return;
    }
    if (game->credited == handoff::Credited::onItsBoard) {
        pickBoard.grantPicks(tempBonusState);
        startRoutine(BonusFade());
        return;
    }
    startRoutine(startExternalBonus(game->visit));
}

// [SECTION] the bonus games of their own scenes

// The start routines by their games' names. They differ only in the games' rows, from which
// CallBonus starts the same routine.
platform::Routine VegasDudur::Wheel() { return startExternalBonus(Visit::wheel); }

platform::Routine VegasDudur::Memory() { return startExternalBonus(Visit::memory); }

platform::Routine VegasDudur::Dice() { return startExternalBonus(Visit::dice); }

platform::Routine VegasDudur::HorceRace() { return startExternalBonus(Visit::horseRace); }

platform::Routine VegasDudur::startExternalBonus(Visit visit) {
    const handoff::BonusGame* row = handoff::gameOf(visit);
    if (userData == nullptr || row == nullptr) co_return;
    const handoff::BonusGame game = *row;  // a copy: the routine outlasts this frame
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
        handoff::clearRecord(game.record);
        userData->beginVisit(visit, 0);
    }
    startRoutine(ExternalBonusFade());
    co_await platform::seconds(kBonusStartSeconds);
    SaveData();
    const std::string scene = handoff::sceneOf(game, *services().settings);
    if (!world().hasScene(scene)) {
        stayForMissingScene(visit, scene);
        co_return;
    }
    userData->*game.flag = true;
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
    const handoff::BonusGame* game = handoff::gameOf(visit);
    totalPayout += userData->payOwed(std::string("the return from ") + handoff::nameOf(visit),
                                     userData->pendingVisitCoins, game != nullptr && game->mayDebit,
                                     [this] { userData->endVisit(); });
}

void VegasDudur::returnOnStart() {
    userData->winDoubleBet = false;
    for (const handoff::BonusGame& game : handoff::bonusGames()) {
        if (game.flag == nullptr || !(userData->*game.flag)) continue;
        creditVisit();
        userData->*game.flag = false;  // a flag that games share is credited once
        if (game.credited == handoff::Credited::onReturn) {
            EndExternalBonusGame();
            continue;
        }
        displayWinningEffects = true;
        userData->interstitialCounter += 1;
        if (userData->interstitialCounter >= kDoubleUpReturnsPerInterstitial) {
            userData->interstitialCounter = 0;
            InterstitialAds();
        }
        userData->saveInterstitialCounters();
    }
    if (userData->restartBonus != 0) {
        const auto visit = static_cast<Visit>(userData->restartBonus);
        userData->restartBonus = 0;
        startRoutine(startExternalBonus(visit));
    }
}

}  // namespace dudur
