// Fuzz target: automation scripts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/run/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    // Passing the length keeps zero bytes in the text. A refused script is a normal outcome, so
    // the result is dropped.
    platform::parseScript(std::string(reinterpret_cast<const char*>(data), size), "fuzz.script", error);
    return 0;
}
