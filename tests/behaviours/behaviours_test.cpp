// The small scene behaviours in a headless world: lights on their timings and colours, random
// looks, pickups taken by characters only, objects that go on time or when their effect is over, click
// sounds, back buttons and outlines.
#include "behaviours/behaviours.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/audio/audio.h"
#include "platform/audio/sound_player.h"
#include "platform/core/assets.h"
#include "platform/core/services.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_space.h"
#include "platform/run/engine.h"
#include "platform/ui/button.h"
#include "support/recording_gui.h"
#include "support/temp_dir.h"

using namespace behaviours;
using platform::Color;
using platform::Light;
using platform::Node;
using platform::PhysicsSpace;

namespace {

// A headless game on a scene that build fills, under a camera of the reference screen.
struct Stage {
    // Declared before the engine, so it is destroyed after it: the engine gets this directory as
    // its data directory and must be gone before the directory is removed.
    TempDir dir;
    std::unique_ptr<platform::Engine> engine;

    // Returns with the scene built and its first frame already run, so a test can look up objects
    // at once. What build captures by reference must outlive the stage, because the scene's
    // builder keeps a copy of build.
    explicit Stage(const std::function<void(platform::World&)>& build, glm::ivec2 size = {480, 800}) {
        platform::EngineOptions options;
        options.headless = true;
        options.dataDir = dir.str();
        options.width = size.x;
        options.height = size.y;
        engine = std::make_unique<platform::Engine>(options);
        engine->world().registerScene("Stage", [build](platform::World& world) {
            Node& camera = world.create("Main Camera");
            camera.localPosition = {0, 0, -10};
            auto& view = camera.add<platform::Camera>();
            // The view is 16 units high and 0.6 × 16 = 9.6 wide. On the default 480 by 800 output
            // that is 50 pixels to a unit both ways, which the tests that work with pixels rely
            // on.
            view.halfHeight = 8;
            view.aspect = 0.6f;
            build(world);
        });
        engine->world().loadScene("Stage");
        // This step runs the scene's first frame. The clock is read only afterwards, so the times
        // given to runTo count from that frame and not from the engine's creation.
        engine->step();
        startMicros = engine->world().gameMicros();
    }
    std::int64_t startMicros = 0;  // the first frame's, when the scene started
    // Null once an object has been destroyed, which is how the tests see that something is gone. A
    // hidden object is still found.
    Node* find(const std::string& name) const { return engine->world().find(name); }
    // Frames until this much game time has passed since the first frame.
    void runTo(double seconds) {
        // Whole frames only, so it stops at the first frame at or after the time asked, and runs
        // none if that time has already passed. The 1e-9 absorbs rounding in the division. It is
        // far below the clock's one microsecond, so it cannot end the loop a frame early.
        while (static_cast<double>(engine->world().gameMicros() - startMicros) / 1e6 + 1e-9 < seconds)
            engine->step();
    }
};

}  // namespace

TEST(StrobeLight, IsOffForItsTimeThenOnThenOffAgain) {
    Stage stage([](platform::World& world) {
        Node& bulb = world.create("Bulb");
        bulb.add<Light>();
        bulb.add<StrobeLight>().time = 0.5f;
    });
    const Light& light = *stage.find("Bulb")->get<Light>();
    // The times must ascend, since runTo cannot go back. They sit close to both sides of each
    // switch: with a time of 0.5 s the light is off up to 0.5, on up to 1.0 and off up to 1.5.
    const struct {
        double at;
        bool on;
    } checks[] = {{0.0, false}, {0.48, false}, {0.5, true}, {0.98, true}, {1.0, false}, {1.5, true}};
    for (const auto& check : checks) {
        stage.runTo(check.at);
        EXPECT_EQ(light.enabled, check.on) << "at " << check.at << " s";
    }
}

