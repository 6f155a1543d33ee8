#include "platform/sdl/sdl_canvas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <list>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/text_file.h"
#include "platform/sdl/art_cache.h"

namespace platform {
namespace {

// [SECTION] limits

// Counting numbers make a new text every frame, so text is evicted by count; art sizes
// change on resizes and scale animations, so art is evicted by the memory it holds.
constexpr std::size_t kTextEntries = 384;
constexpr std::size_t kTextBytes = 64u << 20;
constexpr std::size_t kArtEntries = 2048;
constexpr std::size_t kArtBytes = 256u << 20;
constexpr int kMaxArtSide = 4096;
constexpr int kMaxTextHeight = 1024;

// [SECTION] library start and stop, shared by every canvas

int libraryUsers = 0;
bool ttfReady = false;

void acquireLibraries() {
    if (libraryUsers++ > 0) return;
    ttfReady = TTF_Init() == 0;
    if (!ttfReady) log::warning(std::string("text: cannot start the font library: ") + TTF_GetError());
    // PNG support loads on first use anyway; asking early only surfaces a missing codec.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
        log::warning(std::string("art: PNG support unavailable: ") + IMG_GetError());
}

void releaseLibraries() {
    if (--libraryUsers > 0) return;
    if (ttfReady) TTF_Quit();
    ttfReady = false;
    IMG_Quit();
}

// [SECTION] small helpers

Uint8 channel(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    return static_cast<Uint8>(std::lround(v * 255.0f));
}

std::string lowercase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool hasSvgExtension(const std::string& path) {
    const std::string lower = lowercase(std::filesystem::path(path).extension().string());
    return lower == ".svg";
}

std::size_t bytesOf(glm::ivec2 size) {
    return static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4u;
}

void hashCombine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

struct ArtKey {
    std::string path;
    glm::ivec2 size;  // {0, 0}: a bitmap kept at its own size and scaled when drawn
    bool operator==(const ArtKey&) const = default;
};

struct ArtKeyHash {
    std::size_t operator()(const ArtKey& k) const {
        std::size_t h = std::hash<std::string>{}(k.path);
        hashCombine(h, std::hash<int>{}(k.size.x));
        hashCombine(h, std::hash<int>{}(k.size.y));
        return h;
    }
};

struct TextKey {
    std::string text;
    int height;
    bool bold;
    bool operator==(const TextKey&) const = default;
};

struct TextKeyHash {
    std::size_t operator()(const TextKey& k) const {
        std::size_t h = std::hash<std::string>{}(k.text);
        hashCombine(h, std::hash<int>{}(k.height));
        hashCombine(h, k.bold ? 1u : 0u);
        return h;
    }
};

// [SECTION] least recently used texture cache

// Entries used in the current frame are never evicted, so a texture handed out earlier in
// a frame stays drawable until the frame ends; the cache may then run over its limits.
template <class Key, class Hash>
class TextureCache {
public:
    TextureCache(std::size_t maxEntries, std::size_t maxBytes)
        : maxEntries_(maxEntries), maxBytes_(maxBytes) {}

    const Texture* find(const Key& key, std::uint64_t frame) {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        it->second->frame = frame;
        return &it->second->texture;
    }

    template <class Destroy>
    void insert(Key key, Texture texture, std::size_t bytes, std::uint64_t frame, Destroy&& destroy) {
        order_.push_front({key, texture, bytes, frame});
        index_.emplace(std::move(key), order_.begin());
        bytes_ += bytes;
        while ((order_.size() > maxEntries_ || bytes_ > maxBytes_) && order_.back().frame != frame) {
            Slot& old = order_.back();
            destroy(old.texture.id);
            bytes_ -= old.bytes;
            index_.erase(old.key);
            order_.pop_back();
        }
    }

