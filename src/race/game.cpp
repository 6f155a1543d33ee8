/*
 * Runs one visit to the horse race, from the stake through the race to the return to the main
 * scene. The stake is read once at the start, a button press picks the backed horse through
 * StartRace, and each frame then hands newly placed horses to placeHorse. The placing of the
 * backed horse fixes PlayerWins and passes it to BetScore, while endtext fills the finish list and
 * finally brings up the collect button. HorsesInfo is shared by the button indices, the ranking
 * and the minimap, and endtext reorders it, so an index into it holds only until the first horse
 * is placed.
 */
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

// The writable overload lets placeFinishers store a place in the horse itself; the const one
// serves the sort. Each entry must have its HorseScripts set, as these helpers do not test it.
int& placeOf(HorseInfo& info) { return info.HorseScripts->Place; }
int placeOf(const HorseInfo& info) { return info.HorseScripts->Place; }
float completionOf(const HorseInfo& info) { return info.HorseScripts->TrackCompletionPercentage(); }
double finishedAtOf(const HorseInfo& info) { return info.HorseScripts->finishedAt; }

// How long the finish list stays up before the results board and the collect button appear.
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
    std::string prizes;
    // Place 4 stands for the rest of the field, hence its label "others"; the first three places
    // get their own entry.
    for (int place = 1; place <= 4; ++place)
        prizes += (place == 1 ? "" : "   ") + (place == 4 ? std::string("others ") : resultLine(place, "")) +
                  platform::generalNumber(PlayerCredits * static_cast<float>(CheckMiltiplier(place)));
    platform::setText(prizeLine, prizes);
}

void Game::StartRace(int i) {
    // One race a visit: a second press (the buttons are already hidden) backs nothing.
    if (IsStarted || i < 0 || static_cast<std::size_t>(i) >= HorsesInfo.size()) return;
    playSound(StartRaceAudio);
    show(Horse, true);
    playSound(HorsesNoiseAudio);
    IsStarted = true;
    askToLeave(false);
    // Kept as a pointer and not as the index, because endtext sorts HorsesInfo while the horse
    // itself stays where it is.
    playerHorse = HorsesInfo[static_cast<std::size_t>(i)].HorseScripts;
    if (CameraFollowerScript != nullptr) CameraFollowerScript->HorseTransform = &playerHorse->node();
    show(ButtonHorseOff, false);
}

std::string Game::getOrdinalSuffix(int num) { return race::getOrdinalSuffix(num); }

// The same flag that chose the stake in started also chooses the multiplier, so it must not change
// during a visit.
int Game::CheckMiltiplier(int place) const {
    return race::CheckMiltiplier(place, handoff::BetScore::isBetGame);
}

void Game::perFrame() {
    const platform::Input& input = *services().input;
    // Before a horse is backed the back key asks first (a second press stays), and once the
    // race is over it collects; during the race it would hand over nothing for a horse still
    // running, so it waits.
    if (input.keyPressed(platform::Key::Escape) || input.keyPressed(platform::Key::SystemBack)) {
        if (!IsStarted)
            askToLeave(!(leaveQuestion && leaveQuestion->activeInTree()));
        else if (collectShown())
            Back();
    }
    // The accessors keep the ranking rule free of the Horse type. placeHorse reads horse->Place,
    // so the place has to be written before that callback runs.
    placeFinishers(
        HorsesInfo, tmp, [](const HorseInfo& h) { return completionOf(h); },
        [](HorseInfo& h) -> int& { return placeOf(h); }, [](const HorseInfo& h) { return finishedAtOf(h); },
        [this](const HorseInfo& h) { placeHorse(h.HorseScripts); });
    // Comes after the placing, so the frame in which the backed horse is placed already shows its
    // final place and winnings.
    showStanding();
}

// The question cannot open once a race has started, whatever is asked.
void Game::askToLeave(bool asked) { show(leaveQuestion, asked && !IsStarted); }

