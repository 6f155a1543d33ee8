#pragma once
// Where the game's data lives: the authored assets and the files made at build time.
#include <string>

#include "platform/core/text_file.h"

namespace platform {

class Assets {
public:
    Assets(std::string assetDir, std::string generatedDir);
    // ZORVELLA_ASSETS and ZORVELLA_GENERATED when set, else the build's own folders.
    static Assets locate();

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }
    std::string artRoot() const { return root_ + "/art"; }
    std::string sound(const std::string& name) const { return generated_ + "/sounds/" + name; }
    std::string fontsList() const { return root_ + "/fonts.txt"; }

private:
    std::string root_;
    std::string generated_;
};

}  // namespace platform