    template <class Destroy>
    void clear(Destroy&& destroy) {
        for (Slot& slot : order_) destroy(slot.texture.id);
        order_.clear();
        index_.clear();
        bytes_ = 0;
    }

private:
    struct Slot {
        Key key;
        Texture texture;
        std::size_t bytes;
        std::uint64_t frame;
    };
    std::list<Slot> order_;
    std::unordered_map<Key, typename std::list<Slot>::iterator, Hash> index_;
    std::size_t maxEntries_, maxBytes_, bytes_ = 0;
};

// The SVG loader keeps the art's shape and fits it in the asked box. To fill the box
// exactly, rasterise the art to cover it and squeeze the rest; a cover far larger than
// the box (a very long or tall art) is not worth its memory and is stretched instead.
SDL_Surface* rasteriseSvg(SDL_RWops* rw, glm::ivec2 size) {
    const Sint64 start = SDL_RWtell(rw);
    auto load = [&](int w, int h) {
        SDL_RWseek(rw, start, RW_SEEK_SET);
        return IMG_LoadSizedSVG_RW(rw, w, h);
    };
    SDL_Surface* surface = load(size.x, 0);
    if (surface != nullptr && surface->h < size.y && size.y <= 4 * surface->h) {
        SDL_FreeSurface(surface);
        surface = load(0, size.y);
    }
    if (surface == nullptr || (surface->w == size.x && surface->h == size.y)) return surface;
    SDL_Surface* exact = SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, surface->format->format);
    if (exact == nullptr || SDL_SoftStretchLinear(surface, nullptr, exact, nullptr) != 0) {
        SDL_FreeSurface(exact);
        return surface;
    }
    SDL_FreeSurface(surface);
    return exact;
}

struct LoadedArt {
    SDL_Surface* surface = nullptr;  // null on failure, with the reason in error
    std::string error;
    bool svg = false;  // else a bitmap, kept at its own size
};

// Reads and rasterises (or finds in the disk cache, or decodes) one art file; safe on any
// thread with a disk cache of its own.
LoadedArt loadArt(const std::string& path, glm::ivec2 pixelSize, ArtDiskCache& disk) {
    LoadedArt art;
    std::string bytes;
    if (!readTextFile(path, bytes, art.error)) return art;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) {
        art.error = SDL_GetError();
        return art;
    }
    // Only what looks like SVG goes to the SVG loader: it leaks what it cannot parse.
    art.svg = IMG_isSVG(rw) != 0;
    if (art.svg) {
        const std::uint64_t content = ArtDiskCache::contentKey(bytes);
        art.surface = disk.find(content, pixelSize);
        if (art.surface == nullptr) {
            art.surface = rasteriseSvg(rw, pixelSize);
            if (art.surface != nullptr) disk.store(content, pixelSize, art.surface);
        }
    } else if (hasSvgExtension(path)) {
        art.error = "not an SVG image (no <svg> element near the start)";
    } else {
        art.surface = IMG_Load_RW(rw, 0);
    }
    SDL_RWclose(rw);
    if (art.surface == nullptr && art.error.empty()) art.error = IMG_GetError();
    return art;
}

}  // namespace

// [SECTION] art rasterised ahead

// Each file on a thread of its own, with a disk cache of its own; the canvas takes the
// pictures on the main thread, and what it never asks for is freed here. Only SVG art: the
// bitmap decoders start their libraries on first use, which is not safe beside the canvas.
class ArtAhead {
public:
    ArtAhead(const std::vector<ArtRequest>& requests, const std::string& artCacheFolder) {
        for (const ArtRequest& request : requests) {
            if (!hasSvgExtension(request.path)) continue;
            auto load = [request, artCacheFolder] {
                ArtDiskCache disk{artCacheFolder};
                return loadArt(request.path, request.pixelSize, disk);
            };
            jobs_.push_back({request, std::async(std::launch::async, load)});
        }
    }
    ~ArtAhead() {
        for (Job& job : jobs_)
            if (job.art.valid()) SDL_FreeSurface(job.art.get().surface);
    }
    ArtAhead(const ArtAhead&) = delete;
    ArtAhead& operator=(const ArtAhead&) = delete;

    // Waits for the picture when it was asked for ahead, once.
    std::optional<LoadedArt> take(const std::string& path, glm::ivec2 pixelSize) {
        for (Job& job : jobs_)
            if (job.art.valid() && job.request.path == path && job.request.pixelSize == pixelSize)
                return job.art.get();
        return std::nullopt;
    }

private:
    struct Job {
        ArtRequest request;
        std::future<LoadedArt> art;
    };
    std::vector<Job> jobs_;
};