// Gives 0 while no horse is backed, the final place once there is one, and otherwise one more than
// the number of horses ahead. With the backed horse at x 40, one rival already placed and others
// at 55 and 30, two are ahead and the result is 3.
int Game::livePlace() const {
    if (playerHorse == nullptr) return 0;
    if (playerHorse->Place != kUnplaced) return playerHorse->Place;
    const float x = playerHorse->node().position().x;
    int ahead = 0;
    for (const HorseInfo& info : HorsesInfo) {
        const race::Horse* other = info.HorseScripts;
        // A placed horse counts as ahead wherever it now stands. A rival level on x does not, so a
        // tie shows the better place.
        if (other != playerHorse && (other->Place != kUnplaced || other->node().position().x > x)) ++ahead;
    }
    return ahead + 1;
}

void Game::showStanding() {
    const int place = livePlace();
    if (place == 0) return;
    const bool placed = playerHorse->Place != kUnplaced;
    platform::setText(standing.name, playerHorse->Name);
    if (standing.name)
        if (auto* text = standing.name->get<platform::TextView>()) text->color = playerHorse->MinimapColor;
    platform::setText(standing.placeCaption, placed ? "FINAL PLACE" : "PLACE NOW");
    platform::setText(standing.place, std::to_string(place) + getOrdinalSuffix(place));
    platform::setText(standing.paysCaption, placed ? "YOU WIN" : "WOULD PAY");
    // After the finish this is the amount already handed over; before it, what the stake would pay
    // if the race ended in the present order.
    const float pays = placed ? PlayerWins : PlayerCredits * static_cast<float>(CheckMiltiplier(place));
    platform::setText(standing.pays, platform::generalNumber(pays) + " COINS");
}

void Game::showResults() {
    show(resultsBoard, true);
    // The board covers the track and the standing under it.
    show(Horse, false);
}

void Game::placeHorse(race::Horse* horse) {
    // The winnings are fixed before the results routine's first pass, so the line it writes for
    // the backed horse already shows them.
    if (horse == playerHorse) {
        PlayerWins = PlayerCredits * static_cast<float>(CheckMiltiplier(horse->Place));
        playSound(EndRaceAudio);
        stopSound(HorsesNoiseAudio);
        // The result is handed over at the finish and not on collecting, so Back only has to
        // change the scene.
        handoff::BetScore::setCoins(PlayerWins);
        betScore.tempCoins = PlayerWins;
        platform::log::line("HorseRaceGame: " + horse->Name + " placed " + std::to_string(horse->Place) +
                            getOrdinalSuffix(horse->Place) + "; winnings " +
                            platform::generalNumber(PlayerWins));
        showResults();
    }
    show(TextOn, true);
    // Runs for each placed horse, not just the backed one, so the finish list is rewritten as the
    // field comes in.
    startRoutine(endtext());
    IsEnded = true;
}

platform::Routine Game::endtext() {
    // This reorders the member itself, so the minimap rows, drawn in the same order, can change
    // too.
    sortByPlace(HorsesInfo, [](const HorseInfo& h) { return placeOf(h); });
    for (std::size_t i = 0; i < HorsesInfo.size(); ++i) {
        const race::Horse* horse = HorsesInfo[i].HorseScripts;
        if (horse->TrackCompletionPercentage() < 1.0f) continue;
        const std::string line = resultLine(horse->Place, horse->Name);
        // Place 1 goes to slot 0. A place outside 1 to kHorses, or beyond the slots supplied,
        // writes no line.
        if (horse->Place >= 1 && horse->Place <= kHorses &&
            static_cast<std::size_t>(horse->Place - 1) < FinishText.size())
            platform::setText(FinishText[static_cast<std::size_t>(horse->Place - 1)],
                              horse == playerHorse ? "<color=lime>" + line + "</color>" : line);
        // The slot after the horses' lines, index kHorses, holds the winnings and is optional.
        if (horse == playerHorse && FinishText.size() > kHorses)
            platform::setText(FinishText[kHorses], platform::generalNumber(PlayerWins) + " COINS ");
        // Until tmp reaches the number of horses the pass ends without waiting, and the collect
        // button is not brought up.
        if (tmp == static_cast<int>(HorsesInfo.size())) {
            co_await platform::seconds(kResultsHoldSeconds);
            show(TextOn, false);
            showResults();
            show(youWinText, true);
            show(buttoncollect, true);
        }
    }
}

