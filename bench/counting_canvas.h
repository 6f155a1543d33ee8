#pragma once
// A canvas that draws nothing and counts the vertices it is given: a frame's draw submission
// without rasterising a pixel.
#include <string>

#include "platform/render/canvas.h"

class CountingCanvas final : public platform::Canvas {
public:
    glm::ivec2 size() const override { return {480, 800}; }
    void clear(platform::Color) override {}
    void setClip(std::optional<platform::PixelRect>) override {}
    platform::Texture art(const std::string&, glm::ivec2 pixelSize) override { return {1, pixelSize}; }
    platform::Texture text(const std::string& utf8, int pixelHeight, bool) override {
        return {2, {static_cast<int>(utf8.size()) * pixelHeight / 2, pixelHeight}};
    }
    void drawTriangles(platform::Texture, std::span<const platform::Vertex> drawn,
                       std::span<const int>) override {
        vertices += drawn.size();
    }
    void present() override {}
    bool saveScreenshot(const std::string&) override { return true; }
    std::size_t vertices = 0;
};
