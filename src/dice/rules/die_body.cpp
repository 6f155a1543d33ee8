#include "dice/rules/die_body.h"

#include <map>

namespace dice {
namespace {

// Heavy enough that the throw's impulse sends a die across the table, not over the walls. The
// throw's start turns are not spread evenly over every way up, and a die that keeps its spin
// shows faces 3 and 4 less often, so the dice bounce (off the felt, and hard off the walls: the
// table's surfaces multiply these) until the throw has forgotten how it began. They slip on the
// felt: a die that grips tips over its edges as it slows, and a tip that stalls near the top is
// read as a die on an edge. Their spin dies soon once they are down.
constexpr platform::BodySettings kDieBody{
    .mass = 4.0f, .friction = 0.2f, .restitution = 0.8f, .linearDamping = 0.15f, .angularDamping = 0.6f};

}  // namespace

const DieKind* dieKind(const std::string& type) {
    static const std::map<std::string, DieKind> kinds = {
        {"d6",
         {{{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, kDieBody, DieCollider::box}},
        {"d10",
         {{{0.4f, -0.7f, 0.7f},
           {0.4f, 0.7f, -0.7f},
           {-0.7f, 0.2f, 0.7f},
           {0, -0.7f, -0.7f},
           {0, 0.7f, 0.7f},
           {0.7f, -0.2f, -0.7f},
           {-0.4f, -0.7f, 0.7f},
           {-0.4f, 0.7f, -0.7f},
           {0.7f, 0.2f, 0.7f},
           {-0.7f, -0.2f, -0.7f}},
          kDieBody,
          DieCollider::hull}},
    };
    const auto found = kinds.find(type);
    return found != kinds.end() ? &found->second : nullptr;
}

DieBody::DieBody(DieKind kind) : kind_(std::move(kind)) {}

DieBody::~DieBody() {
    if (bodies_ != nullptr) bodies_->remove(body_);
}

bool DieBody::rolling() const {
    if (bodies_ == nullptr) return false;
    const glm::vec3 v = bodies_->velocity(body_), w = bodies_->angularVelocity(body_);
    return glm::dot(v, v) >= 0.1f || glm::dot(w, w) >= 0.1f;
}

bool DieBody::localHit() {
    if (bodies_ == nullptr) return false;
    const float scale = glm::length(scale_);
    const glm::vec3 position = bodies_->position(body_);
    const platform::Ray down{position + glm::vec3(0.0f, 2.0f, 0.0f) * scale, glm::vec3(0.0f, -1.0f, 0.0f)};
    const auto hit = bodies_->castAgainst(body_, down, 3.0f * scale);
    if (!hit) return false;
    const glm::vec3 local = glm::inverse(bodies_->rotation(body_)) * (*hit - position) / scale_;
    if (glm::length(local) < 1e-6f) return false;
    localHitNormalized = glm::normalize(local);
    return true;
}

void DieBody::GetValue() {
    value = 0;
    float best = 1.0f;
    for (int side = 1;; ++side) {
        const glm::vec3 face = HitVector(side);
        if (face == glm::vec3(0.0f)) break;
        if (!valid(localHitNormalized.x, face.x) || !valid(localHitNormalized.y, face.y) ||
            !valid(localHitNormalized.z, face.z))
            continue;
        const glm::vec3 d = glm::abs(localHitNormalized - face);
        const float distance = d.x + d.y + d.z;
        if (distance < best) {
            value = side;
            best = distance;
        }
    }
}

glm::vec3 DieBody::HitVector(int side) const {
    if (side < 1 || side > static_cast<int>(kind_.faces.size())) return glm::vec3(0.0f);
    return kind_.faces[static_cast<std::size_t>(side - 1)];
}

const DieShape& DieBody::shape() {
    if (!shapeMade_) {
        shape_ = shapeFromFaces(faceDirections());
        shapeMade_ = true;
    }
    return shape_;
}

void DieBody::makeBody(std::shared_ptr<platform::RigidWorld> bodies, glm::vec3 position, glm::quat rotation,
                       glm::vec3 scale) {
    if (bodies_ != nullptr) bodies_->remove(body_);
    bodies_ = std::move(bodies);
    scale_ = scale;
    std::vector<glm::vec3> points;
    glm::vec3 halfExtents(0.0f);
    for (const glm::vec3& corner : shape().corners) {
        points.push_back(corner * scale);
        halfExtents = glm::max(halfExtents, glm::abs(points.back()));
    }
    const platform::BodyShape solid = kind_.collider == DieCollider::box
                                          ? platform::BodyShape::box(halfExtents)
                                          : platform::BodyShape::convex(std::move(points));
    platform::BodySettings settings = kind_.body;
    settings.position = position;
    settings.rotation = rotation;
    body_ = bodies_->add(solid, settings, false);
}

void DieBody::release(glm::vec3 position, glm::quat rotation, glm::vec3 impulse, glm::vec3 torque) {
    if (bodies_ == nullptr) return;
    bodies_->setPose(body_, position, rotation);
    bodies_->setEnabled(body_, true);
    bodies_->applyImpulse(body_, impulse);
    bodies_->applyTorqueImpulse(body_, torque);
    released_ = true;
}

bool DieBody::follow(glm::vec3& position, glm::quat& rotation) {
    if (bodies_ == nullptr || !released_) return false;
    position = bodies_->position(body_);
    rotation = bodies_->rotation(body_);
    if (!stoppedByRule_ && !rolling() && localHit()) GetValue();
    return true;
}

void DieBody::stopWhereItIs() {
    if (bodies_ == nullptr) return;
    bodies_->freeze(body_);
    stoppedByRule_ = true;
    const glm::vec3 up = glm::inverse(bodies_->rotation(body_)) * glm::vec3(0.0f, 1.0f, 0.0f);
    float best = -2.0f;
    value = 0;
    const std::vector<glm::vec3>& faces = faceDirections();
    for (std::size_t i = 0; i < faces.size(); ++i)
        if (const float along = glm::dot(glm::normalize(faces[i]), up); along > best) {
            best = along;
            value = static_cast<int>(i) + 1;
        }
}

}  // namespace dice
