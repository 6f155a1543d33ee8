#pragma once
// Command-line options shared by the desktop and headless runs.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/render/canvas.h"

namespace platform {

struct EngineOptions {
    bool headless = false;
    bool verbose = false;      // every log line on the terminal, not only the warnings
    bool debug = false;        // the developer's debug lines too, in the log and with verbose
    std::string dataDir;       // empty: the platform's per-user folder
    std::string settingsFile;  // empty: ZORVELLA_SETTINGS or config/settings.json
    std::optional<std::uint64_t> seed;
    std::optional<TimePoint> now;  // wall-clock start (headless runs use a manual clock)
    int fps = 60;
    std::optional<long long> frames;
    std::optional<double> seconds;
    std::string screenshot;
    std::string script;
    std::string scene;
    int width = 480, height = 800;  // the headless picture's size, and the window's as it opens
    // Art the first frame draws: paths under the art root, at their pixel size in a window of
    // the size it opens at. The desktop rasterises them while the window opens.
    std::vector<ArtRequest> firstFrameArt;
};

// Parses argv; on failure returns nothing and sets error. "--help" sets error to the usage.
std::optional<EngineOptions> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string usage();
// Bounds of the options and script numbers: the wall clock must stay where a time point
// can hold it, and a run must end.
inline constexpr int kFirstYear = 1970, kLastYear = 2200;
inline constexpr long long kMaxFrames = 100'000'000;  // about 19 days at 60 frames a second
inline constexpr double kMaxSeconds = 1'000'000;      // about 11 days
inline constexpr double kMaxClockJumpHours = 87'600;  // ten years

// "YYYY-MM-DD HH:MM:SS" in local time, years kFirstYear to kLastYear; a date that does not
// exist (February 30) is refused.
std::optional<TimePoint> parseLocalTime(const std::string& text);

}  // namespace platform
