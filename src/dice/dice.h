#pragma once
// The dice of the scene's throw: made from their templates and queued, released one by one from
// the spawn point, and followed until none moves. The lists are process-wide; the manager object
// of the dice scene releases the queued dice and ends the throw.
#include <memory>
#include <string>
#include <vector>

#include "dice/die.h"
#include "dice/rules/dice_throw.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"

namespace dice {

// One thrown die and its object.
struct RollingDie : ThrownDie {
    RollingDie(platform::NodeRef dieObject, std::string name, std::string mat, glm::vec3 spawnPoint,
               glm::vec3 force);

    platform::NodeRef dieObject;
    Die* die = nullptr;

    // A die whose object is gone neither rolls nor counts.
    Die* live() const override { return dieObject ? die : nullptr; }
    glm::vec3 position() const override { return dieObject->position(); }
    glm::quat rotation() const override { return dieObject->localRotation; }
    void wait(glm::quat turn) override;
    void release(glm::vec3 torque) override;
    void destroy() override;

    void ReRoll();
};

class Dice : public platform::Behaviour, public DiceThrow<RollingDie> {
public:
    static inline thread_local std::vector<std::string> matNames;
    static inline thread_local std::vector<std::shared_ptr<platform::Material>> materials;

    // The rigid bodies the dice are made in; the scene sets it before the first throw.
    std::shared_ptr<platform::RigidWorld> bodies;

    ~Dice() override;
    void created() override;
    void perFrame() override;

    static void Roll(const std::string& dice, const std::string& mat, glm::vec3 spawnPoint, glm::vec3 force);
    static platform::Node* spawnTemplate(const std::string& name, glm::vec3 position, glm::vec3 rotation,
                                         glm::vec3 scale, const std::string& mat);
    static std::shared_ptr<platform::Material> material(const std::string& matName);

private:
    // The scene's manager, through which the process-wide operations reach the world.
    static inline thread_local Dice* current_ = nullptr;
};

}  // namespace dice
