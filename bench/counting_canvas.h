#pragma once
// A canvas that draws nothing and counts what it is sent, so a benchmark measures a frame's
// submission without rasterising a pixel.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/render/canvas.h"
#include "platform/render/draw.h"
#include "platform/run/engine.h"

class CountingCanvas final : public platform::Canvas {
public:
    glm::ivec2 size() const override { return {480, 800}; }
    void clear(platform::Color) override {}
    void setClip(std::optional<platform::PixelRect>) override {}
    platform::Texture art(const std::string&, glm::ivec2 pixelSize) override { return {1, pixelSize}; }
    platform::Texture text(const std::string& utf8, int pixelHeight, bool) override {
        return {2, {static_cast<int>(utf8.size()) * pixelHeight / 2, pixelHeight}};
    }
    void drawTriangles(platform::Texture, std::span<const platform::Vertex> vertices,
                       std::span<const int>) override {
        triangles += vertices.size();
    }
    void present() override {}
    bool saveScreenshot(const std::string&) override { return true; }
    std::size_t triangles = 0;
};

// One frame of the game, its drawing submitted to the canvas.
inline void stepAndDraw(platform::Engine& engine, CountingCanvas& canvas) {
    engine.step();
    platform::drawWorld(engine.world(), canvas, engine.display(), engine.assets().artRoot());
}

inline benchmark::Counter verticesPerFrame(const CountingCanvas& canvas) {
    return benchmark::Counter(static_cast<double>(canvas.triangles), benchmark::Counter::kAvgIterations);
}
