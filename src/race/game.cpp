#include "race/game.h"

#include "platform/audio/sound_player.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/components.h"
#include "race/horse.h"
#include "race/race_behaviours.h"
#include "race/rules/race_rules.h"

namespace race {
namespace {

using platform::playSound;
using platform::show;
using platform::stopSound;

int& placeOf(HorseInfo& info) { return info.HorseScripts->Place; }
int placeOf(const HorseInfo& info) { return info.HorseScripts->Place; }
float completionOf(const HorseInfo& info) { return info.HorseScripts->TrackCompletionPercentage(); }
double finishedAtOf(const HorseInfo& info) { return info.HorseScripts->finishedAt; }

constexpr float kResultsHoldSeconds = 3.0f;

}  // namespace

Game::Game() {
    defineOperation("ButtonHorseBlue", [this] { ButtonHorseBlue(); });
    defineOperation("ButtonHorseCyan", [this] { ButtonHorseCyan(); });
    defineOperation("ButtonHorseGreen", [this] { ButtonHorseGreen(); });
    defineOperation("ButtonHorsePink", [this] { ButtonHorsePink(); });
    defineOperation("ButtonHorseRed", [this] { ButtonHorseRed(); });
    defineOperation("ButtonHorseYellow", [this] { ButtonHorseYellow(); });
    defineOperation("Back", [this] { Back(); });
}

void Game::started() {
    // The machine always clears isBetGame before a race, so the stake is the default one.
    PlayerCredits = handoff::BetScore::isBetGame ? betScore.getCoins() : kDefaultStake;
}

void Game::StartRace(int i) {
    // One race a visit: a second press (the buttons are already hidden) backs nothing.
    if (IsStarted || i < 0 || static_cast<std::size_t>(i) >= HorsesInfo.size()) return;
    playSound(StartRaceAudio);
    show(Horse, true);
    playSound(HorsesNoiseAudio);
    IsStarted = true;
    playerHorse = HorsesInfo[static_cast<std::size_t>(i)].HorseScripts;
    if (CameraFollowerScript != nullptr) CameraFollowerScript->HorseTransform = &playerHorse->node();
    show(ButtonHorseOff, false);
}

std::string Game::getOrdinalSuffix(int num) { return race::getOrdinalSuffix(num); }

int Game::CheckMiltiplier(int place) const {
    return race::CheckMiltiplier(place, handoff::BetScore::isBetGame);
}

void Game::perFrame() {
    const platform::Input& input = *services().input;
    // The back key leaves while nothing is at stake yet, and collects once the race is over;
    // during the race it would hand over nothing for a horse still running, so it waits.
    if ((input.keyPressed(platform::Key::Escape) || input.keyPressed(platform::Key::SystemBack)) &&
        (!IsStarted || collectShown()))
        Back();
    placeFinishers(
        HorsesInfo, tmp, [](const HorseInfo& h) { return completionOf(h); },
        [](HorseInfo& h) -> int& { return placeOf(h); }, [](const HorseInfo& h) { return finishedAtOf(h); },
        [this](const HorseInfo& h) { placeHorse(h.HorseScripts); });
}

void Game::placeHorse(race::Horse* horse) {
    // The winnings are fixed before the results routine's first pass, so the line it writes for
    // the backed horse already shows them.
    if (horse == playerHorse) {
        PlayerWins = PlayerCredits * static_cast<float>(CheckMiltiplier(horse->Place));
        playSound(EndRaceAudio);
        stopSound(HorsesNoiseAudio);
        handoff::BetScore::setCoins(PlayerWins);
        betScore.tempCoins = PlayerWins;
        platform::log::line("HorseRaceGame: " + horse->Name + " placed " + std::to_string(horse->Place) +
                            getOrdinalSuffix(horse->Place) + "; winnings " +
                            platform::generalNumber(PlayerWins));
        show(resultsBoard, true);
    }
    show(TextOn, true);
    startRoutine(endtext());
    IsEnded = true;
}

platform::Routine Game::endtext() {
    sortByPlace(HorsesInfo, [](const HorseInfo& h) { return placeOf(h); });
    for (std::size_t i = 0; i < HorsesInfo.size(); ++i) {
        const race::Horse* horse = HorsesInfo[i].HorseScripts;
        if (horse->TrackCompletionPercentage() < 1.0f) continue;
        const std::string line = resultLine(horse->Place, horse->Name);
        if (horse->Place >= 1 && horse->Place <= kHorses &&
            static_cast<std::size_t>(horse->Place - 1) < FinishText.size())
            platform::setText(FinishText[static_cast<std::size_t>(horse->Place - 1)],
                              horse == playerHorse ? "<color=lime>" + line + "</color>" : line);
        if (horse == playerHorse && FinishText.size() > kHorses)
            platform::setText(FinishText[kHorses], platform::generalNumber(PlayerWins) + " COINS ");
        if (tmp == static_cast<int>(HorsesInfo.size())) {
            co_await platform::seconds(kResultsHoldSeconds);
            show(TextOn, false);
            show(resultsBoard, true);
            show(youWinText, true);
            show(buttoncollect, true);
        }
    }
}

bool Game::collectShown() const { return buttoncollect && buttoncollect->activeInTree(); }

void Game::Back() {
    if (leaving_) return;
    leaving_ = true;
    world().loadScene(handoff::DefData::mainScene);
}

void Game::gui() {
    if (!IsStarted) return;
    platform::Gui& gui = *services().gui;
    platform::GuiSkin skin;
    gui.beginCanvas({native_width, native_height}, skin);
    const float frameHeight = native_height * 0.075f;
    gui.beginGroup({2, 2, native_width - 4, frameHeight}, false);
    gui.styledBox({0, 0, native_width - 4, frameHeight}, MinimapBox);
    const float s = (frameHeight - 6 - 20) / static_cast<float>(HorsesInfo.size());
    const float margin = native_width * 0.005f;
    float y = native_height * 0.005f;
    for (const HorseInfo& info : HorsesInfo) {
        platform::GuiBoxStyle marker = MinimapItem;
        marker.fill = info.HorseScripts->MinimapColor;
        marker.border = info.HorseScripts->MinimapColor;
        const float x =
            margin + (native_width - 2 * margin - s - 6) * info.HorseScripts->TrackCompletionPercentage();
        gui.styledBox({x, y, s, s}, marker);
        y += s + 4;
    }
    gui.endGroup();
    gui.endCanvas();
}

}  // namespace race
