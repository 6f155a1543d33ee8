// Whole player sessions: the gift, the bonus turns and the line return as the spins give them.
#include "sessions.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "dudur/machine/bonus_rotation.h"
#include "dudur/machine/economy.h"

using namespace dudur;
using namespace dudur::sim;

namespace {

MachineDefinition authored() {
    const char* assets = std::getenv("ZORVELLA_ASSETS");
    std::string error;
    auto m = loadMachineFile(std::string(assets != nullptr ? assets : "assets") + "/machines/ZuruduRoz.json",
                             error);
    if (!m) ADD_FAILURE() << error;
    return m.value_or(MachineDefinition{});
}

SessionReport mustRun(const SessionOptions& options, float start = 500) {
    std::string error;
    auto report = runSessions(authored(), options, start, error);
    if (!report) ADD_FAILURE() << error;
    return report.value_or(SessionReport{});
}

}  // namespace

TEST(Sessions, CountEveryWayOfGettingCoinsAndRepeatForASeed) {
    SessionOptions options;
    options.sessions = 3000;
    options.spinsPerSession = 600;
    options.threads = 3;
    options.seed = 4;
    options.secondsPerSpin = 60;  // a free bonus every 180 spin requests
    const SessionReport r = mustRun(options);
    EXPECT_EQ(r.finalBalances.size(), options.sessions);
    // 500 coins at 9 a spin last 55 spins: nobody can need the gift sooner.
    EXPECT_EQ(r.ranOutWithin50, 0u);
    EXPECT_LE(r.ranOutWithin100, r.ranOutWithin500);
    EXPECT_GE(r.gifts, r.ranOutWithin500);
    EXPECT_EQ(r.freeBonuses, options.sessions * 3);
    // Coins in equal coins out, for every session together.
    double balances = 0;
    for (const float b : r.finalBalances) balances += b;
    EXPECT_NEAR(balances, 500.0 * options.sessions + r.lineWon + r.bonusWon + r.giftWon - r.staked,
                1e-3 * balances);
    EXPECT_DOUBLE_EQ(r.giftWon, kGiftCoins * static_cast<double>(r.gifts));
    // Every turn but the free bonuses comes from the 30-spin offer or three chests.
    const double turns = static_cast<double>(r.bonusTurns - r.freeBonuses) / static_cast<double>(r.spins);
    EXPECT_NEAR(turns, 1.0 / kSpinsPerBonusOffer, 0.002);
    EXPECT_NEAR(static_cast<double>(r.pickBonuses) / static_cast<double>(r.bonusTurns), 1.0 / kBonusGames,
                0.02);
    EXPECT_NEAR(r.lineWon / r.staked, 0.966, 0.05);
    EXPECT_LT(r.share(r.screensWithoutPayingSymbol), 0.06);
    EXPECT_LE(r.percentile(0.1), r.percentile(0.5));
    EXPECT_LE(r.percentile(0.5), r.percentile(0.9));

    const SessionReport again = mustRun(options);
    EXPECT_EQ(again.finalBalances, r.finalBalances);
    EXPECT_EQ(again.bonusTurns, r.bonusTurns);
}

TEST(Sessions, RefuseWhatTheMachineCannotPlay) {
    SessionOptions options;
    options.lines = 99;
    std::string error;
    EXPECT_FALSE(runSessions(authored(), options, 500, error));
    EXPECT_NE(error.find("--lines"), std::string::npos) << error;
}
