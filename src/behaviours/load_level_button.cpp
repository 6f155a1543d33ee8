/*
 * Offers a "Back" operation that loads the scene named in LevelName, unless it is empty.
 */
#include "behaviours/behaviours.h"
#include "platform/core/world.h"

namespace behaviours {

void LoadLevelButton::created() {
    defineOperation("Back", [this] { Back(); });
}

void LoadLevelButton::Back() {
    if (!LevelName.empty()) world().loadScene(LevelName);
}

}  // namespace behaviours
