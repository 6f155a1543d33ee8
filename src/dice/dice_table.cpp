#include "dice/dice_table.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>
#include <optional>

#include "dice/dice.h"
#include "platform/core/world.h"
#include "platform/render/display.h"

namespace dice {
namespace {

using platform::Color;
using platform::Vertex;

constexpr float kRailWidth = 2.0f;
constexpr float kFloorDepth = 2.0f;

const Color kFeltCentre = Color::rgb(0x3a1a78);
const Color kFeltEdge = Color::rgb(0x160a38);
const Color kRailTop = Color::rgb(0xffd45a);
const Color kRailInner = Color::rgb(0x8a5a12);
const Color kRailOuter = Color::rgb(0x4a2a08);
const Color kShadow{0.02f, 0.0f, 0.06f, 0.55f};

Color shaded(Color c, float light) {
    return {std::min(1.0f, c.r * light), std::min(1.0f, c.g * light), std::min(1.0f, c.b * light), c.a};
}

// Fills the polygon of projected points; one colour per point.
void fill(platform::Canvas& canvas, const std::vector<glm::vec2>& points, const std::vector<Color>& colours) {
    if (points.size() < 3) return;
    std::vector<Vertex> vertices;
    vertices.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) vertices.push_back({points[i], colours[i], {0, 0}});
    std::vector<int> indices;
    for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i) indices.insert(indices.end(), {0, i, i + 1});
    canvas.drawTriangles(platform::Texture{}, vertices, indices);
}

void fill(platform::Canvas& canvas, const std::vector<glm::vec2>& points, Color colour) {
    fill(canvas, points, std::vector<Color>(points.size(), colour));
}

// The convex hull of points on the table, counter-clockwise (monotone chain).
std::vector<glm::vec2> hull(std::vector<glm::vec2> points) {
    std::sort(points.begin(), points.end(),
              [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (points.size() < 3) return points;
    auto cross = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<glm::vec2> out(points.size() * 2);
    std::size_t k = 0;
    for (const glm::vec2& p : points) {
        while (k >= 2 && cross(out[k - 2], out[k - 1], p) <= 0) --k;
        out[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(out[k - 2], out[k - 1], points[i]) <= 0) --k;
        out[k++] = points[i];
    }
    out.resize(k - 1);
    return out;
}

}  // namespace

// [SECTION] the bodies

void DiceTable::build() {
    const float width = size.right - size.left, depth = size.front - size.back;
    const glm::vec3 middle{(size.left + size.right) * 0.5f, 0.0f, (size.back + size.front) * 0.5f};
    auto fixed = [&](glm::vec3 centre, glm::vec3 half) {
        bodies->add(platform::BodyShape::box(half),
                   {.mass = 0, .friction = 0.7f, .restitution = 0.3f, .position = centre});
    };
    fixed(middle - glm::vec3(0, kFloorDepth * 0.5f, 0),
          {width * 0.5f + kRailWidth, kFloorDepth * 0.5f, depth * 0.5f + kRailWidth});
    const float h = size.railHeight * 0.5f;
    fixed({size.left - kRailWidth * 0.5f, h, middle.z}, {kRailWidth * 0.5f, h, depth * 0.5f + kRailWidth});
    fixed({size.right + kRailWidth * 0.5f, h, middle.z}, {kRailWidth * 0.5f, h, depth * 0.5f + kRailWidth});
    fixed({middle.x, h, size.back - kRailWidth * 0.5f}, {width * 0.5f, h, kRailWidth * 0.5f});
    fixed({middle.x, h, size.front + kRailWidth * 0.5f}, {width * 0.5f, h, kRailWidth * 0.5f});
}

void DiceTable::fixedStep() { bodies->step(platform::World::kFixedStepSeconds); }

// [SECTION] the picture

std::optional<glm::vec2> TableView::project(const glm::vec3& world, const platform::PixelRect& viewport) const {
    const float aspect = static_cast<float>(viewport.w) / static_cast<float>(std::max(1, viewport.h));
    const glm::mat4 viewProjection =
        glm::perspective(glm::radians(camera.fieldOfViewDegrees), aspect, 0.5f, 500.0f) *
        glm::lookAt(camera.eye, camera.target, glm::vec3(0, 1, 0));
    const glm::vec4 clip = viewProjection * glm::vec4(world, 1.0f);
    if (clip.w <= 1e-4f) return std::nullopt;
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return glm::vec2(static_cast<float>(viewport.x) + (ndc.x + 1.0f) * 0.5f * static_cast<float>(viewport.w),
                     static_cast<float>(viewport.y) + (1.0f - ndc.y) * 0.5f * static_cast<float>(viewport.h));
}

void TableView::draw(platform::DrawContext& context) {
    const platform::PixelRect vp = context.camera.viewport(context.display);
    platform::Canvas& canvas = context.canvas;
    auto polygon = [&](const std::vector<glm::vec3>& corners, const std::vector<Color>& colours) {
        std::vector<glm::vec2> points;
        for (const glm::vec3& c : corners) {
            const auto p = project(c, vp);
            if (!p) return;
            points.push_back(*p);
        }
        fill(canvas, points, colours);
    };
    auto flat = [&](const std::vector<glm::vec3>& corners, Color colour) {
        polygon(corners, std::vector<Color>(corners.size(), colour));
    };

    // The felt, lighter in the middle, in strips so the light falls off towards the rails.
    const float l = size.left, r = size.right, b = size.back, f = size.front;
    const glm::vec3 centre{(l + r) * 0.5f, 0.0f, (b + f) * 0.5f};
    const glm::vec3 rim[4] = {{l, 0, b}, {r, 0, b}, {r, 0, f}, {l, 0, f}};
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 a = rim[i], c = rim[(i + 1) % 4];
        polygon({centre, a, c}, {kFeltCentre, kFeltEdge, kFeltEdge});
    }
    // The rails: the inner faces, then their gold tops, far first.
    const float h = size.railHeight * 0.25f, w = kRailWidth;
    flat({{l, 0, b}, {r, 0, b}, {r, h, b}, {l, h, b}}, kRailInner);
    flat({{l, 0, f}, {l, h, f}, {l, h, b}, {l, 0, b}}, shaded(kRailInner, 0.8f));
    flat({{r, 0, b}, {r, h, b}, {r, h, f}, {r, 0, f}}, shaded(kRailInner, 1.2f));
    flat({{l - w, h, b - w}, {r + w, h, b - w}, {r, h, b}, {l, h, b}}, kRailTop);
    flat({{l - w, h, b - w}, {l, h, b}, {l, h, f}, {l - w, h, f + w}}, shaded(kRailTop, 0.85f));
    flat({{r, h, b}, {r + w, h, b - w}, {r + w, h, f + w}, {r, h, f}}, shaded(kRailTop, 0.95f));

    // The dice in view, far first, each with its shadow under it.
    struct Shown {
        Die* die;
        float distance;
    };
    std::vector<Shown> shown;
    for (const auto& record : Dice::allDice)
        if (Die* die = record->live(); die != nullptr && die->node().activeInTree())
            shown.push_back({die, glm::length(die->node().position() - camera.eye)});
    std::sort(shown.begin(), shown.end(), [](const Shown& x, const Shown& y) { return x.distance > y.distance; });
    for (const Shown& s : shown) {
        const glm::mat4 toWorld = s.die->node().localToWorld();
        std::vector<glm::vec2> flatOnTable;
        for (const glm::vec3& corner : s.die->shape().corners) {
            const glm::vec3 p = glm::vec3(toWorld * glm::vec4(corner, 1.0f));
            const glm::vec3 onTable = p - toLight * (std::max(0.0f, p.y) / toLight.y);
            flatOnTable.emplace_back(onTable.x, onTable.z);
        }
        std::vector<glm::vec3> shadow;
        for (const glm::vec2& p : hull(flatOnTable)) shadow.emplace_back(p.x, 0.01f, p.y);
        flat(shadow, kShadow);
    }
    for (const Shown& s : shown) drawDie(*s.die, vp, canvas);
}

