/*
 * Holds three independent behaviours: one moves the camera after the backed horse, one hangs
 * captions on the finish line and one scales the background to the view. They reach other nodes
 * through the world, by tag or by walking it. The camera works frame by frame until it switches
 * itself off at the finish, while the other two do their work in a single callback.
 */
#include "race/race_behaviours.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/render/components.h"
#include "race/game.h"
#include "race/horse.h"
#include "race/rules/race_rules.h"

namespace race {

void CameraFollowHorse::perFrame() {
    const float dt = frameTime();
    // A frame of no length gives no speed to follow with (and would divide by zero).
    if (!enabled || !HorseTransform || !(dt > 0)) return;
    tmpVec = node().position();
    const float horseX = HorseTransform->position().x;
    if (startFollowing) {
        maxSpeedChange = 0.3f * cameraSpeed;
        // This is the speed that would reach the horse within this frame, less the current speed,
        // capped at 30 percent of the current speed. At speed 5 with 9 needed, the change of 4 is
        // cut to 1.5, giving 6.5.
        float change = (horseX - tmpVec.x) / dt - cameraSpeed;
        if (std::abs(change) > maxSpeedChange) change = std::copysign(maxSpeedChange, change);
        currentSpeedChange = change;
        cameraSpeed += change;
        tmpVec.x += cameraSpeed * dt;
    } else if (horseX >= tmpVec.x) {
        startFollowing = true;
        // Until the horse draws level the camera waits; from the next frame on it follows by
        // speed.
        tmpVec.x = horseX;
    }
    if (const platform::Node* finish = world().findTagged("FinishLine"); finish != nullptr) {
        // Stops exactly on the line, and perFrame does nothing more unless enabled is set again.
        if (tmpVec.x >= finish->position().x) {
            tmpVec.x = finish->position().x;
            enabled = false;
        }
    }
    node().setPosition(tmpVec);
}

void FinishText::started() {
    world().forEachNode([this](platform::Node& n) {
        if (game == nullptr) game = n.get<Game>();
        if (horse == nullptr) horse = n.get<Horse>();
    });
    if (game == nullptr) {
        platform::log::line("Prazna");
        return;
    }
    // A horse not placed yet has no place to show: it would read "2147483647th".
    const std::string caption =
        horse == nullptr || horse->Place == kUnplaced
            ? std::string()
            : std::to_string(horse->Place) + Game::getOrdinalSuffix(horse->Place) + horse->Name;
    if (!prefabsFinisText) return;
    for (int i = 0; i < kHorses; ++i) {
        platform::Node& copy = world().createFrom(prefabsFinisText);
        copy.setParent(&node(), false);
        copy.localPosition = glm::vec3(0, -copySpacing * static_cast<float>(i), 0);
        if (platform::Node* words = copy.findChild("Textfinis")) platform::setText(words, caption);
    }
}

void FitToCamera::created() {
    const platform::Node* cameraNode = world().findTagged("MainCamera");
    const platform::Camera* camera = cameraNode != nullptr ? cameraNode->get<platform::Camera>() : nullptr;
    if (BgSprite == nullptr || camera == nullptr) return;
    const glm::vec2 size = BgSprite->sprite.size;
    if (!(size.x > 0 && size.y > 0)) return;
    const float o = camera->halfHeight;
    const float aspect = camera->viewAspect(*services().display);
    // The larger ratio covers the view both ways, at the price of some overhang.
    const float s = std::max((2 * o * aspect) / size.x, 2 * o / size.y);
    const glm::vec3 eye = cameraNode->position();
    node().localScale = glm::vec3(s, s, 1);
    // Lines up the left edges, so any extra width hangs over on the right. A sprite 8.4 by 14 in a
    // view 7 by 14 keeps scale 1 and moves 4.2 - 3.5 = 0.7 to the right.
    node().setPosition({eye.x + s * size.x / 2 - o * aspect, eye.y, eye.z});
}

}  // namespace race
