// The software canvas, read back through its own screenshots.
#include "platform/render/canvas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "media/media_test_support.h"
#include "platform/core/log.h"
#include "platform/sdl/software_canvas.h"

namespace {

using platform::Canvas;
using platform::Color;
using platform::PixelRect;
using platform::Texture;
using platform::Vertex;
using namespace media_test;

// Every probe must lie within x 0 to 63 and y 0 to 47, because Picture::at does no bounds check.
// The largest art drawn below, 48 wide and 44 high, still fits.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// ZORVELLA_ASSETS wins over the compiled-in ZV_TEST_ASSETS whenever it is set, even to an empty
// string.
std::string fontsList() {
    const char* assets = std::getenv("ZORVELLA_ASSETS");
    return std::string(assets != nullptr ? assets : ZV_TEST_ASSETS) + "/fonts.txt";
}

struct Rgb {
    int r, g, b;
};

// Pixels are stored row by row from the top with no padding, so (10, 2) in a frame 64 wide is
// entry 2 * 64 + 10 = 138. A Picture with no pixels means the screenshot could not be loaded.
struct Picture {
    int w = 0, h = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * w + x)]; }
};

// GoogleTest builds a new fixture for each test, so no texture, clip or scratch file carries over
// from one test to the next.
class SoftwareCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads the driver names from the environment when a subsystem starts, so they are set
        // before the canvas is made.
        useDummyDrivers();
        platform::log::setEcho(false);
        canvas = platform::makeSoftwareCanvas(kWidth, kHeight, fontsList());
        // The probes expect 0, 0, 0 wherever nothing was drawn, which needs this opaque black
        // ground.
        canvas->clear(Color{0, 0, 0, 1});
    }
    void TearDown() override { platform::log::setEcho(true); }

    // The frame as the screenshot file holds it.
    Picture snapshot() {
        const std::string path = dir.file("shot.png");
        Picture picture;
        // EXPECT is used because the fatal ASSERT macros return without a value and cannot stand
        // in a function that returns a Picture.
        EXPECT_TRUE(canvas->saveScreenshot(path));
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (loaded == nullptr) {
            ADD_FAILURE() << "the screenshot does not load back: " << IMG_GetError();
            return picture;
        }
        // RGBA32 means the bytes R, G, B, A in memory order on either endianness, so the indexing
        // below holds whatever format the PNG loaded as.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        picture.w = rgba->w;
        picture.h = rgba->h;
        EXPECT_EQ(picture.w, kWidth);
        EXPECT_EQ(picture.h, kHeight);
        for (int y = 0; y < rgba->h; ++y) {
            // Rows are found through pitch, since SDL may pad a row beyond w * 4 bytes. Alpha is
            // dropped.
            const auto* row = static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch;
            for (int x = 0; x < rgba->w; ++x)
                picture.pixels.push_back({row[x * 4], row[x * 4 + 1], row[x * 4 + 2]});
        }
        SDL_FreeSurface(rgba);
        return picture;
    }

    // Corners go clockwise from the top left, with y growing downwards. An empty Texture gives a
    // plain quad in the colour alone.
    void quad(Texture texture, float x0, float y0, float x1, float y1, Color color) {
        const glm::vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        canvas->drawQuad(texture, corners, color);
    }

    // Declared before the canvas, so the canvas is destroyed first and the folder it wrote to is
    // removed after it.
    ScratchDir dir;
    std::unique_ptr<Canvas> canvas;
};

struct Probe {
    int x, y;
    Rgb expected;
    const char* what;
};

// Each channel may be off by 3 of 255, which leaves room for rounding in blending and sampling:
// half white may come out as 127 or 128.
void expectProbes(const Picture& picture, const std::vector<Probe>& probes) {
    // An empty picture has already been reported by snapshot, and reading it through at would run
    // past the vector.
    if (picture.pixels.empty()) return;
    for (const Probe& p : probes) {
        const Rgb got = picture.at(p.x, p.y);
        EXPECT_NEAR(got.r, p.expected.r, 3) << p.what << " at " << p.x << "," << p.y;
        EXPECT_NEAR(got.g, p.expected.g, 3) << p.what << " at " << p.x << "," << p.y;
        EXPECT_NEAR(got.b, p.expected.b, 3) << p.what << " at " << p.x << "," << p.y;
    }
}

