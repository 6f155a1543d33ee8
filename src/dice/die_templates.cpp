#include "dice/die_templates.h"

#include <map>

namespace dice {
namespace {

using platform::Color;

// Heavy enough that the throw's impulse sends a die across the table, not out of the screen.
constexpr platform::BodySettings kDieBody{
    .mass = 8.0f, .friction = 0.55f, .restitution = 0.35f, .linearDamping = 0.15f, .angularDamping = 0.25f};

template <class D>
DieTemplate templateOf(const char* name) {
    return {[name](platform::World& world) -> platform::Node& {
                platform::Node& node = world.create(name);
                node.add<D>();
                return node;
            },
            kDieBody};
}

}  // namespace

const DieTemplate* dieTemplate(const std::string& resource) {
    static const std::map<std::string, DieTemplate> templates = {
        {"Prefabs/d6", templateOf<Die_d6>("d6")},
        {"Prefabs/d10", templateOf<Die_d10>("d10")},
    };
    const auto found = templates.find(resource);
    return found != templates.end() ? &found->second : nullptr;
}

const DieMaterial* dieMaterial(const std::string& resource) {
    static const std::map<std::string, DieMaterial> materials = {
        {"Materials/d6/d6-red-dots", {Color::rgb(0xd8202e), Color::rgb(0xfff6e0)}},
        {"Materials/d6/d6-white-dots", {Color::rgb(0xf4f1ea), Color::rgb(0x2a0e4a)}},
        {"Materials/d6/d6-gold-dots", {Color::rgb(0xf2b632), Color::rgb(0x2a0e4a)}},
        {"Materials/d10/d10-red-dots", {Color::rgb(0xd8202e), Color::rgb(0xfff6e0)}},
        {"Materials/d10/d10-purple-dots", {Color::rgb(0x7a2ad0), Color::rgb(0xffd45a)}},
    };
    const auto found = materials.find(resource);
    return found != materials.end() ? &found->second : nullptr;
}

}  // namespace dice
