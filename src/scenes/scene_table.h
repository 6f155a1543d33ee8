#pragma once
// Every scene of the game by name. The game, the scenario tests and the benchmarks register
// through here, so a new scene is its builder and one line in the table.
namespace platform {
class World;
}

namespace scenes {

// The scene the game starts in.
extern const char* const kFirstScene;

void registerAll(platform::World& world);

}  // namespace scenes
