#pragma once
// The horses and the track: each horse runs to the right along its own lane at a speed that
// drifts towards a new random target every few seconds, and reports how much of the course it
// has covered; the track lays its tiles end to end.
#include <optional>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/render/canvas.h"
#include "race/rules/race_rules.h"
#include "race/rules/sphere2.h"

namespace platform {
class FrameAnimation;
}

namespace race {

class Game;

// Lays its children (the tiles) edge to edge from the first one's position when the scene starts.
class TrackManager : public platform::Behaviour {
public:
    float trackWidth = 0;
    float TrackWidth() const { return trackWidth; }
    void started() override;
};

class Horse : public platform::Behaviour {
public:
    platform::Color MinimapColor = platform::Color::white();
    float Velocity = 0;
    float AnimationSpeedDelta = 0.5f;
    int Place = kUnplaced;
    std::string Name;
    glm::vec3 newPos{0.0f};
    platform::FrameAnimation* animator = nullptr;
    Game* game = nullptr;
    Sphere2 collisionSphere;
    TrackManager* trackManager = nullptr;
    float trackCompletionPercentage = 0;
    float newVelocity = 0;
    // The moment of game time, in seconds, at which the horse's circle reached the finish line:
    // what tells apart horses that cross it in the same frame.
    double finishedAt = kNotFinished;

    float TrackCompletionPercentage() const { return trackCompletionPercentage; }
    // Forever: a new speed target, held for a random time.
    platform::Routine velocityRandomizer();

    void started() override;
    void perFrame() override;
    // False once the horse has reached the end of the track: it stands still from then on.
    bool stepping() const { return stepping_; }

private:
    // The markers and the track's end, read on the first step (the track lays itself out as the
    // scene starts).
    const Course& course();
    std::optional<Course> course_;
    bool stepping_ = true;
};

}  // namespace race
