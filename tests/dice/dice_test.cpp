// The dice: reading a face, the throw's description, the release queue, the score and its text,
// the solids made from the face tables, and the bounds on a die that will not rest.
#include "dice/dice.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "dice/app_demo.h"
#include "dice/dice_run.h"
#include "dice/dice_table.h"
#include "handoff/handoff.h"
#include "platform/core/log.h"

namespace {

using dice::Dice;

// A visit of the dice scene without a screen, its first frame run.
struct DiceScene : ::testing::Test {
    // The seed is fixed, so each test that uses the fixture starts from the same repeatable run.
    dice::DiceRun run{11};
    // The scene has to be loaded before the frame runs. That one frame also ends the throw the
    // manager starts with, so a test can tell its own throw by Dice::rolling turning true.
    DiceScene() {
        platform::log::setEcho(false);
        run.world().loadScene(handoff::scene::kDice);
        run.frame();
    }
    // This lookup and the next dereference their results unchecked, so they hold only while the
    // dice scene's nodes exist.
    dice::DiceTable& table() { return *run.world().find("Table")->get<dice::DiceTable>(); }
    dice::AppDemo& app() { return *run.world().find("AppDemo")->get<dice::AppDemo>(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) run.frame();
    }
    // A die of the type, made at a height above the felt and turned, not thrown.
    dice::Die& placed(const std::string& type, const glm::quat& turn) {
        platform::Node* node = Dice::spawnTemplate(type, {0, 10, 0}, glm::vec3(0.0f), glm::vec3(3.0f), "");
        // The turn is set before release, so the die is let go already in the pose that the ray
        // cast will read.
        node->localRotation = turn;
        auto& die = *node->get<dice::Die>();
        die.release(glm::vec3(0.0f), glm::vec3(0.0f));
        return die;
    }
};

// No scene is needed here: the contact point is written by hand into localHitNormalized, and
// GetValue turns it into a side, or into 0 when no face is near enough.
TEST(FaceReading, AContactPointReadsTheFaceWithinTheMarginOrNone) {
    struct Case {
        glm::vec3 hit;
        int d6;
    };
    // The margin works per axis of the hit: (0.1, 0.9, 0.2) still reads 5, while (0.45, 0.89, 0)
    // leans too far towards x and reads 0, although y is by far its largest part.
    for (const Case& c : {Case{{0.1f, 0.9f, 0.2f}, 5}, Case{{0.5f, 0.5f, 0.1f}, 0}, Case{{0, 0, -1}, 6},
                          Case{{0.0f, -0.98f, 0.2f}, 2}, Case{{0.45f, 0.89f, 0.0f}, 0}}) {
        dice::Die_d6 die;
        die.localHitNormalized = c.hit;
        die.GetValue();
        EXPECT_EQ(die.value, c.d6) << c.hit.x << ", " << c.hit.y << ", " << c.hit.z;
    }
    dice::Die_d6 d6;
    dice::Die_d10 d10;
    dice::Die plain;
    for (dice::Die* die : {static_cast<dice::Die*>(&d6), static_cast<dice::Die*>(&d10)}) {
        // Sides count from 1 and the table from 0, so side s is found at faces[s - 1]. Each
        // direction, made unit length, must read back as its own side.
        const std::vector<glm::vec3> faces = die->faceDirections();
        for (std::size_t side = 1; side <= faces.size(); ++side) {
            die->localHitNormalized = glm::normalize(faces[side - 1]);
            die->GetValue();
            EXPECT_EQ(die->value, static_cast<int>(side));
        }
    }
    EXPECT_EQ(d6.faceDirections().size(), 6u);
    EXPECT_EQ(d10.faceDirections().size(), 10u);
    plain.localHitNormalized = {0, 1, 0};
    plain.GetValue();
    EXPECT_EQ(plain.value, 0) << "the plain die has no faces";
}

// Checks the geometry built from the face directions alone: one polygon per direction, each lying
// in a plane at right angles to its normal.
TEST(FaceReading, TheSolidOfEachFaceTableHasThatFaceOnTopWhenTurnedSo) {
    const dice::Die_d6 d6;
    const dice::Die_d10 d10;
    for (const dice::Die* die : {static_cast<const dice::Die*>(&d6), static_cast<const dice::Die*>(&d10)}) {
        const std::vector<glm::vec3> directions = die->faceDirections();
        const dice::DieShape shape = dice::shapeFromFaces(directions);
        ASSERT_EQ(shape.faces.size(), directions.size());
        // The counts agree with Euler's formula, corners - edges + faces = 2: a cube gives 8 - 12
        // + 6, and the ten-sided solid 14 - 22 + 10.
        EXPECT_EQ(shape.corners.size(), directions.size() == 6 ? 8u : 14u);
        for (const dice::DieFace& face : shape.faces) {
            EXPECT_GE(face.corners.size(), 3u);
            // Every corner of a face must lie in that face's plane, half a unit from the centre,
            // within a small rounding error.
            for (const glm::vec3& c : face.corners) EXPECT_NEAR(glm::dot(c, face.normal), 0.5f, 1e-4f);
        }
    }
    EXPECT_TRUE(dice::shapeFromFaces({{0, 1, 0}, {0, -1, 0}, {1, 0, 0}}).faces.empty()) << "too few faces";
    // These four directions wall in a square tube along z with nothing to close it, so there is no
    // finite solid and the result is empty.
    EXPECT_TRUE(dice::shapeFromFaces({{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}}).faces.empty())
        << "open at both ends";
}

TEST(DieMesh, EachFaceShowsItsOwnCellOfThePictureAndNothingOutsideIt) {
    const dice::Die_d6 d6;
    const dice::Die_d10 d10;
    struct Case {
        const dice::Die* die;
        int columns, rows;
        std::size_t vertices, triangles;
    };
    // Vertices are not shared between faces, since each face needs its own picture coordinates: 6
    // squares give 6 * 4 = 24 vertices and 6 * 2 = 12 triangles. A polygon of n corners takes n -
    // 2 triangles, so the d10's 44 vertices over 10 faces give 44 - 20 = 24.
    for (const Case& c : {Case{&d6, 3, 2, 24, 12}, Case{&d10, 5, 2, 44, 24}}) {
        const dice::DieShape shape = dice::shapeFromFaces(c.die->faceDirections());
        const dice::DieMesh die = dice::dieMesh(shape, c.columns, c.rows);
        EXPECT_EQ(die.mesh.problem(), "");
        EXPECT_EQ(die.mesh.vertices.size(), c.vertices);
        EXPECT_EQ(die.mesh.triangleCount(), c.triangles);
        for (std::size_t v = 0; v < die.mesh.uvs.size(); ++v) {
            const int side = shape.faces[static_cast<std::size_t>(die.faceOfVertex[v])].side;
            const glm::vec2 uv = die.mesh.uvs[v];
            // Cells run left to right and then down, while v grows upwards. For side 5 of the d6
            // picture, left is (4 % 3) / 3 = 1/3 and top is 1 - (4 / 3) / 2 = 1/2 with
            // whole-number division, so u stays in 1/3 to 2/3 and v in 0 to 1/2.
            const float left = static_cast<float>((side - 1) % c.columns) / static_cast<float>(c.columns);
            const float top = 1.0f - static_cast<float>((side - 1) / c.columns) / static_cast<float>(c.rows);
            EXPECT_GE(uv.x, left - 1e-6f) << "side " << side;
            EXPECT_LE(uv.x, left + 1.0f / static_cast<float>(c.columns) + 1e-6f) << "side " << side;
            EXPECT_LE(uv.y, top + 1e-6f) << "side " << side;
            EXPECT_GE(uv.y, top - 1.0f / static_cast<float>(c.rows) - 1e-6f) << "side " << side;
            EXPECT_TRUE(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1) << "the renderer refuses it";
        }
    }
}

// No frame runs between placing a die and casting the ray, so gravity cannot move it and the pose
// is exactly the turn given.
TEST_F(DiceScene, ADieTurnedWithASideUpReadsItThroughTheRayCastAndOnAnEdgeReadsNone) {
    for (const char* type : {"d6", "d10"}) {
        const std::size_t sides = std::string(type) == "d6" ? 6 : 10;
        for (std::size_t side = 1; side <= sides; ++side) {
            SCOPED_TRACE(std::string(type) + " side " + std::to_string(side));
            dice::Die_d10 table10;
            dice::Die_d6 table6;
            const glm::vec3 face = glm::normalize(sides == 6 ? table6.HitVector(static_cast<int>(side))
                                                             : table10.HitVector(static_cast<int>(side)));
            // This glm constructor makes the rotation that carries the first vector onto the
            // second, so the wanted side ends up pointing straight up.
            dice::Die& die = placed(type, glm::quat(face, glm::vec3(0, 1, 0)));
            ASSERT_TRUE(die.localHit());
            die.GetValue();
            EXPECT_EQ(die.value, static_cast<int>(side));
        }
    }
    Dice::Clear();
    // At 45 degrees about z two faces share the top equally, so the ray still hits the die but the
    // contact point is outside the margin of both.
    dice::Die& edge = placed("d6", glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1)));
    // A die made by placed is not in allDice, which Dice::Roll fills for itself. AsString needs
    // this record to list the die, and it shows the unread value as "?" and adds 0.
    Dice::allDice.push_back(
        std::make_shared<dice::RollingDie>(&edge.node(), "d6", "", glm::vec3(0), glm::vec3(0)));
    ASSERT_TRUE(edge.localHit());
    edge.GetValue();
    EXPECT_EQ(edge.value, 0);
    EXPECT_EQ(Dice::AsString("d6"), "1d6 : ? = 0");
}

