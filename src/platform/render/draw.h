#pragma once
#include <string>

namespace platform {

class World;
class Canvas;
class Display;
class Random;

// Draws every enabled camera's view, lowest depth first; within a view the renderers go
// by sorting order, then by creation.
void drawWorld(const World& world, Canvas& canvas, const Display& display, const std::string& artRoot);

// Advances particles and frame animations by one frame.
void updateEffects(const World& world, float deltaSeconds, Random& random);

}  // namespace platform