ArtAheadPtr rasteriseAhead(const std::vector<ArtRequest>& requests, const std::string& artCacheFolder) {
    return ArtAheadPtr(new ArtAhead(requests, artCacheFolder));
}

void ArtAheadDeleter::operator()(ArtAhead* ahead) const { delete ahead; }

// [SECTION] state

struct SdlCanvas::State {
    SDL_Renderer* renderer = nullptr;
    std::string fontsList;
    std::uint64_t frame = 0;
    ArtDiskCache artOnDisk{std::filesystem::path{}};
    ArtAheadPtr ahead;

    std::unordered_map<int, SDL_Texture*> textures;
    int nextId = 0;

    TextureCache<ArtKey, ArtKeyHash> art{kArtEntries, kArtBytes};
    std::unordered_set<std::string> artFailed;  // logged once, never retried
    TextureCache<TextKey, TextKeyHash> text{kTextEntries, kTextBytes};

    bool facesLooked = false;
    FontFaces faces;
    std::map<std::pair<bool, int>, TTF_Font*> fonts;

    std::vector<SDL_Vertex> scratch;
    bool software = false;  // SDL's software renderer
    std::unordered_set<std::string> warned;  // messages already logged once

    void warnOnce(const std::string& message) {
        if (warned.insert(message).second) log::warning(message);
    }

    Texture keep(SDL_Texture* texture, glm::ivec2 size) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        // Ids are not reused soon, so an id kept past its eviction finds nothing.
        while (textures.contains(nextId)) nextId = nextId == INT32_MAX ? 0 : nextId + 1;
        const int id = nextId;
        nextId = nextId == INT32_MAX ? 0 : nextId + 1;
        textures.emplace(id, texture);
        return Texture{id, size};
    }

    void destroy(int id) {
        auto it = textures.find(id);
        if (it == textures.end()) return;
        SDL_DestroyTexture(it->second);
        textures.erase(it);
    }

    // Turns a loaded surface into a texture and frees the surface; invalid on failure.
    Texture upload(SDL_Surface* surface, std::string& error) {
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
        const glm::ivec2 size{surface->w, surface->h};
        SDL_FreeSurface(surface);
        if (texture == nullptr) {
            error = SDL_GetError();
            return {};
        }
        return keep(texture, size);
    }

    void findFaces();
    TTF_Font* font(bool bold, int height);
};

// [SECTION] fonts

void SdlCanvas::State::findFaces() {
    facesLooked = true;
    std::ifstream in(fontsList);
    if (!in) {
        log::warning("text: cannot read the fonts list " + fontsList + "; text is not drawn");
        return;
    }
    const std::filesystem::path folder = std::filesystem::path(fontsList).parent_path();
    std::string line;
    int tried = 0;
    while (std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        const auto last = line.find_last_not_of(" \t\r");
        std::filesystem::path candidate = line.substr(first, last - first + 1);
        if (candidate.is_relative()) candidate = folder / candidate;
        // A face counts as bold when its file says so, as the usual font file names do.
        const bool bold = lowercase(candidate.filename().string()).find("bold") != std::string::npos;
        std::string& slot = bold ? faces.bold : faces.regular;
        if (!slot.empty()) continue;
        ++tried;
        if (TTF_Font* probe = TTF_OpenFont(candidate.string().c_str(), 16)) {
            TTF_CloseFont(probe);
            slot = candidate.string();
        }
    }
    if (faces.regular.empty() && faces.bold.empty()) {
        log::warning("text: no font found in " + fontsList + " (" + std::to_string(tried) +
                     " files tried); text is not drawn");
    } else if (faces.bold.empty()) {
        log::warning("text: no bold font in " + fontsList + "; bold text uses " + faces.regular +
                     " emboldened");
    } else if (faces.regular.empty()) {
        log::warning("text: no regular font in " + fontsList + "; all text uses " + faces.bold);
    }
}

