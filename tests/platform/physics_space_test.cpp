// The scene's colliders: a character held by a wall and sliding along it, walking through a
// trigger; triggers hearing once of each collider that comes in; loose bodies falling through
// triggers onto solid ground, their objects following.
#include "platform/physics/physics_space.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/services.h"
#include "platform/core/world.h"

using namespace platform;

namespace {

// Writes down who comes into its object's trigger.
struct Visits : Behaviour {
    std::vector<std::string> names;
    // Copies the name instead of keeping the node, so the list stays readable whatever later
    // happens to the other object.
    void enteredBy(Node& other) override { names.push_back(other.name); }
};

// Members are built in the order written: the world needs the services, and the space is a
// component on a node of that world. Destruction runs backwards, so the services outlive the
// world.
struct Space {
    Services services;
    World world{services};
    PhysicsSpace& space = world.create("Physics").add<PhysicsSpace>();

    // The position is set before the collider is added, the trigger flag and mass after it, and
    // all of them before the first frame. A box with mass 0 is not moved by the simulation.
    Node& box(const std::string& name, glm::vec3 at, glm::vec3 halfExtents, bool trigger = false,
              float mass = 0) {
        Node& node = world.create(name);
        node.localPosition = at;
        auto& collider = node.add<Collider>(space, BodyShape::box(halfExtents));
        collider.trigger = trigger;
        collider.mass = mass;
        return node;
    }
    void frame() {
        world.beginFrame(1.0f / 60.0f);
        world.runBehaviours();
        world.endFrame();
    }
};

}  // namespace

TEST(PhysicsSpace, ACharacterStopsAtAWallSlidesAlongItAndWalksThroughATrigger) {
    Space s;
    s.box("Wall", {2, 0, 0}, {0.5f, 2, 10});
    s.box("Gate", {0, 0, -3}, {2, 2, 0.5f}, /*trigger=*/true);
    Node& walker = s.world.create("Walker");
    auto& character = walker.add<CharacterController>(s.space, 0.5f, 2.0f);
    s.frame();

    // The wall's face is at 2 - 0.5 = 1.5 and the capsule's radius is 0.5, so a move of 5 ends at
    // x = 1.
    character.move({5, 0, 0});
    EXPECT_NEAR(walker.position().x, 1.0f, 0.03f) << "the capsule's side against the wall's face";
    character.move({1, 0, 1});
    EXPECT_NEAR(walker.position().x, 1.0f, 0.03f) << "not into the wall";
    EXPECT_NEAR(walker.position().z, 1.0f, 0.03f) << "along it";
    // Goes from (1, 1) to (0, -5) in x and z, straight across the gate, which fills z from -3.5 to
    // -2.5.
    character.move({-1, 0, -6});
    EXPECT_NEAR(walker.position().z, -5.0f, 0.03f) << "a trigger holds nothing back";
    EXPECT_NEAR(walker.position().x, 0.0f, 0.03f);
}

TEST(PhysicsSpace, TriggersHearOnceOfEachColliderThatComesInAndLooseBodiesFallOntoSolidGround) {
    Space s;
    s.box("Floor", {0, -4, 0}, {5, 0.5f, 5});
    Node& area = s.box("Area", {0, 0, 0}, {1, 1, 1}, /*trigger=*/true);
    auto& heard = area.add<Visits>();
    Node& ball = s.box("Ball", {0, 3, 0}, {0.25f, 0.25f, 0.25f}, false, /*mass=*/1);
    // At z = 0.6 its near side is at 0.35 while the ball reaches 0.25, so the two pass without
    // touching, yet both lie within the area's 1 unit.
    Node& slider = s.box("Slider", {-4, 0, 0.6f}, {0.25f, 0.25f, 0.25f});
    Node& sleeper = s.box("Sleeper", {0, 0, 0}, {0.25f, 0.25f, 0.25f});
    sleeper.setActive(false);
    for (int i = 0; i < 180; ++i) {
        // Forty moves of 0.1 take it from x = -4 to 0. Its leading side crosses the area's edge at
        // -1 on about the 28th, before the ball has fallen in.
        if (i < 40) slider.localPosition.x += 0.1f;  // ends inside, beside the ball's path
        s.frame();
    }
    EXPECT_EQ(heard.names, (std::vector<std::string>{"Slider", "Ball"}))
        << "each once, though the slider stays inside; the inactive one never";
    // The floor's top is at -4 + 0.5 = -3.5, and half the ball's height of 0.5 puts its centre at
    // -3.25.
    EXPECT_NEAR(ball.position().y, -3.25f, 0.05f) << "through the trigger, resting on the floor";
}

TEST(PhysicsSpace, CollidersOutliveTheirSpaceAndLeaveItWhenDestroyed) {
    Services services;
    World world(services);
    Node& spaceNode = world.create("Physics");
    auto& space = spaceNode.add<PhysicsSpace>();
    Node& wall = world.create("Wall");
    wall.add<Collider>(space, BodyShape::box({0.5f, 2, 2}));
    wall.localPosition = {2, 0, 0};
    Node& walker = world.create("Walker");
    auto& character = walker.add<CharacterController>(space, 0.5f, 2.0f);
    world.beginFrame(1.0f / 60.0f);
    world.runBehaviours();
    // Destroyed before endFrame, which completes the removal. With the wall still there the walker
    // would stop at x = 1 instead of 5.
    world.destroy(wall);
    world.endFrame();
    character.move({5, 0, 0});
    EXPECT_NEAR(walker.position().x, 5.0f, 1e-4f) << "the destroyed wall is gone from the space";
    world.destroy(spaceNode);
    world.endFrame();
    character.move({1, 0, 0});
    EXPECT_NEAR(walker.position().x, 6.0f, 1e-4f) << "with no space, nothing is in the way";
}
