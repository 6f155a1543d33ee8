#include "dice/dice_table.h"

#include <algorithm>

#include "dice/dice.h"
#include "platform/core/world.h"
#include "platform/render/mesh.h"

namespace dice {
namespace {

using platform::Color;
using platform::Mesh;

const Color kRailTop = Color::rgb(0xffd45a);
const Color kRailFace = Color::rgb(0xb07a1c);
const Color kShadow{0.02f, 0.0f, 0.08f, 0.5f};

// A four-cornered face of one colour, its picture spread over it.
void addQuad(Mesh& mesh, const glm::vec3 (&corners)[4], Color color) {
    const int first = static_cast<int>(mesh.vertices.size());
    const glm::vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        mesh.vertices.push_back(corners[i]);
        mesh.uvs.push_back(uv[i]);
        mesh.colors.push_back(color);
    }
    if (mesh.subMeshes.empty()) mesh.subMeshes.emplace_back();
    mesh.subMeshes[0].insert(mesh.subMeshes[0].end(),
                             {first, first + 1, first + 2, first, first + 2, first + 3});
}

Color shaded(Color c, float light) { return {c.r * light, c.g * light, c.b * light, c.a}; }

platform::MeshView& meshObject(platform::World& world, const char* name, platform::Node* parent, int layer) {
    auto& view = world.create(name, parent).add<platform::MeshView>();
    view.faces = platform::Faces::both;
    view.drawOrder = layer;
    return view;
}

// The convex hull of points on the table, counter-clockwise (monotone chain).
std::vector<glm::vec2> hull(std::vector<glm::vec2> points) {
    std::sort(points.begin(), points.end(),
              [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (points.size() < 3) return points;
    auto turn = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<glm::vec2> out(points.size() * 2);
    std::size_t k = 0;
    for (const glm::vec2& p : points) {
        while (k >= 2 && turn(out[k - 2], out[k - 1], p) <= 0) --k;
        out[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(out[k - 2], out[k - 1], points[i]) <= 0) --k;
        out[k++] = points[i];
    }
    out.resize(k - 1);
    return out;
}

}  // namespace

void DiceTable::build() {
    addTableBodies(*bodies, size);
    const float l = size.left, r = size.right, n = size.nearEdge, f = size.farEdge;
    const float w = size.railWidth, h = size.railHeight;
    platform::World& scene = world();
    platform::MeshView& felt = meshObject(scene, "Felt", &node(), kFelt);
    addQuad(felt.mesh, {{l, 0, n}, {l, 0, f}, {r, 0, f}, {r, 0, n}}, Color::white());
    auto feltMaterial = std::make_shared<platform::Material>();
    feltMaterial->mainTexture = {"dice/felt.svg", {512, 640}};
    felt.materials = {feltMaterial};

    // The rails: a gold top and the inner faces the player sees, lit from the scene's light.
    platform::MeshView& rails = meshObject(scene, "Rails", &node(), kFelt);
    addQuad(rails.mesh, {{l - w, h, f + w}, {r + w, h, f + w}, {r, h, f}, {l, h, f}}, kRailTop);
    addQuad(rails.mesh, {{l - w, h, n - w}, {l - w, h, f + w}, {l, h, f}, {l, h, n}}, shaded(kRailTop, 0.9f));
    addQuad(rails.mesh, {{r, h, n}, {r, h, f}, {r + w, h, f + w}, {r + w, h, n - w}}, shaded(kRailTop, 0.8f));
    addQuad(rails.mesh, {{l, 0, f}, {l, h, f}, {r, h, f}, {r, 0, f}}, kRailFace);
    addQuad(rails.mesh, {{l, 0, n}, {l, h, n}, {l, h, f}, {l, 0, f}}, shaded(kRailFace, 1.15f));
    addQuad(rails.mesh, {{r, 0, f}, {r, h, f}, {r, h, n}, {r, 0, n}}, shaded(kRailFace, 0.8f));
    addQuad(rails.mesh, {{l - w, h, n - w}, {r + w, h, n - w}, {r + w, 0, n - w}, {l - w, 0, n - w}},
            shaded(kRailTop, 0.7f));
    addQuad(rails.mesh, {{l - w, h, n - w}, {l, h, n}, {r, h, n}, {r + w, h, n - w}},
            shaded(kRailTop, 1.05f));
    rails.materials = {std::make_shared<platform::Material>()};

    platform::MeshView& shadows = meshObject(scene, "Shadows", &node(), kShadows);
    shadows.materials = {std::make_shared<platform::Material>()};
    shadows_ = &shadows.node();
}

void DiceTable::fixedStep() { bodies->step(platform::World::kFixedStepSeconds); }

void DiceTable::afterFrame() {
    if (!shadows_) return;
    Mesh& mesh = shadows_->get<platform::MeshView>()->mesh;
    mesh = Mesh{};
    mesh.subMeshes.emplace_back();
    const glm::vec3 toLight = glm::normalize(Die::kToLight);
    for (const auto& record : Dice::allDice) {
        Die* die = record->live();
        if (die == nullptr || !die->node().activeInTree()) continue;
        const glm::mat4 toWorld = die->node().localToWorld();
        std::vector<glm::vec2> onFelt;
        for (const glm::vec3& corner : die->shape().corners) {
            const glm::vec3 p = glm::vec3(toWorld * glm::vec4(corner, 1.0f));
            const glm::vec3 down = p - toLight * (std::max(0.0f, p.y) / toLight.y);
            onFelt.emplace_back(down.x, down.z);
        }
        // Fainter as the die rises.
        const float height = std::max(0.0f, die->node().position().y);
        const Color color{kShadow.r, kShadow.g, kShadow.b, kShadow.a / (1.0f + height * 0.08f)};
        const std::vector<glm::vec2> outline = hull(onFelt);
        const int first = static_cast<int>(mesh.vertices.size());
        for (const glm::vec2& p : outline) {
            mesh.vertices.emplace_back(p.x, 0.02f, p.y);
            mesh.uvs.emplace_back(0, 0);
            mesh.colors.push_back(color);
        }
        for (int i = 1; i + 1 < static_cast<int>(outline.size()); ++i)
            mesh.subMeshes[0].insert(mesh.subMeshes[0].end(), {first, first + i, first + i + 1});
    }
}

}  // namespace dice
