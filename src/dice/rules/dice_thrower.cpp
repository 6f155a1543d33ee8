#include "dice/rules/dice_thrower.h"

namespace dice {

UndrawnDie::UndrawnDie(const DieKind& kind, std::string type, glm::vec3 spawn, glm::vec3 push,
                       std::shared_ptr<platform::RigidWorld> bodies)
    : ThrownDie(std::move(type), "", spawn, push), body(std::make_unique<DieBody>(kind)), at(spawn) {
    body->makeBody(std::move(bodies), at, turn, kDieScale);
}

DiceThrower::DiceThrower() : random_(0) {
    addTableBodies(*bodies_, TableSize{});
    bodies_->setGravity(kTableGravity);
}

void DiceThrower::frame() {
    bodies_->step(kThrowStepSeconds);
    // A die released by this frame's release step moves with its body from the next frame on,
    // as in the scene, where a die's behaviour starts in the frame after it is shown.
    following_.clear();
    for (const auto& die : Throw::allDice)
        if (die->body->released()) following_.push_back(die.get());
    throw_.releaseStep(kThrowStepSeconds, random_);
    for (UndrawnDie* die : following_) die->follow();
}

ThrowResult DiceThrower::throwDice(std::uint64_t seed) {
    random_.reseed(seed);
    // The table as a new visit finds it: the bodies of a new world (the old dice's go with it),
    // no dice, the release step's clock at zero and the throw it starts with ended by the first
    // frame.
    bodies_->clear();
    Throw::Clear();
    addTableBodies(*bodies_, TableSize{});
    throw_.rollTime = 0;
    Throw::rolling = true;
    frame();
    // The tap's frame: the scene throws after the frame's physics step, in which the new dice
    // wait outside the simulation, so throwing just before it is the same.
    Throw::Clear();
    const glm::vec3 force = throwForce(kSpawnPoint, random_);
    Throw::Roll(kTapThrow, kSpawnPoint, force, random_,
                [this](const std::string& type, glm::vec3 at, glm::vec3 push) -> std::shared_ptr<UndrawnDie> {
                    const DieKind* kind = dieKind(type);
                    if (kind == nullptr) {
                        platform::log::warning("Dice: no die of type " + type + " on the undrawn table");
                        return nullptr;
                    }
                    return std::make_shared<UndrawnDie>(*kind, type, at, push, bodies_);
                });
    frame();
    return followThrow<UndrawnDie>([this] { frame(); });
}

}  // namespace dice
