#pragma once
// The dice game's controller: one tap on the table throws two dice, their pips times 1000 are
// the score, and collect takes it back to the machine in MemoryScore.
#include <string>

#include "dice/dice_table.h"
#include "handoff/handoff.h"
#include "platform/core/behaviour.h"
#include "platform/core/random.h"
#include "platform/gui/gui.h"

namespace dice {

// The box a GUI style draws: its picture and its fixed height in the reference frame.
struct GuiBoxStyle {
    std::string art;
    float fixedHeight = 0;
    std::string caption;
};

struct DiceGuiSkin {
    GuiBoxStyle startBtn;
    GuiBoxStyle unnamed;
};

class AppDemo : public platform::Behaviour {
public:
    std::string DieType = "d6-red-dots";
    platform::GuiRect GameAreaRect;
    DiceGuiSkin MainGUISkin;
    platform::NodeRef endText, startText;
    platform::NodeRef scoreText;
    platform::NodeRef TapHereText;
    std::string ScoreMultiplierTexture;  // empty: none
    platform::NodeRef WinAudio, RollAudio;
    bool diceRolledFlag = false;
    bool canPlayWinAudio = false;
    handoff::MemoryScore memoryScore;
    float native_width = 480, native_height = 800;
    platform::NodeRef spawnPoint;

    // The scene's table, whose world the gravity is set in.
    DiceTable* table = nullptr;
    // What each die shows, "3 + 5", once the dice rest.
    platform::NodeRef diceText;

    // The collect button and the score's plate, in the reference frame, under the table.
    static constexpr platform::GuiRect kCollectRect{150, 726, 180, 58};
    static constexpr platform::GuiRect kScorePlateRect{120, 638, 240, 80};
    // The badge that shows a resting die's value, its point this far over the die's top.
    static constexpr glm::vec2 kBadgeSize{44, 50};
    static constexpr float kBadgeGap = 2;

    void started() override;
    void perFrame() override;
    void afterFrame() override;
    void gui() override;

    glm::vec3 Force();
    // The tap's throw: the last throw's dice cleared and two d6 thrown from the spawn point.
    static void throwFrom(glm::vec3 spawnPoint, const std::string& material, platform::Random& random);
    static bool PointInRect(glm::vec2 p, const platform::GuiRect& r);
    glm::vec2 GuiMousePosition();
    void Back();

private:
    platform::PixelRect cameraPixels() const;
    // A badge with its value over each die at rest.
    void markDice(platform::Gui& gui) const;
    // The score last written to MemoryScore, so what the player is shown is what a kill pays.
    int handedOver_ = -1;
};

}  // namespace dice
