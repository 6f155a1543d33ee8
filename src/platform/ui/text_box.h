#pragma once
// Words that wrap inside a rectangle of the reference screen: a retained UI text whose
// object lives in the scene, drawn by the GUI pass over the world while it is active.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/gui/gui.h"

namespace platform {

class UiTextBox : public Behaviour {
public:
    std::string text;
    GuiRect rect;  // reference-screen pixels
    GuiSkin skin;  // its font size, boldness and text colour
    GuiLabelStyle style;

    void gui() override;
};

}  // namespace platform
