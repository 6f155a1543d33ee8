/*
 * Owns the nodes in reusable slots and drives their behaviours through each frame. A behaviour
 * gets created() when it is attached or its batch closes, started() at the beginning of a frame in
 * which it is active, and the frame passes after that. Destroying a node only marks it; endFrame
 * frees the memory and then applies a pending scene load, so pointers held during a frame pass
 * stay valid until then.
 */
#include "platform/core/world.h"

#include <cmath>

#include "platform/core/log.h"

namespace platform {

World::World(Services& services) : services_(services) {}

World::~World() {
    // Routines reference behaviours; end them before the objects go.
    for (Behaviour* behaviour : behaviours_) routines_.stopAllOf(behaviour);
    // Cuts the tree links first, so no node points at another while the slots are freed one by
    // one.
    for (auto& slot : slots_) {
        if (slot.node) {
            slot.node->parent_ = nullptr;
            slot.node->children_.clear();
        }
    }
    // Cleared explicitly so the nodes go while the world's other members, the scheduler among
    // them, still exist.
    slots_.clear();
}

Node& World::create(std::string name, Node* parent) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        // Reuses the slot freed last. Growing slots_ moves only the owning pointers, so references
        // to existing nodes stay valid.
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.node = std::make_unique<Node>(*this, std::move(name), index, slot.generation);
    // Keeps the default local transform, so the new node starts at its parent's origin.
    if (parent != nullptr) slot.node->setParent(parent, false);
    return *slot.node;
}

Node& World::createFrom(const Template& build, const glm::vec3& position, const glm::quat& rotation) {
    // Holds back created() until the position and rotation below are set; inside another batch it
    // waits for the outermost one to close.
    openBatch();
    Node& node = build(*this);
    node.setPosition(position);
    node.localRotation = rotation;
    closeBatch();
    return node;
}

void World::behaviourAdded(Behaviour& behaviour) {
    behaviours_.push_back(&behaviour);
    if (batchDepth_ > 0) {
        awaitingCreated_.push_back(&behaviour);
    } else {
        // Outside a batch, created() runs before Node::add returns, so values the caller sets on
        // the component afterwards are not yet visible to it.
        behaviour.created_ = true;
        behaviour.created();
    }
}

void World::closeBatch() {
    if (--batchDepth_ > 0) return;
    // created() may createFrom more, which opens and closes a batch of its own: take the
    // waiting list first so each behaviour is created exactly once.
    while (!awaitingCreated_.empty()) {
        std::vector<Behaviour*> waiting;
        waiting.swap(awaitingCreated_);
        for (Behaviour* behaviour : waiting) {
            // An earlier created() in this list may have destroyed the node of a later one.
            if (behaviour->created_ || behaviour->node().destroyed()) continue;
            behaviour->created_ = true;
            behaviour->created();
        }
    }
}

void World::destroy(Node& node) {
    if (node.destroyed_) return;
    // Only the top node is unlinked; its descendants keep their links so that markDestroyed can
    // reach them.
    if (node.parent_ != nullptr) std::erase(node.parent_->children_, &node);
    node.parent_ = nullptr;
    markDestroyed(node);
}

// Marks the whole subtree and ends its routines now rather than at freeing, so no routine resumes
// for a destroyed owner.
void World::markDestroyed(Node& node) {
    node.destroyed_ = true;
    hasDestroyed_ = true;
    for (const auto& component : node.components_)
        if (Behaviour* behaviour = component->asBehaviour()) routines_.stopAllOf(behaviour);
    for (Node* child : node.children_) markDestroyed(*child);
}

void World::freeDestroyed() {
    if (!hasDestroyed_) return;
    hasDestroyed_ = false;
    // Both lists must be purged before the slots are reset, because the test reads each
    // behaviour's node.
    std::erase_if(behaviours_, [](Behaviour* b) { return b->node().destroyed(); });
    std::erase_if(awaitingCreated_, [](Behaviour* b) { return b->node().destroyed(); });
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        if (slot.node && slot.node->destroyed_) {
            slot.node->children_.clear();
            slot.node.reset();
            // Makes old handles fail: a NodeRef to slot 4, generation 1, no longer matches once
            // the slot is at generation 2, even when a new node occupies it.
            ++slot.generation;
            freeSlots_.push_back(i);
        }
    }
}

Node* World::find(const std::string& name) const {
    for (const auto& slot : slots_)
        if (slot.node && !slot.node->destroyed_ && slot.node->name == name) return slot.node.get();
    return nullptr;
}

Node* World::findTagged(const std::string& tag) const {
    for (const auto& slot : slots_)
        if (slot.node && !slot.node->destroyed_ && slot.node->tag == tag) return slot.node.get();
    return nullptr;
}