TEST(ThrowDescription, CountAndTypeOrNothing) {
    struct Case {
        const char* dice;
        int count;  // 0: nothing is thrown
        const char* type;
    };
    // A missing count means 1 and the type is lower-cased, so "D10" gives one d10. The type is not
    // checked here: "2d" passes with type "d". A leading space, a count below 1 or one too large
    // for an int gives nothing.
    for (const Case& c :
         {Case{"2d6", 2, "d6"}, Case{"d6", 1, "d6"}, Case{"D10", 1, "d10"}, Case{"3D6", 3, "d6"},
          Case{"2d", 2, "d"}, Case{"4", 0, ""}, Case{"0d6", 0, ""}, Case{"-1d6", 0, ""}, Case{"xd6", 0, ""},
          Case{" 2d6", 0, ""}, Case{"99999999999d6", 0, ""}}) {
        SCOPED_TRACE(c.dice);
        const auto request = dice::parseDice(c.dice);
        if (c.count == 0) {
            EXPECT_FALSE(request.has_value());
            continue;
        }
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->count, c.count);
        EXPECT_EQ(request->type, c.type);
    }
    // The capture starts after the table, so the message found can only come from the call below.
    platform::log::Capture log;
    EXPECT_FALSE(dice::parseDice("twod6"));
    EXPECT_TRUE(log.contains("the count in \"twod6\" is not a whole number; nothing is thrown"))
        << log.text();
}

