// Start to first frame of a real window: the game (on an empty data folder, and for a
// returning player) beside a bare SDL program that opens a window of the same size and
// presents one cleared frame. Each run is a fresh process of this program, timed from just
// before it is spawned to the moment its first frame was presented, which the child reports
// on the system-wide monotonic clock; the kinds alternate and the medians are printed.
// Beside it, a switch of machines: from the tap on a machine in the lobby to the first presented
// frame of that machine, for the first machine and for another one, with their art rasterised
// anew (a fresh data folder) and kept from an earlier run.
// Usage: bench_window_start [--rounds N]. Skips, with a line saying so, without a display.
#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "flow/lobby.h"
#include "platform/core/log.h"
#include "platform/core/text_file.h"
#include "platform/run/engine.h"
#include "platform/store/store.h"
#include "scenes/scene_table.h"

extern char** environ;

namespace {

constexpr int kNoDisplay = 3;

long long monotonicNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Written by a child to its standard output once its first frame is presented.
void reportFirstFrame(const char* videoDriver) {
    std::printf("%lld %s\n", monotonicNanoseconds(), videoDriver);
}

// SDL falls back to drivers that draw where nobody sees; those are no real window.
bool isRealWindow(const char* videoDriver) {
    return videoDriver != nullptr && std::strcmp(videoDriver, "offscreen") != 0 &&
           std::strcmp(videoDriver, "dummy") != 0;
}

// The window, renderer and first frame the desktop backend asks for, and nothing else.
int bareChild() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || !isRealWindow(SDL_GetCurrentVideoDriver())) {
        std::fprintf(stderr, "%s\n", SDL_GetError());
        SDL_Quit();
        return kNoDisplay;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 480, 800,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer =
        window != nullptr
            ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
            : nullptr;
    if (renderer == nullptr) {
        std::fprintf(stderr, "%s\n", SDL_GetError());
        SDL_Quit();
        return kNoDisplay;
    }
    SDL_SetRenderDrawColor(renderer, 11, 16, 48, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    reportFirstFrame(SDL_GetCurrentVideoDriver());
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// What the game's main does, up to its first presented frame.
int gameChild(const std::string& dataDir) {
    platform::log::setEcho(false);
    platform::EngineOptions options;
    options.dataDir = dataDir;
    options.firstFrameArt = scenes::firstFrameArt();
    platform::Engine engine(options);
    scenes::registerAll(engine.world());
    engine.world().loadScene(scenes::kFirstScene);
    engine.step();
    reportFirstFrame(SDL_GetCurrentVideoDriver());
    return 0;
}

// From a lobby of a player who has every machine open: the tap on cell (0 to 4) and the machine's
// first presented frame, both on the system-wide clock.
int switchChild(const std::string& dataDir, int cell) {
    platform::log::setEcho(false);
    platform::EngineOptions options;
    options.dataDir = dataDir;
    options.firstFrameArt = scenes::firstFrameArt();
    platform::Engine engine(options);
    if (!isRealWindow(SDL_GetCurrentVideoDriver())) return kNoDisplay;
    scenes::registerAll(engine.world());
    engine.world().loadScene(scenes::kFirstScene);
    for (int i = 0; i < 600 && engine.world().sceneName() != "Lobby"; ++i) engine.step();
    engine.step();
    // The lobby's strip is laid out in phone pixels over the game area; the cell's middle
    // there, as the engine takes a click, in reference pixels.
    const float scale = 1 / flow::Lobby::kPixelsPerReference;
    const long long tapped = monotonicNanoseconds();
    engine.click({(115 + 5 + 46 + 97.0f * static_cast<float>(cell)) * scale, (90 + 5 + 75) * scale});
    for (int i = 0; i < 600 && engine.world().sceneName() != "ZuruduRoz"; ++i) engine.step();
    engine.step();
    std::printf("%lld %lld\n", tapped, monotonicNanoseconds());
    return 0;
}

struct ChildRun {
    int exitCode = -1;
    std::optional<double> milliseconds;  // from the spawn to the child's first frame
    std::string videoDriver;
};

// The child's errors (and the audio libraries' chatter) go to errorFile, shown when it fails.
ChildRun timeChild(std::vector<std::string> args, const std::string& errorFile, std::string* output = nullptr) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const long long spawned = monotonicNanoseconds();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[64];
    for (ssize_t n; failed == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    if (output != nullptr) *output = text;
    ChildRun run;
    int status = 0;
    if (failed != 0 || waitpid(pid, &status, 0) != pid) return run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    long long presented = 0;
    char driver[32] = "";
    if (run.exitCode == 0 && std::sscanf(text.c_str(), "%lld %31s", &presented, driver) == 2) {
        run.milliseconds = static_cast<double>(presented - spawned) / 1e6;
        run.videoDriver = driver;
    }
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Kind {
    const char* name;
    std::vector<std::string> args;
    bool freshDataFolder;
    std::vector<double> milliseconds;
};

// The four switches of the machine (first, another; new art, art kept), median milliseconds each.
std::vector<double> compareSwitches(int rounds, const std::filesystem::path& root) {
    std::filesystem::create_directories(root);
    const std::string errors = (root / "child-errors.txt").string();
    std::vector<double> medians;
    for (const int cell : {0, 1}) {
        for (const bool artKept : {false, true}) {
            const std::string dir = (root / ("switch-" + std::to_string(cell))).string();
            std::vector<double> times;
            for (int round = 0; round <= rounds; ++round) {
                if (!artKept || round == 0) {
                    std::filesystem::remove_all(dir);
                    auto store = platform::openSqliteStore(dir);
                    store->setInt("result_gdpr", 1);
                    store->setInt("Level", 99);
                }
                std::string text;
                const ChildRun run = timeChild({"bench", "--switch", dir, std::to_string(cell)}, errors, &text);
                long long tapped = 0, shown = 0;
                // A kept art's first round fills the cache and is not counted.
                if (run.exitCode == 0 && std::sscanf(text.c_str(), "%lld %lld", &tapped, &shown) == 2 &&
                    (round > 0 || !artKept))
                    times.push_back(static_cast<double>(shown - tapped) / 1e6);
            }
            std::filesystem::remove_all(dir);
            medians.push_back(times.empty() ? 0 : median(times));
        }
    }
    std::filesystem::remove_all(root);
    return medians;
}

int compare(int rounds) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "zorvella-bench-window-start";
    const std::string fresh = (root / "fresh").string(), returning = (root / "returning").string();
    const std::string errors = (root / "child-errors.txt").string();
    std::filesystem::remove_all(root);
    platform::log::setEcho(false);
    platform::openSqliteStore(returning)->setInt("result_gdpr", 1);  // answered: the lobby comes next
    std::vector<Kind> kinds{{"bare SDL window", {"bench", "--bare"}, false, {}},
                            {"game, empty data folder", {"bench", "--game", fresh}, true, {}},
                            {"game, returning player", {"bench", "--game", returning}, false, {}}};
    std::string videoDriver;
    // The first round warms the system's caches (and the returning player's data folder) and is not counted.
    for (int round = 0; round <= rounds; ++round) {
        for (Kind& kind : kinds) {
            if (kind.freshDataFolder) std::filesystem::remove_all(fresh);
            const ChildRun run = timeChild(kind.args, errors);
            if (run.exitCode == kNoDisplay) {
                std::printf("window start: skipped, no real window can be opened (no display)\n");
                std::filesystem::remove_all(root);
                return 0;
            }
            if (!run.milliseconds || !isRealWindow(run.videoDriver.c_str())) {
                std::string said, error;
                platform::readTextFile(errors, said, error);
                std::fprintf(stderr,
                             "window start: the %s run failed (exit code %d, video driver \"%s\"):\n%s\n",
                             kind.name, run.exitCode, run.videoDriver.c_str(), said.c_str());
                std::filesystem::remove_all(root);
                return 1;
            }
            videoDriver = run.videoDriver;
            if (round > 0) kind.milliseconds.push_back(*run.milliseconds);
        }
    }
    std::filesystem::remove_all(root);
    const double bare = median(kinds[0].milliseconds);
    const std::vector<double> switches = compareSwitches(rounds, root);
    std::printf("start to first frame of a real window (SDL video driver %s), median of %d runs each:\n",
                videoDriver.c_str(), rounds);
    for (const Kind& kind : kinds) {
        const double ms = median(kind.milliseconds);
        std::printf("  %-24s %7.1f ms  %5.2f x the bare SDL window\n", kind.name, ms, ms / bare);
    }
    std::printf("a tap on a machine in the lobby to its first frame, median of %d runs each:\n", rounds);
    const char* names[] = {"first machine, new art", "first machine, art kept", "another machine, new art",
                           "another machine, art kept"};
    for (std::size_t i = 0; i < switches.size(); ++i)
        std::printf("  %-26s %7.1f ms  %5.2f x the bare SDL window's start\n", names[i], switches[i],
                    switches[i] / bare);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--bare") return bareChild();
    if (args.size() == 2 && args[0] == "--game") return gameChild(args[1]);
    if (args.size() == 3 && args[0] == "--switch") return switchChild(args[1], std::atoi(args[2].c_str()));
    int rounds = 15;
    if (args.size() == 2 && args[0] == "--rounds" && std::atoi(args[1].c_str()) > 0) {
        rounds = std::atoi(args[1].c_str());
    } else if (!args.empty()) {
        std::fprintf(stderr, "usage: bench_window_start [--rounds N]\n");
        return 2;
    }
    return compare(rounds);
}
