#include "platform/core/assets.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {

Assets::Assets(std::string assetDir, std::string generatedDir)
    : root_(std::move(assetDir)), generated_(std::move(generatedDir)) {}

Assets Assets::locate() {
    const char* assets = std::getenv("ZORVELLA_ASSETS");
    const char* generated = std::getenv("ZORVELLA_GENERATED");
    return Assets(assets != nullptr && *assets != '\0' ? assets : ZORVELLA_DEFAULT_ASSETS,
                  generated != nullptr && *generated != '\0' ? generated : ZORVELLA_DEFAULT_GENERATED);
}

bool readTextFile(const std::string& path, std::string& contents, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    contents = buffer.str();
    return true;
}

}  // namespace platform
