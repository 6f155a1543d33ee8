#pragma once
// One die of the scene: its object, drawn with a mesh made from its solid and shaded by the
// scene's light, moving with its body and showing the face it reads.
#include <memory>

#include "dice/die_mesh.h"
#include "dice/rules/die_body.h"
#include "platform/core/behaviour.h"
#include "platform/render/mesh.h"

namespace dice {

class Die : public platform::Behaviour, public DieBody {
public:
    explicit Die(DieKind kind = {}) : DieBody(std::move(kind)) {}

    using DieBody::release;
    // From its object's pose.
    void release(glm::vec3 impulse, glm::vec3 torque);

    // Gives the die's object its mesh, made from the solid with the picture's cells.
    void makeMesh(int columns, int rows, std::shared_ptr<platform::Material> material);
    // The direction the scene's light comes from.
    static constexpr glm::vec3 kToLight{-0.33f, 0.87f, -0.36f};

    void perFrame() override;

private:
    DieMesh mesh_;
};

class Die_d6 : public Die {
public:
    Die_d6();
};

class Die_d10 : public Die {
public:
    Die_d10();
};

}  // namespace dice