bool Game::collectShown() const { return buttoncollect && buttoncollect->activeInTree(); }

// The latch lets a key press and a button press load the scene only once.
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
    // Rows are s + 4 apart. For six horses the 20 is the five gaps between them and the 6 is spare
    // height: a frame height of 80 gives s = 9, and the rows take 6 * 13 - 4 = 74.
    const float s = (frameHeight - 6 - 20) / static_cast<float>(HorsesInfo.size());
    const float margin = native_width * 0.005f;
    // The distance a marker's left edge travels, so its own width s is taken off. With a width of
    // 800, a margin of 4 and s = 9 this is 777, and a horse halfway round is drawn at 4 + 388.5 =
    // 392.5.
    const float course = native_width - 2 * margin - s - 6;
    // The start and the finish under the markers' centres, and each horse's lane in its colour.
    const float startX = margin + s / 2, finishX = startX + course;
    const float top = native_height * 0.005f,
                bottom = top + (s + 4) * static_cast<float>(HorsesInfo.size()) - 4;
    float y = top;
    for (const HorseInfo& info : HorsesInfo) {
        // A copy, so fading the lane leaves the horse's own colour opaque for its marker.
        platform::Color lane = info.HorseScripts->MinimapColor;
        lane.a = 0.35f;
        gui.styledBox({startX, y + s / 2 - 0.5f, course, 1}, {.fill = lane, .rounding = 0, .borderWidth = 0});
        y += s + 4;
    }
    gui.styledBox({startX - 1, top, 2, bottom - top},
                  {.fill = platform::Color::white(), .rounding = 0, .borderWidth = 0});
    gui.styledBox({finishX - 1.5f, top, 3, bottom - top},
                  {.fill = MinimapBox.border, .rounding = 0, .borderWidth = 0});
    // Back to the first row; both loops walk HorsesInfo in the same order with the same step,
    // which keeps each marker on its lane.
    y = top;
    for (const HorseInfo& info : HorsesInfo) {
        const float x = margin + course * info.HorseScripts->TrackCompletionPercentage();
        // The outline reaches 2 beyond the marker on every side and has a clear fill, so the lane
        // still shows through the gap.
        if (info.HorseScripts == playerHorse)
            gui.styledBox({x - 2, y - 2, s + 4, s + 4}, {.fill = {0, 0, 0, 0},
                                                         .border = platform::Color::white(),
                                                         .rounding = 3,
                                                         .borderWidth = 1.5f});
        platform::GuiBoxStyle marker = MinimapItem;
        marker.fill = info.HorseScripts->MinimapColor;
        marker.border = info.HorseScripts->MinimapColor;
        gui.styledBox({x, y, s, s}, marker);
        y += s + 4;
    }
    gui.endGroup();
    platform::GuiLabelStyle label{
        .wrap = false, .fontSize = 11, .color = MinimapBox.border, .outline = platform::Color::rgb(0x1a0b2a)};
    // The captions lie below the frame, so they are drawn after the group ends, in canvas
    // coordinates.
    gui.label({4, 2 + frameHeight, 80, 14}, "START", label);
    label.align = platform::GuiAlign::Right;
    gui.label({native_width - 84, 2 + frameHeight, 80, 14}, "FINISH", label);
    gui.endCanvas();
}

}  // namespace race
