/*
 * Implements the object tree: weak handles, parenting, transforms and component attachment. A
 * handle stores a slot and generation and asks the World on each use. Nodes store only local
 * transforms, and world values are computed by walking up the parents on every call, so nothing
 * cached can go stale. Attached behaviours are reported to the World, which then drives them.
 */
#include "platform/core/object.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/core/behaviour.h"
#include "platform/core/world.h"

namespace platform {

NodeRef::NodeRef(const Node* node) {
    if (node == nullptr) return;
    world_ = &node->world();
    slot_ = node->slot();
    generation_ = node->generation();
}

Node* NodeRef::get() const { return world_ == nullptr ? nullptr : world_->resolve(slot_, generation_); }

void show(const NodeRef& node, bool shown) {
    if (node) node->setActive(shown);
}

Node::Node(World& world, std::string nodeName, std::uint32_t slot, std::uint32_t generation)
    : name(std::move(nodeName)), world_(world), slot_(slot), generation_(generation) {}

Node::~Node() = default;

bool Node::activeInTree() const {
    for (const Node* n = this; n != nullptr; n = n->parent_)
        if (!n->active_) return false;
    return true;
}

void Node::setParent(Node* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    // Must be read before parent_ changes, because localToWorld follows the current parent.
    const glm::mat4 world = localToWorld();
    if (parent_ != nullptr) std::erase(parent_->children_, this);
    parent_ = newParent;
    if (parent_ != nullptr) parent_->children_.push_back(this);
    // Without keepWorld the local values stay: local x 1 under an unrotated, unscaled parent at x
    // 5 lands at x 6.
    if (!keepWorld) return;
    // Solves parent * local = world for local, so world x 7 under that same parent becomes local x
    // 2.
    const glm::mat4 local = parent_ != nullptr ? glm::inverse(parent_->localToWorld()) * world : world;
    glm::vec3 skew;
    glm::vec4 perspective;
    glm::decompose(local, localScale, localRotation, localPosition, skew, perspective);
}

// Looks at direct children only. Descendants of a destroyed node stay in their parents' lists
// until freed, hence the destroyed_ test.
Node* Node::findChild(const std::string& childName) const {
    for (Node* child : children_)
        if (child->name == childName && !child->destroyed_) return child;
    return nullptr;
}

glm::mat4 Node::localToWorld() const {
    // Applied right to left: with scale 2 and position x 3, local point x 1 ends at x 5.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                      glm::scale(glm::mat4(1.0f), localScale);
    return parent_ != nullptr ? parent_->localToWorld() * local : local;
}

glm::vec3 Node::position() const {
    if (parent_ == nullptr) return localPosition;
    return glm::vec3(parent_->localToWorld() * glm::vec4(localPosition, 1.0f));
}

void Node::setPosition(const glm::vec3& world) {
    localPosition = parent_ == nullptr ? world : glm::vec3(glm::inverse(parent_->localToWorld()) * glm::vec4(world, 1.0f));
}

glm::quat Node::rotation() const { return parent_ == nullptr ? localRotation : parent_->rotation() * localRotation; }

glm::vec3 Node::worldScale() const { return parent_ == nullptr ? localScale : parent_->worldScale() * localScale; }

void Node::attach(std::unique_ptr<Component> component) {
    // Set before the world hears of the behaviour, since created() may run inside that call and
    // use node().
    component->node_ = this;
    Component* raw = component.get();
    components_.push_back(std::move(component));
    if (Behaviour* behaviour = raw->asBehaviour()) world_.behaviourAdded(*behaviour);
}

}  // namespace platform
