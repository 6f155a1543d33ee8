#pragma once
// Scene objects: a name, a tag, an active flag, a transform in a parent/child tree and
// the components attached to it. Objects live in a World; stored references are NodeRefs,
// which notice when their object was destroyed.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Node;
class World;
class Drawable;
class Behaviour;

class Component {
public:
    virtual ~Component() = default;
    Node& node() const { return *node_; }
    virtual Drawable* asDrawable() { return nullptr; }
    virtual Behaviour* asBehaviour() { return nullptr; }

private:
    friend class Node;
    Node* node_ = nullptr;
};

// A handle that resolves to null once its object is destroyed.
class NodeRef {
public:
    NodeRef() = default;
    NodeRef(const Node* node);  // NOLINT(google-explicit-constructor): refs are taken everywhere
    Node* get() const;
    Node* operator->() const { return get(); }
    Node& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const NodeRef& other) const { return get() == other.get(); }

private:
    World* world_ = nullptr;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

class Node {
public:
    Node(World& world, std::string name, std::uint32_t slot, std::uint32_t generation);
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node();

    std::string name;
    std::string tag;

    World& world() const { return world_; }
    bool destroyed() const { return destroyed_; }

    bool isActive() const { return active_; }
    bool activeInTree() const;
    void setActive(bool active) { active_ = active; }

    // Survives scene loads (roots only).
    bool persistent = false;

    Node* parent() const { return parent_; }
    const std::vector<Node*>& children() const { return children_; }
    // keepWorld keeps the world position, rotation and scale as they are.
    void setParent(Node* parent, bool keepWorld = true);
    Node* findChild(const std::string& childName) const;

    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    glm::mat4 localToWorld() const;
    glm::vec3 position() const;
    void setPosition(const glm::vec3& world);
    glm::quat rotation() const;
    glm::vec3 worldScale() const;

    template <class T, class... Args>
    T& add(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& component = *owned;
        attach(std::move(owned));
        return component;
    }
    template <class T>
    T* get() const {
        for (const auto& component : components_)
            if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    std::uint32_t slot() const { return slot_; }
    std::uint32_t generation() const { return generation_; }

private:
    friend class World;
    void attach(std::unique_ptr<Component> component);

    World& world_;
    std::uint32_t slot_;
    std::uint32_t generation_;
    bool active_ = true;
    bool destroyed_ = false;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Shows or hides the object; nothing once it is gone.
void show(const NodeRef& node, bool shown);

}  // namespace platform
