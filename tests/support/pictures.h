#pragma once
// Reading colours off saved screenshots, and where tests save them.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/render/display.h"
#include "support/temp_dir.h"

struct Rgb {
    int r, g, b;
};

// The mean colour of a rectangle of a saved screenshot, in output pixels.
inline Rgb meanOf(const std::string& png, int x0, int y0, int w, int h) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (loaded == nullptr) return {-1, -1, -1};
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    long sum[3] = {0, 0, 0};
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const auto* p = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch + x * 4;
            for (int c = 0; c < 3; ++c) sum[c] += p[c];
        }
    SDL_FreeSurface(shot);
    const long n = static_cast<long>(w) * h;
    return {static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n)};
}

// The same in reference pixels: once an ad banner shows, the reference screen sits above it.
inline Rgb meanAt(const platform::Display& display, const std::string& png, float x, float y, float w,
                  float h) {
    const glm::vec2 at = display.fromReference({x, y});
    const float scale = display.referenceScale();
    return meanOf(png, static_cast<int>(at.x), static_cast<int>(at.y),
                  std::max(1, static_cast<int>(w * scale)), std::max(1, static_cast<int>(h * scale)));
}

inline bool gold(Rgb c) { return c.r > 180 && c.g > 120 && c.b < 140; }
inline bool purple(Rgb c) { return c.b > c.g && c.r > c.g && c.r < 150; }

// Where the screenshots go: ZORVELLA_SCREENSHOTS when set (to look at them), else the test's folder.
inline std::string shotPath(const TempDir& dir, const std::string& name) {
    const char* keep = std::getenv("ZORVELLA_SCREENSHOTS");
    return (keep != nullptr && *keep != '\0' ? std::string(keep) : dir.str()) + "/" + name;
}
