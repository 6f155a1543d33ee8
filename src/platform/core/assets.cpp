/*
 * Settles the asset and generated folders, each from its environment variable or a build-time
 * default.
 */
#include "platform/core/assets.h"

#include <cstdlib>

namespace platform {

Assets::Assets(std::string assetDir, std::string generatedDir)
    : root_(std::move(assetDir)), generated_(std::move(generatedDir)) {}

Assets Assets::locate() {
    const char* assets = std::getenv("ZORVELLA_ASSETS");
    const char* generated = std::getenv("ZORVELLA_GENERATED");
    // getenv gives null for an unset variable, so that test must precede the dereference.
    return Assets(assets != nullptr && *assets != '\0' ? assets : ZORVELLA_DEFAULT_ASSETS,
                  generated != nullptr && *generated != '\0' ? generated : ZORVELLA_DEFAULT_GENERATED);
}

}  // namespace platform