TEST_F(SoftwareCanvasTest, SolidQuadsLandWhereDrawnBlendAndObeyTheClip) {
    quad({}, 8, 8, 24, 24, Color{1, 0, 0, 1});
    // The clip is x, y, width, height, so it leaves x 32 to 47 and y 0 to 15 of the green quad.
    // That is why (40, 8) is green while (52, 8) and (40, 20) stay black.
    canvas->setClip(PixelRect{32, 0, 16, 16});
    quad({}, 32, 0, 64, 32, Color{0, 1, 0, 1});
    // A negative width has to count as nothing visible, not as no clip; otherwise (10, 34) would
    // turn blue.
    canvas->setClip(PixelRect{0, 30, -5, 10});  // empty: hides everything
    quad({}, 0, 30, 64, 48, Color{0, 0, 1, 1});
    // nullopt lifts the clip. With the empty one still in force the last quad would be hidden and
    // (50, 42) would read black.
    canvas->setClip(std::nullopt);
    // Over black, 0.5 * 1 + 0.5 * 0 gives 0.5 in each channel, the 128 that is probed.
    quad({}, 40, 36, 64, 48, Color{1, 1, 1, 0.5f});
    expectProbes(snapshot(), {
                                 {16, 16, {255, 0, 0}, "inside the red quad"},
                                 {8, 8, {255, 0, 0}, "its top left corner"},
                                 {4, 16, {0, 0, 0}, "left of it"},
                                 {25, 16, {0, 0, 0}, "right of it"},
                                 {40, 8, {0, 255, 0}, "green inside the clip"},
                                 {52, 8, {0, 0, 0}, "green right of the clip"},
                                 {40, 20, {0, 0, 0}, "green below the clip"},
                                 {10, 34, {0, 0, 0}, "blue under an empty clip"},
                                 {50, 42, {128, 128, 128}, "half white over black"},
                             });
}

// Left half red, right half white, on a transparent ground.
const char* kHalvesSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">)"
    R"(<rect x="0" y="0" width="10" height="10" fill="#ff0000"/>)"
    R"(<rect x="10" y="0" width="10" height="10" fill="#ffffff"/></svg>)";

// The art is stretched over the whole frame, so red meets white at u 0.5, which is x 32. The
// triangles meet on the diagonal from the top right to the bottom left. Tint multiplies the
// sample: red times magenta is still red, while white times magenta is magenta, which tells a
// multiply from a replacement.
TEST_F(SoftwareCanvasTest, TexturedTrianglesSampleByUvAndTakeTheVertexTint) {
    writeText(dir.file("halves.svg"), kHalvesSvg);
    const Texture art = canvas->art(dir.file("halves.svg"), {32, 16});
    ASSERT_TRUE(art);
    const Color white{1, 1, 1, 1}, magenta{1, 0, 1, 1};
    // Upper left half of the output untinted, lower right half tinted magenta.
    const Vertex vertices[6] = {
        {{0, 0}, white, {0, 0}},     {{64, 0}, white, {1, 0}},   {{0, 48}, white, {0, 1}},
        {{64, 48}, magenta, {1, 1}}, {{0, 48}, magenta, {0, 1}}, {{64, 0}, magenta, {1, 0}},
    };
    // With the last argument empty, the six vertices are taken in order, three to a triangle.
    canvas->drawTriangles(art, vertices, {});
    expectProbes(snapshot(), {
                                 {6, 6, {255, 0, 0}, "left of the art"},
                                 {40, 4, {255, 255, 255}, "right of the art"},
                                 {12, 44, {255, 0, 0}, "red stays red under magenta"},
                                 {60, 30, {255, 0, 255}, "white turns magenta"},
                             });
}