TEST_F(DiceScene, ThreeDiceAreReleasedOneByOneMoreThanAQuarterSecondApart) {
    EXPECT_FALSE(Dice::rolling) << "the first frame ended the throw the manager starts with";
    Dice::Roll("3d6", "d6-red-dots", {0, 10, -6}, {0, -50, 40});
    ASSERT_EQ(Dice::Count("d6"), 3);
    ASSERT_EQ(Dice::rollQueue.size(), 3u);
    for (const auto& die : Dice::allDice) EXPECT_FALSE(die->dieObject->isActive()) << "hidden until released";
    std::vector<int> releasedAt;
    // The limit of 60 frames keeps a stuck queue from looping for ever. A frame that released two
    // dice would be noted once, and the list would then not match.
    for (int frame = 1; frame <= 60 && releasedAt.size() < 3; ++frame) {
        const std::size_t before = Dice::rollQueue.size();
        run.frame();
        if (Dice::rollQueue.size() < before) releasedAt.push_back(frame);
    }
    // 15 frames of 16 667 µs are 0.250 005 s, just past a quarter second.
    EXPECT_EQ(releasedAt, (std::vector<int>{15, 30, 45}));
    for (const auto& die : Dice::allDice) EXPECT_TRUE(die->dieObject->isActive());
    EXPECT_TRUE(Dice::rolling);
}

TEST_F(DiceScene, ADescriptionWithoutDiceOrWithAMissingTemplateThrowsNothingAndTheThrowEnds) {
    platform::log::Capture log;
    Dice::Roll("d10", "", {0, 10, -6}, {0, -50, 40});
    EXPECT_EQ(Dice::Count("d10"), 1);
    // An empty type counts the dice of all types.
    EXPECT_EQ(Dice::Count(""), 1);
    Dice::Clear();
    for (const char* nothing : {"4", "2d8", "xd6"}) {
        SCOPED_TRACE(nothing);
        Dice::Roll(nothing, "d6-red-dots", {0, 10, -6}, {0, -50, 40});
        // Roll sets the flag even when it makes no die, so code that waits for the end of a throw
        // must let a frame run before the flag drops.
        EXPECT_TRUE(Dice::rolling);
        EXPECT_EQ(Dice::Count(""), 0);
        run.frame();
        EXPECT_FALSE(Dice::rolling) << "cleared by the next release step";
    }
    EXPECT_TRUE(log.contains("Prefab d8 not found!")) << log.text();
}