void TableView::drawDie(Die& die, const platform::PixelRect& vp, platform::Canvas& canvas) const {
    const glm::mat4 toWorld = die.node().localToWorld();
    const glm::mat3 turn = glm::mat3_cast(die.node().rotation());
    const DieMaterial& colours = die.colours();
    auto at = [&](const glm::vec3& local) { return glm::vec3(toWorld * glm::vec4(local, 1.0f)); };
    auto projectAll = [&](const std::vector<glm::vec3>& world, std::vector<glm::vec2>& out) {
        out.clear();
        for (const glm::vec3& p : world) {
            const auto q = project(p, vp);
            if (!q) return false;
            out.push_back(*q);
        }
        return true;
    };
    std::vector<glm::vec3> world;
    std::vector<glm::vec2> points;
    for (const DieFace& face : die.shape().faces) {
        glm::vec3 centre(0.0f);
        for (const glm::vec3& c : face.corners) centre += c;
        centre /= static_cast<float>(face.corners.size());
        const glm::vec3 normal = turn * face.normal;
        if (glm::dot(normal, camera.eye - at(centre)) <= 0) continue;
        const float light = 0.5f + 0.6f * std::max(0.0f, glm::dot(normal, toLight));
        // A darker rim and a lighter inset read as a rounded edge.
        world.clear();
        for (const glm::vec3& c : face.corners) world.push_back(at(c));
        if (!projectAll(world, points)) continue;
        fill(canvas, points, shaded(colours.body, light * 0.72f));
        world.clear();
        for (const glm::vec3& c : face.corners) world.push_back(at(centre + (c - centre) * 0.88f));
        if (projectAll(world, points)) fill(canvas, points, shaded(colours.body, light));

        // The pips, as discs on the face around its centre.
        float inner = 1e9f;
        for (std::size_t i = 0; i < face.corners.size(); ++i) {
            const glm::vec3 a = face.corners[i], b = face.corners[(i + 1) % face.corners.size()];
            const glm::vec3 edge = glm::normalize(b - a);
            const glm::vec3 toCentre = centre - a;
            inner = std::min(inner, glm::length(toCentre - edge * glm::dot(toCentre, edge)));
        }
        const glm::vec3 u = glm::normalize(face.corners[1] - face.corners[0]);
        const glm::vec3 v = glm::cross(face.normal, u);
        const std::vector<glm::vec2> pips = pipLayout(face.side);
        const float spread = inner * (pips.size() > 6 ? 0.78f : 0.68f);
        const float radius = inner * (pips.size() > 6 ? 0.14f : 0.19f);
        for (const glm::vec2& pip : pips) {
            const glm::vec3 middle = centre + (u * pip.x + v * pip.y) * spread + face.normal * 0.002f;
            world.clear();
            for (int k = 0; k < 12; ++k) {
                const float t = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / 12.0f;
                world.push_back(at(middle + (u * std::cos(t) + v * std::sin(t)) * radius));
            }
            if (projectAll(world, points)) fill(canvas, points, shaded(colours.pips, 0.6f + 0.4f * light));
        }
    }
}

}  // namespace dice
