#pragma once
// The lobby: the machine selection (Lobby, drawn with the GUI in every pass) and the
// loading bar that opens the slot machine by itself when it is full (LobbyX).
#include <optional>
#include <string>
#include <vector>

#include "dudur/machine/machine.h"
#include "flow/lobby_data.h"
#include "platform/core/behaviour.h"
#include "platform/core/world.h"
#include "platform/gui/gui.h"

namespace platform {
class Assets;
}

namespace flow {

// What the lobby found of an entry's machine as it started.
struct MachineCard {
    std::string title;  // the machine's own, or the entry's name when it cannot open
    bool cannotOpen = false;
    std::optional<dudur::MachineDefinition> machine;  // as read, when it can open
};

class Lobby : public platform::Behaviour {
public:
    static constexpr float kLastPage = 4;
    // The selection is laid out in the pixels of a phone's screen, one and a half times the
    // reference screen: the strip's fixed offsets from the edges were made for such a screen,
    // and on the reference screen they would leave the machines no room.
    static constexpr glm::vec2 kScreen{720, 1200};
    static constexpr float kPixelsPerReference = 1.5f;
    // Words no smaller than 10 reference pixels.
    static constexpr float kHoverFontSize = 22, kCardFontSize = 16;

    platform::GuiSkin menuSkin;
    platform::Template userData;
    std::vector<LevelInfo> slotData;
    glm::vec2 buttonSize{44, 60};
    std::string lockTexture;
    glm::vec2 lockSize{22, 26};
    glm::vec2 lockOffset{11, 22};
    float pageNumber = 0;
    std::vector<MachineCard> cards;  // one a slotData entry, read as the scene starts

    void started() override;
    void gui() override;

    // The stored "Level", read from the store so that it works before the profile exists.
    int storedLevel() const;

private:
    platform::Routine createProfile();
    void drawEntry(platform::Gui& gui, std::size_t i, platform::GuiRect cell, int level);
    void drawWallet(platform::Gui& gui, int level);
    void open(const LevelInfo& entry);
};

// Reads each entry's machine file: its title, or why it cannot open (one log line naming the
// file and the field).
std::vector<MachineCard> readMachineCards(const std::vector<LevelInfo>& entries, const platform::Assets& assets);

// The card of the machine the loading bar opens: the saved choice when it is a lobby machine that
// opens, else the first machine of the lobby. Nothing when the lobby offers no machine that opens.
const MachineCard* machineToOpen(const std::vector<LevelInfo>& entries, const std::vector<MachineCard>& cards,
                                 const std::string& chosen);

class LobbyX : public platform::Behaviour {
public:
    float currentAmount = 0;       // percent
    platform::NodeRef LoadingBar;  // its horizontal scale shows the fill
    bool loading = false;
    float speed = 20;  // percent a second

    void started() override;
    void perFrame() override;
    void LodingScreen();
};

}  // namespace flow
