/*
 * Exercises the world's life cycle without an engine: behaviours append to string lists, and the
 * tests compare those lists after running frames by hand. A frame is beginFrame, runBehaviours and
 * endFrame in that order, and some tests act between these calls to see what takes effect at once
 * and what waits for the end. The same frames drive routines, which suspend on time, on the next
 * frame or on another routine, and fixed steps, which are counted against game time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"

using namespace platform;

namespace {

struct Recorder : Behaviour {
    // A pointer to the test's own list, shared by several recorders so that the order between
    // objects shows, and not only the order within one.
    std::vector<std::string>* log;
    std::string id;
    Recorder(std::vector<std::string>* l, std::string name) : log(l), id(std::move(name)) {}
    void created() override { log->push_back(id + ":created"); }
    void started() override { log->push_back(id + ":started"); }
    void perFrame() override { log->push_back(id + ":frame"); }
};

struct Timed : Behaviour {
    // Keeps a reference to a list owned by the test, which can therefore still be read after this
    // behaviour has been destroyed.
    explicit Timed(std::vector<std::string>& log) : events(log) {}
    std::vector<std::string>& events;
    Routine waits() {
        events.push_back("begin");
        co_await seconds(0.5f);
        events.push_back("half");
        co_await nextFrame();
        events.push_back("next");
    }
    Routine tenTenths() {
        // Ten waits in a row show whether a small error in one adds up: if each wait ended a
        // little late, the tenth would miss the frame at 1 s.
        for (int i = 0; i < 10; ++i) co_await seconds(0.1f);
        events.push_back("second");
    }
    Routine stopsItself() {
        events.push_back("stopping");
        // Stops the routine it is called from. The body carries on to its next co_await, suspends
        // there and is not resumed, so the last line is not reached.
        stopAllRoutines();
        co_await nextFrame();
        events.push_back("never");
    }
};

// The full sequence the tests share. Destroyed objects are cleared away and a scene change asked
// for during the frame is carried out in endFrame, so leaving that call out would hold both back.
void frame(World& world, float dt) {
    world.beginFrame(dt);
    world.runBehaviours();
    world.endFrame();
}

}  // namespace

TEST(Routines, FirstStepRunsAtOnceAndWaitsMeetTheirDeadlines) {
    Services services;
    World world(services);
    std::vector<std::string> events;
    auto& timed = world.create("t").add<Timed>(events);
    // startRoutine runs the body up to its first co_await before it returns, so "begin" is there
    // without a frame.
    timed.startRoutine(timed.waits());
    EXPECT_EQ(timed.events, std::vector<std::string>{"begin"});
    for (int i = 0; i < 29; ++i) frame(world, 1.0f / 60.0f);  // 0.4833 s: just before
    EXPECT_EQ(timed.events.size(), 1u);
    frame(world, 1.0f / 60.0f);  // 0.5 s exactly
    EXPECT_EQ(timed.events.back(), "half");
    frame(world, 1.0f / 60.0f);
    EXPECT_EQ(timed.events.back(), "next");
    EXPECT_EQ(world.routines().runningCountOf(&timed), 0u);
}

TEST(Routines, TenTenthsMakeOneSecondAndStoppingEndsThem) {
    Services services;
    World world(services);
    std::vector<std::string> events;
    auto& timed = world.create("t").add<Timed>(events);
    timed.startRoutine(timed.tenTenths());
    for (int i = 0; i < 9; ++i) frame(world, 0.1f);
    EXPECT_TRUE(timed.events.empty()) << "expected nothing before 1 s";
    frame(world, 0.1f);
    EXPECT_EQ(timed.events, std::vector<std::string>{"second"});

    timed.events.clear();
    timed.startRoutine(timed.stopsItself());
    frame(world, 0.1f);
    frame(world, 0.1f);
    EXPECT_EQ(timed.events, std::vector<std::string>{"stopping"});

    timed.startRoutine(timed.tenTenths());
    Node& node = timed.node();
    // Destroyed while the ten waits are pending. Twelve frames then cover 1.2 s, long enough for
    // "second" to appear if the routine had survived.
    world.destroy(node);
    for (int i = 0; i < 12; ++i) frame(world, 0.1f);
    // Reads the test's own list, as the behaviour that refers to it no longer exists.
    EXPECT_EQ(events, std::vector<std::string>{"stopping"}) << "a destroyed object's routines must end";
}

TEST(World, CreatedAfterTheBatchStartedBeforeTheFirstFrameAndPersistentObjectsSurvive) {
    Services services;
    World world(services);
    std::vector<std::string> log;
    world.registerScene("A", [&](World& w) {
        // The builder adds the behaviour and then logs, yet "built" comes first: created is held
        // back until the whole batch has been built.
        w.create("a").add<Recorder>(&log, "a");
        log.push_back("built");
    });
    world.registerScene("B", [&](World& w) { w.create("b"); });
    // Outside a frame the scene is built during the call. Between beginFrame and endFrame, as with
    // scene B below, the change waits for endFrame.
    world.loadScene("A");
    EXPECT_EQ(log, (std::vector<std::string>{"built", "a:created"}));
    frame(world, 0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"built", "a:created", "a:started", "a:frame"}));

    Node& keeper = world.createFrom([&](World& w) -> Node& {
        Node& n = w.create("UserData(Clone)");
        n.tag = "Player";
        // Keeps this object through the change to scene B, which removes "a".
        n.persistent = true;
        return n;
    });
    NodeRef doomed = world.find("a");
    world.beginFrame(0.016f);
    world.loadScene("B");
    EXPECT_TRUE(doomed) << "the scene changes only at the end of the frame";
    world.endFrame();
    EXPECT_FALSE(doomed);
    EXPECT_EQ(world.findTagged("Player"), &keeper);
    EXPECT_NE(world.find("b"), nullptr);
}

TEST(World, AnObjectMadeFromATemplateInsideCreatedLeavesEveryBehaviourCreatedOnce) {
    Services services;
    World world(services);
    std::vector<std::string> log;
    struct Maker : Recorder {
        using Recorder::Recorder;
        void created() override {
            Recorder::created();
            // Runs while the outer batch is still handing out its created calls. The inner batch
            // gets its own at once, so "made" comes between "maker" and "other", and the outer
            // batch must then go on without calling anyone twice or skipping "other".
            world().createFrom([this](World& w) -> Node& {
                Node& made = w.create("made");
                made.add<Recorder>(log, "made");
                return made;
            });
        }
    };
    world.registerScene("S", [&](World& w) {
        w.create("maker").add<Maker>(&log, "maker");
        w.create("other").add<Recorder>(&log, "other");
    });
    world.loadScene("S");
    EXPECT_EQ(log, (std::vector<std::string>{"maker:created", "made:created", "other:created"}));
}

TEST(World, DestroyedObjectsDisappearAtOnceAndParentsCarryChildren) {
    Services services;
    World world(services);
    Node& reel = world.create("Reel 0");
    Node& slot = world.create("Slot 0");
    slot.setPosition({1, 2, 0});
    // The second argument keeps the slot where it is in the world. With the reel at the origin its
    // offset is (1, 2, 0), so moving the reel to y = -3 brings the slot to 2 - 3 = -1.
    slot.setParent(&reel, true);
    reel.setPosition({0, -3, 0});
    EXPECT_FLOAT_EQ(slot.position().y, -1.0f);
    EXPECT_FLOAT_EQ(slot.position().x, 1.0f);
    NodeRef ref(&slot);
    world.beginFrame(0.016f);
    world.destroy(reel);
    EXPECT_FALSE(ref) << "children go with their parent";
    EXPECT_EQ(world.find("Reel 0"), nullptr);
    // The name is free again within the same frame, although the old object is not cleared away
    // before endFrame.
    Node& fresh = world.create("Reel 0");
    EXPECT_EQ(world.find("Reel 0"), &fresh);
    world.endFrame();
    EXPECT_EQ(world.liveCount(), 1u);
}

TEST(Raycast, HitsTheNearestEnabledColliderOfAnActiveObject) {
    Services services;
    World world(services);
    Node& front = world.create("front");
    front.localPosition = {0, 0, -1};
    // The vector is the box's full size: the back one, 4 wide, reaches from -2 to 2, which is why
    // the last ray at 3 misses it.
    front.add<HitBox>(glm::vec3(2, 2, 0.2f));
    Node& back = world.create("back");
    back.add<HitBox>(glm::vec3(4, 4, 0.2f));
    const Ray ray{{0.5f, 0.5f, -10}, {0, 0, 1}};
    EXPECT_EQ(raycast(world, ray, 100)->node, &front);
    front.setActive(false);
    EXPECT_EQ(raycast(world, ray, 100)->node, &back);
    // From z = -10 a reach of 5 ends at z = -5, short of the back box around z = 0.
    EXPECT_FALSE(raycast(world, ray, 5)) << "beyond the ray's reach";
    EXPECT_FALSE(raycast(world, Ray{{3, 3, -10}, {0, 0, 1}}, 100));
}

namespace {

struct Stepper : Behaviour {
    int steps = 0;
    void fixedStep() override { ++steps; }
};

}  // namespace

TEST(FixedStep, RunsTheWholeStepsOfEachFramesLength) {
    struct Case {
        float frameSeconds;
        std::vector<int> stepsPerFrame;
    };
    // The counts fit a step slightly longer than a sixtieth, such as 16667 microseconds. A frame
    // of 1/30 s is then 33333, just short of two steps, so the first frame runs one; the remainder
    // carries over, and the next frames run two each. In the same way 0.1 s gives 5 and then 6.
    for (const Case& c : {Case{1.0f / 60, {1, 1, 1, 1}}, Case{1.0f / 30, {1, 2, 2, 2}},
                          Case{1.0f / 120, {0, 0, 1, 0, 1, 0}}, Case{0.1f, {5, 6, 6, 6}}}) {
        // A new world for each case, so no remainder of game time carries over from the previous
        // frame length.
        Services services;
        World world(services);
        auto& stepper = world.create("physics").add<Stepper>();
        std::vector<int> seen;
        for (std::size_t i = 0; i < c.stepsPerFrame.size(); ++i) {
            const int before = stepper.steps;
            frame(world, c.frameSeconds);
            seen.push_back(stepper.steps - before);
        }
        EXPECT_EQ(seen, c.stepsPerFrame) << "frames of " << c.frameSeconds << " s";
    }
}

TEST(FixedStep, NeverDriftsFromGameTime) {
    Services services;
    World world(services);
    auto& stepper = world.create("physics").add<Stepper>();
    const float lengths[] = {1.0f / 60, 1.0f / 144, 0.05f, 1.0f / 30, 0.1f};
    for (int i = 0; i < 20000; ++i) {
        frame(world, lengths[i % 5]);
        // Whole microseconds in 64 bits, so the comparison has no rounding of its own. After each
        // frame the stepped time may not be ahead of game time, nor a full step or more behind it.
        const std::int64_t stepped = static_cast<std::int64_t>(stepper.steps) * World::kFixedStepMicros;
        ASSERT_LE(stepped, world.gameMicros()) << "frame " << i;
        ASSERT_GT(stepped + World::kFixedStepMicros, world.gameMicros()) << "frame " << i;
    }
    EXPECT_EQ(stepper.steps, world.fixedStepCount());
}

namespace {

struct Awaiting : Behaviour {
    std::vector<std::string> events;
    // Takes the name by value: the coroutine keeps its own copy across suspensions, where a
    // reference to a temporary argument would dangle.
    Routine ticks(std::string name) {
        for (;;) {
            co_await nextFrame();
            events.push_back(name);
        }
    }
    Routine endsAtOnce() {
        events.push_back("ended");
        co_return;
    }
    Routine endsIn(float s) {
        co_await seconds(s);
        events.push_back("timed out");
    }
    // Goes on in the same call when the handle is empty or its routine has already ended;
    // otherwise it suspends until that routine finishes or is cancelled.
    Routine after(RoutineHandle awaited, std::string name) {
        co_await awaited;
        events.push_back(name);
    }
};

}  // namespace

TEST(RoutineHandles, CancellingOneLeavesItsSiblingsRunning) {
    Services services;
    World world(services);
    auto& owner = world.create("o").add<Awaiting>();
    const RoutineHandle a = owner.startRoutine(owner.ticks("a"));
    const RoutineHandle b = owner.startRoutine(owner.ticks("b"));
    frame(world, 1.0f / 60);
    // Routines resume in the order they were started.
    EXPECT_EQ(owner.events, (std::vector<std::string>{"a", "b"}));
    a.cancel();
    EXPECT_FALSE(a.running());
    EXPECT_TRUE(b.running());
    owner.events.clear();
    frame(world, 1.0f / 60);
    frame(world, 1.0f / 60);
    EXPECT_EQ(owner.events, (std::vector<std::string>{"b", "b"}));
    EXPECT_EQ(world.routines().runningCountOf(&owner), 1u);
}

TEST(RoutineHandles, AwaitingEndsWhenTheRoutineHasEndedHoweverItEnded) {
    Services services;
    World world(services);
    auto& owner = world.create("o").add<Awaiting>();

    const RoutineHandle finished = owner.startRoutine(owner.endsAtOnce());
    owner.startRoutine(owner.after(finished, "after finished"));
    owner.startRoutine(owner.after(RoutineHandle{}, "after nothing"));
    EXPECT_EQ(owner.events, (std::vector<std::string>{"ended", "after finished", "after nothing"}))
        << "an ended routine is awaited at once, inside the caller's frame";

    owner.events.clear();
    const RoutineHandle timed = owner.startRoutine(owner.endsIn(0.05f));
    owner.startRoutine(owner.after(timed, "after timed"));
    const RoutineHandle endless = owner.startRoutine(owner.ticks("tick"));
    owner.startRoutine(owner.after(endless, "after cancelled"));
    // Three frames of 1/60 s make the 0.05 s of the timed routine, so after two of them only the
    // endless one has spoken.
    frame(world, 1.0f / 60);
    frame(world, 1.0f / 60);
    EXPECT_EQ(owner.events, (std::vector<std::string>{"tick", "tick"}));
    frame(world, 1.0f / 60);  // 0.05 s: the timed one ends, and its waiter, started after it, goes on
    EXPECT_EQ(owner.events, (std::vector<std::string>{"tick", "tick", "timed out", "after timed", "tick"}));
    // Cancelling counts as ending, but the waiter is resumed by the next frame and not inside this
    // call.
    endless.cancel();
    frame(world, 1.0f / 60);
    EXPECT_EQ(owner.events.back(), "after cancelled");
    EXPECT_EQ(world.routines().runningCountOf(&owner), 0u);
}
