#pragma once
// The lobby: the machine selection (Lobby, drawn with the GUI in every pass) and the
// loading bar that opens the slot machine by itself when it is full (LobbyX).
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/world.h"
#include "platform/gui/gui.h"

namespace flow {

// A picture and the name the lobby's rules read.
struct IconTexture {
    std::string name;
    std::string art;  // below the art folder
    explicit operator bool() const { return !art.empty(); }
};

// The icon name of a placeholder entry, which never opens.
inline constexpr const char* kComingSoonIcon = "ComingSoon Logo";

// One machine the lobby offers.
struct LevelInfo {
    IconTexture Icon;
    std::string sceneName;
    int levelToUnlock = 0;
    bool Locked = false;  // authored; no rule reads it
    // Our own field: the machine the hub plays when this entry opens it (machine_choice.h); empty
    // for an entry that opens another scene.
    std::string machine;
};

class Lobby : public platform::Behaviour {
public:
    static constexpr float kLastPage = 4;
    // The reference screen the selection is laid out on, in pixels.
    static constexpr glm::vec2 kScreen{480, 800};
    static constexpr float kHoverFontSize = 12;

    platform::GuiSkin menuSkin;
    platform::Template userData;
    std::vector<LevelInfo> slotData;
    glm::vec2 buttonSize{44, 60};
    std::string lockTexture;
    glm::vec2 lockSize{22, 26};
    glm::vec2 lockOffset{11, 22};
    float pageNumber = 0;

    void started() override;
    void gui() override;

    // The stored "Level", read from the store so that it works before the profile exists.
    int storedLevel() const;

private:
    platform::Routine createProfile();
    void drawEntry(platform::Gui& gui, const LevelInfo& entry, platform::GuiRect cell, int level);
};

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
