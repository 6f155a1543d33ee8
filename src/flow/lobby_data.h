#pragma once
// The lobby's authored data and its reader: pure data, which the lobby scene and the simulator
// both read.
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

namespace flow {

inline constexpr const char* kLobbyDataFile = "scenes/Lobby.json";  // under the assets folder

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

// assets/scenes/Lobby.json: the machines offered, the sizes of their buttons and locks,
// and the loading bar's start and speed.
struct LobbyData {
    std::vector<LevelInfo> machines;
    glm::vec2 buttonSize{44, 60};
    std::string lockTexture;
    glm::vec2 lockSize{22, 26};
    glm::vec2 lockOffset{11, 22};
    float loadingStart = 0;
    float loadingSpeed = 20;
};

// A refusal names the file and the field.
std::optional<LobbyData> parseLobbyData(const std::string& jsonText, const std::string& fileName,
                                        std::string& error);

}  // namespace flow
