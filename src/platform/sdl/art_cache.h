#pragma once
// Rasterised art kept between runs in a folder of the data folder, one file per art file's
// content and pixel size, so a start draws its art without rasterising it again. A file that
// is missing, damaged or of another format is a miss (a damaged one is logged and removed);
// files are written whole under a temporary name and renamed, so a kill leaves none half
// written. The folder is kept under a size limit, the oldest files going first.
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <string_view>

struct SDL_Surface;

namespace platform {

class ArtDiskCache {
public:
    // An empty folder keeps nothing. The folder is made when the first file is written.
    explicit ArtDiskCache(std::filesystem::path folder, std::uintmax_t maxBytes = kDefaultMaxBytes);

    static constexpr std::uintmax_t kDefaultMaxBytes = 64u << 20;

    // The key of an art file's content.
    static std::uint64_t contentKey(std::string_view bytes);

    // A new surface (the caller frees it), or null when nothing usable is kept.
    SDL_Surface* find(std::uint64_t content, glm::ivec2 size);
    void store(std::uint64_t content, glm::ivec2 size, SDL_Surface* surface);

private:
    std::filesystem::path fileOf(std::uint64_t content, glm::ivec2 size) const;
    void trimTo(std::uintmax_t bytes);

    std::filesystem::path folder_;
    std::uintmax_t maxBytes_;
    std::uintmax_t heldBytes_ = 0;  // known once the first file is written
    bool counted_ = false;
    bool writeFailed_ = false;  // logged once
};

}  // namespace platform
