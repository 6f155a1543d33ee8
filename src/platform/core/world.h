#pragma once
// The objects of the loaded scene plus the persistent ones, the frame's behaviour calls,
// the routines, and scene loading by name. Creation and destruction during a frame are
// safe: destroyed objects are detached at once and freed at the end of the frame.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace platform {

struct Services;

using SceneBuilder = std::function<void(World&)>;
using Template = std::function<Node&(World&)>;

class World {
public:
    explicit World(Services& services);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    Services& services() const { return services_; }

    Node& create(std::string name, Node* parent = nullptr);
    // Builds an object from a template; its behaviours get created() once it is whole.
    Node& createFrom(const Template& build, const glm::vec3& position = glm::vec3(0.0f),
                      const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    void destroy(Node& node);

    // The first live object with this name or tag, active or not.
    Node* find(const std::string& name) const;
    Node* findTagged(const std::string& tag) const;
    Node* resolve(std::uint32_t slot, std::uint32_t generation) const;

    void registerScene(const std::string& name, SceneBuilder builder);
    // Withdraws a scene, as a build without it would be.
    void forgetScene(const std::string& name);
    bool hasScene(const std::string& name) const;
    // Replaces the current scene at the end of the frame (at once when called outside a frame).
    void loadScene(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }

    // The fixed step: 1/60 s rounded to the microsecond as a 60 fps frame's length is, so a
    // 60 fps frame runs exactly one step, a longer frame more (a 0.1 s stall six), a shorter
    // one sometimes none. The steps run are always the whole steps game time holds, so they
    // never drift from it.
    static constexpr std::int64_t kFixedStepMicros = 16'667;
    static constexpr float kFixedStepSeconds = static_cast<float>(kFixedStepMicros) / 1e6f;

    // One frame: beginFrame (started calls), runBehaviours (the fixed steps due, perFrame,
    // routines, afterFrame), runGui, endFrame (pending destruction and scene load). Input
    // and drawing are the engine's.
    void beginFrame(float deltaSeconds);
    void runBehaviours();
    void runGui();
    void endFrame();

    void broadcastPause(bool pause);
    void broadcastQuit();

    float frameTime() const { return frameTime_; }
    std::int64_t gameMicros() const { return gameMicros_; }
    std::uint64_t frameCount() const { return frameCount_; }
    std::int64_t fixedStepCount() const { return fixedStepCount_; }
    RoutineScheduler& routines() { return routines_; }

    // Every live object in creation order (for drawing and hit tests).
    template <class Fn>
    void forEachNode(Fn&& fn) const {
        for (const auto& slot : slots_)
            if (slot.node && !slot.node->destroyed_) fn(*slot.node);
    }
    std::size_t liveCount() const;

private:
    friend class Node;
    struct Slot {
        std::unique_ptr<Node> node;
        std::uint32_t generation = 1;
    };
    void behaviourAdded(Behaviour& behaviour);
    void markDestroyed(Node& node);
    void freeDestroyed();
    void applySceneLoad();
    void runStarted();
    void runPass(void (Behaviour::*step)());
    void openBatch() { ++batchDepth_; }
    void closeBatch();

    Services& services_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<Behaviour*> behaviours_;
    std::vector<Behaviour*> awaitingCreated_;
    int batchDepth_ = 0;
    bool inFrame_ = false;
    bool hasDestroyed_ = false;
    std::map<std::string, SceneBuilder> scenes_;
    std::string sceneName_;
    std::string pendingScene_;
    RoutineScheduler routines_;
    float frameTime_ = 0;
    std::int64_t gameMicros_ = 0;
    std::uint64_t frameCount_ = 0;
    std::int64_t fixedStepCount_ = 0;
};

}  // namespace platform
