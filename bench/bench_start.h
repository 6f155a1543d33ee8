#pragma once
// A headless game for the benchmarks: its own data folder, a fixed seed, every scene
// registered, and one frame of the given scene run.
#include <memory>
#include <string>

#include "platform/run/engine.h"
#include "scenes/scene_table.h"

inline std::unique_ptr<platform::Engine> startHeadless(const std::string& dataDir, const std::string& scene) {
    platform::EngineOptions options;
    options.headless = true;
    options.dataDir = dataDir;
    options.seed = 5;
    auto engine = std::make_unique<platform::Engine>(options);
    scenes::registerAll(engine->world());
    engine->world().loadScene(scene);
    engine->step();
    return engine;
}
