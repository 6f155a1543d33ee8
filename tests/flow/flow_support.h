#pragma once
// Whole-game runs of the start-up scenes, headless, on a data folder of the test's own.
#include <memory>
#include <string>
#include <vector>

#include "flow/flow_scenes.h"
#include "platform/gui/gui.h"
#include "platform/run/engine.h"
#include "platform/store/store.h"
#include "scenes/scene_table.h"
#include "support/recording_gui.h"
#include "support/temp_dir.h"

namespace flowtest {

inline std::unique_ptr<platform::Engine> startIn(const std::string& dataDir, const std::string& scene) {
    platform::EngineOptions options;
    options.headless = true;
    options.dataDir = dataDir;
    options.seed = 11;
    options.now = platform::parseLocalTime("2026-12-23 12:00:00");
    auto engine = std::make_unique<platform::Engine>(options);
    scenes::registerAll(engine->world());
    engine->world().loadScene(scene);
    engine->step();
    return engine;
}

// A click reaches a GUI button when the press is released, one frame after it; the scene it
// loads comes at the end of that frame.
inline void clickAndSettle(platform::Engine& engine, glm::vec2 at) {
    engine.click(at);
    engine.step();
    engine.step();
}

// The consent screen's answers and its close button, on the reference screen.
inline const glm::vec2 kYes{137, 602}, kNo{343, 602}, kContinue{240, 736};

inline flow::Lobby& lobbyOf(platform::Engine& engine) {
    return *engine.world().find("Lobby")->get<flow::Lobby>();
}

// The middle of machine cell i of the page shown, on the reference screen.
inline glm::vec2 lobbyCell(int i) {
    const float scale = flow::Lobby::kPixelsPerReference;
    return {(115 + 5 + 46 + 97.0f * static_cast<float>(i)) / scale, (90 + 5 + 75) / scale};
}
inline const glm::vec2 kNextPage{625 / flow::Lobby::kPixelsPerReference, 170 / flow::Lobby::kPixelsPerReference},
    kPreviousPage{95 / flow::Lobby::kPixelsPerReference, 170 / flow::Lobby::kPixelsPerReference};

using RecordingGui = ::RecordingGui;

}  // namespace flowtest
