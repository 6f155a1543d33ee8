#pragma once
// The race scene's helpers: the camera that follows the backed horse up to the finish line, the
// captions hung on the finish line, and the background fitted to the camera's view.
#include "platform/core/behaviour.h"
#include "platform/core/world.h"

namespace platform {
class SpriteView;
}

namespace race {

class Game;
class Horse;

class CameraFollowHorse : public platform::Behaviour {
public:
    platform::NodeRef HorseTransform;
    glm::vec3 tmpVec{0.0f};
    bool startFollowing = false;
    float cameraSpeed = 5;
    float maxSpeedChange = 0;
    float currentSpeedChange = 0;
    bool enabled = true;

    void perFrame() override;
};

class FinishText : public platform::Behaviour {
public:
    Game* game = nullptr;
    Horse* horse = nullptr;
    // A caption line; its child "Textfinis" carries the words.
    platform::Template prefabsFinisText;
    // Where the copies hang, one below the other, from this object.
    float copySpacing = 1;

    void started() override;
};

class FitToCamera : public platform::Behaviour {
public:
    platform::SpriteView* BgSprite = nullptr;
    void created() override;
};

}  // namespace race
