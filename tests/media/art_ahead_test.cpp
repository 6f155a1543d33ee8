// Art rasterised ahead, while the window opens: the canvas draws it as if it had rasterised
// it itself, asks for nothing it was not given, and frees what it never asked for.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "media/media_test_support.h"
#include "platform/core/log.h"
#include "platform/sdl/sdl_canvas.h"

namespace {

namespace fs = std::filesystem;
using platform::Color;
using platform::Texture;
using namespace media_test;

constexpr glm::ivec2 kSize{40, 24};

const char* kArt =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="12" viewBox="0 0 20 12">)"
    R"(<circle cx="7" cy="6" r="5" fill="#ff8000"/><rect x="12" y="2" width="6" height="8" fill="#3ff0ff"/></svg>)";

// A canvas on a software renderer of its own, and what it draws of one piece of art.
class Drawn {
public:
    explicit Drawn(platform::ArtAheadPtr ahead = {}) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kSize.x, kSize.y, 32, SDL_PIXELFORMAT_RGBA32);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        canvas_ = std::make_unique<platform::SdlCanvas>(renderer_, "", "", std::move(ahead));
    }
    void present() { canvas_->present(); }
    ~Drawn() {
        canvas_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    Drawn(const Drawn&) = delete;
    Drawn& operator=(const Drawn&) = delete;

    // The art's pixels over black, empty when the canvas has no such art.
    std::vector<unsigned char> draw(const std::string& path) {
        const Texture art = canvas_->art(path, kSize);
        if (!art) return {};
        canvas_->clear(Color{0, 0, 0, 1});
        const auto x = static_cast<float>(kSize.x), y = static_cast<float>(kSize.y);
        const Color white = Color::white();
        const platform::Vertex quad[6] = {{{0, 0}, white, {0, 0}}, {{x, 0}, white, {1, 0}},
                                          {{0, y}, white, {0, 1}}, {{x, y}, white, {1, 1}},
                                          {{0, y}, white, {0, 1}}, {{x, 0}, white, {1, 0}}};
        canvas_->drawTriangles(art, quad, {});
        SDL_RenderFlush(renderer_);
        const auto* pixels = static_cast<const unsigned char*>(surface_->pixels);
        return {pixels, pixels + static_cast<std::ptrdiff_t>(surface_->pitch) * kSize.y};
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<platform::SdlCanvas> canvas_;
};

class ArtAheadTest : public ::testing::Test {
protected:
    void SetUp() override {
        useDummyDrivers();
        platform::log::setEcho(false);
        writeText(art, kArt);
    }
    void TearDown() override { platform::log::setEcho(true); }

    ScratchDir dir;
    const std::string art = dir.file("art.svg");
    const std::string cache = dir.file("art-cache");

    // Art rasterised ahead, and its file removed once it was (its picture is in the disk
    // cache), so only the picture made ahead can be drawn.
    platform::ArtAheadPtr aheadWithoutFile() {
        platform::ArtAheadPtr ahead = platform::rasteriseAhead({{art, kSize}}, cache);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline &&
               (!fs::exists(cache) || fs::directory_iterator(cache) == fs::directory_iterator()))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        fs::remove(art);
        EXPECT_TRUE(Drawn().draw(art).empty()) << "the file is gone";
        return ahead;
    }
};

TEST_F(ArtAheadTest, TheCanvasDrawsTheArtRasterisedAheadAsItsOwn) {
    const std::vector<unsigned char> own = Drawn().draw(art);
    ASSERT_FALSE(own.empty());
    Drawn withAhead(aheadWithoutFile());
    EXPECT_EQ(withAhead.draw(art), own);
}

TEST_F(ArtAheadTest, WhatTheFirstFrameDidNotDrawIsDroppedWhenItIsPresented) {
    Drawn withAhead(aheadWithoutFile());
    withAhead.present();
    EXPECT_TRUE(withAhead.draw(art).empty());
}

TEST_F(ArtAheadTest, ArtAskedAtAnotherSizeOrPathIsTheCanvasOwn) {
    const std::vector<unsigned char> own = Drawn().draw(art);
    const std::string other = dir.file("other.svg");
    writeText(other, kArt);
    Drawn withAhead(platform::rasteriseAhead({{art, kSize * 2}, {other, kSize}}, ""));
    EXPECT_EQ(withAhead.draw(art), own);
}

// What fails ahead is logged once, by the canvas that asks for it, as its own failure is.
TEST_F(ArtAheadTest, ArtThatFailsAheadFailsInTheCanvasWithOneLogLine) {
    const std::string missing = dir.file("missing.svg");
    platform::log::Capture capture;
    {
        Drawn withAhead(platform::rasteriseAhead({{missing, kSize}}, ""));
        EXPECT_TRUE(withAhead.draw(missing).empty());
        EXPECT_TRUE(withAhead.draw(missing).empty());
    }
    EXPECT_EQ(countOf(capture.text(), "art: cannot load " + missing + ": "), 1) << capture.text();
}

// Art never asked for is freed with the canvas (the sanitizer build finds a leak).
TEST_F(ArtAheadTest, ArtNeverAskedForGoesWithTheCanvas) {
    Drawn withAhead(platform::rasteriseAhead({{art, kSize}, {art, kSize * 3}}, ""));
    EXPECT_FALSE(withAhead.draw(art).empty());
}

}  // namespace
