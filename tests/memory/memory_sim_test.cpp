// zorvella-sim's memory game: the visits it plays through the game's rules meet the exact law.
#include "memory_sim.h"

#include <gtest/gtest.h>

#include "memory/rules/memory_rules.h"

namespace {

using namespace memory;

BoardData boardOf(std::initializer_list<int> values) {
    BoardData board;
    for (const int value : values) board.pictures.push_back({"x.svg", value});
    board.cards = static_cast<int>(board.pictures.size()) * kCopies;
    return board;
}

TEST(MemorySim, TheExactLawOfSmallBoardsCountedByHand) {
    const sim::Exact one = sim::exact(boardOf({40}));
    EXPECT_DOUBLE_EQ(one.turns[3], 1.0);
    EXPECT_DOUBLE_EQ(one.meanPrize, 40);
    // AAABBB: the first three alike 2 in 20; no third copy among four 9 in 15 (3 x 3 ways).
    const sim::Exact two = sim::exact(boardOf({10, 30}));
    EXPECT_NEAR(two.turns[3], 0.1, 1e-12);
    EXPECT_NEAR(two.turns[4], 0.3, 1e-12);
    EXPECT_NEAR(two.turns[5], 0.6, 1e-12);
    EXPECT_NEAR(two.meanTurns, 4.5, 1e-12);
    EXPECT_NEAR(two.meanPrize, 20, 1e-12);
}

TEST(MemorySim, EveryStrategyMeetsTheExactLaw) {
    // Two pictures of the same worth share their line of the distribution.
    const BoardData board = boardOf({25, 50, 50, 100, 150, 250});
    const sim::Exact law = sim::exact(board);
    ASSERT_EQ(law.prizes.size(), 5u);
    EXPECT_NEAR(law.prizes.at(50), 2.0 / 6, 1e-12);
    double total = 0;
    for (const double p : law.turns) total += p;
    EXPECT_NEAR(total, 1, 1e-12);
    for (const sim::Strategy strategy : {sim::Strategy::random, sim::Strategy::inOrder}) {
        SCOPED_TRACE(static_cast<int>(strategy));
        const sim::Visits visits = sim::simulate(board, strategy, 200'000, 3);
        EXPECT_NEAR(visits.meanPrize, law.meanPrize, 3 * visits.prizeCi95);
        EXPECT_NEAR(visits.meanTurns, law.meanTurns, 0.03);
        for (const auto& [value, p] : law.prizes)
            EXPECT_NEAR(static_cast<double>(visits.prizes.at(value)) / visits.visits, p, 0.005) << value;
        for (std::size_t t = 0; t < law.turns.size(); ++t)
            EXPECT_NEAR(static_cast<double>(visits.turns[t]) / visits.visits, law.turns[t], 0.005) << t;
    }
}

}  // namespace
