#pragma once
// A throw of dice: the dice a description such as "2d6" asks for, each made a little further
// from the spawn point and turned at random, released one by one, and followed until none
// moves; the score is their pips times the multiplier. A die that will not rest, or falls below
// the table, is stopped and read by its uppermost face.
#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "dice/rules/die_body.h"
#include "platform/core/log.h"
#include "platform/core/random.h"

namespace dice {

// The dice a tap throws.
inline constexpr const char* kTapThrow = "2d6";
// Every die is made at three times its solid's unit size.
inline constexpr glm::vec3 kDieScale{3.0f};

// The parts of text between separators, and text in lower case: the words of a throw's
// description and of a die material's name.
std::vector<std::string> splitAt(const std::string& text, char separator);
std::string lowerCase(std::string text);

// How many dice of which type a description such as "2d6" or "d10" asks for; none for a
// description without "d", a count below 1 or a count that is not a whole number (logged).
struct DiceRequest {
    int count = 0;
    std::string type;
};
std::optional<DiceRequest> parseDice(const std::string& dice);

// The push of a throw from the spawn point: towards a point above and beyond it, the direction
// taken from the world's origin, not from the spawn point.
glm::vec3 throwForce(glm::vec3 spawnPoint, platform::Random& random);

// The throw's record of one die. Where the die lives is the record's own: the scene's is an
// object with its behaviour, the simulator's its body alone.
struct ThrownDie {
    ThrownDie(std::string type, std::string material, glm::vec3 spawn, glm::vec3 push)
        : name(std::move(type)), mat(std::move(material)), spawnPoint(spawn), force(push) {}
    virtual ~ThrownDie() = default;

    std::string name;  // the die type, "d6"
    std::string mat;
    glm::vec3 spawnPoint{0.0f};
    glm::vec3 force{0.0f};
    float rollingFor = 0;  // seconds since its release

    // The die, while it is there: one that is gone neither rolls nor counts.
    virtual DieBody* live() const = 0;
    // The pose it shows.
    virtual glm::vec3 position() const = 0;
    virtual glm::quat rotation() const = 0;
    // Turns it where it is and keeps it out of sight until its release.
    virtual void wait(glm::quat turn) = 0;
    // Shows it and releases it from its pose with its force and this torque.
    virtual void release(glm::vec3 torque) = 0;
    virtual void destroy() = 0;

    bool rolling() const { return live() != nullptr && live()->rolling(); }
    int value() const { return live() != nullptr ? live()->value : 0; }
};

// The dice of the throw and its release step. The lists are the thread's: the game throws on
// one thread, and a simulation that throws on several gives each its own. Templated on the
// record, so that the scene's lists hold its own records.
template <class Record>
class DiceThrow {
    static_assert(std::is_base_of_v<ThrownDie, Record>);

public:
    static constexpr float kMostRollingSeconds = 10.0f;
    static constexpr float kLowestHeight = -6.0f;

    static inline thread_local bool rolling = true;
    static inline thread_local int valueMultiplier = 1000;
    static inline thread_local std::vector<std::shared_ptr<Record>> rollQueue;
    static inline thread_local std::vector<std::shared_ptr<Record>> allDice;
    static inline thread_local std::vector<std::shared_ptr<Record>> rollingDice;

    float rollSpeed = 0.25f;
    float rollTime = 0;

    // Queues the dice the description asks for; make(type, position, force) makes each, or
    // gives none for a type it has no die of (and says so).
    template <class Make>
    static void Roll(const std::string& dice, glm::vec3 spawnPoint, glm::vec3 force, platform::Random& random,
                     const Make& make) {
        rolling = true;
        const std::optional<DiceRequest> request = parseDice(dice);
        if (!request) return;
        // Draws are named one by one: the order in which a call's arguments are evaluated differs
        // between compilers, and a seeded throw must be the same throw on every one.
        for (int i = 0; i < request->count; ++i) {
            const float u1 = random.rangeFloat(-1, 1), u2 = random.rangeFloat(-1, 1),
                        u3 = random.rangeFloat(-1, 1);
            spawnPoint += glm::vec3(u1, u2, u3);
            std::shared_ptr<Record> die = make(request->type, spawnPoint, force);
            // The dice that exist are thrown and counted.
            if (die == nullptr) continue;
            const float r1 = random.value01(), r2 = random.value01(), r3 = random.value01();
            const glm::vec3 degrees(360.0f * r1, 360.0f * r2, 360.0f * r3);
            die->wait(glm::quat(glm::radians(degrees)));
            allDice.push_back(die);
            rollQueue.push_back(die);
        }
    }

    // Once a frame of this many seconds: the next queued die goes once more than rollSpeed has
    // passed since the last, and the throw ends when none is queued or moving.
    void releaseStep(float seconds, platform::Random& random) {
        if (!rolling) return;
        rollTime += seconds;
        for (const auto& die : rollingDice) die->rollingFor += seconds;
        if (!rollQueue.empty() && rollTime > rollSpeed) {
            const std::shared_ptr<Record> next = rollQueue.front();
            rollQueue.erase(rollQueue.begin());
            if (const DieBody* die = next->live()) {
                const float scale = glm::length(die->scale());
                const float r1 = random.value01(), r2 = random.value01(), r3 = random.value01();
                next->release(glm::vec3(-50.0f * r1 * scale, -50.0f * r2 * scale, -50.0f * r3 * scale));
                rollingDice.push_back(next);
            }
            rollTime = 0;
        } else if (rollQueue.empty() && !IsRolling()) {
            rolling = false;
        }
    }

    static int Value(const std::string& dieType) {
        int sum = 0;
        for (const auto& die : allDice)
            if (dieType.empty() || die->name == dieType) sum += die->value();
        return sum * valueMultiplier;
    }

    static int Count(const std::string& dieType) {
        return static_cast<int>(std::count_if(allDice.begin(), allDice.end(), [&](const auto& die) {
            return dieType.empty() || die->name == dieType;
        }));
    }

    static std::string AsString(const std::string& dieType) {
        std::string s = std::to_string(Count(dieType));
        if (dieType.empty()) {
            s += " dice | ";
            for (const char* type : {"d6", "d10"})
                if (Count(type) > 0) s += AsString(type) + " | ";
            return s;
        }
        s += dieType + " : ";
        bool first = true;
        for (const auto& die : allDice) {
            if (die->name != dieType) continue;
            if (!first) s += " + ";
            first = false;
            s += die->value() == 0 ? "?" : std::to_string(die->value());
        }
        return s + " = " + std::to_string(Value(dieType));
    }

    static void Clear() {
        for (const auto& die : allDice) die->destroy();
        allDice.clear();
        rollingDice.clear();
        rollQueue.clear();
        rolling = false;
    }

    static bool IsRolling() {
        std::erase_if(rollingDice, [](const std::shared_ptr<Record>& die) {
            if (!die->rolling()) return true;
            DieBody* live = die->live();
            const bool fallen = die->position().y < kLowestHeight;
            if (die->rollingFor <= kMostRollingSeconds && !fallen) return false;
            live->stopWhereItIs();
            platform::log::warning(
                std::string("Dice: a ") + die->name + (fallen ? " fell off the table" : " would not rest") +
                "; it is stopped and shows its uppermost face, " + std::to_string(live->value));
            return true;
        });
        return !rollingDice.empty();
    }
};

}  // namespace dice
