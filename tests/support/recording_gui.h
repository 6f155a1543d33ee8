#pragma once
// A GUI that notes what the game draws through it, for tests.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/services.h"
#include "platform/gui/gui.h"
#include "platform/run/engine.h"

// Stands between the game and its GUI while alive: forwards every call and notes the labels,
// images and boxes drawn in the passes since the last clear.
class RecordingGui final : public platform::Gui {
public:
    // gui_ is bound to the current GUI before the body replaces the pointer; the other way round,
    // calls would forward to this object for ever. services_ has to stay declared before gui_,
    // which is initialised through it.
    explicit RecordingGui(platform::Engine& engine) : services_(engine.services()), gui_(*services_.gui) {
        services_.gui = this;
    }
    RecordingGui(const RecordingGui&) = delete;
    RecordingGui& operator=(const RecordingGui&) = delete;
    // The engine's services must still exist here. Nested recorders have to go in reverse order,
    // or a dead one could be put back.
    ~RecordingGui() override { services_.gui = &gui_; }

    struct Label {
        platform::GuiRect rect;
        std::string text;
        platform::GuiLabelStyle style;
        float referencePixels = 0;  // the height of its letters on the reference screen
    };
    std::vector<std::string> labels, images;
    std::vector<Label> drawnLabels;  // the labels above with where and how they were drawn
    std::vector<Label> buttonCaptions;
    struct Box {
        platform::GuiRect rect;
        platform::GuiBoxStyle style;
    };
    std::vector<Box> styledBoxes;
    std::vector<platform::GuiRect> boxes;  // in the skin's look
    std::vector<platform::GuiRect> sliders;
    void clear() {
        labels.clear();
        images.clear();
        drawnLabels.clear();
        buttonCaptions.clear();
        styledBoxes.clear();
        boxes.clear();
        sliders.clear();
    }

    void beginCanvas(glm::vec2 size, const platform::GuiSkin& skin) override {
        // A canvas fits the game area as the 480 × 800 reference screen does.
        canvasToReference_ = std::min(480.0f / size.x, 800.0f / size.y);
        skinFontSize_ = skin.fontSize;
        gui_.beginCanvas(size, skin);
    }
    void endCanvas() override { gui_.endCanvas(); }
    void beginGroup(platform::GuiRect rect, bool boxed) override { gui_.beginGroup(rect, boxed); }
    void endGroup() override { gui_.endGroup(); }
    void box(platform::GuiRect rect) override {
        boxes.push_back(rect);
        gui_.box(rect);
    }
    float horizontalSlider(platform::GuiRect rect, float value, float low, float high) override {
        sliders.push_back(rect);
        return gui_.horizontalSlider(rect, value, low, high);
    }
    void styledBox(platform::GuiRect rect, const platform::GuiBoxStyle& style) override {
        styledBoxes.push_back({rect, style});
        gui_.styledBox(rect, style);
    }
    void label(platform::GuiRect rect, std::string_view text, const platform::GuiLabelStyle& style) override {
        labels.emplace_back(text);
        const float fontSize = style.fontSize > 0 ? style.fontSize : skinFontSize_;
        drawnLabels.push_back({rect, std::string(text), style, fontSize * canvasToReference_});
        gui_.label(rect, text, style);
    }
    void image(platform::GuiRect rect, const std::string& art) override {
        images.push_back(art);
        gui_.image(rect, art);
    }
    bool button(platform::GuiRect rect, std::string_view caption) override {
        buttonCaptions.push_back({rect, std::string(caption), {}, skinFontSize_ * canvasToReference_});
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
    float canvasToReference_ = 1, skinFontSize_ = 14;
};
