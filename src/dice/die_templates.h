#pragma once
// The dice scene's resources: die templates by their resource name ("Prefabs/d6") and die
// materials by theirs ("Materials/d6/d6-red-dots").
#include <string>

#include "dice/die.h"
#include "platform/core/world.h"

namespace dice {

struct DieTemplate {
    platform::Template build;  // an object with its Die behaviour
    platform::BodySettings body;
};

const DieTemplate* dieTemplate(const std::string& resource);
const DieMaterial* dieMaterial(const std::string& resource);

}  // namespace dice
