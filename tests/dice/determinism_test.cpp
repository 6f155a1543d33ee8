// The same seed and the same fixed step give the same throw, bit for bit: the golden values were
// taken once and must not move on this machine or in CI. The simulator's table, kept from throw
// to throw, throws what a new visit of the scene throws.
#include <gtest/gtest.h>

#include "dice/dice_run.h"
#include "platform/core/log.h"

namespace {

TEST(Determinism, TheSameSeedGivesTheSameThrowBitForBitAndTheGoldenOne) {
    platform::log::setEcho(false);
    struct Golden {
        std::uint64_t seed;
        std::uint64_t motionHash;
        std::vector<int> faces;
        int frames;
    };
    const Golden golden[] = {{1, 0x88e06e0d896c8e4bULL, {2, 1}, 135},
                             {2, 0x04772ad5cb209700ULL, {5, 6}, 167}};
    for (const Golden& g : golden) {
        SCOPED_TRACE(g.seed);
        dice::DiceRun first(g.seed), second(g.seed);
        const dice::ThrowResult a = first.throwOnce(), b = second.throwOnce();
        EXPECT_EQ(a.motionHash, b.motionHash);
        EXPECT_EQ(a.faces, b.faces);
        EXPECT_EQ(a.frames, b.frames);
        EXPECT_EQ(a.motionHash, g.motionHash) << std::hex << a.motionHash;
        EXPECT_EQ(a.faces, g.faces);
        EXPECT_EQ(a.frames, g.frames);
    }
    dice::DiceRun one(1), other(2);
    EXPECT_NE(one.throwOnce().motionHash, other.throwOnce().motionHash);
}

TEST(Determinism, OneUndrawnTableKeptFromThrowToThrowThrowsEachSeedAsANewVisitOfTheSceneDoes) {
    platform::log::setEcho(false);
    dice::DiceThrower thrower;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        dice::DiceRun visit(seed);
        const dice::ThrowResult scene = visit.throwOnce();
        const dice::ThrowResult table = thrower.throwDice(seed);
        EXPECT_EQ(table.motionHash, scene.motionHash);
        EXPECT_EQ(table.faces, scene.faces);
        EXPECT_EQ(table.frames, scene.frames);
    }
}

}  // namespace
