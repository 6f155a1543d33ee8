#pragma once
// Small behaviours of the start-up scenes: the first scene's choice of the next one and the
// camera's fixed shape.
#include "platform/core/behaviour.h"

namespace flow {

// In the loading scene: a first-time player goes to the consent screen, everyone else to
// the lobby.
class loading : public platform::Behaviour {
public:
    void started() override;
};

// Gives the main camera a fixed shape when its scene starts.
class camera : public platform::Behaviour {
public:
    static constexpr float kAspect = 0.625f;
    void started() override;
};

}  // namespace flow