TEST_F(DiceScene, TheScoreIsAThousandTimesThePipsAndItsTextShowsEachDie) {
    Dice::Roll("2d6", "d6-red-dots", {0, 10, -6}, {0, 0, 0});
    ASSERT_EQ(Dice::allDice.size(), 2u);
    struct Case {
        int a, b, score;
        const char* d6;
    };
    // The values are written straight into the dice and no frame runs in between. A die at 0 has
    // no reading: it prints "?" and adds nothing, so 0 and 4 give 4 * 1000 = 4000.
    for (const Case& c : {Case{3, 5, 8000, "2d6 : 3 + 5 = 8000"}, Case{6, 6, 12000, "2d6 : 6 + 6 = 12000"},
                          Case{1, 1, 2000, "2d6 : 1 + 1 = 2000"}, Case{0, 4, 4000, "2d6 : ? + 4 = 4000"}}) {
        Dice::allDice[0]->die->value = c.a;
        Dice::allDice[1]->die->value = c.b;
        EXPECT_EQ(Dice::Value(""), c.score);
        EXPECT_EQ(Dice::Value("d10"), 0);
        EXPECT_EQ(Dice::AsString("d6"), c.d6);
        EXPECT_EQ(Dice::AsString(""), std::string("2 dice | ") + c.d6 + " | ");
    }
    Dice::allDice[0]->dieObject->world().destroy(*Dice::allDice[0]->dieObject);
    EXPECT_EQ(Dice::Value(""), 4000) << "a die whose object is gone counts nothing";
}

TEST_F(DiceScene, ReRollThrowsANewDieOfTheSameTypeAndTheOldRecordStays) {
    Dice::Roll("d10", "d10-purple-dots", {0, 10, -6}, {0, -50, 40});
    ASSERT_EQ(Dice::allDice.size(), 1u);
    // Holding the shared pointer keeps the old record in reach whatever happens to the list.
    const std::shared_ptr<dice::RollingDie> old = Dice::allDice[0];
    old->ReRoll();
    run.frame();
    EXPECT_FALSE(old->dieObject) << "its object is destroyed";
    ASSERT_EQ(Dice::allDice.size(), 2u);
    EXPECT_EQ(Dice::allDice[1]->name, "d10");
    // The count includes the old record, although its object is gone, so it is 2 with one die on
    // the table.
    EXPECT_EQ(Dice::Count("d10"), 2);
    EXPECT_TRUE(Dice::rolling);
}

TEST_F(DiceScene, TheSceneHasItsOwnGravityUntilBackAndLeavingBeforeTheThrowStoresNothing) {
    EXPECT_EQ(table().bodies->gravity(), glm::vec3(0, -60, 0));
    // A score other than 0 is stored first, so the 0 read at the end shows that leaving replaced
    // it.
    handoff::MemoryScore::setCoins(5);
    app().Back();
    EXPECT_EQ(table().bodies->gravity(), glm::vec3(0.0f, -9.81f, 0.0f));
    EXPECT_EQ(handoff::MemoryScore().getCoins(), 0.0f);
}

TEST_F(DiceScene, ADieThatWillNotRestIsStoppedInBoundedTimeAndShowsItsUppermostFace) {
    platform::log::Capture log;
    // Pulled up and away for ever, as a die flung off the table is.
    table().bodies->setGravity(glm::vec3(0.0f, 60.0f, 0.0f));
    Dice::Roll("2d6", "d6-red-dots", {0, 10, -6}, {0, -40, 60});
    int frames = 0;
    // The loop gives up after 900 frames, fifteen seconds at 60 a second, so a die that is never
    // stopped fails the test instead of hanging it.
    while (Dice::rolling && frames < 60 * 15) {
        run.frame();
        ++frames;
    }
    EXPECT_FALSE(Dice::rolling);
    // The throw must outlast the time limit, which shows that the limit ended it, and must end
    // within one second after it.
    EXPECT_GT(frames, static_cast<int>(60 * Dice::kMostRollingSeconds));
    EXPECT_LE(frames, static_cast<int>(60 * (Dice::kMostRollingSeconds + 1)));
    for (const auto& die : Dice::allDice) {
        EXPECT_TRUE(die->die->stoppedByRule());
        EXPECT_GE(die->value(), 1);
        EXPECT_LE(die->value(), 6);
    }
    EXPECT_TRUE(log.contains("would not rest; it is stopped and shows its uppermost face")) << log.text();

    Dice::Clear();
    // Gravity still points up from the first half. This die starts at y = -20, so it is the rule
    // for fallen dice that ends the throw, well before the time limit's message could explain it.
    Dice::Roll("d6", "", {0, -20, 0}, {0, -10, 0});
    frames = 0;
    while (Dice::rolling && frames < 60) {
        run.frame();
        ++frames;
    }
    EXPECT_FALSE(Dice::rolling) << "a die below the table is stopped at once";
    EXPECT_TRUE(log.contains("fell off the table")) << log.text();
}

}  // namespace
