#include "behaviours/behaviours.h"
#include "platform/audio/sound_player.h"
#include "platform/ui/button.h"

namespace behaviours {

// UI buttons take the press before anything else sees it, so the click is heard through the
// button's own action.
void ButtonClick::started() {
    auto* button = node().get<platform::UiButton>();
    if (button == nullptr) return;
    button->onClick = [this, action = std::move(button->onClick)] {
        platform::playSound(SoundSource);
        if (action) action();
    };
}

}  // namespace behaviours
