#include <gtest/gtest.h>

#include "scenarios/scenario.h"
#include "sim_core.h"

using namespace scenario;

// The simulator's faithful mode draws what the game draws, in the same order, so a seed
// replays the game's spins: same faces, same blank stops, same line wins.
TEST(Replay, TheFaithfulSimulatorReplaysTheGamesSpinsForTheSameSeed) {
    TempDir dir;
    constexpr std::uint64_t kSeed = 424242;
    auto engine = startGame(dir.path(), kSeed);
    auto& slot = machine(*engine);

    std::string error;
    const auto definition = dudur::loadMachineFile(engine->assets().path("machines/ZuruduRoz.json"), error);
    ASSERT_TRUE(definition) << error;
    const auto frequencies = dudur::sim::frequencies(*definition);
    const dudur::SymbolDrawer drawer(frequencies);
    dudur::sim::FaithfulSpinner replay(*definition, drawer, dudur::sim::threadSeed(kSeed, 0));

    for (int spin = 0; spin < 12; ++spin) {
        slot.startRoutine(slot.Spin(0));  // free spins keep the balance out of the way
        for (int i = 0; i < 600 && slot.isSpinning(); ++i) engine->step();
        dudur::sim::Faces faces{};
        dudur::sim::Blanks blanks{};
        replay.spin(faces, blanks);
        for (std::size_t i = 0; i < faces.size(); ++i)
            ASSERT_EQ(slot.faces()[i], faces[i]) << "spin " << spin << " face " << i;
        ASSERT_EQ(slot.blankStops(), blanks) << "spin " << spin;
        if (slot.panels.shown(dudur::PanelId::BonusSpinPanel)) slot.BonusSpinWin();
    }
}
