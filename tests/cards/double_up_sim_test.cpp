// The double-up simulator against what can be computed exactly.
#include "double_up_sim.h"

#include <gtest/gtest.h>

using namespace cards;

TEST(DoubleUpSim, OneRightCallAgreesWithTheExactChanceOfTheGamesShuffleAndTheFairValuesAreTheClosedForms) {
    EXPECT_NEAR(sim::fairShuffleValue(CallKind::colour, 2), 4.0 * 26 * 25 / (52.0 * 51), 1e-12);
    EXPECT_NEAR(sim::fairShuffleValue(CallKind::suit, 3), 64.0 * 13 * 12 * 11 / (52.0 * 51 * 50), 1e-12);

    const sim::DoubleUpSheet sheet = sim::simulateDoubleUp({.visits = 400'000, .seed = 5, .maxWins = 4});
    ASSERT_EQ(sheet.colour.size(), 4u);
    ASSERT_EQ(sheet.suit.size(), 4u);
    const double red =
        sim::exactFirstCardChance([](const CardDef& c) { return colourOf(c.Symbol) == "red"; });
    const double heart = sim::exactFirstCardChance([](const CardDef& c) { return c.Symbol == "Heart"; });
    EXPECT_NEAR(sheet.colour[0].simulated, 2 * red, 2 * sheet.colour[0].ci95);
    EXPECT_NEAR(sheet.suit[0].simulated, 4 * heart, 2 * sheet.suit[0].ci95);
    EXPECT_NEAR(sheet.firstRedSimulated, red, 0.005);
    // Every card is somewhere: the chances over the deck add up to one.
    EXPECT_NEAR(sim::exactFirstCardChance([](const CardDef&) { return true; }), 1.0, 1e-12);
    // Collecting later never pays more per coin in this game.
    for (std::size_t k = 1; k < sheet.colour.size(); ++k)
        EXPECT_LT(sheet.colour[k].simulated, sheet.colour[k - 1].simulated + sheet.colour[k].ci95);
}
