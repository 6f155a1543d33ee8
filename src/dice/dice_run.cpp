#include "dice/dice_run.h"

#include <bit>
#include <cstring>
#include <functional>

#include "dice/app_demo.h"
#include "dice/dice.h"
#include "dice/dice_scene.h"
#include "dice/dice_table.h"
#include "handoff/handoff.h"
#include "platform/input/input.h"
#include "platform/render/display.h"

namespace dice {
namespace {

void fold(std::uint64_t& hash, float value) {
    hash ^= std::bit_cast<std::uint32_t>(value);
    hash *= 0x100000001b3ULL;  // FNV-1a's prime
}

// Frames until the dice rest, and what they show.
ThrowResult followThrow(const std::function<void()>& frame) {
    ThrowResult result;
    result.motionHash = 0xcbf29ce484222325ULL;
    while (Dice::rolling && result.frames < kMostThrowFrames) {
        frame();
        ++result.frames;
        for (const auto& die : Dice::allDice) {
            if (!die->dieObject) continue;
            const glm::vec3 p = die->dieObject->localPosition;
            const glm::quat q = die->dieObject->localRotation;
            for (const float v : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) fold(result.motionHash, v);
        }
    }
    for (const auto& die : Dice::allDice) {
        result.faces.push_back(die->value());
        if (Die* live = die->live(); live != nullptr && live->stoppedByRule()) result.stoppedByRule = true;
        fold(result.motionHash, static_cast<float>(die->value()));
    }
    result.score = Dice::Value("");
    return result;
}

}  // namespace

DiceRun::DiceRun(std::uint64_t seed) : random_(seed) {
    services_.random = &random_;
    world_ = std::make_unique<platform::World>(services_);
    world_->registerScene(handoff::scene::kDice, buildDemoDice);
}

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
    frame(services_.display->fromReference({240.0f, 400.0f}));
}

ThrowResult DiceRun::throwOnce() {
    startThrow();
    return followThrow([this] { frame(); });
}

DiceThrower::DiceThrower() : random_(0) {
    services_.random = &random_;
    world_ = std::make_unique<platform::World>(services_);
    stage_ = std::make_unique<ThrowStage>(buildThrowStage(*world_, false));
    stage_->table.bodies->setGravity(AppDemo::kSceneGravity);
}

DiceThrower::~DiceThrower() = default;

void DiceThrower::frame() {
    world_->beginFrame(platform::World::kFixedStepSeconds);
    world_->runBehaviours();
    world_->endFrame();
}

ThrowResult DiceThrower::throwDice(std::uint64_t seed) {
    random_.reseed(seed);
    stage_->dice.makeCurrent();
    // The table as a new visit finds it: no dice, the bodies of a new world, the manager's
    // clock at zero and the throw it starts with ended by the first frame.
    Dice::Clear();
    stage_->table.bodies->clear();
    stage_->table.buildBodies();
    stage_->dice.rollTime = 0;
    Dice::rolling = true;
    frame();
    // The tap's frame: the scene throws after the frame's physics step, in which the new dice
    // wait outside the simulation, so throwing just before it is the same.
    AppDemo::throwFrom(stage_->spawnPoint.position(), "", random_);
    frame();
    return followThrow([this] { frame(); });
}

}  // namespace dice
