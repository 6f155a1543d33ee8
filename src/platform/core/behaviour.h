#pragma once
// Game logic attached to a scene object. The world calls created / started / fixedStep /
// perFrame / afterFrame / gui / paused / resumed / quitting, a physics space enteredBy;
// operations the game calls by name (button functions, messages, delayed calls) go through a
// small table per behaviour.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace platform {

struct Services;

class Behaviour : public Component {
public:
    Behaviour* asBehaviour() override { return this; }

    virtual void created() {}
    virtual void started() {}
    // Called a whole number of times a frame, each time World::kFixedStepSeconds of game time
    // on: for physics, which needs the same step whatever the frame's length.
    virtual void fixedStep() {}
    virtual void perFrame() {}
    virtual void afterFrame() {}
    virtual void gui() {}
    // Another object's collider came into this object's trigger (platform/physics/physics_space.h).
    virtual void enteredBy(Node& /*other*/) {}
    virtual void paused() {}
    virtual void resumed() {}
    virtual void quitting() {}

    World& world() const { return node().world(); }
    Services& services() const;
    float frameTime() const;

    // Runs the routine's first step now; it stops with this behaviour's object. The handle
    // cancels it alone, or lets another routine wait for it; it is empty when the object is
    // already destroyed.
    RoutineHandle startRoutine(Routine routine);
    void stopAllRoutines();

    // Calls the operation registered under name; false when there is none.
    bool call(std::string_view name);
    bool hasOperation(std::string_view name) const;

    bool wasCreated() const { return created_; }
    bool wasStarted() const { return started_; }

protected:
    void defineOperation(std::string name, std::function<void()> operation);

private:
    friend class World;
    bool created_ = false;
    bool started_ = false;
    std::map<std::string, std::function<void()>, std::less<>> operations_;
};

}  // namespace platform
