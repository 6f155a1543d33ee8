/*
 * Drives lights and sprite looks from public fields. LightControl works in two halves that share
 * those fields: gui writes the slider values into them and perFrame copies them to the light.
 * StrobeLight runs as an endless routine, and RandomLook chooses once at the start.
 */
#include <algorithm>

#include "behaviours/behaviours.h"
#include "platform/core/random.h"
#include "platform/core/services.h"
#include "platform/gui/gui.h"

namespace behaviours {

using platform::Color;
using platform::Light;

void StrobeLight::started() { startRoutine(Flicker()); }

platform::Routine StrobeLight::Flicker() {
    Light* light = node().get<Light>();
    // With no light the routine ends at once. The pointer is fetched only here and used for the
    // rest of the loop.
    if (light == nullptr) co_return;
    while (true) {
        light->enabled = false;
        co_await platform::seconds(time);
        light->enabled = true;
        co_await platform::seconds(time);
    }
}

// Each unit step moves one channel while the other two hold, and neighbouring steps meet at the
// same colour: 1.5 gives {0.5, 1, 0}, and 2 gives pure green from either side.
Color wheelColour(float c) {
    if (c <= 1) return {1, c, 0, 1};
    if (c <= 2) return {2 - c, 1, 0, 1};
    if (c <= 3) return {0, 1, c - 2, 1};
    if (c <= 4) return {0, 4 - c, 1, 1};
    return {c - 4, 0, 1, 1};
}

void LightControl::perFrame() {
    Light* light = node().get<Light>();
    if (light == nullptr) return;
    light->color = wheelColour(light_color);
    light->intensity = light_intensity;
    if (light->kind == Light::Kind::Spot) light->spotAngle = light_spotangle;
}

void LightControl::gui() {
    Light* light = node().get<Light>();
    if (light == nullptr) return;
    platform::Gui& gui = *services().gui;
    gui.beginCanvas({480, 800}, {});
    light_intensity = gui.horizontalSlider({50, 25, 100, 30}, light_intensity, 0, 1);
    light_color = gui.horizontalSlider({50, 75, 100, 30}, light_color, 0, 5);
    if (light->kind == Light::Kind::Spot)
        light_spotangle = gui.horizontalSlider({50, 125, 100, 30}, light_spotangle, 20, 50);
    gui.endCanvas();
}

void RandomLook::started() {
    platform::SpriteView* view = node().get<platform::SpriteView>();
    if (view == nullptr) return;
    platform::Random& random = *services().random;
    const auto pick = [&](std::size_t count) {
        // The upper bound is the last index: three entries give 0 to 2. An empty list has no valid
        // index, so callers test for that first.
        return static_cast<std::size_t>(random.rangeInt(0, static_cast<int>(count) - 1));
    };
    if (randommaterial && !materials.empty()) view->sprite = materials[pick(materials.size())];
    // Comes after the material, because assigning a whole sprite would overwrite the art chosen
    // here.
    if (randomtexture && !textures.empty()) view->sprite.art = textures[pick(textures.size())];
    if (randomcolor)
        view->color = colors.empty() ? Color{random.value01(), random.value01(), random.value01(), 1}
                                     : colors[pick(colors.size())];
}

}  // namespace behaviours
