#pragma once
// The dice of a throw: made from their templates and queued, released one by one from the spawn
// point, and followed until none moves. The lists are process-wide; the manager object of the
// dice scene releases the queued dice and ends the throw.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dice/die.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"

namespace dice {

// One thrown die.
struct RollingDie {
    RollingDie(platform::NodeRef dieObject, std::string name, std::string mat, glm::vec3 spawnPoint,
               glm::vec3 force);

    platform::NodeRef dieObject;
    Die* die = nullptr;
    std::string name;  // the die type, "d6"
    std::string mat;
    glm::vec3 spawnPoint{0.0f};
    glm::vec3 force{0.0f};
    float rollingFor = 0;  // seconds since its release

    // A die whose object is gone neither rolls nor counts.
    bool rolling() const { return live() != nullptr && live()->rolling(); }
    int value() const { return live() != nullptr ? live()->value : 0; }
    Die* live() const { return dieObject ? die : nullptr; }

    void ReRoll();
};

class Dice : public platform::Behaviour {
public:
    // A die that has not come to rest this long after its release, or has fallen below the table,
    // is stopped where it is and read by its uppermost face.
    static constexpr float kMostRollingSeconds = 10.0f;
    static constexpr float kLowestHeight = -6.0f;

    // Process-wide for the game, which runs on one thread; a simulation that throws on several
    // threads gives each its own.
    static inline thread_local bool rolling = true;
    static inline thread_local int valueMultiplier = 1000;
    static inline thread_local std::vector<std::string> matNames;
    static inline thread_local std::vector<std::shared_ptr<platform::Material>> materials;
    static inline thread_local std::vector<std::shared_ptr<RollingDie>> rollQueue;
    static inline thread_local std::vector<std::shared_ptr<RollingDie>> allDice;
    static inline thread_local std::vector<std::shared_ptr<RollingDie>> rollingDice;

    float rollSpeed = 0.25f;
    float rollTime = 0;

    // The rigid bodies the dice are made in; the scene sets it before the first throw.
    std::shared_ptr<platform::RigidWorld> bodies;
    // Off in a simulation that only counts throws: the dice get no mesh and no shading.
    bool drawn = true;

    ~Dice() override;
    void created() override;
    // The process-wide operations reach the world through this manager from now on (the manager
    // made last is the one they reach; a thread that keeps two tables says which it throws on).
    void makeCurrent() { current_ = this; }
    void perFrame() override;

    static void Roll(const std::string& dice, const std::string& mat, glm::vec3 spawnPoint, glm::vec3 force);
    static int Value(const std::string& dieType);
    static int Count(const std::string& dieType);
    static std::string AsString(const std::string& dieType);
    static void Clear();
    static bool IsRolling();
    static platform::Node* spawnTemplate(const std::string& name, glm::vec3 position, glm::vec3 rotation,
                                         glm::vec3 scale, const std::string& mat);
    static std::shared_ptr<platform::Material> material(const std::string& matName);

private:
    // The scene's manager, through which the process-wide operations reach the world.
    static inline thread_local Dice* current_ = nullptr;
};

// How many dice of which type a description such as "2d6" or "d10" asks for; none for a
// description without "d", a count below 1 or a count that is not a whole number (logged).
struct DiceRequest {
    int count = 0;
    std::string type;
};
std::optional<DiceRequest> parseDice(const std::string& dice);

}  // namespace dice