// Null for a slot out of range, an empty slot, a reused slot, or a node marked destroyed but not
// yet freed.
Node* World::resolve(std::uint32_t slot, std::uint32_t generation) const {
    if (slot >= slots_.size()) return nullptr;
    const Slot& s = slots_[slot];
    if (!s.node || s.generation != generation || s.node->destroyed_) return nullptr;
    return s.node.get();
}

std::size_t World::liveCount() const {
    std::size_t count = 0;
    forEachNode([&](const Node&) { ++count; });
    return count;
}

void World::registerScene(const std::string& name, SceneBuilder builder) { scenes_[name] = std::move(builder); }

void World::forgetScene(const std::string& name) { scenes_.erase(name); }

bool World::hasScene(const std::string& name) const { return scenes_.count(name) > 0; }

void World::loadScene(const std::string& name) {
    if (!hasScene(name)) {
        log::warning("scene: no scene named \"" + name + "\"; staying in \"" + sceneName_ + "\"");
        return;
    }
    // A later request in the same frame overwrites this one, so only the last named scene is
    // built. An unknown name returns above and leaves an earlier request standing.
    pendingScene_ = name;
    if (!inFrame_) applySceneLoad();
}

void World::applySceneLoad() {
    const std::string name = std::move(pendingScene_);
    // Emptied before the builder runs, so a loadScene called by the builder during endFrame is
    // kept for the end of the next frame.
    pendingScene_.clear();
    for (auto& slot : slots_) {
        Node* node = slot.node.get();
        // Only roots are tested, since destroy takes the subtree along; a persistent flag on a
        // child does not save it.
        if (node != nullptr && !node->destroyed_ && node->parent_ == nullptr && !node->persistent) destroy(*node);
    }
    freeDestroyed();
    sceneName_ = name;
    log::line("scene: loading \"" + name + "\"");
    openBatch();
    scenes_.at(name)(*this);
    closeBatch();
}

void World::beginFrame(float deltaSeconds) {
    inFrame_ = true;
    frameTime_ = deltaSeconds;
    // Time is summed in whole microseconds so rounding errors don't build up in a float: a frame
    // of 1/60 s adds 16'667.
    gameMicros_ += static_cast<std::int64_t>(std::llround(static_cast<double>(deltaSeconds) * 1e6));
    ++frameCount_;
    // The scheduler's clock moves first, so waits begun by routines from started() count from this
    // frame's time.
    routines_.beginFrame(gameMicros_, frameCount_);
    runStarted();
}

void World::runStarted() {
    // Rereads the size on each turn, so behaviours added by a started() call can start in this
    // same frame. Indexes are used because such an addition may reallocate the vector.
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* behaviour = behaviours_[i];
        if (behaviour->started_ || !behaviour->created_ || behaviour->node().destroyed()) continue;
        // An inactive behaviour is not skipped for good; it starts on the first frame that finds
        // it active.
        if (!behaviour->node().activeInTree()) continue;
        behaviour->started_ = true;
        behaviour->started();
    }
}

// Calls step on every started, live, active behaviour that existed when the pass began.
void World::runPass(void (Behaviour::*step)()) {
    // The count is fixed because a step may append behaviours. The list shrinks only in
    // freeDestroyed, so during a frame the indexes stay valid.
    const std::size_t count = behaviours_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* behaviour = behaviours_[i];
        if (behaviour->started_ && !behaviour->node().destroyed() && behaviour->node().activeInTree())
            (behaviour->*step)();
    }
}

void World::runBehaviours() {
    // Compares total steps with total game time, so remainders carry over: 40'000 microseconds
    // hold two steps, and the 6'666 left count towards the next. perFrame then sees the finished
    // fixed steps, and afterFrame sees what perFrame and the routines changed.
    for (; fixedStepCount_ < gameMicros_ / kFixedStepMicros; ++fixedStepCount_) runPass(&Behaviour::fixedStep);
    runPass(&Behaviour::perFrame);
    routines_.resumeDue();
    runPass(&Behaviour::afterFrame);
}

void World::runGui() { runPass(&Behaviour::gui); }

void World::endFrame() {
    freeDestroyed();
    if (!pendingScene_.empty()) applySceneLoad();
    // Cleared last, so a loadScene made while a scene is being built here is deferred instead of
    // nesting.
    inFrame_ = false;
}

void World::broadcastPause(bool pause) {
    const std::size_t count = behaviours_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* behaviour = behaviours_[i];
        // Unlike the frame passes, this also reaches behaviours that are inactive or not yet
        // started.
        if (!behaviour->created_ || behaviour->node().destroyed()) continue;
        if (pause) behaviour->paused();
        else behaviour->resumed();
    }
}

void World::broadcastQuit() {
    // Behaviours added by a quitting() call are left out of this broadcast.
    const std::size_t count = behaviours_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* behaviour = behaviours_[i];
        if (behaviour->created_ && !behaviour->node().destroyed()) behaviour->quitting();
    }
}

}  // namespace platform
