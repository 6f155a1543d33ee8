#pragma once
// A headless game for the benchmarks: its own data folder, a fixed seed, every scene
// registered, and one frame of the given scene run.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/world.h"
#include "platform/run/engine.h"
#include "scenes/scene_table.h"

// A scene with nothing in it, which the baselines run (bare_baseline.h).
inline constexpr const char* kBareScene = "Bare";

// A benchmark's data folder, under the system's temporary folder.
inline std::string benchDir(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

inline std::unique_ptr<platform::Engine> startHeadless(const std::string& dataDir, const std::string& scene) {
    platform::EngineOptions options;
    options.headless = true;
    options.dataDir = dataDir;
    options.seed = 5;
    auto engine = std::make_unique<platform::Engine>(options);
    scenes::registerAll(engine->world());
    engine->world().registerScene(kBareScene, [](platform::World&) {});
    engine->world().loadScene(scene);
    engine->step();
    return engine;
}