TTF_Font* SdlCanvas::State::font(bool bold, int height) {
    if (!ttfReady) return nullptr;
    if (!facesLooked) findFaces();
    const std::pair key{bold, height};
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    const bool synthetic = bold && faces.bold.empty();
    const std::string& face = bold ? (faces.bold.empty() ? faces.regular : faces.bold)
                                   : (faces.regular.empty() ? faces.bold : faces.regular);
    TTF_Font* f = face.empty() ? nullptr : TTF_OpenFont(face.c_str(), height);
    if (f != nullptr) {
        // Callers ask for the height of a line, the font's size is its em: fit the line.
        const int lineHeight = TTF_FontHeight(f);
        if (lineHeight > 0 && lineHeight != height) {
            const int fitted =
                std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * height / lineHeight)));
            TTF_SetFontSize(f, fitted);
        }
        if (synthetic) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    } else if (!face.empty()) {
        warnOnce("text: cannot open " + face + ": " + TTF_GetError());
    }
    fonts.emplace(key, f);  // a failure is kept too, so it is not retried every frame
    return f;
}

// [SECTION] canvas

SdlCanvas::SdlCanvas(SDL_Renderer* renderer, const std::string& fontsList, const std::string& artCacheFolder,
                     ArtAheadPtr ahead)
    : state_(std::make_unique<State>()) {
    acquireLibraries();
    state_->ahead = std::move(ahead);
    state_->renderer = renderer;
    state_->fontsList = fontsList;
    state_->artOnDisk = ArtDiskCache(artCacheFolder);
    if (renderer == nullptr)
        log::warning("canvas: no renderer; nothing will be drawn");
    else
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    state_->software = renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0 &&
                       (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlCanvas::~SdlCanvas() {
    auto destroy = [this](int id) { state_->destroy(id); };
    state_->art.clear(destroy);
    state_->text.clear(destroy);
    for (auto& [id, texture] : state_->textures) SDL_DestroyTexture(texture);
    for (auto& [key, font] : state_->fonts)
        if (font != nullptr) TTF_CloseFont(font);
    state_.reset();
    releaseLibraries();
}

glm::ivec2 SdlCanvas::size() const {
    int w = 0, h = 0;
    if (state_->renderer != nullptr) SDL_GetRendererOutputSize(state_->renderer, &w, &h);
    return {w, h};
}

void SdlCanvas::clear(Color color) {
    if (state_->renderer == nullptr) return;
    SDL_SetRenderDrawColor(state_->renderer, channel(color.r), channel(color.g), channel(color.b),
                           channel(color.a));
    SDL_RenderClear(state_->renderer);
}

void SdlCanvas::setClip(std::optional<PixelRect> rect) {
    if (state_->renderer == nullptr) return;
    if (!rect) {
        SDL_RenderSetClipRect(state_->renderer, nullptr);
        return;
    }
    const SDL_Rect r{rect->x, rect->y, rect->w, rect->h};
    SDL_RenderSetClipRect(state_->renderer, &r);
}

Texture SdlCanvas::art(const std::string& path, glm::ivec2 pixelSize) {
    State& s = *state_;
    if (s.renderer == nullptr || pixelSize.x <= 0 || pixelSize.y <= 0) return {};
    if (pixelSize.x > kMaxArtSide || pixelSize.y > kMaxArtSide) {
        s.warnOnce("art: " + path + " asked at " + std::to_string(pixelSize.x) + "x" +
                   std::to_string(pixelSize.y) + " pixels, drawn at most " + std::to_string(kMaxArtSide) +
                   " a side");
        pixelSize = glm::min(pixelSize, glm::ivec2(kMaxArtSide));
    }
    if (const Texture* hit = s.art.find(ArtKey{path, pixelSize}, s.frame)) return *hit;
    if (const Texture* bitmap = s.art.find(ArtKey{path, {0, 0}}, s.frame))
        return Texture{bitmap->id, pixelSize};
    if (s.artFailed.contains(path)) return {};

    auto fail = [&](const std::string& reason) {
        s.artFailed.insert(path);
        log::warning("art: cannot load " + path + ": " + reason);
        return Texture{};
    };
    std::optional<LoadedArt> loaded = s.ahead ? s.ahead->take(path, pixelSize) : std::nullopt;
    if (!loaded) loaded = loadArt(path, pixelSize, s.artOnDisk);
    if (loaded->surface == nullptr) return fail(loaded->error);
    std::string error;
    const Texture texture = s.upload(loaded->surface, error);
    if (!texture) return fail(error);
    auto destroy = [&s](int id) { s.destroy(id); };
    if (loaded->svg) {
        s.art.insert(ArtKey{path, pixelSize}, texture, bytesOf(texture.size), s.frame, destroy);
        return texture;
    }
    s.art.insert(ArtKey{path, {0, 0}}, texture, bytesOf(texture.size), s.frame, destroy);
    return Texture{texture.id, pixelSize};
}

Texture SdlCanvas::text(const std::string& utf8, int pixelHeight, bool bold) {
    State& s = *state_;
    if (s.renderer == nullptr || utf8.empty() || pixelHeight <= 0) return {};
    if (pixelHeight > kMaxTextHeight) {
        s.warnOnce("text: height " + std::to_string(pixelHeight) + " is too large, drawn at " +
                   std::to_string(kMaxTextHeight));
        pixelHeight = kMaxTextHeight;
    }
    TextKey key{utf8, pixelHeight, bold};
    if (const Texture* hit = s.text.find(key, s.frame)) return *hit;
    TTF_Font* f = s.font(bold, pixelHeight);
    if (f == nullptr) return {};
    SDL_Surface* surface = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (surface == nullptr) {
        s.warnOnce(std::string("text: cannot draw text: ") + TTF_GetError());
        return {};
    }
    std::string error;
    const Texture texture = s.upload(surface, error);
    if (!texture) {
        s.warnOnce("text: cannot make a texture: " + error);
        return {};
    }
    s.text.insert(std::move(key), texture, bytesOf(texture.size), s.frame, [&s](int id) { s.destroy(id); });
    return texture;
}

void SdlCanvas::drawTriangles(Texture texture, std::span<const Vertex> vertices,
                              std::span<const int> indices) {
    State& s = *state_;
    if (s.renderer == nullptr || vertices.empty()) return;
    if (vertices.size() > static_cast<std::size_t>(INT32_MAX) ||
        indices.size() > static_cast<std::size_t>(INT32_MAX)) {
        s.warnOnce("draw: too many vertices or indices; not drawn");
        return;
    }
    SDL_Texture* sdlTexture = nullptr;
    if (texture) {
        auto it = s.textures.find(texture.id);
        if (it == s.textures.end()) {
            s.warnOnce("draw: a texture was drawn after it was released; not drawn");
            return;
        }
        sdlTexture = it->second;
    }
    s.scratch.clear();
    for (const Vertex& v : vertices) {
        if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y) || !std::isfinite(v.uv.x) ||
            !std::isfinite(v.uv.y)) {
            s.warnOnce("draw: a vertex is not a finite number; triangles not drawn");
            return;
        }
        s.scratch.push_back(SDL_Vertex{
            SDL_FPoint{v.position.x, v.position.y},
            SDL_Color{channel(v.color.r), channel(v.color.g), channel(v.color.b), channel(v.color.a)},
            SDL_FPoint{v.uv.x, v.uv.y}});
    }
    const int vertexCount = static_cast<int>(vertices.size());
    if (indices.empty()) {
        // Without indices the vertices are the triangles, three at a time.
        const int usable = vertexCount - vertexCount % 3;
        if (usable != vertexCount)
            s.warnOnce("draw: vertex count is not a multiple of 3; the rest is ignored");
        if (usable > 0 && s.software && sdlTexture != nullptr && usable > 6) {
            // SDL's software renderer copies a textured pair of triangles that makes an upright
            // rectangle as a whole-pixel blit, which leaves cracks between such rectangles that
            // share an edge (a mesh's quads). One corner a shade apart keeps them triangles.
            for (int i = 0; i < usable; i += 3) {
                Uint8& red = s.scratch[static_cast<std::size_t>(i)].color.r;
                red = red > 0 ? static_cast<Uint8>(red - 1) : Uint8{1};
            }
        }
        if (usable > 0) SDL_RenderGeometry(s.renderer, sdlTexture, s.scratch.data(), usable, nullptr, 0);
        return;
    }
    const int indexCount = static_cast<int>(indices.size());
    const int usable = indexCount - indexCount % 3;
    if (usable != indexCount) s.warnOnce("draw: index count is not a multiple of 3; the rest is ignored");
    for (int i = 0; i < usable; ++i) {
        if (indices[static_cast<std::size_t>(i)] < 0 || indices[static_cast<std::size_t>(i)] >= vertexCount) {
            s.warnOnce("draw: an index is outside the vertices; triangles not drawn");
            return;
        }
    }
    if (usable > 0)
        SDL_RenderGeometry(s.renderer, sdlTexture, s.scratch.data(), vertexCount, indices.data(), usable);
}

