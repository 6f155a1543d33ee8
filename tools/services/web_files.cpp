/*
 * Answers a request target with a file from one folder, or with a 404 reply. The target is first
 * reduced to plain path segments, then joined to the folder and resolved through links, and the
 * result must still lie in the folder and be a regular file. File contents are kept in memory
 * under the resolved path and read again when the write time or size differs. The gzip form is
 * made on the first request that accepts it. One mutex covers the kept entries, while replies
 * share the bytes through shared pointers.
 */
#include "web_files.h"

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/core/log.h"
#include "router.h"

namespace services {
namespace {

namespace fs = std::filesystem;

// The path of a target as plain segments: none empty, ".", "..", or holding a NUL or a
// backslash; nothing when the target says anything else.
std::optional<fs::path> relativePath(std::string_view target) {
    // The query and fragment go before decoding, so an encoded "?" or "#" can still be part of a
    // file name.
    const std::string_view path = target.substr(0, target.find_first_of("?#"));
    if (!path.starts_with('/')) return std::nullopt;
    const std::optional<std::string> decoded = percentDecoded(path);
    if (!decoded) return std::nullopt;
    if (*decoded == "/") return fs::path("index.html");
    fs::path relative;
    std::string_view rest = std::string_view(*decoded).substr(1);
    while (true) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        // Checked on the decoded text, so an encoded ".." is caught as well. "/a/../b" stops at
        // its second segment, and "/js/" fails on the empty segment after its last slash.
        if (segment.empty() || segment == "." || segment == ".." ||
            segment.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos)
            return std::nullopt;
        relative /= std::string(segment);
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return relative;
}

// Compares whole path elements, not characters: "/srv/web2/x" is not within "/srv/web", because
// "web2" and "web" differ as elements.
bool within(const fs::path& file, const fs::path& folder) {
    auto f = file.begin();
    for (auto d = folder.begin(); d != folder.end(); ++d, ++f)
        if (f == file.end() || *f != *d) return false;
    return true;
}

// Returns null when zlib fails; get then sends the plain bytes.
std::shared_ptr<const std::string> gzipped(const std::string& plain) {
    z_stream stream{};
    // 15 + 16: a gzip wrapper around the deflate stream, which is what Content-Encoding: gzip names.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return nullptr;
    // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can
    // complete the stream. The string is cut to the real length afterwards.
    std::string out(deflateBound(&stream, static_cast<uLong>(plain.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) return nullptr;
    return std::make_shared<const std::string>(std::move(out));
}

WebFile notFound() {
    return {.status = 404,
            .contentType = "text/plain; charset=utf-8",
            .body = std::make_shared<const std::string>("no such file\n")};
}

}  // namespace

std::string contentTypeOf(const fs::path& file) {
    static const std::map<std::string, std::string> kTypes = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".json", "application/json"},
        {".css", "text/css; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
        {".wav", "audio/wav"},
    };
    // The lookup is exact, case included: ".png" is found, ".PNG" falls to the general binary
    // type.
    const auto it = kTypes.find(file.extension().string());
    return it == kTypes.end() ? "application/octet-stream" : it->second;
}

WebFiles::WebFiles(fs::path folder) {
    std::error_code ec;
    // Resolved once here because get compares it element by element with a resolved file path; a
    // link left in the folder's own path would make that comparison fail.
    folder_ = fs::weakly_canonical(folder, ec);
    if (ec) folder_ = std::move(folder);
}

WebFile WebFiles::get(std::string_view target, bool acceptsGzip) {
    const std::optional<fs::path> relative = relativePath(target);
    if (!relative) return notFound();
    std::error_code ec;
    // A link inside the folder may not lead out of it.
    const fs::path file = fs::weakly_canonical(folder_ / *relative, ec);
    if (ec || !within(file, folder_) || !fs::is_regular_file(file, ec)) return notFound();
    const auto written = fs::last_write_time(file, ec);
    const auto size = fs::file_size(file, ec);
    if (ec) return notFound();

    // Held through reading and compressing, so requests arriving together for a new file do that
    // work once and the others wait for it.
    std::lock_guard lock(guard_);
    // This inserts an empty entry for a new path; the failure branch below erases it again. The
    // key is the resolved path, so links to the same file share one entry.
    Kept& kept = kept_[file];
    if (!kept.plain || kept.written != written || kept.size != size) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), {}};
        // A file that could not be opened has only the fail bit set, which is neither good nor end
        // of file.
        if (!in.good() && !in.eof()) {
            platform::log::warning("services: cannot read " + file.string());
            kept_.erase(file);
            return notFound();
        }
        // The null at the end drops the gzip form of the former contents. Replies already handed
        // out keep their own pointer to the old bytes.
        kept = {written, size, std::make_shared<const std::string>(std::move(bytes)), nullptr};
    }
    WebFile served{.contentType = contentTypeOf(file), .body = kept.plain};
    if (acceptsGzip) {
        // A failed compression leaves null and is tried again at the next request. A result that
        // is no smaller is kept too, which saves repeating the work.
        if (!kept.compressed) kept.compressed = gzipped(*kept.plain);
        // Nothing gained on what is compressed already: send the smaller.
        if (kept.compressed && kept.compressed->size() < kept.plain->size()) {
            served.body = kept.compressed;
            served.gzip = true;
        }
    }
    return served;
}

}  // namespace services
