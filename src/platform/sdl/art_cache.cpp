/*
 * Keeps finished pictures as files made of a fixed header and tightly packed pixel rows, named
 * after a hash of the source art and the pixel size. A lookup checks the header before it
 * allocates a surface, then verifies the pixels by checksum. A store writes a temporary file,
 * renames it into place and adds to a running total of the folder's size, trimming when that
 * passes the limit. One failed write turns off storing for the rest of the object's life, while
 * lookups go on working.
 */
#include "platform/sdl/art_cache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/core/log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The opening bytes of a cache file; find() treats any other beginning as damage.
constexpr std::array<char, 8> kMagic{'Z', 'V', 'A', 'R', 'T', '0', '1', '\n'};
constexpr const char* kExtension = ".pixels";

// Written and read as raw memory, so the field order and sizes are the file format: 8 bytes, four
// 4-byte fields, then the checksum at offset 24, 32 bytes in all with no padding. Changing a field
// makes existing files unreadable as they stand.
struct Header {
    std::array<char, 8> magic = kMagic;
    std::uint32_t width = 0, height = 0;
    std::uint32_t format = 0;      // SDL's pixel format, 32 bits a pixel
    std::uint32_t rasteriser = 0;  // the image library's version: another may draw otherwise
    std::uint64_t checksum = 0;    // of the pixel rows
};

// The start value and multiplier of 64-bit FNV-1a. As mix() takes eight bytes at a time, its
// results are not those of the bytewise FNV-1a.
constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

// Eight bytes a step: the rows are megabytes, read on the way to the first frame.
std::uint64_t mix(std::uint64_t hash, const unsigned char* bytes, std::size_t size) {
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        // Copied because the bytes need not be aligned for a 64-bit read.
        std::memcpy(&word, bytes + i, 8);
        hash = (hash ^ word) * kFnvPrime;
        // Multiplication carries changes only towards the high bits; this folds them back into the
        // low ones before the next word.
        hash ^= hash >> 29;
    }
    // The last 0 to 7 bytes go singly: 20 bytes make two steps of eight and four of one.
    for (; i < size; ++i) hash = (hash ^ bytes[i]) * kFnvPrime;
    return hash;
}

std::uint32_t rasteriserVersion() {
    // The version loaded at run time, not the one compiled against, so replacing the shared
    // library also retires the old files.
    const SDL_version* linked = IMG_Linked_Version();
    return static_cast<std::uint32_t>(SDL_VERSIONNUM(linked->major, linked->minor, linked->patch));
}

std::size_t rowBytes(glm::ivec2 size) { return static_cast<std::size_t>(size.x) * 4; }

const char* rowOf(const SDL_Surface* surface, int y) {
    // Rows are found by pitch, which may exceed four bytes a pixel because SDL may pad them.
    return static_cast<const char*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
}

// Covers the pixels without the padding, so a surface with another pitch gives the same sum.
// store() and find() must both use this, as mix() restarts its eight-byte steps at each row.
std::uint64_t checksumOfRows(const SDL_Surface* surface) {
    std::uint64_t hash = kFnvOffset;
    for (int y = 0; y < surface->h; ++y)
        hash = mix(hash, reinterpret_cast<const unsigned char*>(rowOf(surface, y)),
                   rowBytes({surface->w, surface->h}));
    return hash;
}

struct Kept {
    fs::file_time_type written;
    std::uintmax_t size;
    fs::path path;
};

// A file being written is "<name>.pixels.tmp-<process>-<count>".
std::string temporarySuffix() { return ".tmp-"; }
// The closing dash keeps process 12 from matching a file of process 123.
std::string temporarySuffix(pid_t process) { return temporarySuffix() + std::to_string(process) + "-"; }

// The cache's files, oldest first; a temporary file left by a killed run is removed (not
// ours: another cache of this process may be writing it).
std::vector<Kept> keptFiles(const fs::path& folder) {
    std::vector<Kept> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const fs::path& path = entry.path();
        // extension() starts at the last dot: "a.pixels" gives ".pixels", while
        // "a.pixels.tmp-12-0" gives ".tmp-12-0" and lands here.
        if (path.extension() != kExtension) {
            const std::string name = path.filename().string();
            const bool temporary = name.find(kExtension + temporarySuffix()) != std::string::npos;
            if (temporary && name.find(kExtension + temporarySuffix(getpid())) == std::string::npos)
                fs::remove(path, ec);
            continue;
        }
        Kept file{entry.last_write_time(ec), entry.file_size(ec), path};
        if (!ec) files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(), [](const Kept& a, const Kept& b) { return a.written < b.written; });
    return files;
}

}  // namespace

ArtDiskCache::ArtDiskCache(fs::path folder, std::uintmax_t maxBytes)
    : folder_(std::move(folder)), maxBytes_(maxBytes) {}

