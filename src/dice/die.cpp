/*
 * Ties a die's rigid body to the object that draws it: a throw starts from the object's pose, and
 * perFrame then has the object follow the body and relights its faces for the new rotation.
 */
#include "dice/die.h"

#include "dice/dice_table.h"

namespace dice {

void Die::release(glm::vec3 impulse, glm::vec3 torque) {
    release(node().localPosition, node().localRotation, impulse, torque);
}

void Die::makeMesh(int columns, int rows, std::shared_ptr<platform::Material> material) {
    mesh_ = dieMesh(shape(), columns, rows);
    auto* view = node().get<platform::MeshView>();
    if (view == nullptr) view = &node().add<platform::MeshView>();
    // The view draws a copy; mesh_ keeps the face of each vertex, which the shading needs.
    view->mesh = mesh_.mesh;
    view->drawOrder = kDice;
    view->materials = {std::move(material)};
}

void Die::perFrame() {
    if (!follow(node().localPosition, node().localRotation)) return;
    // Until makeMesh has run there are no faces to shade. Only the colours are copied on, as the
    // corners stay the same.
    if (auto* view = node().get<platform::MeshView>(); view != nullptr && !mesh_.faceOfVertex.empty()) {
        shadeDie(mesh_, shape(), node().localRotation, glm::normalize(kToLight));
        view->mesh.colors = mesh_.mesh.colors;
    }
}

Die_d6::Die_d6() : Die(*dieKind("d6")) {}

Die_d10::Die_d10() : Die(*dieKind("d10")) {}

}  // namespace dice
