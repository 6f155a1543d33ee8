#pragma once
// The start-up scenes: the loading scene (the game's first), the consent screen "GDPR" and
// the lobby, whose name is a setting; the lobby's authored data and its reader.
#include <optional>
#include <string>

#include "flow/lobby.h"

namespace platform {
class Settings;
class World;
}  // namespace platform

namespace flow {

inline constexpr const char* kLoadingScene = "Loading";
inline constexpr const char* kConsentScene = "GDPR";
// The full-screen background of the loading screen, the consent screen and the lobby.
inline constexpr const char* kScreenBackground = "flow/screen_background.svg";

std::string lobbySceneName(const platform::Settings& settings);

void buildLoading(platform::World& world);
void buildGdpr(platform::World& world);
// Refused data leaves a lobby without machines, whose loading bar still opens the machine.
void buildLobby(platform::World& world);

}  // namespace flow
