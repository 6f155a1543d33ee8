/*
 * Lays the track's tiles out and moves each horse along it. A routine draws speed targets while
 * the per-frame step updates the actual speed, position and share of the course covered, on a
 * course read from the scene once and then kept. When that share first reaches 1, the crossing is
 * timed within the frame.
 */
#include "race/horse.h"

#include "platform/core/random.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/render/components.h"
#include "race/game.h"

namespace race {

void TrackManager::started() {
    trackWidth = 0;
    const auto& tiles = node().children();
    if (tiles.empty()) return;
    glm::vec2 p(tiles.front()->localPosition);
    for (platform::Node* tile : tiles) {
        // Each tile is placed one sprite width after the last, so equal tiles of width 4 starting
        // at 2 sit at 2, 6 and 10.
        tile->localPosition = glm::vec3(p, 0.0f);
        const auto* sprite = tile->get<platform::SpriteView>();
        const float w = sprite != nullptr ? sprite->sprite.size.x : 0.0f;
        p.x += w;
        trackWidth += w;
    }
}

void Horse::started() {
    newPos = node().position();
    animator = node().get<platform::FrameAnimation>();
    // Standing at the start until the race moves it.
    if (animator != nullptr) animator->speed = Velocity * AnimationSpeedDelta;
    startRoutine(velocityRandomizer());
}

platform::Routine Horse::velocityRandomizer() {
    platform::Random& random = *services().random;
    for (;;) {
        newVelocity = drawSpeedTarget(random);
        co_await platform::seconds(drawHoldSeconds(random));
    }
}

const Course& Horse::course() {
    if (course_) return *course_;
    Course& c = course_.emplace();
    if (const platform::Node* start = world().findTagged("StartLine")) c.startX = start->position().x;
    if (const platform::Node* finish = world().findTagged("FinishLine")) c.finishX = finish->position().x;
    const float parentScale = node().parent() != nullptr ? node().parent()->worldScale().x : 1.0f;
    // This is a width used as a position, so it marks the track's end only while the track's left
    // edge is at world x 0.
    c.endX = (trackManager != nullptr ? trackManager->TrackWidth() : 0.0f) * parentScale;
    return c;
}

void Horse::perFrame() {
    if (!stepping_ || game == nullptr || !game->IsStarted) return;
    const Course& c = course();
    const float xBefore = newPos.x;
    Stride stride{Velocity, newPos.x, true};
    stepStride(stride, newVelocity, frameTime(), c);
    Velocity = stride.velocity;
    newPos.x = stride.x;
    node().setPosition(newPos);
    // The rest of this frame still runs, so the last step also updates the circle and the
    // completion.
    if (!stride.running) stepping_ = false;
    collisionSphere.Center = glm::vec2(newPos);
    if (animator != nullptr) animator->speed = Velocity * AnimationSpeedDelta;
    trackCompletionPercentage = completionAt(newPos.x, collisionSphere.Radius, c);
    if (trackCompletionPercentage >= 1.0f && finishedAt == kNotFinished) {
        const double frameEnd = static_cast<double>(world().gameMicros()) / 1e6;
        const double share = finishShare(xBefore, newPos.x, collisionSphere.Radius, c);
        // A frame of 0.02 s ending at 10 s with a share of 0.25 gives 10 - 0.75 * 0.02 = 9.985 s.
        finishedAt = frameEnd - (1.0 - share) * frameTime();
    }
}

}  // namespace race
