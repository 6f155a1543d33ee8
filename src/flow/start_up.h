#pragma once
// Small behaviours of the start-up scenes: the first scene's choice of the next one, the
// camera's fixed shape, and a button that loads a scene by name.
#include <string>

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

// The back button of a scene: its operation "Back" loads the scene named by LevelName.
class LoadLevelButton : public platform::Behaviour {
public:
    std::string LevelName;
    void created() override;
    void Back();
};

}  // namespace flow