void SdlCanvas::present() {
    if (state_->renderer != nullptr) SDL_RenderPresent(state_->renderer);
    ++state_->frame;
    // Art made ahead for the first frame that it did not draw (asked at another size) is
    // not worth its memory.
    state_->ahead.reset();
}

bool SdlCanvas::saveScreenshot(const std::string& path) {
    SDL_Renderer* renderer = state_->renderer;
    if (renderer == nullptr) {
        log::warning("screenshot: cannot save " + path + ": nothing is drawn (no renderer)");
        return false;
    }
    const glm::ivec2 out = size();
    if (out.x <= 0 || out.y <= 0) {
        log::warning("screenshot: cannot save " + path + ": the output is empty");
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, out.x, out.y, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        log::warning("screenshot: cannot save " + path + ": " + SDL_GetError());
        return false;
    }
    // Reads the whole output whatever clip is set.
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer, &clip);
    const bool clipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
    if (clipped) SDL_RenderSetClipRect(renderer, nullptr);
    const bool read =
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) == 0;
    if (clipped) SDL_RenderSetClipRect(renderer, &clip);
    if (!read) {
        log::warning("screenshot: cannot save " + path + ": " + SDL_GetError());
        SDL_FreeSurface(surface);
        return false;
    }
    // The screen is opaque; a back buffer's alpha is whatever blending left there.
    for (int y = 0; y < surface->h; ++y) {
        auto* row =
            static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < surface->w; ++x) row[x * 4 + 3] = 255;
    }
    // Encoded in memory and written by us: the image library reports success even when the
    // bytes never reach the file (a full disk, a device).
    const std::size_t rawBytes =
        static_cast<std::size_t>(surface->h) * (static_cast<std::size_t>(surface->w) * 4 + 1);
    std::vector<char> png(rawBytes + rawBytes / 64 + 65536);  // room for a PNG that does not compress
    SDL_RWops* memory = SDL_RWFromMem(png.data(), static_cast<int>(png.size()));
    const bool encoded = memory != nullptr && IMG_SavePNG_RW(surface, memory, 0) == 0;
    const Sint64 length = encoded ? SDL_RWtell(memory) : 0;
    if (memory != nullptr) SDL_RWclose(memory);
    SDL_FreeSurface(surface);
    if (!encoded || length <= 0) {
        log::warning("screenshot: cannot save " + path + ": " + IMG_GetError());
        return false;
    }
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(png.data(), static_cast<std::streamsize>(length));
    file.close();
    if (!file) {
        log::warning("screenshot: cannot save " + path + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

SDL_Renderer* SdlCanvas::renderer() const { return state_->renderer; }

SDL_Texture* SdlCanvas::sdlTexture(Texture texture) const {
    const auto it = state_->textures.find(texture.id);
    return it == state_->textures.end() ? nullptr : it->second;
}

const FontFaces& SdlCanvas::fontFaces() {
    if (!state_->facesLooked) state_->findFaces();
    return state_->faces;
}

std::unique_ptr<SdlCanvas> makeRendererCanvas(SDL_Renderer* renderer, const std::string& fontsList,
                                              const std::string& artCacheFolder, ArtAheadPtr ahead) {
    return std::make_unique<SdlCanvas>(renderer, fontsList, artCacheFolder, std::move(ahead));
}

}  // namespace platform
