/*
 * Reads a whole file into a string after checking its type and size, so that unsuitable paths are
 * refused before any byte is read. Each failure returns false with a message that begins with the
 * path.
 */
#include "platform/core/text_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace platform {
namespace {

// 8,388,608 bytes; a file of exactly this size is still accepted.
constexpr std::uintmax_t kMaxFileBytes = 8u << 20;

}  // namespace

bool readTextFile(const std::string& path, std::string& contents, std::string& error) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec) {
        error = path + ": cannot open: " + ec.message();
        return false;
    }
    // A folder or a device would read as empty or without end.
    if (!std::filesystem::is_regular_file(status)) {
        error = path + ": cannot open: not a regular file";
        return false;
    }
    if (std::filesystem::file_size(path, ec) > kMaxFileBytes || ec) {
        error = path + ": cannot open: larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
        return false;
    }
    // Binary mode keeps line endings and byte counts as they are on disk.
    std::ifstream in(path, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (!in.is_open() || in.bad()) {
        error = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    // Assigned only on success, so after a failure the caller's string is unchanged.
    contents = std::move(text);
    return true;
}

}  // namespace platform
