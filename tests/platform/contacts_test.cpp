// The flat contact space: an area reports what starts and stops overlapping it as the game places
// bodies; solids never report each other, nor do two bodies that are both fixed or placed.
#include "platform/physics2d/contacts.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using platform::BodyKind;
using platform::Touch;

std::array<glm::vec2, 4> square(float half) {
    return {glm::vec2{-half, -half}, glm::vec2{half, -half}, glm::vec2{half, half}, glm::vec2{-half, half}};
}

TEST(ContactSpace, AnAreaReportsTheStartAndEndOfEachOverlapAsBodiesArePlaced) {
    auto space = platform::makeContactSpace();
    const auto pointer = space->addBody(BodyKind::loose, {0, 0}, 0);
    space->addPolygon(pointer, square(0.1f), true, 1);
    const auto wheel = space->addBody(BodyKind::placed, {5, 0}, 0);
    space->addPolygon(wheel, square(0.5f), true, 2);
    space->addCircle(wheel, {0, 1}, 0.1f, false, 3);
    space->step(1.0f / 60);
    EXPECT_TRUE(space->takeTouches().empty());

    space->place(wheel, {0.2f, 0}, 0);
    space->step(1.0f / 60);
    auto touches = space->takeTouches();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_TRUE(touches[0].involves(1));
    EXPECT_EQ(touches[0].other(1), 2u);
    EXPECT_TRUE(touches[0].began);

    // Turned a quarter about its centre, the wheel brings its peg over the pointer and its area off it.
    space->place(wheel, {-1.0f, 0}, -1.5707964f);
    space->step(1.0f / 60);
    touches = space->takeTouches();
    ASSERT_EQ(touches.size(), 2u);
    for (const Touch& touch : touches) {
        EXPECT_TRUE(touch.involves(1));
        EXPECT_EQ(touch.began, touch.other(1) == 3u) << touch.other(1);
    }
    // The pointer stays where it was placed, whatever it touched.
    space->step(1.0f);
    EXPECT_TRUE(space->takeTouches().empty());
}

TEST(ContactSpace, SolidsAndBodiesThatAreNotLooseNeverReportEachOther) {
    auto space = platform::makeContactSpace();
    const auto loose = space->addBody(BodyKind::loose, {0, 0}, 0);
    space->addCircle(loose, {0, 0}, 0.5f, false, 1);
    const auto placed = space->addBody(BodyKind::placed, {0, 0}, 0);
    space->addCircle(placed, {0, 0}, 0.5f, false, 2);
    space->addPolygon(placed, square(0.5f), true, 3);
    const auto fixed = space->addBody(BodyKind::fixed, {0, 0}, 0);
    space->addPolygon(fixed, square(0.5f), true, 4);
    space->step(1.0f / 60);
    const auto touches = space->takeTouches();
    // The loose solid meets the two areas; it never meets the other solid, nor do the placed and
    // fixed bodies meet each other.
    ASSERT_EQ(touches.size(), 2u);
    for (const Touch& touch : touches) {
        EXPECT_TRUE(touch.involves(1));
        EXPECT_NE(touch.other(1), 2u);
    }
}

}  // namespace
