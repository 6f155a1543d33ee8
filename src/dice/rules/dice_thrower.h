#pragma once
// Throws of the dice game played on the table alone, undrawn: the tap's throw, on one rigid
// world kept from throw to throw, stepped at the engine's fixed step until the dice rest, as a
// visit of the dice scene plays it. A simulation counts throws this way, one thrower a thread.
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dice/rules/dice_throw.h"
#include "dice/rules/table_bodies.h"
#include "platform/core/random.h"
#include "platform/physics/rigid_bodies.h"

namespace dice {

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
// The engine's fixed step, at which the table's bodies move and the throw's frames run.
inline constexpr float kThrowStepSeconds = static_cast<float>(16'667) / 1e6f;

inline void foldMotion(std::uint64_t& hash, float value) {
    hash ^= std::bit_cast<std::uint32_t>(value);
    hash *= 0x100000001b3ULL;  // FNV-1a's prime
}

// Frames until the dice of the throw rest, and what they show.
template <class Record>
ThrowResult followThrow(const std::function<void()>& frame) {
    using Throw = DiceThrow<Record>;
    ThrowResult result;
    result.motionHash = 0xcbf29ce484222325ULL;
    while (Throw::rolling && result.frames < kMostThrowFrames) {
        frame();
        ++result.frames;
        for (const auto& die : Throw::allDice) {
            if (die->live() == nullptr) continue;
            const glm::vec3 p = die->position();
            const glm::quat q = die->rotation();
            for (const float v : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) foldMotion(result.motionHash, v);
        }
    }
    for (const auto& die : Throw::allDice) {
        result.faces.push_back(die->value());
        if (const DieBody* live = die->live(); live != nullptr && live->stoppedByRule())
            result.stoppedByRule = true;
        foldMotion(result.motionHash, static_cast<float>(die->value()));
    }
    result.score = Throw::Value("");
    return result;
}

// A die of the undrawn table: its body, and the pose it shows.
struct UndrawnDie : ThrownDie {
    UndrawnDie(const DieKind& kind, std::string type, glm::vec3 spawn, glm::vec3 push,
               std::shared_ptr<platform::RigidWorld> bodies);

    DieBody* live() const override { return body.get(); }
    glm::vec3 position() const override { return at; }
    glm::quat rotation() const override { return turn; }
    void wait(glm::quat by) override { turn = turn * by; }
    void release(glm::vec3 torque) override { body->release(at, turn, force, torque); }
    void destroy() override {}
    void follow() { body->follow(at, turn); }

    std::unique_ptr<DieBody> body;
    glm::vec3 at;
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
};

class DiceThrower {
public:
    DiceThrower();
    DiceThrower(const DiceThrower&) = delete;
    DiceThrower& operator=(const DiceThrower&) = delete;

    // The throw a visit seeded so would make, bit for bit, whatever this thrower threw before.
    ThrowResult throwDice(std::uint64_t seed);

private:
    using Throw = DiceThrow<UndrawnDie>;
    void frame();

    platform::Random random_;
    std::shared_ptr<platform::RigidWorld> bodies_ = std::make_shared<platform::RigidWorld>();
    Throw throw_;
    std::vector<UndrawnDie*> following_;
};

}  // namespace dice
