#include "race/rules/race_rules.h"

#include <cmath>

namespace race {

int CheckMiltiplier(int place, bool isBetGame) {
    switch (place) {
        case 1:
            return 10;
        case 2:
            return 5;
        case 3:
            return 2;
        default:
            return isBetGame ? 0 : 1;
    }
}

std::string getOrdinalSuffix(int num) {
    const std::string text = std::to_string(num);
    auto endsWith = [&text](std::string_view tail) {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (endsWith("11") || endsWith("12") || endsWith("13")) return "th";
    if (endsWith("1")) return "st";
    if (endsWith("2")) return "nd";
    if (endsWith("3")) return "rd";
    return "th";
}

std::string resultLine(int place, const std::string& name) {
    return std::to_string(place) + getOrdinalSuffix(place) + " " + name;
}

int runRace(const RaceSetup& setup, int backed, platform::Random& random) {
    // The horses side by side in plain arrays, so one frame's steps of the six run together.
    std::array<Stride, kHorses> strides{};
    std::array<float, kHorses> targets{}, completions{};
    std::array<int, kHorses> places{};
    std::array<std::int64_t, kHorses> targetUntil{};
    auto holdMicros = [&random] {
        return static_cast<std::int64_t>(std::llround(drawHoldSeconds(random) * 1e6));
    };
    for (std::size_t h = 0; h < kHorses; ++h) {
        strides[h] = {setup.startVelocity[h], setup.startX[h], true};
        targets[h] = drawSpeedTarget(random);
        targetUntil[h] = holdMicros();
        completions[h] = completionAt(strides[h].x, setup.radius, setup.course);
        places[h] = kUnplaced;
    }
    // Local copies: the arrays' stores cannot alias them, so they stay in registers.
    const Course course = setup.course;
    const float radius = setup.radius;
    std::vector<std::uint8_t> order{0, 1, 2, 3, 4, 5};
    auto placeOf = [&places](std::uint8_t h) -> int& { return places[h]; };
    auto completionOf = [&completions](std::uint8_t h) { return completions[h]; };
    constexpr float kFrameSeconds = static_cast<float>(kFrameMicros) / 1e6f;
    const float watchFrom = course.finishX - radius - 1.0f;
    int nextPlace = 1;
    // Every target is at least kSlowestTarget, so a race of this many frames has long been over;
    // the bound only keeps a broken setup from running forever.
    constexpr int kMostFrames = 60 * 60 * 10;
    std::int64_t now = 0;
    // The first frame on which a horse's target is due to change.
    std::int64_t nextChange = *std::min_element(targetUntil.begin(), targetUntil.end());
    for (int frame = 0; frame < kMostFrames; ++frame) {
        now += kFrameMicros;
        bool anyFinished = false;
        for (std::size_t h = 0; h < kHorses; ++h) {
            if (!strides[h].running) continue;
            stepStride(strides[h], targets[h], kFrameSeconds, course);
            // A horse a whole unit short of the line has not covered the course: its share is
            // worked out (a division, the dearest part of the step) only from there on.
            if (strides[h].x < watchFrom) continue;
            completions[h] = completionAt(strides[h].x, radius, course);
            anyFinished |= completions[h] >= 1.0f;
        }
        if (anyFinished) {
            placeFinishers(order, nextPlace, completionOf, placeOf,
                           [&](std::uint8_t) { sortByPlace(order, placeOf); });
            if (const int place = places[static_cast<std::size_t>(backed)]; place != kUnplaced) return place;
        }
        if (now < nextChange) continue;
        nextChange = std::numeric_limits<std::int64_t>::max();
        for (std::size_t h = 0; h < kHorses; ++h) {
            if (now >= targetUntil[h]) {
                targets[h] = drawSpeedTarget(random);
                targetUntil[h] = now + holdMicros();
            }
            nextChange = std::min(nextChange, targetUntil[h]);
        }
    }
    return kUnplaced;
}

}  // namespace race
