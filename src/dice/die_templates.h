#pragma once
// The dice scene's resources: die templates by their resource name ("Prefabs/d6") and die
// materials by theirs ("Materials/d6/d6-red-dots").
#include <memory>
#include <string>

#include "dice/die.h"
#include "platform/core/world.h"
#include "platform/render/mesh.h"

namespace dice {

struct DieTemplate {
    platform::Template build;  // an object with its Die behaviour and its mesh
    platform::BodySettings body;
};

const DieTemplate* dieTemplate(const std::string& resource);
std::shared_ptr<platform::Material> dieMaterial(const std::string& resource);

}  // namespace dice
