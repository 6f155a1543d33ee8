/*
 * Setting the trigger flag at the start lets enteredBy report contacts, and a CharacterController
 * component is what marks a character.
 */
#include "behaviours/behaviours.h"
#include "platform/core/world.h"
#include "platform/physics/physics_space.h"

namespace behaviours {

void Pickup::started() {
    if (auto* collider = node().get<platform::Collider>()) collider->trigger = true;
}

void Pickup::enteredBy(platform::Node& other) {
    if (other.get<platform::CharacterController>() != nullptr) world().destroy(node());
}

}  // namespace behaviours
