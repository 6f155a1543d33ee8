#pragma once
// The dice game's scene, "demoDice".
#include "platform/core/world.h"

namespace dice {

void buildDemoDice(platform::World& world);

}  // namespace dice
