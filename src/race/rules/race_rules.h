#pragma once
// The race's rules as plain code: how a horse's speed drifts and how it moves, how far along the
// course it is, the order in which finishers are placed, and what the backed horse's place pays.
// The scene's behaviours and the simulator call these same functions.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/random.h"

namespace race {

inline constexpr int kHorses = 6;
// A horse's place until it is placed.
inline constexpr int kUnplaced = std::numeric_limits<int>::max();
inline constexpr float kDefaultStake = 1000;

inline constexpr float kSlowestTarget = 1.75f, kFastestTarget = 4.0f;  // world units a second
inline constexpr float kShortestHold = 1.15f, kLongestHold = 3.25f;    // seconds

// The speed a horse drifts towards next, and how long it keeps that target.
inline float drawSpeedTarget(platform::Random& random) {
    return random.rangeFloat(kSlowestTarget, kFastestTarget);
}
inline float drawHoldSeconds(platform::Random& random) {
    return random.rangeFloat(kShortestHold, kLongestHold);
}

// The course along +x: the start and finish markers and where the track ends.
struct Course {
    float startX = 0;
    float finishX = 1;
    float endX = 1;  // the track's width times the x scale of the horses' parent
};

// The share of the course a horse has covered, 0..1; its circle's front edge counts.
inline float completionAt(float x, float radius, const Course& course) {
    const float length = course.finishX - course.startX;
    if (!(length > 0)) return x + radius >= course.finishX ? 1.0f : 0.0f;
    return std::clamp((radius + x - course.startX) / length, 0.0f, 1.0f);
}

// One horse's motion: its speed and x, and whether it still moves.
struct Stride {
    float velocity = 0;
    float x = 0;
    bool running = true;  // false once the horse reached the end of the track
};

// One frame of a running horse: the speed closes on the target by half the frame time's share,
// so it approaches it without overshooting, and the horse moves on at the new speed. A horse that
// reaches the end of the track stops for good after this step.
inline void stepStride(Stride& stride, float target, float frameTime, const Course& course) {
    const float t = std::clamp(frameTime * 0.5f, 0.0f, 1.0f);
    stride.velocity += (target - stride.velocity) * t;
    stride.x += stride.velocity * frameTime;
    if (stride.x >= course.endX) stride.running = false;
}

// What the backed horse's place pays, as a multiple of the stake. Outside the top three the stake
// comes back, except in a race staked with another game's coins.
int CheckMiltiplier(int place, bool isBetGame);
// "st", "nd", "rd" or "th" for the number's decimal text.
std::string getOrdinalSuffix(int num);
// "1st Name": the place, its suffix, a space and the name.
std::string resultLine(int place, const std::string& name);

// Orders the horses by place, placed first; horses of one place keep their order.
template <class Item, class PlaceOf>
void sortByPlace(std::vector<Item>& order, PlaceOf placeOf) {
    std::stable_sort(order.begin(), order.end(),
                     [&](const Item& a, const Item& b) { return placeOf(a) < placeOf(b); });
}

// The moment of a horse that has not reached the finish line yet.
inline constexpr double kNotFinished = std::numeric_limits<double>::infinity();

// Where within a step from xBefore to xAfter the horse's circle reached the finish line, as the
// share of the step run by then (0 at its start, 1 at its end). A step runs at one speed, so the
// horse's path through it is a straight line between the two positions.
inline double finishShare(float xBefore, float xAfter, float radius, const Course& course) {
    const double run = static_cast<double>(xAfter) - xBefore;
    if (!(run > 0)) return 0;
    const double toLine = static_cast<double>(course.finishX) - radius - xBefore;
    return std::clamp(toLine / run, 0.0, 1.0);
}

// One frame's placing: each horse that has covered the course and has no place yet takes the
// next one, the earliest to reach the line first. Horses that cross in the same frame are told
// apart by the moment each reached it within the frame (finishedAtOf), so neither the order of
// the buttons nor the frame rate favours one; exact ties keep the order's. onPlaced(horse) runs
// after each placing and may re-sort the order (the scene's results routine does).
template <class Item, class CompletionOf, class PlaceOf, class FinishedAtOf, class OnPlaced>
void placeFinishers(std::vector<Item>& order, int& nextPlace, CompletionOf completionOf, PlaceOf placeOf,
                    FinishedAtOf finishedAtOf, OnPlaced onPlaced) {
    for (;;) {
        Item* earliest = nullptr;
        for (Item& horse : order) {
            if (completionOf(horse) < 1.0f || placeOf(horse) != kUnplaced) continue;
            if (earliest == nullptr || finishedAtOf(horse) < finishedAtOf(*earliest)) earliest = &horse;
        }
        if (earliest == nullptr) return;
        Item horse = *earliest;
        placeOf(horse) = nextPlace++;
        onPlaced(horse);
    }
}

// [SECTION] whole races, for the simulator

// What a race is made of: where each horse stands and how fast it starts, its circle's radius,
// and the course. The scene's data gives the same numbers.
struct RaceSetup {
    std::array<float, kHorses> startX{};
    std::array<float, kHorses> startVelocity{};
    float radius = 0;
    Course course;
};

// The frame the simulated race steps by unless told otherwise: the headless game's 60 frames a second.
inline constexpr std::int64_t kFrameMicros = 16'667;

// Plays one race from the press of the button that backs the horse, frame by frame as the scene
// does (every horse steps, then finishers are placed, then speed targets that are due change),
// until that horse is placed; returns its place (1..6), or kUnplaced if it never finishes.
int runRace(const RaceSetup& setup, int backed, platform::Random& random,
            std::int64_t frameMicros = kFrameMicros);

}  // namespace race
