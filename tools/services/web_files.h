#pragma once
// The browser build's page and files, served from one folder: the right content type for each,
// gzip-compressed for a browser that takes it (compressed once per version of a file), and
// nothing outside the folder, whatever the path says. No sockets here, so tests call it as is.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace services {

struct WebFile {
    int status = 200;
    std::string contentType;
    std::shared_ptr<const std::string> body;
    bool gzip = false;  // the body is the file compressed
};

class WebFiles {
public:
    explicit WebFiles(std::filesystem::path folder);
    // The file a GET of target asks for ("/" is index.html); 404 for anything else.
    WebFile get(std::string_view target, bool acceptsGzip);

    const std::filesystem::path& folder() const { return folder_; }

private:
    struct Kept {
        std::filesystem::file_time_type written;
        std::uintmax_t size = 0;
        std::shared_ptr<const std::string> plain, compressed;
    };

    std::filesystem::path folder_;
    std::mutex guard_;
    std::map<std::filesystem::path, Kept> kept_;
};

// The content type of a file by its name's ending.
std::string contentTypeOf(const std::filesystem::path& file);

}  // namespace services
