/*
 * Draws a canvas into a block of memory with SDL's software renderer. makeSoftwareCanvas builds
 * one object from two bases: the first makes the surface and a renderer on it, the second is the
 * ordinary SDL canvas, which draws through that renderer without owning it.
 */
#include "platform/sdl/software_canvas.h"

#include <SDL.h>

#include <algorithm>

#include "platform/core/log.h"
#include "platform/sdl/sdl_canvas.h"

namespace platform {
namespace {

constexpr int kMaxSide = 16384;

// Made before the canvas that draws on it and released after it.
struct SoftwareTarget {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;

    SoftwareTarget(int width, int height) {
        // One side out of range replaces both: 0x600 becomes 480x800, not 480x600.
        if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
            log::warning("canvas: size " + std::to_string(width) + "x" + std::to_string(height) +
                         " is not usable; using 480x800");
            width = 480;
            height = 800;
        }
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface == nullptr) {
            log::warning(std::string("canvas: cannot make a drawing surface: ") + SDL_GetError());
            return;
        }
        renderer = SDL_CreateSoftwareRenderer(surface);
        if (renderer == nullptr)
            log::warning(std::string("canvas: cannot make a software renderer: ") + SDL_GetError());
    }
    ~SoftwareTarget() {
        // The renderer draws into the surface, so it goes first.
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (surface != nullptr) SDL_FreeSurface(surface);
    }
    SoftwareTarget(const SoftwareTarget&) = delete;
    SoftwareTarget& operator=(const SoftwareTarget&) = delete;
};

// The order of the bases matters: they are constructed as listed and destroyed in reverse, so
// SdlCanvas can still free its textures while the renderer exists.
class SoftwareCanvas : private SoftwareTarget, public SdlCanvas {
public:
    SoftwareCanvas(int width, int height, const std::string& fontsList)
        : SoftwareTarget(width, height), SdlCanvas(SoftwareTarget::renderer, fontsList) {}
    ~SoftwareCanvas() override = default;
};

}  // namespace

std::unique_ptr<SdlCanvas> makeSoftwareCanvas(int width, int height, const std::string& fontsList) {
    return std::make_unique<SoftwareCanvas>(width, height, fontsList);
}

}  // namespace platform
