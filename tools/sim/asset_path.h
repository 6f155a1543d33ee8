#pragma once
// Where the simulator finds an authored file of the game: $ZORVELLA_ASSETS, then the assets folder
// beside the build, then the source tree's.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace sim_files {

inline std::string findAsset(const std::filesystem::path& relative, const char* argv0) {
    namespace fs = std::filesystem;
    if (const char* assets = std::getenv("ZORVELLA_ASSETS"); assets != nullptr && *assets != '\0')
        return (fs::path(assets) / relative).string();
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    for (const fs::path& up : {fs::path(".."), fs::path("..") / ".."}) {
        const fs::path candidate = exe.parent_path() / up / "assets" / relative;
        if (fs::exists(candidate, ec)) return candidate.lexically_normal().string();
    }
    return (fs::path(ZORVELLA_SOURCE_ASSETS) / relative).string();
}

// The value of --game NAME (or --game=NAME), which plays visits of one bonus game; empty without it.
inline std::string gameOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--game=", 0) == 0) return arg.substr(7);
        if (arg == "--game" && i + 1 < argc) return argv[i + 1];
    }
    return {};
}

}  // namespace sim_files
