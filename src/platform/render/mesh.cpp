/*
 * Checks mesh data and turns it into textured screen triangles on the CPU. drawMeshes puts the
 * views in order, project appends the surviving triangles of each to one shared list, and
 * drawInOrder sends that list to the canvas in runs of one texture. No depth goes to the canvas,
 * so whatever comes later in the list paints over what came before, and the order of views and
 * triangles decides what hides what.
 */
#include "platform/render/mesh.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/render/display.h"
#include "platform/render/mesh_pass.h"

namespace platform {

// [SECTION] mesh data

std::size_t Mesh::triangleCount() const {
    std::size_t indices = 0;
    for (const auto& list : subMeshes) indices += list.size();
    return indices / 3;
}

// Reports the first mismatch it finds. project indexes uvs, colors and vertices without further
// checks, so it relies on an empty answer from here.
std::string Mesh::problem() const {
    if (uvs.size() != vertices.size())
        return "expected " + std::to_string(vertices.size()) + " texture coordinates, got " +
               std::to_string(uvs.size());
    if (colors.size() != vertices.size())
        return "expected " + std::to_string(vertices.size()) + " colours, got " +
               std::to_string(colors.size());
    for (std::size_t k = 0; k < subMeshes.size(); ++k) {
        if (subMeshes[k].size() % 3 != 0)
            return "sub-mesh " + std::to_string(k) + " has " + std::to_string(subMeshes[k].size()) +
                   " indices, not a multiple of 3";
        for (int index : subMeshes[k])
            if (index < 0 || static_cast<std::size_t>(index) >= vertices.size())
                return "sub-mesh " + std::to_string(k) + " names vertex " + std::to_string(index) + " of " +
                       std::to_string(vertices.size());
    }
    return {};
}

Bounds Mesh::bounds() const {
    // An empty mesh has no first vertex to start from, so it gets a default box. Otherwise the
    // result is centre and half size: x from 1 to 5 gives centre 3 and extent 2.
    if (vertices.empty()) return {};
    glm::vec3 lo = vertices.front(), hi = vertices.front();
    for (const glm::vec3& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    return Bounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

Mesh quadMesh(glm::vec2 size, Color color) {
    const glm::vec2 h = size * 0.5f;
    Mesh mesh;
    mesh.vertices = {{-h.x, h.y, 0}, {h.x, h.y, 0}, {h.x, -h.y, 0}, {-h.x, -h.y, 0}};
    mesh.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    mesh.colors.assign(4, color);
    // Both triangles share the diagonal from corner 0 to corner 2 and run clockwise seen from −z,
    // which is what Faces::front needs to keep them.
    mesh.subMeshes = {{0, 1, 2, 0, 2, 3}};
    return mesh;
}

// [SECTION] drawing

namespace {

Color tinted(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

struct Triangle {
    float depth;  // of its centre, along the view
    Texture texture;
    Vertex corners[3];
};

// Whether the mesh's box lies wholly beyond one side of the view (or wholly behind a perspective
// camera), so that none of it can show.
bool outsideView(const Mesh& mesh, const glm::mat4& toView, const DrawContext& context) {
    const Bounds box = mesh.bounds();
    // Corners are counted per side, since a box around the whole view can have all eight corners
    // outside, yet beyond different sides. Comparing with w instead of dividing by it keeps
    // corners behind a perspective camera from flipping over.
    int beyond[5] = {0, 0, 0, 0, 0};  // left, right, below, above, behind
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of corner choose the signs: 5, binary 101, gives (1, −1, 1).
        const glm::vec3 sign{corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f};
        const glm::vec4 view = toView * glm::vec4(box.center + sign * box.extents, 1.0f);
        const glm::vec4 clip = context.viewToClip * view;
        beyond[0] += clip.x < -clip.w ? 1 : 0;
        beyond[1] += clip.x > clip.w ? 1 : 0;
        beyond[2] += clip.y < -clip.w ? 1 : 0;
        beyond[3] += clip.y > clip.w ? 1 : 0;
        beyond[4] += !context.camera.orthographic && view.z < context.camera.nearPlane ? 1 : 0;
    }
    return std::any_of(std::begin(beyond), std::end(beyond), [](int n) { return n == 8; });
}

// The visible triangles of one mesh, projected to the screen.
void project(const MeshView& view, DrawContext& context, std::vector<Triangle>& out) {
    const Mesh& mesh = view.mesh;
    if (view.materials.empty() || mesh.vertices.empty()) return;
    // Must come before any indexing below. The flag is shared by all meshes, so the log names just
    // the first bad one.
    if (const std::string why = mesh.problem(); !why.empty()) {
        static bool told = false;  // once a run: a bad mesh stays bad every frame
        if (!told) log::warning("mesh of " + view.node().name + " not drawn: " + why);
        told = true;
        return;
    }
    const Camera& camera = context.camera;
    const glm::mat4 toView = context.worldToView * view.node().localToWorld();
    if (outsideView(mesh, toView, context)) return;
    const glm::mat4& toClip = context.viewToClip;
    std::vector<glm::vec2> screen(mesh.vertices.size());
    std::vector<float> depth(mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const glm::vec4 v = toView * glm::vec4(mesh.vertices[i], 1.0f);
        depth[i] = v.z;
        // Vertices behind a perspective camera are projected too, with meaningless results; the
        // near plane test below drops the triangles that use them.
        screen[i] = context.clipToScreen(toClip * v);
    }
    const bool behindPossible = !camera.orthographic;
    const std::size_t before = out.size();
    for (std::size_t k = 0; k < mesh.subMeshes.size(); ++k) {
        // With two materials, sub-meshes 0 to 3 use materials 0, 1, 1, 1. The early return for an
        // empty list keeps size() - 1 from wrapping round.
        const Material& material = *view.materials[std::min(k, view.materials.size() - 1)];
        const Texture texture = material.mainTexture
                                    ? context.canvas.art(context.artPath(material.mainTexture.art),
                                                         material.mainTexture.pixelSize)
                                    : Texture{};
        // A material that names no picture draws with an empty texture, but a named picture that
        // cannot be had skips the sub-mesh.
        if (material.mainTexture && !texture) continue;
        const Color tint = tinted(material.color, view.color);
        const std::vector<int>& list = mesh.subMeshes[k];
        for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
            const int a = list[t], b = list[t + 1], c = list[t + 2];
            // Nothing is clipped against the near plane: one corner in front of it drops the whole
            // triangle.
            if (behindPossible &&
                (depth[a] < camera.nearPlane || depth[b] < camera.nearPlane || depth[c] < camera.nearPlane))
                continue;
            const glm::vec2 ab = screen[b] - screen[a], ac = screen[c] - screen[a];
            // Corners (0, 0), (10, 0), (10, 10) give 10 · 10 − 0 · 10 = 100: right, then down, so
            // clockwise.
            const float turn = ab.x * ac.y - ab.y * ac.x;  // > 0: clockwise on the screen (y down)
            // Written as a negation so that NaN is dropped along with zero area and back-facing
            // triangles.
            if (view.faces == Faces::front && !(turn > 0.0f)) continue;
            Triangle tri{(depth[a] + depth[b] + depth[c]) / 3.0f, texture, {}};
            for (int corner = 0; corner < 3; ++corner) {
                const int i = list[t + static_cast<std::size_t>(corner)];
                const glm::vec2 uv = mesh.uvs[i];
                // Mesh coordinates count v upwards from the bottom of the picture, the canvas
                // downwards from the top, so 1 becomes 0.
                tri.corners[corner] = Vertex{screen[i], tinted(mesh.colors[i], tint), {uv.x, 1.0f - uv.y}};
            }
            out.push_back(tri);
        }
    }
    // Sorts just the part this view appended; triangles of earlier views keep their places.
    if (view.sortTriangles)
        std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(before), out.end(),
                         [](const Triangle& x, const Triangle& y) { return x.depth > y.depth; });
}

// Runs of one texture in one call each.
void drawInOrder(const std::vector<Triangle>& triangles, Canvas& canvas) {
    std::vector<Vertex> run;
    for (std::size_t i = 0; i < triangles.size();) {
        // Only neighbours are joined, since gathering a texture from further on would change what
        // paints over what: A, A, B, A takes three calls. The inner loop accepts at least the
        // triangle it starts on, so the outer one moves on without a step of its own.
        const Texture texture = triangles[i].texture;
        run.clear();
        for (; i < triangles.size() && triangles[i].texture.id == texture.id; ++i)
            run.insert(run.end(), std::begin(triangles[i].corners), std::end(triangles[i].corners));
        canvas.drawTriangles(texture, run, {});
    }
}

}  // namespace

void drawMeshes(std::span<MeshView* const> views, DrawContext& context) {
    std::vector<std::size_t> places(views.size());
    for (std::size_t i = 0; i < views.size(); ++i) places[i] = i;
    // Views are ordered by the depth of their node's position, not of their nearest triangle, and
    // triangles of two views are never interleaved. Indices are sorted because depth is looked up
    // by a view's original place.
    if (context.camera.depthSort) {
        const glm::mat4& toView = context.worldToView;
        std::vector<float> depth(views.size());
        for (std::size_t i = 0; i < views.size(); ++i)
            depth[i] = (toView * glm::vec4(views[i]->node().position(), 1.0f)).z;
        std::stable_sort(places.begin(), places.end(),
                         [&](std::size_t a, std::size_t b) { return depth[a] > depth[b]; });
    }
    std::vector<Triangle> triangles;
    for (std::size_t place : places) project(*views[place], context, triangles);
    drawInOrder(triangles, context.canvas);
}

void MeshView::draw(DrawContext& context) {
    MeshView* self = this;
    drawMeshes(std::span<MeshView* const>(&self, 1), context);
}

}  // namespace platform