// Upright textured quads that share an edge, as a mesh's are: no line of the ground between them
// wherever the edge falls within a pixel.
TEST_F(SoftwareCanvasTest, TexturedQuadsSharingAnEdgeLeaveNoCrack) {
    writeText(dir.file("halves.svg"), kHalvesSvg);
    const Texture art = canvas->art(dir.file("halves.svg"), {32, 16});
    ASSERT_TRUE(art);
    const Color white{1, 1, 1, 1};
    int cracks = 0;
    for (int step = 0; step < 20; ++step) {
        canvas->clear(Color{0, 0, 1, 1});
        // The shared edge moves from 20.3 to 21.25 in steps of 0.05, so it passes over a pixel
        // centre and a pixel border as well as points between them.
        const float edge = 20.3f + 0.05f * static_cast<float>(step);
        // Each quad is two triangles split from the top left to the bottom right. u stays between
        // 0.6 and 0.9, well inside the white half of the art, so the interior should be white
        // throughout.
        auto quad = [&](float y0, float y1) {
            return std::vector<Vertex>{{{10.3f, y0}, white, {0.6f, 0}}, {{50.2f, y0}, white, {0.9f, 0}},
                                       {{50.2f, y1}, white, {0.9f, 1}}, {{10.3f, y0}, white, {0.6f, 0}},
                                       {{50.2f, y1}, white, {0.9f, 1}}, {{10.3f, y1}, white, {0.6f, 1}}};
        };
        std::vector<Vertex> both = quad(6.6f, edge);
        const std::vector<Vertex> lower = quad(edge, 40.4f);
        // Both quads go into one draw call, as the triangles of a mesh do.
        both.insert(both.end(), lower.begin(), lower.end());
        canvas->drawTriangles(art, both, {});
        const Picture picture = snapshot();
        // Column 30 crosses the shared edge and both diagonals, and rows 8 to 38 keep clear of the
        // outer edges at 6.6 and 40.4. White is high in blue too, so low red is what marks the
        // blue ground showing through.
        for (int y = 8; y < 39; ++y) cracks += picture.at(30, y).b > 128 && picture.at(30, y).r < 128 ? 1 : 0;
    }
    EXPECT_EQ(cracks, 0);
}

