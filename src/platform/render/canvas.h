#pragma once
// What drawing needs of a backend: cached textures of our art and of text, and textured
// quads and triangles in output pixels (origin top left). One implementation draws with
// SDL's renderer into a window or, headless, into a software surface.
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <span>
#include <string>

namespace platform {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    static Color rgb(std::uint32_t hex, float alpha = 1.0f) {
        return {static_cast<float>((hex >> 16) & 0xff) / 255.0f, static_cast<float>((hex >> 8) & 0xff) / 255.0f,
                static_cast<float>(hex & 0xff) / 255.0f, alpha};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
};

struct Texture {
    int id = -1;
    glm::ivec2 size{0, 0};
    explicit operator bool() const { return id >= 0; }
};

struct Vertex {
    glm::vec2 position;  // output pixels
    Color color;
    glm::vec2 uv;
};

// Art by its file and the pixel size it is drawn at.
struct ArtRequest {
    std::string path;
    glm::ivec2 pixelSize{0, 0};
};

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

class Canvas {
public:
    virtual ~Canvas() = default;
    virtual glm::ivec2 size() const = 0;
    virtual void clear(Color color) = 0;
    virtual void setClip(std::optional<PixelRect> rect) = 0;
    // The art file (an SVG or PNG path) rasterised at this pixel size; cached. A missing
    // or unreadable file logs once and gives an invalid texture (nothing is drawn).
    virtual Texture art(const std::string& path, glm::ivec2 pixelSize) = 0;
    // A line of text in white at this pixel height (tint it with the vertex colour); cached.
    virtual Texture text(const std::string& utf8, int pixelHeight, bool bold) = 0;
    // Triangles of a texture (invalid texture: solid colour).
    virtual void drawTriangles(Texture texture, std::span<const Vertex> vertices, std::span<const int> indices) = 0;
    // corners: top left, top right, bottom right, bottom left.
    void drawQuad(Texture texture, const glm::vec2 (&corners)[4], Color color);
    virtual void present() = 0;
    // Writes the last drawn frame as a PNG; false (and a log line) on failure.
    virtual bool saveScreenshot(const std::string& path) = 0;
};

}  // namespace platform