TEST(LightControl, ColoursTheLightAroundTheWheelAndShowsTheConeSliderOnlyForASpot) {
    // Each whole step of the value moves one channel up or down while the others hold. At 0.5
    // green is halfway up under full red, at 1.5 red is halfway down under full green, and at 5
    // red and blue are both full.
    const struct {
        float c;
        Color expected;
    } wheel[] = {{0, {1, 0, 0, 1}},       {0.5f, {1, 0.5f, 0, 1}}, {1.5f, {0.5f, 1, 0, 1}},
                 {2.5f, {0, 1, 0.5f, 1}}, {3.5f, {0, 0.5f, 1, 1}}, {5, {1, 0, 1, 1}}};
    for (const auto& w : wheel) EXPECT_EQ(wheelColour(w.c), w.expected) << w.c;

    for (const Light::Kind kind : {Light::Kind::Point, Light::Kind::Spot}) {
        Stage stage([kind](platform::World& world) {
            Node& lamp = world.create("Lamp");
            lamp.add<Light>().kind = kind;
            auto& control = lamp.add<LightControl>();
            control.light_color = 2.5f;
            control.light_intensity = 0.8f;
            control.light_spotangle = 40;
        });
        // Made after the stage's first frame, so exactly one more step is needed to have a frame's
        // sliders recorded, and the counts below are those of a single frame.
        RecordingGui gui(*stage.engine);
        stage.engine->step();
        const Light& light = *stage.find("Lamp")->get<Light>();
        EXPECT_EQ(light.color, (Color{0, 1, 0.5f, 1}));
        EXPECT_FLOAT_EQ(light.intensity, 0.8f);
        const bool spot = kind == Light::Kind::Spot;
        // A point light keeps the 30 it had: the control's 40 is written to a spot only, just as
        // the third slider is shown for a spot only.
        EXPECT_FLOAT_EQ(light.spotAngle, spot ? 40.0f : 30.0f);
        EXPECT_EQ(gui.sliders.size(), spot ? 3u : 2u);
    }
}

TEST(RandomLook, PicksFromItsListsOrAnOpaqueColourAndLeavesWhatIsNotAsked) {
    Stage stage([](platform::World& world) {
        // Returns the behaviour so that the caller can go on setting fields. That works because
        // the look is not picked when the behaviour is added, but after the builder has finished.
        const auto looked = [&](const std::string& name, bool colour,
                                std::vector<Color> colours) -> RandomLook& {
            Node& node = world.create(name);
            node.add<platform::SpriteView>(platform::Sprite{"a.svg", {1, 1}});
            auto& look = node.add<RandomLook>();
            look.randomcolor = colour;
            look.colors = std::move(colours);
            return look;
        };
        looked("Any", true, {});
        // A list of one entry makes the random pick certain, so the result can be compared
        // exactly. The lists of Art below use the same trick.
        looked("Listed", true, {Color::rgb(0x3ff0ff)});
        looked("Unasked", false, {Color::rgb(0x3ff0ff)});
        RandomLook& art = looked("Art", false, {});
        // Both are asked for, to fix the order in which they apply: the material brings b.svg at 2
        // by 2, then the texture replaces the picture alone, which leaves c.svg at 2 by 2.
        art.randommaterial = art.randomtexture = true;
        art.materials = {platform::Sprite{"b.svg", {2, 2}}};
        art.textures = {"c.svg"};
    });
    const auto colour = [&](const char* name) {
        return stage.find(name)->get<platform::SpriteView>()->color;
    };
    EXPECT_EQ(colour("Any").a, 1.0f);
    EXPECT_NE(colour("Any"), Color::white());
    EXPECT_EQ(colour("Listed"), Color::rgb(0x3ff0ff));
    EXPECT_EQ(colour("Unasked"), Color::white());
    const platform::Sprite& sprite = stage.find("Art")->get<platform::SpriteView>()->sprite;
    EXPECT_EQ(sprite.art, "c.svg") << "the texture goes on the material picked";
    EXPECT_EQ(sprite.size, glm::vec2(2, 2));
}

