#include "dice/die_templates.h"

#include <map>

namespace dice {
namespace {

// A die's picture has a cell per side, 256 pixels square.
constexpr int kCellPixels = 256;

// Heavy enough that the throw's impulse sends a die across the table, not over the walls. The
// throw's start turns are not spread evenly over every way up, and a die that keeps its spin
// shows faces 3 and 4 less often, so the dice bounce (off the felt, and hard off the walls: the
// table's surfaces multiply these) until the throw has forgotten how it began. They slip on the
// felt: a die that grips tips over its edges as it slows, and a tip that stalls near the top is
// read as a die on an edge. Their spin dies soon once they are down.
constexpr platform::BodySettings kDieBody{
    .mass = 4.0f, .friction = 0.2f, .restitution = 0.8f, .linearDamping = 0.15f, .angularDamping = 0.6f};

std::shared_ptr<platform::Material> pictureMaterial(const std::string& art, int columns, int rows) {
    auto material = std::make_shared<platform::Material>();
    material->mainTexture = {"dice/" + art + ".svg", {columns * kCellPixels, rows * kCellPixels}};
    return material;
}

template <class D>
DieTemplate templateOf(const char* name, int columns, int rows, const char* ownMaterial,
                       DieCollider collider) {
    return {[=](platform::World& world) -> platform::Node& {
                platform::Node& node = world.create(name);
                node.add<D>();
                return node;
            },
            columns,
            rows,
            pictureMaterial(ownMaterial, columns, rows),
            kDieBody,
            collider};
}

}  // namespace

const DieTemplate* dieTemplate(const std::string& resource) {
    static const std::map<std::string, DieTemplate> templates = {
        {"Prefabs/d6", templateOf<Die_d6>("d6", 3, 2, "d6-white-dots", DieCollider::box)},
        {"Prefabs/d10", templateOf<Die_d10>("d10", 5, 2, "d10-purple-dots", DieCollider::hull)},
    };
    const auto found = templates.find(resource);
    return found != templates.end() ? &found->second : nullptr;
}

std::shared_ptr<platform::Material> dieMaterial(const std::string& resource) {
    static const std::map<std::string, std::shared_ptr<platform::Material>> materials = {
        {"Materials/d6/d6-red-dots", pictureMaterial("d6-red-dots", 3, 2)},
        {"Materials/d6/d6-white-dots", pictureMaterial("d6-white-dots", 3, 2)},
        {"Materials/d10/d10-purple-dots", pictureMaterial("d10-purple-dots", 5, 2)},
    };
    const auto found = materials.find(resource);
    return found != materials.end() ? found->second : nullptr;
}

}  // namespace dice
