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
    platform::Template build;                      // an object with its Die behaviour
    int columns = 1, rows = 1;                     // the cells of its picture, one a side
    std::shared_ptr<platform::Material> material;  // its own picture
};

const DieTemplate* dieTemplate(const std::string& resource);
std::shared_ptr<platform::Material> dieMaterial(const std::string& resource);

}  // namespace dice
