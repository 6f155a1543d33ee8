#pragma once
// The GUI on Dear ImGui. The engine runs one pass a frame: beginPass feeds it this frame's
// pointer, keys and typed text from Input (not from the backend's events, so scripts and
// tests drive it), the behaviours draw their controls, endPass closes the pass and marks
// its controls for the press rule. draw() puts the last pass on the canvas through ImGui's
// SDL renderer backend; headless that happens only for screenshots.
#include <memory>
#include <string>

#include "platform/gui/gui.h"

namespace platform {

class Input;
class SdlCanvas;

class ImmediateGui final : public Gui {
public:
    ImmediateGui(SdlCanvas& canvas, std::string artRoot);
    ~ImmediateGui() override;
    ImmediateGui(const ImmediateGui&) = delete;
    ImmediateGui& operator=(const ImmediateGui&) = delete;

    // gameArea: the output pixels from the top left that the game fills (above an ad banner);
    // canvases fit into it, as the world's reference screen does.
    void beginPass(Input& input, glm::ivec2 outputSize, glm::vec2 gameArea, float deltaSeconds);
    void endPass();
    void draw();

    void beginCanvas(glm::vec2 size, const GuiSkin& skin) override;
    void endCanvas() override;
    void beginGroup(GuiRect rect, bool boxed) override;
    void endGroup() override;
    void box(GuiRect rect) override;
    void styledBox(GuiRect rect, const GuiBoxStyle& style) override;
    void label(GuiRect rect, std::string_view text, const GuiLabelStyle& style) override;
    void image(GuiRect rect, const std::string& art) override;
    bool button(GuiRect rect, std::string_view caption) override;
    bool imageButton(GuiRect rect, const std::string& art) override;
    bool textField(GuiRect rect, std::string& text, std::size_t maxBytes) override;
    float horizontalSlider(GuiRect rect, float value, float low, float high) override;
    bool pointerInside(GuiRect rect) const override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
