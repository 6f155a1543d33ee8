// zorvella-soundgen OUTPUT_DIR: writes the game's WAV files, the same bytes every run.
#include <filesystem>
#include <string>

#include "platform/core/log.h"
#include "soundgen/sounds.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]).empty()) {
        platform::log::warning("usage: zorvella-soundgen OUTPUT_DIR");
        return 2;
    }
    return soundgen::writeAll(std::filesystem::path(argv[1])) ? 0 : 1;
}
