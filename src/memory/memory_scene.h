#pragma once
// The memory game's scene: its name (a setting) and the builder that lays out the authored board.
#include <string>

namespace platform {
class Settings;
class World;
}  // namespace platform

namespace memory {

std::string sceneName(const platform::Settings& settings);

// A board the reader refuses leaves a scene that goes back to the machine at once, with nothing
// won and one log line naming the file and the field.
void buildMemoryGame(platform::World& world);

}  // namespace memory
