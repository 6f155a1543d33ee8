// The race's rules as plain code: the circle, the speeds, the course, the places and the pay.
#include "race/rules/race_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "race/rules/race_data.h"
#include "race/rules/sphere2.h"

using namespace race;

namespace {

// The edge is at a distance equal to the radius: (1, 3) is exactly 2 from the centre. Two circles
// touch when their centres are as far apart as both radii together, here 3 = 2 + 1. The signed
// distance is measured from the edge: (4, 5) is 5 from the centre, so 5 - 2 = 3, and the centre
// itself gives -2.
TEST(Sphere2, ContainsIntersectsAndMeasuresDistance) {
    const Sphere2 circle({1, 1}, 2);
    EXPECT_TRUE(circle.IsInside({1, 3})) << "the edge is inside";
    EXPECT_FALSE(circle.IsInside({3.1f, 1}));
    EXPECT_TRUE(circle.IsIntersectsAnotherSphere(Sphere2({4, 1}, 1))) << "touching circles intersect";
    EXPECT_FALSE(circle.IsIntersectsAnotherSphere(Sphere2({4.1f, 1}, 1)));
    EXPECT_FLOAT_EQ(circle.SignedDistance({4, 5}), 3);
    EXPECT_FLOAT_EQ(circle.SignedDistance({1, 1}), -2);
}

TEST(Sphere2, ASegmentMeetsTheCircleWhereItFirstCrossesTheEdge) {
    const Sphere2 circle({0, 0}, 1);
    // The point expected in ip is at. A miss is reported as (-1000, -1000, 0), and a segment that
    // lies inside misses too, because only crossings of the edge count.
    struct Case {
        const char* what;
        glm::vec2 p1, p2;
        bool hits;
        glm::vec3 at;
    };
    const Case cases[] = {
        {"through the middle: the near edge", {-3, 0}, {3, 0}, true, {-1, 0, 0}},
        {"from inside out: the far edge", {0, 0}, {3, 0}, true, {1, 0, 0}},
        {"wholly inside", {-0.5f, 0}, {0.5f, 0}, false, {-1000, -1000, 0}},
        {"passing beside", {-3, 2}, {3, 2}, false, {-1000, -1000, 0}},
        {"stopping short", {-3, 0}, {-2, 0}, false, {-1000, -1000, 0}},
        {"a point", {5, 5}, {5, 5}, false, {-1000, -1000, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts with values that no case expects, so a call that leaves ip unwritten fails.
        glm::vec3 ip{7, 7, 7};
        EXPECT_EQ(circle.IsLineIntersects(c.p1, c.p2, ip), c.hits);
        EXPECT_NEAR(ip.x, c.at.x, 1e-5f);
        EXPECT_NEAR(ip.y, c.at.y, 1e-5f);
        EXPECT_EQ(ip.z, 0);
    }
}

TEST(Sphere2, TheClosestSurfacePointIsOnTheEdgeAndTheCentreGetsTheTop) {
    const Sphere2 circle({2, 0}, 1);
    glm::vec2 ret;
    float sign = 0;
    circle.ClosestSurfacePoint({5, 0}, ret, sign);
    EXPECT_NEAR(ret.x, 3, 1e-6f);
    EXPECT_NEAR(ret.y, 0, 1e-6f);
    EXPECT_EQ(sign, 1);
    circle.ClosestSurfacePoint({2.5f, 0}, ret, sign);
    EXPECT_NEAR(ret.x, 3, 1e-6f);
    EXPECT_EQ(sign, -1);
    // So near the centre there is no usable direction outwards, and the top of the circle, (2, 1),
    // is returned exactly, with the sign for inside.
    circle.ClosestSurfacePoint({2, 0.000001f}, ret, sign);
    EXPECT_EQ(ret, glm::vec2(2, 1));
    EXPECT_EQ(sign, -1);
}

TEST(Sphere2, TheOutlineIsFifteenSegmentsClockwiseFromTheTop) {
    Sphere2 circle({1, 2}, 2);
    const std::vector<glm::vec3> points = circle.Draw();
    ASSERT_EQ(points.size(), 30u);
    EXPECT_NEAR(points[0].x, 1, 1e-5f);
    EXPECT_NEAR(points[0].y, 4, 1e-5f);
    EXPECT_EQ(points[0].z, 0.5f);
    EXPECT_GT(points[1].x, 1) << "the second point is to the right of the top: clockwise";
    // Each pair of points is one segment, 15 pairs in all, and the end of one must equal the start
    // of the next. The last segment has no successor, hence the bound on i + 2.
    for (std::size_t i = 0; i + 2 < points.size(); i += 2)
        EXPECT_EQ(points[i + 1], points[i + 2]) << "joined";
    EXPECT_NEAR(glm::distance(glm::vec2(points.back()), glm::vec2(1, 2)), 2, 1e-5f);
}

TEST(Pay, PlacesPayTenFiveTwoThenTheStakeOrNothingInABetGame) {
    const int normal[] = {10, 5, 2, 1, 1, 1};
    const int betGame[] = {10, 5, 2, 0, 0, 0};
    for (int place = 1; place <= 6; ++place) {
        EXPECT_EQ(CheckMiltiplier(place, false), normal[place - 1]) << place;
        EXPECT_EQ(CheckMiltiplier(place, true), betGame[place - 1]) << place;
    }
    // A horse without a place is paid like the last three: its stake back.
    EXPECT_EQ(CheckMiltiplier(kUnplaced, false), 1);
}

TEST(Pay, OrdinalSuffixesFollowTheLastDigitsOfTheNumber) {
    // 11 to 13 take th although 21 to 23 do not, and 111 shows that the last two digits decide
    // this, not the whole number. The largest int ends in 47 and so takes th.
    const std::pair<int, const char*> cases[] = {
        {1, "st"},  {2, "nd"},  {3, "rd"},  {4, "th"},   {11, "th"}, {12, "th"},        {13, "th"},
        {21, "st"}, {22, "nd"}, {23, "rd"}, {111, "th"}, {0, "th"},  {2147483647, "th"}};
    for (const auto& [num, suffix] : cases) EXPECT_EQ(getOrdinalSuffix(num), suffix) << num;
    EXPECT_EQ(resultLine(1, "Blue Comet"), "1st Blue Comet");
}

TEST(Motion, SpeedTargetsAndHoldsStayInTheirRanges) {
    platform::Random random(3);
    float lowest = 99, highest = 0;
    for (int i = 0; i < 20000; ++i) {
        const float target = drawSpeedTarget(random), hold = drawHoldSeconds(random);
        ASSERT_GE(target, 1.75f);
        ASSERT_LE(target, 4.0f);
        ASSERT_GE(hold, 1.15f);
        ASSERT_LE(hold, 3.25f);
        lowest = std::min(lowest, target);
        highest = std::max(highest, target);
    }
    // Of 20000 draws some must fall near each end, or the range in use is narrower than 1.75 to 4.
    EXPECT_LT(lowest, 1.8f);
    EXPECT_GT(highest, 3.95f);
}

TEST(Motion, AHorsesSpeedClosesOnItsTargetWithoutOvershootingAndItStopsAtTheEnd) {
    const Course course{0, 30, 40};
    for (const float target : {1.75f, 4.0f}) {
        Stride stride{3.0f, 0, true};
        float gap = std::abs(target - stride.velocity);
        // 600 frames are ten seconds. At no more than 4 a second, starting from 3, the horse
        // covers less than the 40 of the track, so its end does not stop it.
        for (int frame = 0; frame < 600; ++frame) {
            stepStride(stride, target, 1.0f / 60, course);
            const float now = std::abs(target - stride.velocity);
            ASSERT_LE(now, gap) << "frame " << frame;
            // The speed starts at 3, so it must stay above 1.75 when falling and may not exceed 4
            // when rising.
            ASSERT_EQ(stride.velocity > target, 3.0f > target) << "never past the target";
            gap = now;
        }
        EXPECT_LT(gap, 0.1f) << "ten seconds of a two-second drift";
    }
    // One frame at 4 covers about 0.067, which takes 39.95 past the end at 40.
    Stride stride{4.0f, 39.95f, true};
    stepStride(stride, 4.0f, 1.0f / 60, course);
    EXPECT_FALSE(stride.running) << "x " << stride.x << " reached the end of the track";
    // A frame of absurd length moves the speed to the target at most.
    Stride jump{2.0f, 0, true};
    stepStride(jump, 4.0f, 5.0f, course);
    EXPECT_EQ(jump.velocity, 4.0f);
}

TEST(Motion, CompletionIsTheCoveredShareClampedToTheCourse) {
    const Course course{2, 12, 20};
    EXPECT_EQ(completionAt(12, 0, course), 1.0f) << "exactly on the finish line";
    EXPECT_EQ(completionAt(11.5f, 0.5f, course), 1.0f) << "the circle's front edge counts";
    // The course runs from 2 to 12 on a track that ends at 20, so 7 is (7 - 2) / 10 = 0.5.
    EXPECT_FLOAT_EQ(completionAt(7, 0, course), 0.5f);
    EXPECT_EQ(completionAt(-5, 0.5f, course), 0.0f) << "behind the start";
    EXPECT_EQ(completionAt(18, 0, course), 1.0f) << "past the finish";
}

// Horses by index with what they have covered and when they reached the line; the walk places
// them as the scene's does.
struct Field {
    std::vector<int> order{0, 1, 2, 3, 4, 5};
    std::array<float, kHorses> completion{};
    // Written out in full because an empty initialiser would give 0, which reads as a finish at
    // time 0.
    std::array<double, kHorses> finishedAt{kNotFinished, kNotFinished, kNotFinished,
                                           kNotFinished, kNotFinished, kNotFinished};
    std::array<int, kHorses> place{kUnplaced, kUnplaced, kUnplaced, kUnplaced, kUnplaced, kUnplaced};
    int next = 1;
    std::vector<int> placedNow;

    // Both values are needed: a completion of 1 marks the horse as finished, and the time orders
    // it among the others that finish in the same frame.
    void finish(int horse, double at) {
        completion[static_cast<std::size_t>(horse)] = 1;
        finishedAt[static_cast<std::size_t>(horse)] = at;
    }
    void frame() {
        placedNow.clear();
        placeFinishers(
            order, next, [this](int h) { return completion[static_cast<std::size_t>(h)]; },
            [this](int h) -> int& { return place[static_cast<std::size_t>(h)]; },
            [this](int h) { return finishedAt[static_cast<std::size_t>(h)]; },
            [this](int h) {
                placedNow.push_back(h);
                // The board is sorted again after each placing, while placeFinishers is still at
                // work with the same order, so the walk must bear its list changing under it.
                sortByPlace(order, [this](int i) { return place[static_cast<std::size_t>(i)]; });
            });
    }
};

TEST(Places, HorsesThatFinishInOneFrameArePlacedByWhenEachReachedTheLineNotByTheirButton) {
    Field field;
    field.finish(4, 0.50);
    field.frame();
    EXPECT_EQ(field.place[4], 1);
    EXPECT_EQ(field.order, (std::vector<int>{4, 0, 1, 2, 3, 5})) << "the placed horse is sorted to the front";
    // The walk meets horse 1 first, but horse 5 reached the line earlier in the frame.
    field.finish(1, 0.517);
    field.finish(5, 0.512);
    field.frame();
    EXPECT_EQ(field.placedNow, (std::vector<int>{5, 1}));
    EXPECT_EQ(field.place[5], 2);
    EXPECT_EQ(field.place[1], 3);
    field.frame();
    EXPECT_TRUE(field.placedNow.empty()) << "a placed horse keeps its place";
    // Horses 2 and 3 reached it at the same moment: they keep the board's order.
    field.finish(0, 0.60);
    field.finish(3, 0.59);
    field.finish(2, 0.59);
    field.frame();
    // 2 and 3 share 0.59 and stay in board order although 3 was entered first; 0 follows at 0.60.
    EXPECT_EQ(field.placedNow, (std::vector<int>{2, 3, 0}));
    EXPECT_EQ(field.next, 7);
    EXPECT_EQ(field.order, (std::vector<int>{4, 5, 1, 2, 3, 0}));
}

TEST(Places, TheMomentWithinAStepIsWhereTheHorsesPathMeetsTheLine) {
    // The line is reached when the circle's front edge, 0.5 ahead of x, is at 10.
    const Course course{0, 10, 20};
    struct Case {
        const char* what;
        float before, after;
        double share;
    };
    // The line is met at x = 9.5. From 9.25 to 10.25 that is 0.25 / 1 of the step. A horse already
    // over it gives 0, and one that stands still has no step length to divide by.
    const Case cases[] = {
        {"half way through the step", 9.0f, 10.0f, 0.5},
        {"a quarter of the way", 9.25f, 10.25f, 0.25},
        {"on the line as the step starts", 9.5f, 9.6f, 0.0},
        {"on the line as it ends", 9.4f, 9.5f, 1.0},
        {"already over it", 9.6f, 9.7f, 0.0},
        {"standing still", 9.7f, 9.7f, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(finishShare(c.before, c.after, 0.5f, course), c.share, 1e-6) << c.what;
}

TEST(Races, ARaceOnTheAuthoredDataPlacesTheBackedHorseAndReplaysFromItsSeed) {
    std::string error;
    const auto data = loadRaceData(std::string(ZORVELLA_SOURCE_ASSETS) + "/" + kDataFile, error);
    ASSERT_TRUE(data) << error;
    std::set<int> places;
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        // Two generators with one seed: the second race must draw the same numbers and end in the
        // same place.
        platform::Random a(seed), b(seed);
        const int place = runRace(data->setup(), static_cast<int>(seed % kHorses), a);
        ASSERT_GE(place, 1);
        ASSERT_LE(place, kHorses);
        EXPECT_EQ(runRace(data->setup(), static_cast<int>(seed % kHorses), b), place) << "seed " << seed;
        places.insert(place);
    }
    EXPECT_EQ(places.size(), 6u) << "every place happens";
}

}  // namespace
