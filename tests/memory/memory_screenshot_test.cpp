// What the player sees of the memory game: the board face down, cards turned mid-game, and the
// result with the winning cards lit and the rest greyed.
#include <gtest/gtest.h>

#include <algorithm>

#include "memory/memory_play.h"
#include "scenarios/scenario.h"
#include "support/pictures.h"

namespace {

using namespace memoryplay;

// Averages a square centred on the node, in reference-screen pixels: a half of 20 covers 40 x 40.
// Averaging keeps single pixels of the artwork from deciding a check.
Rgb meanOver(platform::Engine& engine, const std::string& png, const platform::Node& node, float half) {
    const glm::vec2 at = onScreen(engine, node);
    return meanAt(engine.display(), png, at.x - half, at.y - half, 2 * half, 2 * half);
}

TEST(MemoryScreenshot, IdleMidGameAndResultShowBacksFacesAndTheLitWinners) {
    TempDir dir;
    auto engine = scenario::openGame(dir.str());
    engine->world().loadScene(sceneName(*engine));
    engine->stepSeconds(0.5);
    const auto board = cards(*engine);
    const std::string idle = shotPath(dir, "memory_idle.png");
    ASSERT_TRUE(engine->screenshot(idle));
    EXPECT_TRUE(purple(meanOver(*engine, idle, board[0]->node(), 20))) << "a card's back";

    // The shuffle is not fixed, so the third card may already complete a picture. The loop stops
    // there, and otherwise turns four.
    for (std::size_t i = 0; i < 4 && !engine->world().find("EndText")->isActive(); ++i)
        clickCard(*engine, *board[i]);
    engine->stepSeconds(0.5);
    const std::string mid = shotPath(dir, "memory_mid.png");
    ASSERT_TRUE(engine->screenshot(mid));
    // The wider square, 76 across, takes in more of the face around the picture.
    const Rgb face = meanOver(*engine, mid, board[0]->node(), 38);
    EXPECT_GT(face.r + face.g, 300) << "a turned card's light face";

    // Goes over the whole board again from the first card; presses on cards already turned change
    // nothing.
    playThrough(*engine);
    // The reveal starts a second after the end and turns a card every 0.3 s, so 6.4 s leaves time
    // for 18 such gaps.
    engine->stepSeconds(1 + 0.3 * 18);
    const std::string result = shotPath(dir, "memory_result.png");
    ASSERT_TRUE(engine->screenshot(result));
    // The winners' pictures keep their colours; the others are greyed.
    const auto saturation = [&](const memory::MemoryCard& card) {
        const Rgb c = meanOver(*engine, result, card.node(), 16);
        // The spread between the strongest and weakest channel is 0 for pure grey and grows with
        // colour.
        return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
    };
    int winners = 0;
    for (const memory::MemoryCard* card : cards(*engine)) {
        if (!card->winner) continue;
        ++winners;
        for (const memory::MemoryCard* other : cards(*engine))
            if (other->cardnumber != card->cardnumber) {
                // Each winner must beat each losing card by more than 10 levels, so a faint
                // difference is not enough.
                EXPECT_GT(saturation(*card), saturation(*other) + 10);
            }
    }
    // Exactly one picture wins, with its three copies. This also fails if no card was marked, when
    // the loop above would check nothing.
    EXPECT_EQ(winners, 3);
}

}  // namespace
