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
inline glm::vec2 lobbyCell(int i) { return {115 + 5 + 22 + 49.0f * static_cast<float>(i), 90 + 5 + 30}; }
inline const glm::vec2 kNextPage{385, 125}, kPreviousPage{95, 125};

// Stands between the game and its GUI while alive: forwards every call and notes the labels
// and images drawn in the passes since the last clear.
class RecordingGui final : public platform::Gui {
public:
    explicit RecordingGui(platform::Engine& engine) : services_(engine.services()), gui_(*services_.gui) {
        services_.gui = this;
    }
    RecordingGui(const RecordingGui&) = delete;
    RecordingGui& operator=(const RecordingGui&) = delete;
    ~RecordingGui() override { services_.gui = &gui_; }

    struct Label {
        platform::GuiRect rect;
        std::string text;
        platform::GuiLabelStyle style;
    };
    std::vector<std::string> labels, images;
    std::vector<Label> drawnLabels;  // the labels above with where and how they were drawn
    void clear() {
        labels.clear();
        images.clear();
        drawnLabels.clear();
    }

    void beginCanvas(glm::vec2 size, const platform::GuiSkin& skin) override { gui_.beginCanvas(size, skin); }
    void endCanvas() override { gui_.endCanvas(); }
    void beginGroup(platform::GuiRect rect, bool boxed) override { gui_.beginGroup(rect, boxed); }
    void endGroup() override { gui_.endGroup(); }
    void box(platform::GuiRect rect) override { gui_.box(rect); }
    void styledBox(platform::GuiRect rect, const platform::GuiBoxStyle& style) override {
        gui_.styledBox(rect, style);
    }
    void label(platform::GuiRect rect, std::string_view text, const platform::GuiLabelStyle& style) override {
        labels.emplace_back(text);
        drawnLabels.push_back({rect, std::string(text), style});
        gui_.label(rect, text, style);
    }
    void image(platform::GuiRect rect, const std::string& art) override {
        images.push_back(art);
        gui_.image(rect, art);
    }
    bool button(platform::GuiRect rect, std::string_view caption) override {
        return gui_.button(rect, caption);
    }
    bool imageButton(platform::GuiRect rect, const std::string& art) override {
        return gui_.imageButton(rect, art);
    }
    bool textField(platform::GuiRect rect, std::string& text, std::size_t maxBytes) override {
        return gui_.textField(rect, text, maxBytes);
    }
    bool pointerInside(platform::GuiRect rect) const override { return gui_.pointerInside(rect); }

private:
    platform::Services& services_;
    platform::Gui& gui_;
};

}  // namespace flowtest
