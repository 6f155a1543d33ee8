#pragma once
// A canvas that draws into memory with SDL's software renderer: no window, no video
// driver. The same drawing code as the window's, so headless screenshots show the game.
#include <memory>
#include <string>

#include "platform/sdl/sdl_canvas.h"

namespace platform {

// fontsList: a text file naming font files, one a line, tried in order.
std::unique_ptr<SdlCanvas> makeSoftwareCanvas(int width, int height, const std::string& fontsList);

}  // namespace platform
