#include "dice/dice_run.h"

#include "dice/dice.h"
#include "dice/dice_scene.h"
#include "handoff/handoff.h"
#include "platform/input/input.h"
#include "platform/render/display.h"

namespace dice {

static_assert(kThrowStepSeconds == platform::World::kFixedStepSeconds,
              "the undrawn table steps as the scene's does");

DiceRun::DiceRun(std::uint64_t seed) : random_(seed) {
    // The services point at a member of this object, which is why a DiceRun cannot be copied.
    services_.random = &random_;
    world_ = std::make_unique<platform::World>(services_);
    world_->registerScene(handoff::scene::kDice, buildDemoDice);
}

// world_ is declared last and so destroyed first, while the generator and services still exist.
DiceRun::~DiceRun() = default;

void DiceRun::frame(std::optional<glm::vec2> tap) {
    services_.input->beginFrame();
    if (tap) {
        services_.input->pointerDown(*tap);
        services_.input->pointerUp(*tap);
    }
    world_->beginFrame(platform::World::kFixedStepSeconds);
    world_->runBehaviours();
    world_->runGui();
    world_->endFrame();
}

void DiceRun::startThrow() {
    // As at the start of a run, so that every throw plays as the first of its process would.
    Dice::rolling = true;
    world_->loadScene(handoff::scene::kDice);
    // The first frame ends the throw that the dice manager starts with, as the scene does.
    frame();
    // The middle of the 480 by 800 reference frame, converted to output pixels.
    frame(services_.display->fromReference({240.0f, 400.0f}));
}

ThrowResult DiceRun::throwOnce() {
    startThrow();
    return followThrow<RollingDie>([this] { frame(); });
}

}  // namespace dice
