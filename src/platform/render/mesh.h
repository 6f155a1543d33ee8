#pragma once
// Meshes as plain data: positions, texture coordinates and colours shared by sub-meshes,
// each sub-mesh a triangle list drawn with its own material. Built and checked on the CPU
// with no screen; MeshView draws one through a camera.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/render/components.h"

namespace platform {

// A picture of our art rasterised once at a fixed pixel size, to texture meshes with.
struct MeshTexture {
    std::string art;  // path relative to the art folder; empty: no picture
    glm::ivec2 pixelSize{256, 256};
    explicit operator bool() const { return !art.empty(); }
    bool operator==(const MeshTexture&) const = default;
};

struct Material {
    MeshTexture mainTexture;
    std::string shader = "unlit";  // how the material asks to be drawn; meshes with one shader mix
    Color color = Color::white();  // multiplies every vertex colour
};

struct Mesh {
    std::vector<glm::vec3> vertices;
    // (0, 0) is the bottom left of the picture, (1, 1) its top right.
    std::vector<glm::vec2> uvs;
    std::vector<Color> colors;
    // One triangle list (three indices each, into the lists above) per material.
    std::vector<std::vector<int>> subMeshes;

    std::size_t triangleCount() const;
    // Empty when every list has a value per vertex and every index names a vertex; else why not.
    std::string problem() const;
    Bounds bounds() const;
};

// A flat rectangle of the given size centred on the origin, facing −z (towards a camera that
// looks along +z), with the whole picture on it.
Mesh quadMesh(glm::vec2 size, Color color = Color::white());

// Which sides of a triangle show: its front is the side from which its corners run clockwise
// on the screen.
enum class Faces { front, both };

class MeshView : public Drawable {
public:
    void draw(DrawContext& context) override;
    // A sub-mesh without a material of its own draws with the last one; none draws nothing.
    std::vector<std::shared_ptr<Material>> materials;
    Mesh mesh;
    Faces faces = Faces::front;
    // Within this mesh, far triangles first; otherwise they go in the order they were built
    // (enough for flat and convex meshes, whose hidden sides are culled).
    bool sortTriangles = false;
};

}  // namespace platform
