#pragma once
// The race controller: six colour buttons back a horse and start the race, finishers are placed
// as they cross the line, the backed horse's place sets the winnings in BetScore, and a results
// board lists the placed horses until the collect button returns to the machine.
#include <string>
#include <vector>

#include "handoff/handoff.h"
#include "platform/core/behaviour.h"
#include "platform/gui/gui.h"

namespace race {

class Horse;
class CameraFollowHorse;

struct HorseInfo {
    Horse* HorseScripts = nullptr;
};

class Game : public platform::Behaviour {
public:
    // The stake; set when the scene starts.
    static inline float PlayerCredits = 0;
    float PlayerWins = 0;
    platform::GuiBoxStyle MinimapItem;
    platform::GuiBoxStyle MinimapBox;
    platform::NodeRef StartRaceAudio, HorsesNoiseAudio, EndRaceAudio;
    std::vector<HorseInfo> HorsesInfo;
    platform::NodeRef ButtonHorseOff;
    platform::NodeRef TextOn;
    platform::NodeRef Horse;
    platform::NodeRef youWinText;
    platform::NodeRef buttoncollect;
    // Entries 0..5: the result lines of places 1..6; entry 6: the winnings.
    std::vector<platform::NodeRef> FinishText;
    // The board that holds the result lines: it comes up when the backed horse is placed, or
    // with the collect button, so the player sees the race until then.
    platform::NodeRef resultsBoard;
    // The line of what each place pays, in coins of the stake.
    platform::NodeRef prizeLine;
    // Under the track while the race runs: the backed horse's name, its place and what it pays.
    struct Standing {
        platform::NodeRef name, placeCaption, place, paysCaption, pays;
    } standing;
    // Asked when back is pressed before a horse is backed: leaving then wins nothing.
    platform::NodeRef leaveQuestion;
    CameraFollowHorse* CameraFollowerScript = nullptr;
    bool IsStarted = false;
    bool IsEnded = false;
    race::Horse* playerHorse = nullptr;
    int tmp = 1;
    handoff::BetScore betScore;
    float native_width = 480, native_height = 800;

    Game();
    void started() override;
    void perFrame() override;
    void gui() override;

    void ButtonHorseBlue() { StartRace(0); }
    void ButtonHorseCyan() { StartRace(1); }
    void ButtonHorseGreen() { StartRace(2); }
    void ButtonHorsePink() { StartRace(3); }
    void ButtonHorseRed() { StartRace(4); }
    void ButtonHorseYellow() { StartRace(5); }
    void StartRace(int i);
    static std::string getOrdinalSuffix(int num);
    int CheckMiltiplier(int place) const;
    platform::Routine endtext();
    void Back();

    // The collect button is up: the race is over for the player.
    bool collectShown() const;
    // The backed horse's place now: its own once placed, otherwise behind every placed horse and
    // every horse further along the track. 0 before a horse is backed.
    int livePlace() const;
    void askToLeave(bool asked);

private:
    void placeHorse(race::Horse* horse);
    void showStanding();
    void showResults();
    bool leaving_ = false;
};

}  // namespace race
