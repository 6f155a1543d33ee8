#pragma once
// The wheel scene run headless on a data folder of the test's own, and where its parts are.
#include <memory>
#include <string>

#include "platform/run/engine.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"
#include "scenes/scene_table.h"
#include "support/temp_dir.h"
#include "wheel/spin_wheel.h"
#include "wheel/ui_manager.h"
#include "wheel/wheel_scene.h"

namespace wheeltest {

inline const char* const kStart = "2026-12-23 12:00:00";

inline std::unique_ptr<platform::Engine> openGameAt(const std::string& dataDir,
                                                    const std::string& now = kStart, std::uint64_t seed = 7) {
    platform::EngineOptions options;
    options.headless = true;
    options.dataDir = dataDir;
    options.seed = seed;
    options.now = platform::parseLocalTime(now);
    auto engine = std::make_unique<platform::Engine>(options);
    scenes::registerAll(engine->world());
    return engine;
}

// The wheel scene after its first frame.
inline std::unique_ptr<platform::Engine> openWheel(const std::string& dataDir,
                                                   const std::string& now = kStart, std::uint64_t seed = 7) {
    auto engine = openGameAt(dataDir, now, seed);
    engine->world().loadScene(wheel::kSceneName);
    engine->step();
    return engine;
}

inline wheel::SpinWheel& wheelOf(platform::Engine& engine) {
    return *engine.world().find(wheel::SpinWheel::kObjectName)->get<wheel::SpinWheel>();
}
inline wheel::UIManager& uiOf(platform::Engine& engine) {
    return *engine.world().find("UIManager")->get<wheel::UIManager>();
}

// Where a named object of the scene appears, in reference-screen pixels.
inline glm::vec2 onWheelScreen(platform::Engine& engine, const std::string& name) {
    const platform::Node* camera = engine.world().find("Main Camera");
    const glm::vec2 output =
        camera->get<platform::Camera>()->toScreen(engine.world().find(name)->position(), engine.display());
    return engine.display().toReference(output);
}

inline bool shown(platform::Engine& engine, const std::string& name) {
    const platform::Node* node = engine.world().find(name);
    return node != nullptr && node->activeInTree();
}

inline bool interactable(platform::Engine& engine, const std::string& name) {
    return shown(engine, name) && engine.world().find(name)->get<platform::UiButton>()->interactable;
}

// Presses a button where the player sees it and runs the frame that takes the press.
inline void press(platform::Engine& engine, const std::string& button) {
    engine.click(onWheelScreen(engine, button));
    engine.step();
}

// Plays until the wheel rests; false when it was not turning or never stopped.
inline bool spinToRest(platform::Engine& engine) {
    auto& spin = wheelOf(engine);
    if (!spin.spinning) return false;
    for (int i = 0; i < 60 * 12 && spin.spinning; ++i) engine.step();
    return !spin.spinning;
}

}  // namespace wheeltest
