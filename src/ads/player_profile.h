#pragma once
// The profile template: the player profile with, on the same persistent object, the advertising
// controller and the consent controller, so that each exists once per run. Every scene that may
// be the first to create the profile uses this template.
#include "platform/core/world.h"

namespace ads {

platform::Node& makePlayerProfile(platform::World& world);

}  // namespace ads
