#include "dice/dice_table.h"

#include <algorithm>
#include <cmath>

#include "dice/dice.h"
#include "platform/core/world.h"
#include "platform/render/mesh.h"

namespace dice {
namespace {

using platform::Color;
using platform::Mesh;

const Color kRailGold = Color::rgb(0xd9a331);
const Color kTableSide = Color::rgb(0x3a1670);
const Color kShadow{0.02f, 0.0f, 0.08f, 0.5f};
// Where the player looks from, for the rails' shine.
constexpr glm::vec3 kToEye{0.0f, 0.8f, -0.6f};

// The rail's cross-section from the felt's edge outwards (across its width, up its height):
// a padded rail rounded over the top, with the table's side below its outer edge.
struct ProfilePoint {
    float across, up;
};
constexpr ProfilePoint kRailProfile[] = {{0.0f, 0.0f}, {0.0f, 0.5f},  {0.04f, 0.78f}, {0.14f, 0.95f},
                                         {0.3f, 1.0f}, {0.62f, 1.0f}, {0.8f, 0.95f},  {0.94f, 0.8f},
                                         {1.0f, 0.6f}, {1.0f, 0.3f}};
constexpr float kSideDepth = 2.4f;  // how far the table's side reaches below the felt

glm::vec2 profileNormal(glm::vec2 from, glm::vec2 to) {
    const glm::vec2 along = glm::normalize(to - from);
    return {-along.y, along.x};  // towards the felt, up, then outwards as the profile climbs over
}

// Gold lit from the scene's light: dim where it faces away, a shine where it mirrors the light to
// the player.
Color litGold(glm::vec3 normal, Color base) {
    const glm::vec3 toLight = glm::normalize(Die::kToLight);
    const float diffuse = std::max(0.0f, glm::dot(normal, toLight));
    const float shine = std::pow(std::max(0.0f, glm::dot(normal, glm::normalize(toLight + kToEye))), 24.0f);
    auto channel = [&](float c) { return std::min(1.0f, c * (0.35f + 0.8f * diffuse) + 0.55f * shine); };
    return {channel(base.r), channel(base.g), channel(base.b), 1.0f};
}

void addVertex(Mesh& mesh, glm::vec3 at, glm::vec2 uv, Color color) {
    mesh.vertices.push_back(at);
    mesh.uvs.push_back(uv);
    mesh.colors.push_back(color);
}

// Two triangles over four vertices already added, in order round the quad.
void addQuadIndices(Mesh& mesh, int first) {
    if (mesh.subMeshes.empty()) mesh.subMeshes.emplace_back();
    mesh.subMeshes[0].insert(mesh.subMeshes[0].end(),
                             {first, first + 1, first + 2, first, first + 2, first + 3});
}

// A quad of the rails: covered twice, split along each diagonal in turn, as the software renderer
// leaves a hairline along a long thin triangle pair's shared edge.
void addRailQuad(Mesh& mesh, int first) {
    addQuadIndices(mesh, first);
    mesh.subMeshes[0].insert(mesh.subMeshes[0].end(),
                             {first, first + 1, first + 3, first + 1, first + 2, first + 3});
}

// The felt in cells, each corner as bright as the light that reaches it: darker towards the rails
// and in the shadow the rails cast along the light.
void addFelt(Mesh& mesh, const TableSize& size) {
    constexpr int kCells = 24;
    const float width = size.right - size.left, depth = size.farEdge - size.nearEdge;
    const glm::vec3 toLight = glm::normalize(Die::kToLight);
    // How far the rails' shadows reach onto the felt from the rails the light comes over.
    const float shadowX = size.railHeight * -toLight.x / toLight.y;
    const float shadowZ = size.railHeight * -toLight.z / toLight.y;
    auto brightness = [&](float x, float z) {
        const float edge = std::min({x - size.left, size.right - x, z - size.nearEdge, size.farEdge - z});
        const float nearRail = 1.0f - 0.4f * std::exp(-edge / 1.2f);
        const float inShadow = std::max(glm::smoothstep(shadowX + 0.4f, shadowX - 0.2f, x - size.left),
                                        glm::smoothstep(shadowZ + 0.4f, shadowZ - 0.2f, z - size.nearEdge));
        return nearRail * (1.0f - 0.35f * inShadow);
    };
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
            const int first = static_cast<int>(mesh.vertices.size());
            const float u0 = static_cast<float>(i) / kCells, u1 = static_cast<float>(i + 1) / kCells;
            const float v0 = static_cast<float>(j) / kCells, v1 = static_cast<float>(j + 1) / kCells;
            for (const glm::vec2 uv :
                 {glm::vec2(u0, v0), glm::vec2(u0, v1), glm::vec2(u1, v1), glm::vec2(u1, v0)}) {
                const float x = size.left + uv.x * width, z = size.nearEdge + uv.y * depth;
                const float light = brightness(x, z);
                addVertex(mesh, {x, 0, z}, uv, {light, light, light, 1.0f});
            }
            addQuadIndices(mesh, first);
        }
}

// The rails round the felt: the profile swept along each side, each side's strips meeting the
// next at the corner's diagonal. Each vertex is lit by its own normal, so the rounding shades.
void addRails(Mesh& mesh, const TableSize& size) {
    struct Side {
        glm::vec3 outwards;
        // The side's two ends on a ring that lies `grow` outside the felt's edge.
        glm::vec3 (*from)(const TableSize&, float grow, float y);
        glm::vec3 (*to)(const TableSize&, float grow, float y);
    };
    const Side sides[] = {
        {{0, 0, -1},
         [](const TableSize& t, float g, float y) { return glm::vec3(t.right + g, y, t.nearEdge - g); },
         [](const TableSize& t, float g, float y) { return glm::vec3(t.left - g, y, t.nearEdge - g); }},
        {{-1, 0, 0},
         [](const TableSize& t, float g, float y) { return glm::vec3(t.left - g, y, t.nearEdge - g); },
         [](const TableSize& t, float g, float y) { return glm::vec3(t.left - g, y, t.farEdge + g); }},
        {{0, 0, 1},
         [](const TableSize& t, float g, float y) { return glm::vec3(t.left - g, y, t.farEdge + g); },
         [](const TableSize& t, float g, float y) { return glm::vec3(t.right + g, y, t.farEdge + g); }},
        {{1, 0, 0},
         [](const TableSize& t, float g, float y) { return glm::vec3(t.right + g, y, t.farEdge + g); },
         [](const TableSize& t, float g, float y) { return glm::vec3(t.right + g, y, t.nearEdge - g); }},
    };
    constexpr std::size_t kPoints = std::size(kRailProfile);
    auto at = [&](std::size_t i) {
        return glm::vec2(kRailProfile[i].across * size.railWidth, kRailProfile[i].up * size.railHeight);
    };
    // A point's normal in the profile: the mean of the segments' either side of it.
    auto normalAt = [&](std::size_t i) {
        if (i == 0) return profileNormal(at(0), at(1));
        if (i + 1 == kPoints) return profileNormal(at(i - 1), at(i));
        return glm::normalize(profileNormal(at(i - 1), at(i)) + profileNormal(at(i), at(i + 1)));
    };
    for (const Side& side : sides) {
        auto lit = [&](std::size_t i) {
            const glm::vec2 n = normalAt(i);
            return litGold(glm::normalize(side.outwards * n.x + glm::vec3(0, n.y, 0)), kRailGold);
        };
        for (std::size_t i = 0; i + 1 < kPoints; ++i) {
            const glm::vec2 a = at(i), b = at(i + 1);
            const int first = static_cast<int>(mesh.vertices.size());
            addVertex(mesh, side.from(size, a.x, a.y), {0, 0}, lit(i));
            addVertex(mesh, side.from(size, b.x, b.y), {0, 0}, lit(i + 1));
            addVertex(mesh, side.to(size, b.x, b.y), {0, 0}, lit(i + 1));
            addVertex(mesh, side.to(size, a.x, a.y), {0, 0}, lit(i));
            addRailQuad(mesh, first);
        }
        // The table's side under the near rail, the one side that faces the player, in the shade
        // of the rail's lip.
        if (side.outwards.z >= 0) continue;
        const glm::vec2 lip = at(kPoints - 1);
        const Color top = litGold(side.outwards, kTableSide),
                    bottom{top.r * 0.45f, top.g * 0.45f, top.b * 0.45f, 1};
        const int first = static_cast<int>(mesh.vertices.size());
        addVertex(mesh, side.from(size, lip.x, lip.y), {0, 0}, top);
        addVertex(mesh, side.from(size, lip.x, -kSideDepth), {0, 0}, bottom);
        addVertex(mesh, side.to(size, lip.x, -kSideDepth), {0, 0}, bottom);
        addVertex(mesh, side.to(size, lip.x, lip.y), {0, 0}, top);
        addRailQuad(mesh, first);
    }
}

// Both sides are drawn, so the quads and shadow polygons need not keep one winding direction.
platform::MeshView& meshObject(platform::World& world, const char* name, platform::Node* parent, int layer) {
    auto& view = world.create(name, parent).add<platform::MeshView>();
    view.faces = platform::Faces::both;
    view.drawOrder = layer;
    return view;
}

// The convex hull of points on the table, counter-clockwise (monotone chain).
std::vector<glm::vec2> hull(std::vector<glm::vec2> points) {
    // The chain needs the points from left to right, with ties in x settled by y.
    std::sort(points.begin(), points.end(),
              [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (points.size() < 3) return points;
    auto turn = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<glm::vec2> out(points.size() * 2);
    std::size_t k = 0;
    // Lower chain: the last point is dropped unless the path turns left at it. A zero turn counts
    // as no turn, so of (0,0), (1,0), (2,0) the middle one goes.
    for (const glm::vec2& p : points) {
        while (k >= 2 && turn(out[k - 2], out[k - 1], p) <= 0) --k;
        out[k++] = p;
    }
    // Upper chain, walked back from the point before the rightmost. The bound lower keeps the
    // finished lower chain from being popped.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(out[k - 2], out[k - 1], points[i]) <= 0) --k;
        out[k++] = points[i];
    }
    // The walk ends on the point it began with, so that repeat is cut off.
    out.resize(k - 1);
    return out;
}

}  // namespace

void DiceTable::build() {
    addTableBodies(*bodies, size);
    platform::World& scene = world();
    platform::MeshView& felt = meshObject(scene, "Felt", &node(), kFelt);
    addFelt(felt.mesh, size);
    auto feltMaterial = std::make_shared<platform::Material>();
    feltMaterial->mainTexture = {"dice/felt.svg", {512, 640}};
    felt.materials = {feltMaterial};

    platform::MeshView& rails = meshObject(scene, "Rails", &node(), kFelt);
    addRails(rails.mesh, size);
    rails.sortTriangles = true;  // the rounding folds over itself: far faces first
    rails.materials = {std::make_shared<platform::Material>()};

    platform::MeshView& shadows = meshObject(scene, "Shadows", &node(), kShadows);
    shadows.materials = {std::make_shared<platform::Material>()};
    shadows_ = &shadows.node();
}

void DiceTable::fixedStep() { bodies->step(platform::World::kFixedStepSeconds); }

// The shadow mesh is rebuilt from nothing each frame, all dice sharing it, so dice that are gone
// leave no shadow behind.
void DiceTable::afterFrame() {
    if (!shadows_) return;
    Mesh& mesh = shadows_->get<platform::MeshView>()->mesh;
    mesh = Mesh{};
    mesh.subMeshes.emplace_back();
    const glm::vec3 toLight = glm::normalize(Die::kToLight);
    for (const auto& record : Dice::allDice) {
        Die* die = record->live();
        // Dice waiting in the queue are inactive and cast nothing.
        if (die == nullptr || !die->node().activeInTree()) continue;
        const glm::mat4 toWorld = die->node().localToWorld();
        std::vector<glm::vec2> onFelt;
        for (const glm::vec3& corner : die->shape().corners) {
            // The corner slides against the light until y is 0; p.y / toLight.y is the length of
            // that slide. With a light direction of (0.6, 0.8, 0), a corner 4 high slides 5 units
            // and lands 3 to the left. A corner below the felt keeps its place. The light has to
            // come from above, as its y is the divisor.
            const glm::vec3 p = glm::vec3(toWorld * glm::vec4(corner, 1.0f));
            const glm::vec3 down = p - toLight * (std::max(0.0f, p.y) / toLight.y);
            onFelt.emplace_back(down.x, down.z);
        }
        // Fainter as the die rises.
        const float height = std::max(0.0f, die->node().position().y);
        // At height 0 the alpha is 0.5; at 10 it is 0.5 / 1.8, about 0.28.
        const Color color{kShadow.r, kShadow.g, kShadow.b, kShadow.a / (1.0f + height * 0.08f)};
        const std::vector<glm::vec2> outline = hull(onFelt);
        const int first = static_cast<int>(mesh.vertices.size());
        for (const glm::vec2& p : outline) {
            // Lifted slightly so that the shadow does not lie in the same plane as the felt.
            mesh.vertices.emplace_back(p.x, 0.02f, p.y);
            mesh.uvs.emplace_back(0, 0);
            mesh.colors.push_back(color);
        }
        // A fan from the first point, which works because a hull is convex: six points give four
        // triangles, and fewer than three give none.
        for (int i = 1; i + 1 < static_cast<int>(outline.size()); ++i)
            mesh.subMeshes[0].insert(mesh.subMeshes[0].end(), {first, first + i, first + i + 1});
    }
}

}  // namespace dice
