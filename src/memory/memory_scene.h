#pragma once
// The memory game's scene: the builder that lays out the authored board. Its name is a setting,
// which its row in handoff/bonus_games.h gives.

namespace platform {
class World;
}  // namespace platform

namespace memory {

// A board the reader refuses leaves a scene that goes back to the machine at once, with nothing
// won and one log line naming the file and the field.
void buildMemoryGame(platform::World& world);

}  // namespace memory
