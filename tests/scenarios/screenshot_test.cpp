/*
 * Draws the game headless, saves the picture as a PNG and judges the colours in it, so a test sees
 * what was drawn and not what the nodes claim. Each test brings the machine to a state, takes its
 * picture, loads it back and converts it to four bytes a pixel, the layout that the pixel
 * arithmetic here depends on. Places on the game are given in reference pixels and turned into
 * picture pixels by the display. Two tests compare the mean colour of rectangles with loose
 * limits, and the blank test compares two pictures pixel by pixel.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "scenarios/scenario.h"

using namespace scenario;

namespace {

// The mean colour of a rectangle of the picture, in screen pixels.
SDL_Color meanOf(SDL_Surface* surface, int x0, int y0, int w, int h) {
    // Doubles, because a Uint8 would overflow at the second bright pixel.
    double sum[3] = {0, 0, 0};
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            // Rows lie pitch bytes apart, which can be more than the width times 4, and a pixel
            // takes 4 bytes. The surface must be in a 32-bit format and the rectangle must lie
            // inside it, as neither is checked.
            const Uint32 value = *reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * 4);
            SDL_Color c{};
            SDL_GetRGBA(value, surface->format, &c.r, &c.g, &c.b, &c.a);
            sum[0] += c.r;
            sum[1] += c.g;
            sum[2] += c.b;
        }
    }
    // The rectangle must not be empty, since its area divides the sums: a probe of 12 by 16
    // divides by 192.
    const double n = static_cast<double>(w) * h;
    // The casts cut the fraction off, so a mean of 150.9 becomes 150 and fails a limit of c.r >
    // 150.
    return SDL_Color{static_cast<Uint8>(sum[0] / n), static_cast<Uint8>(sum[1] / n), static_cast<Uint8>(sum[2] / n), 255};
}

}  // namespace

// What a player sees: the cabinet drawn around the reels, the reels' cream strips through
// the openings, and the red spin button, in the portrait reference frame; below it, once the
// ads have started, the house banner.
TEST(Screenshot, TheHeadlessPictureShowsTheMachine) {
    TempDir dir;
    auto engine = startGame(dir.path());
    engine->stepSeconds(0.5);
    const std::string path = (dir.path() / "shot.png").string();
    ASSERT_TRUE(engine->screenshot(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // The conversion makes a new surface, so the loaded one can be freed at once. RGBA32 puts red,
    // green, blue and alpha in that byte order on every platform.
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_EQ(shot->w, 480);
    ASSERT_EQ(shot->h, 800);
    // In reference pixels, wherever the reference screen lies in the picture.
    struct Probe {
        const char* what;
        int x, y, w, h;
        bool (*expect)(SDL_Color);
    };
    const platform::Display& display = engine->display();
    // The banner's rectangle further down is worked out from this strip, so the strip has to be
    // there before it is measured.
    ASSERT_GT(display.reservedBottom(), 0) << "the banner takes a strip below the game";
    // A limit applies to the mean of the whole rectangle. The one over the reels spans 360 by 320
    // pixels, symbols included, so it asks only for a light, warm mean and not for the strip's
    // exact colour.
    const Probe probes[] = {
        {"the spin button is red", 340, 712, 12, 16, [](SDL_Color c) { return c.r > 150 && c.g < 90 && c.b < 90; }},
        {"the reel openings are mostly cream", 60, 270, 360, 320,
         [](SDL_Color c) { return c.r > 150 && c.g > 135 && c.b > 100; }},
        {"the cabinet is deep purple", 200, 90, 80, 20, [](SDL_Color c) { return c.r < 120 && c.b > c.g; }},
    };
    for (const Probe& p : probes) {
        // The strip kept for the banner can shift and shrink the reference screen within the
        // picture, so both place and size are converted. At a scale of 0.9 the 12 by 16 probe
        // would become 10 by 14 after the casts.
        const glm::vec2 at = display.fromReference({p.x, p.y});
        const float scale = display.referenceScale();
        const SDL_Color c = meanOf(shot, static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(p.w * scale),
                                   static_cast<int>(p.h * scale));
        EXPECT_TRUE(p.expect(c)) << p.what << ": got rgb(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
    }
    // This one is in picture pixels, as the banner lies outside the reference screen. It leaves 10
    // rows free at the top and bottom of the strip: with 60 rows reserved it would cover rows 750
    // to 789.
    const SDL_Color banner = meanOf(shot, 100, 800 - display.reservedBottom() + 10, 280, display.reservedBottom() - 20);
    EXPECT_TRUE(banner.r > 60 && banner.b > banner.g)
        << "the banner's purple plate: got rgb(" << int(banner.r) << ", " << int(banner.g) << ", " << int(banner.b) << ")";
    SDL_FreeSurface(shot);
}

// A blank is the reel's own strip between symbols, not an empty slot: a face of blanks looks as
// the reels do with no symbol on them at all.
TEST(Screenshot, BlankSpacesShowTheReelItself) {
    TempDir dir;
    auto engine = startGame(dir.path());
    auto& slot = machine(*engine);
    engine->stepSeconds(0.5);
    const auto blank = std::find_if(slot.symbols().begin(), slot.symbols().end(),
                                    [](const dudur::IconInfo& icon) { return icon.Name == "Prazna"; });
    // The iterator is dereferenced below for its sprite, so a missing blank has to end the test
    // here.
    ASSERT_NE(blank, slot.symbols().end());
    // Applies one change to the sprite node of every place on every reel, so that both pictures
    // differ in the same set of nodes.
    auto everySlot = [&](const std::function<void(const platform::NodeRef&)>& change) {
        for (const auto& reel : slot.reels())
            for (const auto& position : reel.slotOrder) change(position.sprite);
    };
    // ASSERT cannot be used in a lambda that returns a value, so a null surface is handed back and
    // caught by the ASSERT after both pictures. The caller frees the surface.
    auto picture = [&](const std::string& name) {
        const std::string path = (dir.path() / name).string();
        EXPECT_TRUE(engine->screenshot(path));
        SDL_Surface* loaded = IMG_Load(path.c_str());
        SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        return shot;
    };
    everySlot([&](const platform::NodeRef& node) { dudur::VegasDudur::showSprite(node, blank->sprite); });
    SDL_Surface* blanks = picture("blanks.png");
    // No frame is stepped between the two pictures, so nothing but these nodes has changed and any
    // difference comes from the blanks.
    everySlot([](const platform::NodeRef& node) { dudur::VegasDudur::show(node, false); });
    SDL_Surface* bare = picture("bare.png");
    ASSERT_TRUE(blanks != nullptr && bare != nullptr);

    const platform::Display& display = engine->display();
    const glm::vec2 from = display.fromReference({60, 245}), to = display.fromReference({420, 560});
    // The largest difference and not the mean, because a thin edge or a small patch would vanish
    // in the mean of so many pixels.
    int largest = 0;
    for (int y = static_cast<int>(from.y); y < static_cast<int>(to.y); ++y)
        for (int x = static_cast<int>(from.x); x < static_cast<int>(to.x); ++x)
            for (int channel = 0; channel < 3; ++channel) {
                // One index serves both pictures, since they have the same size and format and so
                // the same pitch. Channels 0 to 2 are red, green and blue; alpha is left out. The
                // bytes widen to int before the subtraction, so a negative difference survives for
                // abs.
                const auto at = static_cast<std::size_t>(y * blanks->pitch + x * 4 + channel);
                largest = std::max(largest, std::abs(static_cast<Uint8*>(blanks->pixels)[at] -
                                                     static_cast<Uint8*>(bare->pixels)[at]));
            }
    EXPECT_LE(largest, 2) << "a blank draws a plate over the reel";
    SDL_FreeSurface(blanks);
    SDL_FreeSurface(bare);
}

// The pick bonus's board mid-pick, in place of the machine: its red title ribbon, closed purple
// chests, and the picked one open and lit with its prize on the plaque.
TEST(Screenshot, TheChestBoardMidPickShowsClosedAndOpenChests) {
    TempDir dir;
    auto engine = startGame(dir.path());
    auto& slot = machine(*engine);
    player(*engine).bonusGame = 5;
    slot.BonusSpinWin();
    // Longer than the 3.7 seconds playPickBonus waits, so the board is ready for the click.
    engine->stepSeconds(4.5);
    // Taken before the click, because the probes of the open chest are laid out from where it
    // stood while closed.
    const glm::vec2 picked = chestOnScreen(*engine, 4);
    engine->click(picked);
    engine->stepSeconds(3.0);  // the prize's label has faded in
    const std::string path = (dir.path() / "board.png").string();
    ASSERT_TRUE(engine->screenshot(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    // Chest 0 is never clicked, so it stands for the closed ones in the same picture.
    const glm::vec2 closed = chestOnScreen(*engine, 0);
    struct Probe {
        const char* what;
        glm::vec2 at;  // reference pixels: the probe's top left
        int w, h;
        bool (*expect)(SDL_Color);
    };
    // The offsets start from the chest's position, with y growing downwards. For a chest at (240,
    // 400) the hoard's probe covers x from 210 to 270 and y from 356 to 370, above its middle. The
    // plaque's red has a lower limit as well, since the white letters must lift the mean of the
    // dark plate.
    const Probe probes[] = {
        {"the title ribbon's tail is red",
         {66, 96},
         14,
         14,
         [](SDL_Color c) { return c.r > 100 && c.g < 60 && c.b < 60; }},
        {"a closed chest's body is purple", closed + glm::vec2(-46, -2), 12, 14,
         [](SDL_Color c) { return c.r < 140 && c.b > c.g + 30; }},
        {"the open chest's hoard glows gold", picked + glm::vec2(-30, -44), 60, 14,
         [](SDL_Color c) { return c.r > 140 && c.g > 110 && c.b < c.g; }},
        {"its prize's plaque is dark, with white letters", picked + glm::vec2(-20, -9), 40, 18,
         [](SDL_Color c) { return c.b > c.r && c.r > 30 && c.r < 150; }},
        {"the field between the chests is night blue",
         {150, 330},
         16,
         16,
         [](SDL_Color c) { return c.r < 80 && c.g < 60 && c.b > 50; }},
    };
    const platform::Display& display = engine->display();
    for (const Probe& p : probes) {
        const glm::vec2 at = display.fromReference(p.at);
        const float scale = display.referenceScale();
        const SDL_Color c = meanOf(shot, static_cast<int>(at.x), static_cast<int>(at.y),
                                   static_cast<int>(p.w * scale), static_cast<int>(p.h * scale));
        EXPECT_TRUE(p.expect(c)) << p.what << ": got rgb(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b)
                                 << ")";
    }
    SDL_FreeSurface(shot);
}
