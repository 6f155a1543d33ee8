// The engine's 3D rigid bodies: falling onto a fixed floor, waiting outside the simulation,
// handles that notice removal, and ray casts against one body alone.
#include "platform/physics/rigid_bodies.h"

#include <gtest/gtest.h>

namespace {

using platform::BodyShape;
using platform::RigidWorld;

TEST(RigidBodies, ABoxFallsOntoTheFloorAndRestsThereWhileADisabledOneWaitsInTheAir) {
    RigidWorld world;
    world.setGravity({0, -60, 0});
    // Mass 0 keeps the floor fixed. Its top is at -1 + 1 = 0, so the falling box, half a unit from
    // centre to underside, comes to rest at y = 0.5.
    world.add(BodyShape::box({10, 1, 10}), {.mass = 0, .position = {0, -1, 0}});
    const auto falling = world.add(BodyShape::box({0.5f, 0.5f, 0.5f}), {.mass = 1, .position = {0, 5, 0}});
    const auto waiting =
        world.add(BodyShape::box({0.5f, 0.5f, 0.5f}), {.mass = 1, .position = {3, 5, 0}}, /*enabled=*/false);
    for (int i = 0; i < 240; ++i) world.step(1.0f / 60.0f);
    EXPECT_NEAR(world.position(falling).y, 0.5f, 0.05f) << "on the floor, not through it";
    EXPECT_LT(glm::length(world.velocity(falling)), 0.1f);
    // Compared exactly, because a disabled body must not be touched by any of the 240 steps.
    EXPECT_EQ(world.position(waiting), glm::vec3(3, 5, 0));
    world.setEnabled(waiting, true);
    // Comes after enabling. One step of gravity takes 60 / 60 = 1 off the speed of 10 that the
    // impulse gives a mass of 1, so the box still rises.
    world.applyImpulse(waiting, {0, 10, 0});
    world.step(1.0f / 60.0f);
    EXPECT_GT(world.position(waiting).y, 5.0f);
}

TEST(RigidBodies, ARayMeetsOnlyTheBodyAskedAboutAndARemovedBodyIsGone) {
    RigidWorld world;
    const auto near = world.add(BodyShape::box({1, 1, 1}), {.mass = 1, .position = {0, 2, 0}});
    const auto far = world.add(BodyShape::box({1, 1, 1}), {.mass = 1, .position = {0, -2, 0}});
    // No step is run, so the bodies stay where they were put. Going down from y = 10, the ray
    // meets the near top at 2 + 1 = 3 and the far one at -2 + 1 = -1; a reach of 5 ends at y = 5,
    // above both.
    const platform::Ray down{{0, 10, 0}, {0, -1, 0}};
    const auto hitNear = world.castAgainst(near, down, 20);
    const auto hitFar = world.castAgainst(far, down, 20);
    ASSERT_TRUE(hitNear && hitFar);
    EXPECT_NEAR(hitNear->y, 3.0f, 0.05f);
    EXPECT_NEAR(hitFar->y, -1.0f, 0.05f) << "the body in between is not in the way";
    EXPECT_FALSE(world.castAgainst(far, down, 5)) << "out of reach";

    world.remove(far);
    EXPECT_FALSE(world.has(far));
    EXPECT_FALSE(world.castAgainst(far, down, 20));
    const auto reused = world.add(BodyShape::box({1, 1, 1}), {.mass = 1});
    EXPECT_FALSE(world.has(far)) << "a new body in the same slot is not the old one";
    EXPECT_TRUE(world.has(reused));
}

}  // namespace