// The block spans 30% to 70% of each side. At 13 x 13 that is 3.9 to 9.1, so the middle pixel 6 is
// orange while pixels 1 and 11 fall on the transparent border and show the black ground.
TEST_F(SoftwareCanvasTest, SvgRasterisesAtTheAskedSizeAndIsCachedPerSize) {
    // A transparent square with an orange block in its middle.
    writeText(dir.file("block.svg"),
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
              R"(<rect x="3" y="3" width="4" height="4" fill="#ff8000"/></svg>)");
    const std::string path = dir.file("block.svg");
    // Boxes of the art's own shape and of other shapes, which it must fill all the same.
    const glm::ivec2 sizes[] = {{40, 40}, {13, 13}, {48, 20}, {10, 44}};
    std::vector<int> ids;
    for (const glm::ivec2 size : sizes) {
        const Texture art = canvas->art(path, size);
        ASSERT_TRUE(art) << size.x << "x" << size.y;
        EXPECT_EQ(art.size, size);
        // The same path and size must give the same id, which shows that the second request was
        // answered from the cache.
        EXPECT_EQ(canvas->art(path, size).id, art.id) << "asked again at " << size.x << "x" << size.y;
        ids.push_back(art.id);
        canvas->clear(Color{0, 0, 0, 1});
        quad(art, 0, 0, static_cast<float>(size.x), static_cast<float>(size.y), Color::white());
        expectProbes(snapshot(), {
                                     {size.x / 2, size.y / 2, {255, 128, 0}, "the middle of the art"},
                                     {1, 1, {0, 0, 0}, "its transparent corner"},
                                     {size.x - 2, size.y - 2, {0, 0, 0}, "its other corner"},
                                 });
    }
    // Sorting puts equal ids side by side, and unique returns the end only when it finds no such
    // pair.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "each size is a texture of its own";
}

TEST_F(SoftwareCanvasTest, ArtThatCannotLoadGivesNothingAndOneLogLinePerPath) {
    writeText(dir.file("not-art.svg"), "this is not an image");
    writeText(dir.file("not-art.png"), "nor is this");
    const std::string missing = dir.file("missing.svg");
    // One path does not exist; the other two exist but hold no image, one under each extension.
    // The capture is made anew for each path, so the count belongs to that path alone.
    for (const std::string& path : {missing, dir.file("not-art.svg"), dir.file("not-art.png")}) {
        platform::log::Capture capture;
        EXPECT_FALSE(canvas->art(path, {16, 16})) << path;
        // Another size of the same path must fail without a second log line, so the failure has to
        // be remembered by path and not by path and size.
        EXPECT_FALSE(canvas->art(path, {32, 32})) << path;
        EXPECT_EQ(countOf(capture.text(), "art: cannot load " + path + ": "), 1) << capture.text();
    }
}

TEST_F(SoftwareCanvasTest, TextIsWhiteLineHighAndCached) {
    const Texture bold = canvas->text("1234", 24, true);
    const Texture regular = canvas->text("1234", 24, false);
    ASSERT_TRUE(bold);
    ASSERT_TRUE(regular);
    // The size asked for is the height of the texture in pixels, give or take one for rounding.
    EXPECT_NEAR(bold.size.y, 24, 1);
    EXPECT_GT(bold.size.x, 24);
    EXPECT_NE(bold.id, regular.id);
    EXPECT_EQ(canvas->text("1234", 24, true).id, bold.id);
    // The quad has the texture's own size and whole-pixel corners, so the glyphs are not rescaled
    // and full white can be expected inside the strokes.
    quad(bold, 2, 2, 2.0f + static_cast<float>(bold.size.x), 2.0f + static_cast<float>(bold.size.y),
         Color::white());
    const Picture picture = snapshot();
    int white = 0, coloured = 0;
    for (const Rgb& p : picture.pixels) {
        if (p.r > 250 && p.g > 250 && p.b > 250) ++white;
        // Smoothed glyph edges over black are grey, with the three channels equal. A difference
        // above 2 would mean a colour fringe or a tint.
        if (std::abs(p.r - p.g) > 2 || std::abs(p.g - p.b) > 2) ++coloured;
    }
    EXPECT_GT(white, 20);
    EXPECT_EQ(coloured, 0);
}

TEST_F(SoftwareCanvasTest, TextsOfThisFrameStayDrawablePastTheCacheSize) {
    const Texture first = canvas->text("first", 12, true);
    ASSERT_TRUE(first);
    // The 600 strings all differ, so each is a new entry. No frame ends between them, and the
    // texture handed out first must survive them all.
    for (int i = 0; i < 600; ++i) ASSERT_TRUE(canvas->text(std::to_string(i), 12, true));
    // The capture starts only now, so an empty log speaks for the draw itself: a stale texture
    // must neither be reported nor drawn blank.
    platform::log::Capture capture;
    quad(first, 0, 0, static_cast<float>(first.size.x), static_cast<float>(first.size.y), Color::white());
    EXPECT_EQ(capture.text(), "");
    int white = 0;
    for (const Rgb& p : snapshot().pixels) white += p.r > 250 ? 1 : 0;
    EXPECT_GT(white, 5);
}

// Three ways to have no font: the list is missing, the list names files that do not exist, or the
// file it names is no font. Each must give an invalid texture instead of a crash.
TEST(SoftwareCanvas, WithoutAFontTextIsInvalidAndLoggedOnce) {
    useDummyDrivers();
    platform::log::setEcho(false);
    ScratchDir dir;
    writeText(dir.file("bad-fonts.txt"),
              "# none of these exist\n" + dir.file("Nothing-Bold.ttf") + "\nNothing.ttf\n");
    writeText(dir.file("Fake.ttf"), "not a font");
    writeText(dir.file("fake-fonts.txt"), "Fake.ttf\n");
    for (const std::string& list :
         {dir.file("no-such-list.txt"), dir.file("bad-fonts.txt"), dir.file("fake-fonts.txt")}) {
        platform::log::Capture capture;
        // The canvas is made after the capture, so lines logged while it is being built count as
        // well.
        auto canvas = platform::makeSoftwareCanvas(32, 32, list);
        EXPECT_FALSE(canvas->text("7", 20, true)) << list;
        // Different text, height and weight must not log again: the missing font is reported once
        // for the canvas, not once per request.
        EXPECT_FALSE(canvas->text("8", 30, false)) << list;
        // Counting line ends gives the whole log, and the next check shows that its single line is
        // the one about text.
        EXPECT_EQ(countOf(capture.text(), "\n"), 1) << list << ":\n" << capture.text();
        EXPECT_EQ(countOf(capture.text(), "text: "), 1) << list << ":\n" << capture.text();
    }
    platform::log::setEcho(true);
}

TEST_F(SoftwareCanvasTest, ScreenshotToAnUnwritablePlaceFailsWithALogLine) {
    platform::log::Capture capture;
    // The kernel does not let new files be created under /proc, so this fails even when the tests
    // run as root.
    EXPECT_FALSE(canvas->saveScreenshot("/proc/no-such-dir/shot.png"));
    EXPECT_TRUE(capture.contains("screenshot: cannot save /proc/no-such-dir/shot.png")) << capture.text();
}

}  // namespace
