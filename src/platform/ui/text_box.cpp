/*
 * Draws the words as a single GUI label between opening and closing a reference-size canvas.
 */
#include "platform/ui/text_box.h"

#include "platform/core/services.h"
#include "platform/render/display.h"

namespace platform {

void UiTextBox::gui() {
    Gui& gui = *services().gui;
    gui.beginCanvas(Display::kReference, skin);
    gui.label(rect, text, style);
    gui.endCanvas();
}

}  // namespace platform
