#pragma once
// Visits of the dice scene played without a screen: the scene is built, the table tapped, and
// frames of the fixed step run until the dice rest. The simulator throws on the table alone
// (dice/rules/dice_thrower.h), and throws each seed as a visit here does.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>

#include "dice/rules/dice_thrower.h"
#include "platform/core/random.h"
#include "platform/core/services.h"
#include "platform/core/world.h"

namespace dice {

class DiceRun {
public:
    explicit DiceRun(std::uint64_t seed);
    ~DiceRun();
    DiceRun(const DiceRun&) = delete;
    DiceRun& operator=(const DiceRun&) = delete;

    // A new visit of the scene and one throw in it, played until the dice rest.
    ThrowResult throwOnce();
    // A new visit of the scene and the tap that throws; the dice are not yet released.
    void startThrow();
    // One frame of the fixed step, with a tap at this output pixel.
    void frame(std::optional<glm::vec2> tap = std::nullopt);
    platform::World& world() { return *world_; }

private:
    platform::Services services_;
    platform::Random random_;
    std::unique_ptr<platform::World> world_;
};

}  // namespace dice
