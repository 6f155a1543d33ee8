/*
 * Looks up die templates and materials by exact resource name in two tables, each filled on its
 * first request; an unknown name gives null. Every table entry gets a newly made material, so a
 * template's own material and the listed one with the same picture are separate objects.
 */
#include "dice/die_templates.h"

#include <map>

namespace dice {
namespace {

// A die's picture has a cell per side, 256 pixels square.
constexpr int kCellPixels = 256;

// The size follows the grid: 3 by 2 cells give 768 by 512 pixels.
std::shared_ptr<platform::Material> pictureMaterial(const std::string& art, int columns, int rows) {
    auto material = std::make_shared<platform::Material>();
    material->mainTexture = {"dice/" + art + ".svg", {columns * kCellPixels, rows * kCellPixels}};
    return material;
}

template <class D>
DieTemplate templateOf(const char* name, int columns, int rows, const char* ownMaterial) {
    // The capture copies the pointer, not the text, so the name must outlive the template, as the
    // string literals below do.
    return {[=](platform::World& world) -> platform::Node& {
                platform::Node& node = world.create(name);
                node.add<D>();
                return node;
            },
            columns, rows, pictureMaterial(ownMaterial, columns, rows)};
}

}  // namespace

const DieTemplate* dieTemplate(const std::string& resource) {
    static const std::map<std::string, DieTemplate> templates = {
        {"Prefabs/d6", templateOf<Die_d6>("d6", 3, 2, "d6-white-dots")},
        {"Prefabs/d10", templateOf<Die_d10>("d10", 5, 2, "d10-purple-dots")},
    };
    // The table is not changed once filled, so the address handed out stays good while the program
    // runs.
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
