#pragma once
// The frame's drawing hands the meshes of one drawing order to this pass together, so a
// depth-sorting camera can put them far first.
#include <span>

#include "platform/render/mesh.h"

namespace platform {

void drawMeshes(std::span<MeshView* const> views, DrawContext& context);

}  // namespace platform