TEST(SelfDestroyingObjects, GoOnTheirTimeOrWhenTheirParticlesAreOver) {
    Stage stage([](platform::World& world) {
        world.create("Delayed").add<DelayDestroy>().delay = 0.5f;
        Node& timed = world.create("Timed");
        // The time is left at its default here, and the checks at 0.95 and 1.05 s hold that
        // default to about one second. Plain below sets its own time and leaves its child
        // attached.
        timed.add<TimedObjectDestructor>().detachChildren = true;
        world.create("Kept Child", &timed);
        Node& plain = world.create("Plain");
        plain.add<TimedObjectDestructor>().timeOut = 2;
        world.create("Gone Child", &plain);
        Node& burst = world.create("Burst");
        burst.add<DestroyParticle>();
        // The emitter sits on a child, so the behaviour on Burst has to look below its own object
        // to know when the particles are over.
        auto& sparks = world.create("Sparks", &burst).add<platform::ParticleEmitter>();
        sparks.emitting = true;
        sparks.lifetime = 0.55f;  // each spark lives 0.7 to 1 times this
    });
    stage.runTo(0.45);
    EXPECT_NE(stage.find("Delayed"), nullptr);
    // Emission stops at about 0.45 s. A spark born just before lives between 0.7 × 0.55 = 0.385
    // and 0.55 s more, so the last ones end between about 0.835 and 1.0 s: Burst must still be
    // there at 0.8 and be gone at 1.05.
    stage.find("Sparks")->get<platform::ParticleEmitter>()->emitting = false;
    stage.runTo(0.55);
    EXPECT_EQ(stage.find("Delayed"), nullptr);
    stage.runTo(0.8);
    EXPECT_NE(stage.find("Burst"), nullptr) << "its last sparks are still in flight";
    stage.runTo(0.95);
    EXPECT_NE(stage.find("Timed"), nullptr);
    stage.runTo(1.05);
    EXPECT_EQ(stage.find("Timed"), nullptr);
    // Asserted rather than expected, because the next line follows the pointer. The child must
    // also have become a root, with no parent left.
    ASSERT_NE(stage.find("Kept Child"), nullptr) << "detached children stay";
    EXPECT_EQ(stage.find("Kept Child")->parent(), nullptr);
    EXPECT_EQ(stage.find("Burst"), nullptr);
    stage.runTo(2.05);
    EXPECT_EQ(stage.find("Plain"), nullptr);
    EXPECT_EQ(stage.find("Gone Child"), nullptr) << "children go with their object";
}

namespace {

// Counts the entries its object's trigger hears of, in a count that outlives the object.
struct Visits : platform::Behaviour {
    explicit Visits(int& counter) : count(counter) {}
    int& count;
    // Counts characters and plain colliders alike. A count of one with the coin still there
    // therefore means the entry was noticed and the pickup turned it down.
    void enteredBy(Node&) override { ++count; }
};

// Walks its character, or slides its object, this far each frame.
struct Walker : platform::Behaviour {
    explicit Walker(glm::vec3 step) : stride(step) {}
    glm::vec3 stride;
    // A character has to go through its controller's move, while any other object has its position
    // changed directly. The stride is per frame and not per second, so the distance covered
    // depends on the number of steps alone.
    void perFrame() override {
        if (auto* character = node().get<platform::CharacterController>())
            character->move(stride);
        else
            node().localPosition += stride;
    }
};

// Stands at the origin, which the tests use to measure how far a visitor has come. The caller's
// counter must outlive the world, since Visits holds a reference to it.
Node& coin(platform::World& world, PhysicsSpace& space, int& visits) {
    Node& coin = world.create("Coin");
    coin.add<platform::Collider>(space, platform::BodyShape::box({0.5f, 0.5f, 0.5f}));
    coin.add<Pickup>();
    coin.add<Visits>(visits);
    return coin;
}

Node& character(platform::World& world, PhysicsSpace& space, const std::string& name, glm::vec3 at,
                glm::vec3 step) {
    Node& walker = world.create(name);
    walker.localPosition = at;
    walker.add<platform::CharacterController>(space, 0.4f, 1.6f);
    walker.add<Walker>(step);
    return walker;
}

}  // namespace

