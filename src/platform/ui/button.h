#pragma once
// A retained UI button: an object with a collider whose press calls its action. UI buttons
// take a pointer press before the game sees it, topmost (highest sorting order) first.
#include <functional>

#include "platform/core/object.h"
#include "platform/render/components.h"

namespace platform {

class World;
class Input;
class Display;

class UiButton : public Component {
public:
    std::function<void()> onClick;
    bool interactable = true;
    Sprite up, down;  // pressed look while held, when given
};

// Hit-tests the UI buttons under a press through the top camera and runs the action of the
// topmost; returns true when a button took the press (the game then ignores it).
bool dispatchUiPointer(World& world, Input& input, const Display& display);

}  // namespace platform
