#pragma once
// Throws of the dice game played without a screen. DiceRun plays visits of the whole scene: it
// is built, the table tapped, and frames of the fixed step run until the dice rest. DiceThrower
// plays the same throw on the table alone, undrawn, on one physics world kept from throw to
// throw; a simulation counts throws this way, one thrower a thread.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/random.h"
#include "platform/core/services.h"
#include "platform/core/world.h"

namespace dice {

struct ThrowStage;

struct ThrowResult {
    int score = 0;               // what the game pays: 1000 × the pips
    std::vector<int> faces;      // each die's value, in throw order (0: on an edge)
    int frames = 0;              // from the tap until the dice rest
    bool stoppedByRule = false;  // a die had to be stopped (it would not rest, or fell off)
    // Every die's position and turn, bit for bit, at every frame, folded into one number.
    std::uint64_t motionHash = 0;
};

// The most frames a throw is played for; the bound on a die that will not rest ends it sooner.
inline constexpr int kMostThrowFrames = 60 * 20;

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

class DiceThrower {
public:
    DiceThrower();
    ~DiceThrower();
    DiceThrower(const DiceThrower&) = delete;
    DiceThrower& operator=(const DiceThrower&) = delete;

    // The throw a visit seeded so would make (DiceRun(seed).throwOnce()), bit for bit, whatever
    // this thrower threw before.
    ThrowResult throwDice(std::uint64_t seed);

private:
    void frame();

    platform::Services services_;
    platform::Random random_;
    std::unique_ptr<platform::World> world_;
    std::unique_ptr<ThrowStage> stage_;
};

}  // namespace dice