std::uint64_t ArtDiskCache::contentKey(std::string_view bytes) {
    return mix(kFnvOffset, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

fs::path ArtDiskCache::fileOf(std::uint64_t content, glm::ivec2 size) const {
    char name[64];
    // Content 0x1f at 48 by 32 becomes "000000000000001f-48x32.pixels". The longest possible name
    // fits well within the buffer.
    std::snprintf(name, sizeof name, "%016llx-%dx%d%s", static_cast<unsigned long long>(content), size.x,
                  size.y, kExtension);
    return folder_ / name;
}

SDL_Surface* ArtDiskCache::find(std::uint64_t content, glm::ivec2 size) {
    if (folder_.empty()) return nullptr;
    const fs::path path = fileOf(content, size);
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    auto damaged = [&](const char* why) -> SDL_Surface* {
        log::warning("art cache: " + path.string() + " is damaged (" + why +
                     "); the art is rasterised again");
        in.close();
        std::error_code ec;
        fs::remove(path, ec);
        return nullptr;
    };
    Header header;
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return damaged("shorter than its header");
    if (header.magic != kMagic) return damaged("not a file of this cache");
    if (header.rasteriser != rasteriserVersion()) return nullptr;  // rasterised anew and overwritten
    if (static_cast<int>(header.width) != size.x || static_cast<int>(header.height) != size.y)
        return damaged("of another size than its name");
    // rowBytes() counts four bytes a pixel, so any other depth would not match the surface's rows.
    // FourCC formats are refused because they do not lay pixels out that way.
    if (SDL_BITSPERPIXEL(header.format) != 32 || SDL_ISPIXELFORMAT_FOURCC(header.format))
        return damaged("of an unknown pixel format");
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, header.format);
    if (surface == nullptr) return damaged("of an unknown pixel format");
    const auto row = static_cast<std::streamsize>(rowBytes(size));
    // Each row goes to its place by pitch, as the file holds no padding; the loop ends at the
    // first short read.
    for (int y = 0; y < size.y && in; ++y) in.read(const_cast<char*>(rowOf(surface, y)), row);
    const bool whole = static_cast<bool>(in);
    const bool longer = whole && in.peek() != std::ifstream::traits_type::eof();
    // The checksum is computed last, once the length is known to be exact.
    if (!whole || longer || checksumOfRows(surface) != header.checksum) {
        SDL_FreeSurface(surface);
        return damaged(!whole   ? "cut short"
                       : longer ? "longer than its pixels"
                                : "its pixels do not match their checksum");
    }
    return surface;
}

void ArtDiskCache::store(std::uint64_t content, glm::ivec2 size, SDL_Surface* surface) {
    // A surface of another size would contradict the file name, and one without four bytes a pixel
    // would not fit the row format. Such a call is simply ignored; the surface stays the caller's
    // in every case.
    if (folder_.empty() || writeFailed_ || surface->w != size.x || surface->h != size.y ||
        surface->format->BytesPerPixel != 4)
        return;
    const fs::path path = fileOf(content, size);
    // Caches on other threads of this process may write the same picture at the same time.
    static std::atomic<unsigned> written{0};
    // The process id separates running programs and the counter separates writes within this one.
    // The file sits beside its final name, so the rename stays on one file system.
    const fs::path temporary = path.string() + temporarySuffix(getpid()) + std::to_string(written++);
    std::error_code ec;
    // If the folder cannot be made, ec stays set, the rename is skipped and the failure branch
    // runs.
    fs::create_directories(folder_, ec);
    Header header;
    header.width = static_cast<std::uint32_t>(size.x);
    header.height = static_cast<std::uint32_t>(size.y);
    header.format = surface->format->format;
    header.rasteriser = rasteriserVersion();
    header.checksum = checksumOfRows(surface);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        for (int y = 0; y < size.y; ++y)
            out.write(rowOf(surface, y), static_cast<std::streamsize>(rowBytes(size)));
        // Closing flushes the buffer, so a full disk shows up in the test below, before the
        // rename.
        out.close();
        if (!out) ec = std::make_error_code(std::errc::io_error);
    }
    if (!ec) fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        writeFailed_ = true;
        log::warning("art cache: cannot write in " + folder_.string() + "; art is rasterised at every start");
        return;
    }
    // The first successful write counts the whole folder, which already includes the new file.
    // Later writes add only their own size: 100 by 50 pixels adds 32 + 20000 = 20032 bytes.
    if (!counted_) {
        counted_ = true;
        for (const Kept& file : keptFiles(folder_)) heldBytes_ += file.size;
    } else {
        heldBytes_ += sizeof header + rowBytes(size) * static_cast<std::size_t>(size.y);
    }
    // Trimming to three quarters leaves room, so not every later write has to trim again: the
    // default 64 MiB goes down to 48 MiB.
    if (heldBytes_ > maxBytes_) trimTo(maxBytes_ / 4 * 3);
}

void ArtDiskCache::trimTo(std::uintmax_t bytes) {
    // Counts afresh, since other caches may have changed the folder since the running total was
    // taken.
    const std::vector<Kept> files = keptFiles(folder_);
    heldBytes_ = 0;
    for (const Kept& file : files) heldBytes_ += file.size;
    std::error_code ec;
    for (const Kept& file : files) {
        if (heldBytes_ <= bytes) break;
        // Only a file really removed lowers the total; if one cannot be, the loop goes on to the
        // next oldest.
        if (fs::remove(file.path, ec)) heldBytes_ -= file.size;
    }
}

}  // namespace platform
