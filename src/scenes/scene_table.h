#pragma once
// Every scene of the game by name. The game, the scenario tests and the benchmarks register
// through here, so a new scene is its builder and one line in the table.
#include <vector>

#include "platform/render/canvas.h"

namespace platform {
class World;
}

namespace scenes {

// The scene the game starts in.
extern const char* const kFirstScene;

void registerAll(platform::World& world);

// The art the first scene's first frame draws, whichever screen it opens (the consent
// screen or the lobby): paths under the art root at their pixels in a window of the
// reference size, for the engine to rasterise while the window opens.
std::vector<platform::ArtRequest> firstFrameArt();

}  // namespace scenes