TEST(Pickup, ACharacterTakesItInTheFrameItWalksInWhileOtherCollidersPassThrough) {
    enum class Visitor { character, slidingCollider, fallingBody };
    const struct {
        const char* name;
        Visitor visitor;
        bool taken;
    } cases[] = {
        {"a character walking", Visitor::character, true},
        {"a collider moved by its object", Visitor::slidingCollider, false},
        {"a falling body", Visitor::fallingBody, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int visits = 0;
        Stage stage([&](platform::World& world) {
            auto& space = world.create("Physics").add<PhysicsSpace>();
            coin(world, space, visits);
            if (c.visitor == Visitor::character) {
                character(world, space, "Visitor", {-3, 0, 0}, {0.1f, 0, 0});
                return;
            }
            Node& visitor = world.create("Visitor");
            auto& collider =
                visitor.add<platform::Collider>(space, platform::BodyShape::box({0.3f, 0.3f, 0.3f}));
            if (c.visitor == Visitor::slidingCollider) {
                visitor.localPosition = {-3, 0, 0};
                visitor.add<Walker>(glm::vec3(0.1f, 0, 0));
            } else {
                visitor.localPosition = {0, 3, 0};
                // Of the two visitors that are not characters, this is the one given a mass, so
                // the physics moves it. It has no Walker.
                collider.mass = 1;
            }
        });
        // Stops in the very frame of the entry, so that the next checks see the state at its end.
        // The limit is generous: at 0.1 a frame a walker from -3 is at the origin after 30 frames.
        for (int frame = 0; frame < 120 && visits == 0; ++frame) stage.engine->step();
        EXPECT_EQ(visits, 1) << "it came in";
        EXPECT_EQ(stage.find("Coin") == nullptr, c.taken) << "by the end of the frame it came in";
        stage.runTo(2.0);
        // The coin's place is the origin, so this length is the distance from it. A visitor
        // stopped by the coin would stay within about one unit.
        EXPECT_GT(glm::length(stage.find("Visitor")->position()), 2.0f) << "through, not held back";
    }
}

// The two start equally far away and walk at the same pace, so they reach the coin in the same
// step. Only the first entry may count, and only the coin may leave the world's count of live
// objects.
TEST(Pickup, TwoCharactersArrivingInOneFrameTakeItOnce) {
    int visits = 0;
    Stage stage([&](platform::World& world) {
        auto& space = world.create("Physics").add<PhysicsSpace>();
        coin(world, space, visits);
        character(world, space, "From the left", {-3, 0, 0}, {0.1f, 0, 0});
        character(world, space, "From the right", {3, 0, 0}, {-0.1f, 0, 0});
    });
    const std::size_t before = stage.engine->world().liveCount();
    for (int frame = 0; frame < 120 && visits == 0; ++frame) stage.engine->step();
    EXPECT_EQ(visits, 1) << "the second entry, in the same step, goes to a pickup already taken";
    EXPECT_EQ(stage.find("Coin"), nullptr);
    EXPECT_EQ(stage.engine->world().liveCount(), before - 1) << "the pickup alone";
}

TEST(SmallFixes, AnimExitHidesOnItsEventAndChangeSortingOrderDrawsAt16) {
    Stage stage([](platform::World& world) {
        Node& clip = world.create("Clip");
        clip.add<AnimExit>();
        Node& sorted = world.create("Sorted");
        // Starts at draw order 3, so the value checked below can only come from
        // ChangeSortingOrder.
        sorted.add<platform::SpriteView>(platform::Sprite{"a.svg", {1, 1}}, 3);
        sorted.add<ChangeSortingOrder>();
    });
    // The event is called by name, as an animation would, and returns true when a handler took it.
    // No step follows, so the hiding has to happen within the call.
    EXPECT_TRUE(stage.find("Clip")->get<AnimExit>()->call("OnAnimEnd"));
    EXPECT_FALSE(stage.find("Clip")->isActive());
    EXPECT_EQ(stage.find("Sorted")->get<platform::SpriteView>()->drawOrder, ChangeSortingOrder::kOrder);
}

TEST(ButtonClick, ATapOnTheButtonPlaysTheClickAndStillDoesWhatTheButtonDoes) {
    int pressed = 0;
    Stage stage([&pressed](platform::World& world) {
        Node& audio = world.create("ClickAudio");
        auto& source = audio.add<platform::SoundPlayer>();
        source.clip = world.services().audio->load(world.services().assets->sound("click.wav"));
        Node& button = world.create("Button");
        button.add<platform::HitBox>(glm::vec3(4, 4, 0.2f));
        // Set before ButtonClick is added, so the test would catch a click sound that took the
        // place of the button's own action instead of joining it.
        button.add<platform::UiButton>().onClick = [&pressed] { ++pressed; };
        button.add<ButtonClick>().SoundSource = &audio;
    });
    const auto& source = *stage.find("ClickAudio")->get<platform::SoundPlayer>();
    EXPECT_FALSE(source.isPlaying());
    // The middle of the 480 by 800 output, which the camera at x 0, y 0 shows as the world's
    // origin, inside the button's 4 by 4 hit box.
    stage.engine->click({240, 400});
    stage.engine->step();
    stage.engine->step();
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(source.isPlaying());
}

TEST(LoadLevelButton, ABackButtonLoadsItsSceneAndWithoutOneDoesNothing) {
    Stage stage([](platform::World&) {});
    stage.engine->world().registerScene("Machine", [](platform::World& world) { world.create("Reels"); });
    // Added to a scene that is already running, so a step follows to let it start before it is
    // called.
    auto& back = stage.engine->world().create("Back").add<LoadLevelButton>();
    stage.engine->step();
    // The call succeeds even with no scene named, as the handler exists. The step after it gives a
    // load the chance to happen, which the unchanged scene name then rules out.
    ASSERT_TRUE(back.call("Back"));
    stage.engine->step();
    EXPECT_EQ(stage.engine->world().sceneName(), "Stage");
    auto& named = stage.engine->world().create("Back To Machine").add<LoadLevelButton>();
    named.LevelName = "Machine";
    stage.engine->step();
    named.call("Back");
    stage.engine->step();
    EXPECT_EQ(stage.engine->world().sceneName(), "Machine");
}

TEST(TextOutline, EightCopiesBehindTheTextAtTheirOffsetsDoubledOnALargeScreen) {
    // Returns a builder for Stage. The flag is captured by value because the builder is used after
    // this outer call has returned.
    const auto build = [](bool doubled) {
        return [doubled](platform::World& world) {
            Node& caption = world.create("Caption");
            auto& text = caption.add<platform::TextView>();
            text.text = "ZORVELLA";
            text.color = Color{1, 0.8f, 0.2f, 0.5f};
            text.drawOrder = 8;
            auto& outline = caption.add<TextOutline>();
            outline.pixelSize = 3;
            outline.resolutionDependant = doubled;
        };
    };
    Stage plain(build(false));
    const Node& caption = *plain.find("Caption");
    ASSERT_EQ(caption.children().size(), 8u);
    // The copies run clockwise from the top: 0 is above, 2 to the right, 3 to the lower right and
    // 5 to the lower left. Each is drawn one order behind the text, here 8 - 1 = 7.
    const auto* copy = caption.children()[2]->get<platform::TextView>();
    EXPECT_EQ(caption.children()[2]->name, "outline");
    EXPECT_EQ(copy->text, "ZORVELLA");
    EXPECT_EQ(copy->drawOrder, 7);
    EXPECT_FLOAT_EQ(copy->color.a, 0.25f) << "the text's alpha squared";
    // 800 output pixels span 16 world units: 3 pixels right is 0.06 units.
    EXPECT_NEAR(caption.children()[2]->position().x - caption.position().x, 0.06f, 1e-4f);
    EXPECT_NEAR(caption.children()[0]->position().y - caption.position().y, 0.06f, 1e-4f)
        << "copy 0 is above";

    const TextOutline& outline = *caption.get<TextOutline>();
    EXPECT_EQ(outline.offsetOf(5, {1280, 720}), glm::vec2(-3, -3)) << "not resolution dependant";
    Stage large(build(true), {1280, 720});
    // Copy 3 is the lower right, (3, -3) at a pixel size of 3, and both parts double at this
    // screen size.
    EXPECT_EQ(large.find("Caption")->get<TextOutline>()->offsetOf(3, {1280, 720}), glm::vec2(6, -6));
    // Numbers past 7 wrap round, so 11 is copy 3 again. The flag is still on, but a screen 1000
    // wide is not large enough for doubling.
    EXPECT_EQ(large.find("Caption")->get<TextOutline>()->offsetOf(11, {1000, 720}), glm::vec2(3, -3));
}
