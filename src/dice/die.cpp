#include "dice/die.h"

#include <cmath>

#include "dice/dice_table.h"
#include "platform/core/log.h"

namespace dice {

Die::~Die() {
    if (bodies_ != nullptr) bodies_->remove(body_);
}

bool Die::rolling() const {
    if (bodies_ == nullptr) return false;
    const glm::vec3 v = bodies_->velocity(body_), w = bodies_->angularVelocity(body_);
    return glm::dot(v, v) >= 0.1f || glm::dot(w, w) >= 0.1f;
}

bool Die::localHit() {
    if (bodies_ == nullptr) return false;
    const float scale = glm::length(node().localScale);
    const glm::vec3 position = bodies_->position(body_);
    const platform::Ray down{position + glm::vec3(0.0f, 2.0f, 0.0f) * scale, glm::vec3(0.0f, -1.0f, 0.0f)};
    const auto hit = bodies_->castAgainst(body_, down, 3.0f * scale);
    if (!hit) return false;
    const glm::vec3 local = glm::inverse(bodies_->rotation(body_)) * (*hit - position) / node().localScale;
    if (glm::length(local) < 1e-6f) return false;
    localHitNormalized = glm::normalize(local);
    return true;
}

void Die::GetValue() {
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

glm::vec3 Die::HitVector(int) const { return glm::vec3(0.0f); }

std::vector<glm::vec3> Die::faceDirections() const {
    std::vector<glm::vec3> faces;
    for (int side = 1; HitVector(side) != glm::vec3(0.0f); ++side) faces.push_back(HitVector(side));
    return faces;
}

const DieShape& Die::shape() {
    if (!shapeMade_) {
        shape_ = shapeFromFaces(faceDirections());
        shapeMade_ = true;
    }
    return shape_;
}

void Die::makeBody(std::shared_ptr<platform::RigidWorld> bodies, const platform::BodySettings& settings,
                   DieCollider collider) {
    if (bodies_ != nullptr) bodies_->remove(body_);
    bodies_ = std::move(bodies);
    std::vector<glm::vec3> points;
    glm::vec3 halfExtents(0.0f);
    for (const glm::vec3& corner : shape().corners) {
        points.push_back(corner * node().localScale);
        halfExtents = glm::max(halfExtents, glm::abs(points.back()));
    }
    const platform::BodyShape solid = collider == DieCollider::box
                                          ? platform::BodyShape::box(halfExtents)
                                          : platform::BodyShape::convex(std::move(points));
    body_ = bodies_->add(solid, settings, false);
}

void Die::release(glm::vec3 impulse, glm::vec3 torque) {
    if (bodies_ == nullptr) return;
    bodies_->setPose(body_, node().localPosition, node().localRotation);
    bodies_->setEnabled(body_, true);
    bodies_->applyImpulse(body_, impulse);
    bodies_->applyTorqueImpulse(body_, torque);
    released_ = true;
}

void Die::stopWhereItIs() {
    if (bodies_ == nullptr) return;
    bodies_->freeze(body_);
    stoppedByRule_ = true;
    const glm::vec3 up = glm::inverse(bodies_->rotation(body_)) * glm::vec3(0.0f, 1.0f, 0.0f);
    float best = -2.0f;
    value = 0;
    const std::vector<glm::vec3> faces = faceDirections();
    for (std::size_t i = 0; i < faces.size(); ++i)
        if (const float along = glm::dot(glm::normalize(faces[i]), up); along > best) {
            best = along;
            value = static_cast<int>(i) + 1;
        }
}

void Die::makeMesh(int columns, int rows, std::shared_ptr<platform::Material> material) {
    mesh_ = dieMesh(shape(), columns, rows);
    auto* view = node().get<platform::MeshView>();
    if (view == nullptr) view = &node().add<platform::MeshView>();
    view->mesh = mesh_.mesh;
    view->drawOrder = kDice;
    view->materials = {std::move(material)};
}

void Die::perFrame() {
    if (bodies_ == nullptr || !released_) return;
    node().localPosition = bodies_->position(body_);
    node().localRotation = bodies_->rotation(body_);
    if (auto* view = node().get<platform::MeshView>(); view != nullptr && !mesh_.faceOfVertex.empty()) {
        shadeDie(mesh_, shape(), node().localRotation, glm::normalize(kToLight));
        view->mesh.colors = mesh_.mesh.colors;
    }
    if (stoppedByRule_) return;
    if (!rolling() && localHit()) GetValue();
}

glm::vec3 Die_d6::HitVector(int side) const {
    switch (side) {
        case 1:
            return {0, 0, 1};
        case 2:
            return {0, -1, 0};
        case 3:
            return {-1, 0, 0};
        case 4:
            return {1, 0, 0};
        case 5:
            return {0, 1, 0};
        case 6:
            return {0, 0, -1};
        default:
            return glm::vec3(0.0f);
    }
}

glm::vec3 Die_d10::HitVector(int side) const {
    switch (side) {
        case 1:
            return {0.4f, -0.7f, 0.7f};
        case 2:
            return {0.4f, 0.7f, -0.7f};
        case 3:
            return {-0.7f, 0.2f, 0.7f};
        case 4:
            return {0, -0.7f, -0.7f};
        case 5:
            return {0, 0.7f, 0.7f};
        case 6:
            return {0.7f, -0.2f, -0.7f};
        case 7:
            return {-0.4f, -0.7f, 0.7f};
        case 8:
            return {-0.4f, 0.7f, -0.7f};
        case 9:
            return {0.7f, 0.2f, 0.7f};
        case 10:
            return {-0.7f, -0.2f, -0.7f};
        default:
            return glm::vec3(0.0f);
    }
}

}  // namespace dice
