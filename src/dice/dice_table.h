#pragma once
// The table the dice fall on: its rigid bodies (the felt and the rails around it), stepped at
// the engine's fixed step, and its picture seen through a perspective camera: felt, rails, the
// dice's shadows and the dice themselves, nearest drawn last.
#include <memory>
#include <optional>

#include "dice/die.h"
#include "platform/core/behaviour.h"
#include "platform/physics/rigid_bodies.h"
#include "platform/render/components.h"

namespace dice {

// The felt's inner edges in world units; the rails stand around it.
struct TableSize {
    float left = -10.0f, right = 10.0f, back = -15.0f, front = 9.0f;
    float railHeight = 10.0f;
};

class DiceTable : public platform::Behaviour {
public:
    TableSize size;
    // Shared with the dice, whose bodies live in it, so it outlives whichever object goes last.
    std::shared_ptr<platform::RigidWorld> bodies = std::make_shared<platform::RigidWorld>();

    // The felt and the rails as fixed bodies (once).
    void build();
    void fixedStep() override;
};

// A perspective view of the table for the scene's 2D camera: it projects into that camera's
// viewport on its own.
struct TableCamera {
    glm::vec3 eye{0.0f, 46.0f, 30.0f};
    glm::vec3 target{0.0f, 0.0f, -3.5f};
    float fieldOfViewDegrees = 38.0f;
};

class TableView : public platform::Drawable {
public:
    TableSize size;
    TableCamera camera;
    glm::vec3 toLight = glm::normalize(glm::vec3(-0.35f, 1.0f, 0.45f));

    void draw(platform::DrawContext& context) override;
    // Where a world point shows in output pixels of this viewport; nothing when behind the eye.
    std::optional<glm::vec2> project(const glm::vec3& world, const platform::PixelRect& viewport) const;

private:
    void drawDie(Die& die, const platform::PixelRect& viewport, platform::Canvas& canvas) const;
};

}  // namespace dice
