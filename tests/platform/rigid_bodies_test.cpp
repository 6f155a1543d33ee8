// The engine's 3D rigid bodies: falling onto a fixed floor, waiting outside the simulation,
// handles that notice removal, ray casts against one body alone, and a cleared world that moves
// its next bodies as a new one would.
#include "platform/physics/rigid_bodies.h"

#include <gtest/gtest.h>

namespace {

using platform::BodyShape;
using platform::RigidWorld;

TEST(RigidBodies, ABoxFallsOntoTheFloorAndRestsThereWhileADisabledOneWaitsInTheAir) {
    RigidWorld world;
    world.setGravity({0, -60, 0});
    // The shape takes half extents: a half height of 1 centred at y = -1 puts the floor's top at y
    // = 0, so a box of half height 0.5 rests at 0.5.
    world.add(BodyShape::box({10, 1, 10}), {.mass = 0, .position = {0, -1, 0}});
    const auto falling = world.add(BodyShape::box({0.5f, 0.5f, 0.5f}), {.mass = 1, .position = {0, 5, 0}});
    const auto waiting =
        world.add(BodyShape::box({0.5f, 0.5f, 0.5f}), {.mass = 1, .position = {3, 5, 0}}, /*enabled=*/false);
    // Four seconds: the free fall of 4.5 units under a gravity of 60 takes about 0.4, and the rest
    // lets the box settle.
    for (int i = 0; i < 240; ++i) world.step(1.0f / 60.0f);
    EXPECT_NEAR(world.position(falling).y, 0.5f, 0.05f) << "on the floor, not through it";
    EXPECT_LT(glm::length(world.velocity(falling)), 0.1f);
    // Compared exactly, because a body outside the simulation must not drift at all.
    EXPECT_EQ(world.position(waiting), glm::vec3(3, 5, 0));
    world.setEnabled(waiting, true);
    // Must follow the enabling. The impulse gives a mass of 1 an upward speed of 10, and one step
    // of gravity takes 60 / 60 = 1 off it, so the box still rises.
    world.applyImpulse(waiting, {0, 10, 0});
    world.step(1.0f / 60.0f);
    EXPECT_GT(world.position(waiting).y, 5.0f);
}

TEST(RigidBodies, ARayMeetsOnlyTheBodyAskedAboutAndARemovedBodyIsGone) {
    RigidWorld world;
    const auto near = world.add(BodyShape::box({1, 1, 1}), {.mass = 1, .position = {0, 2, 0}});
    const auto far = world.add(BodyShape::box({1, 1, 1}), {.mass = 1, .position = {0, -2, 0}});
    // Going down from y = 10, the ray enters the upper box at 2 + 1 = 3 and the lower one at -2 +
    // 1 = -1.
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

// A floor and a heap of tumbling boxes, stepped a while; the boxes' poses, bit for bit.
std::vector<glm::vec3> heapAfterSteps(RigidWorld& world) {
    world.setGravity({0, -60, 0});
    world.add(BodyShape::box({10, 1, 10}), {.mass = 0, .position = {0, -1, 0}});
    std::vector<platform::BodyId> boxes;
    for (int i = 0; i < 12; ++i) {
        // Boxes cycle through three columns and move back a row after each three, one unit higher
        // each time: box 7 gets x = 0, z = 1.4, y = 9.
        const float x = static_cast<float>(i % 3) * 1.1f - 1.1f, z = static_cast<float>(i / 3) * 0.7f;
        boxes.push_back(world.add(
            BodyShape::box({0.5f, 0.5f, 0.5f}),
            {.mass = 1,
             .position = {x, 2.0f + static_cast<float>(i), z},
             .rotation = glm::angleAxis(0.3f * static_cast<float>(i), glm::vec3(1, 1, 0) * 0.7071f)}));
    }
    for (int step = 0; step < 150; ++step) world.step(1.0f / 60.0f);
    std::vector<glm::vec3> poses;
    for (const platform::BodyId box : boxes) {
        poses.push_back(world.position(box));
        const glm::quat q = world.rotation(box);
        // A unit quaternion's w follows from the other three up to its sign, so x, y and z are
        // enough to show a difference.
        poses.emplace_back(q.x, q.y, q.z);
    }
    return poses;
}

TEST(RigidBodies, AClearedWorldMovesItsNextBodiesBitForBitAsANewWorldAndForgetsItsOldOnes) {
    RigidWorld fresh;
    const std::vector<glm::vec3> expected = heapAfterSteps(fresh);

    RigidWorld reused;
    const auto old = reused.add(BodyShape::box({1, 1, 1}), {.mass = 1});
    // The result is dropped; this run is there to leave the world with a used state that clear()
    // has to wipe out.
    heapAfterSteps(reused);
    reused.clear();
    EXPECT_FALSE(reused.has(old));
    EXPECT_EQ(heapAfterSteps(reused), expected);
}

}  // namespace
