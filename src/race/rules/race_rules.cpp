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

int runRace(const RaceSetup& setup, int backed, platform::Random& random, std::int64_t frameMicros) {
    if (frameMicros <= 0) return kUnplaced;
    // The horses side by side in plain arrays, so one frame's steps of the six run together.
    std::array<Stride, kHorses> strides{};
    std::array<float, kHorses> targets{}, completions{};
    std::array<double, kHorses> finishedAt{};  // in microseconds of the race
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
        finishedAt[h] = kNotFinished;
        places[h] = kUnplaced;
    }
    // Local copies: the arrays' stores cannot alias them, so they stay in registers.
    const Course course = setup.course;
    const float radius = setup.radius;
    std::vector<std::uint8_t> order{0, 1, 2, 3, 4, 5};
    auto placeOf = [&places](std::uint8_t h) -> int& { return places[h]; };
    auto completionOf = [&completions](std::uint8_t h) { return completions[h]; };
    auto finishedAtOf = [&finishedAt](std::uint8_t h) { return finishedAt[h]; };
    const float frameSeconds = static_cast<float>(frameMicros) / 1e6f;
    const float watchFrom = course.finishX - radius - 1.0f;
    int nextPlace = 1;
    // Every target is at least kSlowestTarget, so a race this long has long been over; the bound
    // only keeps a broken setup from running forever.
    constexpr std::int64_t kLongestRaceMicros = 10LL * 60 * 1'000'000;
    // The first moment at which a horse's target is due to change.
    std::int64_t nextChange = *std::min_element(targetUntil.begin(), targetUntil.end());
    for (std::int64_t now = 0; now < kLongestRaceMicros;) {
        const std::int64_t frameStart = now;
        now += frameMicros;
        bool anyFinished = false;
        for (std::size_t h = 0; h < kHorses; ++h) {
            if (!strides[h].running) continue;
            const float xBefore = strides[h].x;
            stepStride(strides[h], targets[h], frameSeconds, course);
            // A horse a whole unit short of the line has not covered the course: its share is
            // worked out (a division, the dearest part of the step) only from there on.
            if (strides[h].x < watchFrom) continue;
            completions[h] = completionAt(strides[h].x, radius, course);
            if (completions[h] < 1.0f || finishedAt[h] != kNotFinished) continue;
            finishedAt[h] =
                static_cast<double>(frameStart) +
                finishShare(xBefore, strides[h].x, radius, course) * static_cast<double>(frameMicros);
            anyFinished = true;
        }
        if (anyFinished) {
            placeFinishers(order, nextPlace, completionOf, placeOf, finishedAtOf,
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
