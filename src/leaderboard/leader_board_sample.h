#pragma once
// The leaderboard screen "LeaderBoardSampleScene": a first visit asks for a name that is not on
// the board yet, every visit submits the balance under the remembered name, and the board's top
// rows are listed with the player's own position. Drawn with the immediate-mode GUI on a
// 350 × 584 canvas; "X" and the back key return to the slot machine.
#include <string>
#include <vector>

#include "handoff/handoff.h"
#include "platform/core/behaviour.h"
#include "platform/gui/gui.h"
#include "platform/net/leaderboard_client.h"

namespace leaderboard {

using platform::LeaderboardEntry;

inline constexpr const char* kPlayerNameKey = "playerName";
inline constexpr const char* kBackground = "leaderboard/background.svg";
inline constexpr std::size_t kRowsShown = 18;
// A name fits its field and the board's name column.
inline constexpr std::size_t kMaxNameBytes = 24;

enum class gameState : int { waiting = 0, running = 1, enterscore = 2, leaderboard = 3 };

class LeaderBoardSample : public platform::Behaviour {
public:
    std::string playerName;
    int totalScore = 0;
    bool exist = false;
    bool isButtonSave = false;
    handoff::Score score;
    gameState gs = gameState::waiting;
    float native_width = 350;
    float native_height = 584;
    std::string backGroundImage = kBackground;
    platform::LeaderboardClient* dl = nullptr;
    LeaderboardEntry currentScore;
    std::vector<LeaderboardEntry> scoreList;
    platform::GuiSkin skin;

    void started() override;
    void perFrame() override;
    void gui() override;

private:
    void drawEnterScore(platform::Gui& gui);
    void drawOwnPosition(platform::Gui& gui);
    void drawBoard(platform::Gui& gui);
    void saveScore();
};

}  // namespace leaderboard
