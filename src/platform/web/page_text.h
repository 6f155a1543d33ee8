#pragma once
// Text handed over by the page's script: a string it allocated in the game's memory (or null).
#include <cstdlib>
#include <string>

namespace platform {

inline std::string takePageText(char* text) {
    if (text == nullptr) return {};
    std::string copy(text);
    std::free(text);
    return copy;
}

}  // namespace platform
