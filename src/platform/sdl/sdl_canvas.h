#pragma once
// The canvas on an SDL renderer. The renderer belongs to whoever made it (the window, or
// the headless software canvas); this only draws with it and owns the textures it made.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/canvas.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

// The font files of the fonts list: empty where none was found.
struct FontFaces {
    std::string regular, bold;
};

// Art loaded on other threads while the caller goes on (opening the window), by the path
// and pixel size a canvas will ask for it at; the canvas given it takes it from there in
// its first frame and drops the rest when that frame is presented.
class ArtAhead;
struct ArtAheadDeleter {
    void operator()(ArtAhead* ahead) const;
};
using ArtAheadPtr = std::unique_ptr<ArtAhead, ArtAheadDeleter>;
ArtAheadPtr rasteriseAhead(const std::vector<ArtRequest>& requests, const std::string& artCacheFolder);

class SdlCanvas : public Canvas {
public:
    // fontsList: a text file naming font files, one a line, tried in order. Rasterised SVG
    // art is kept in artCacheFolder between runs (none when empty).
    SdlCanvas(SDL_Renderer* renderer, const std::string& fontsList, const std::string& artCacheFolder = {},
              ArtAheadPtr ahead = {});
    ~SdlCanvas() override;
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;

    glm::ivec2 size() const override;
    void clear(Color color) override;
    void setClip(std::optional<PixelRect> rect) override;
    Texture art(const std::string& path, glm::ivec2 pixelSize) override;
    Texture text(const std::string& utf8, int pixelHeight, bool bold) override;
    void drawTriangles(Texture texture, std::span<const Vertex> vertices,
                       std::span<const int> indices) override;
    void present() override;
    bool saveScreenshot(const std::string& path) override;

    // For engine code that draws on the same renderer with the same art and fonts (the GUI).
    SDL_Renderer* renderer() const;
    // Null for an invalid or released texture.
    SDL_Texture* sdlTexture(Texture texture) const;
    const FontFaces& fontFaces();

private:
    struct State;
    std::unique_ptr<State> state_;
};

std::unique_ptr<SdlCanvas> makeRendererCanvas(SDL_Renderer* renderer, const std::string& fontsList,
                                              const std::string& artCacheFolder, ArtAheadPtr ahead = {});

}  // namespace platform
