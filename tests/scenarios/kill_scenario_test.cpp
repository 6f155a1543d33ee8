/*
 * Kills a game in a child process and checks what the parent can recover from the data folder it
 * leaves. One test kills at a random moment and opens the store directly; the others let the child
 * reach a chosen moment, take its report and start the game again on the same folder. Those
 * restart twice: the first start has to pay what was owed, and the second has to show the same
 * balance. The child must report before the kill, because its memory is lost with it and only the
 * folder and the report are left to compare.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>

#include "dudur/machine_choice.h"
#include "platform/core/log.h"
#include "platform/render/components.h"
#include "platform/store/store.h"
#include "scenarios/kill_child.h"
#include "scenarios/scenario.h"

using namespace scenario;

namespace {

// Sent through the pipe as raw bytes, which works because both ends are the same program. So small
// a write to a pipe is atomic, so the kill cannot leave half a report behind.
struct Progress {
    float coins;
    float experience;
};

// Plays spin after spin and reports each balance after the game has stored it.
[[noreturn]] void playUntilKilled(const std::string& dataDir, int reportFd) {
    platform::log::setEcho(false);
    auto engine = startGame(dataDir, 11);
    auto& user = player(*engine);
    auto& slot = machine(*engine);
    for (;;) {
        spinOnce(*engine);
        // These three panels close input while they show. The bonus spin is accepted and the other
        // two are hidden, so that the next round can spin again.
        if (slot.panels.shown(dudur::PanelId::BonusSpinPanel)) slot.BonusSpinWin();
        if (slot.panels.shown(dudur::PanelId::DoubleWinPanel))
            slot.panels.show(dudur::PanelId::DoubleWinPanel, false);
        if (slot.panels.shown(dudur::PanelId::isOutofMoney))
            slot.panels.show(dudur::PanelId::isOutofMoney, false);
        const Progress progress{user.coins, user.experience};
        // _exit leaves at once, without running the exit handlers that the child inherited from
        // the test process at the fork.
        if (write(reportFd, &progress, sizeof progress) != static_cast<ssize_t>(sizeof progress)) _exit(1);
    }
}

// A spin whose win is owed and whose last reel still turns, as the child saw it when killed.
struct MidSpin {
    float coins;
    float win;
    bool spinning;
};

// Steps until the first reel stands and reports at that moment. It relies on the reels stopping
// one after another; spinning goes into the report so that the parent can assert it, as a failed
// check inside the child would not count in the parent's test.
std::optional<MidSpin> killedMidSpin(const TempDir& dir, std::uint64_t seed) {
    return reportThenKill<MidSpin>(dir.path(), seed, [](platform::Engine& engine) {
        auto& slot = machine(engine);
        startSpin(engine);
        while (slot.reels()[0].spinning) engine.step();  // the first reel has stopped, the last has not
        return MidSpin{player(engine).coins, player(engine).pendingWin, slot.isSpinning()};
    });
}

}  // namespace

TEST(KillScenario, AStoreKilledMidPlayOpensCleanlyWithEverythingWrittenBeforeTheKill) {
    // The fixed seed repeats the report counts and delays from run to run, but where in a spin the
    // kill lands still depends on the machine's speed.
    std::mt19937 random(2026);
    for (int round = 0; round < 4; ++round) {
        TempDir dir;
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            playUntilKilled(dir.path(), fds[1]);
        }
        // The parent must give up its copy of the write end. With it open, the loop that drains
        // the pipe after the kill would never meet the end of the data and would block for ever.
        close(fds[1]);
        // The remainder is 0 to 5, so the child is killed after 3 to 8 reports have been read.
        const int reportsBeforeKill = 3 + static_cast<int>(random() % 6);
        Progress last{};
        for (int i = 0; i < reportsBeforeKill; ++i)
            ASSERT_EQ(read(fds[0], &last, sizeof last), static_cast<ssize_t>(sizeof last)) << "the game stopped playing";
        usleep(static_cast<useconds_t>(random() % 20000));  // somewhere inside a later spin
        kill(child, SIGKILL);
        int status = 0;
        // Once this returns, the child has ended and can no longer write to the pipe or to the
        // store that is opened below.
        waitpid(child, &status, 0);
        // The child may have sent more reports before it died. They are read to the end so that
        // last is the newest; an older one would make the comparison of coins meaningless.
        Progress extra{};
        while (read(fds[0], &extra, sizeof extra) == static_cast<ssize_t>(sizeof extra)) last = extra;
        close(fds[0]);

        platform::log::Capture capture;
        auto store = platform::openSqliteStore(dir.path());
        EXPECT_FALSE(capture.contains("damaged")) << capture.text();
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos);
        // Everything reported was stored before it was reported; a spin begun later may have moved on.
        EXPECT_GE(store->getFloat("Experience"), last.experience) << "round " << round;
        // Equal experience means that no later spin got as far as storing it, so the coins are as
        // reported or lower by one stake of 9. With more experience a later spin may have won or
        // lost, and the coins are not compared.
        if (store->getFloat("Experience") == last.experience) {
            // At most the next spin's stake, which is stored just before its experience.
            const float coins = store->getFloat("Coins");
            EXPECT_TRUE(coins == last.coins || coins == last.coins - 9) << "stored " << coins << ", reported " << last.coins;
        }
        EXPECT_TRUE(store->hasKey("Level"));
    }
}

TEST(KillScenario, AWinKilledMidSpinIsPaidAtTheNextStartOnce) {
    const std::uint64_t seed = winningSeed();
    ASSERT_NE(seed, 0u);
    TempDir dir;
    const auto sent = killedMidSpin(dir, seed);
    ASSERT_TRUE(sent);
    const MidSpin report = *sent;
    // Without a turning reel and a win above zero there would be nothing to recover, and the
    // restarts below would prove nothing.
    ASSERT_TRUE(report.spinning);
    ASSERT_GT(report.win, 0);

    // Both starts use the same folder. If the first paid the win but left it pending in the store,
    // the second would pay it again and the balance would be too high by report.win.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        platform::log::Capture capture;
        auto engine = startGame(dir.path(), seed);
        EXPECT_EQ(player(*engine).coins, report.coins + report.win) << "the win arrives once, never twice";
        EXPECT_EQ(capture.contains("interrupted before its reels stopped"), start == 0) << capture.text();
    }
}

TEST(KillScenario, AWinKilledMidSpinOnAnotherMachineIsPaidOnceOnThatMachineWhenTheLobbyOpensItAgain) {
    // A lobby machine other than the first, chosen as a tap in the lobby chooses it.
    const std::string chosen = "CherryNights";
    auto choose = [&](const TempDir& dir) { dudur::chooseMachine(*platform::openSqliteStore(dir.str()), chosen); };
    // The search for a seed gets the same preparation as the folder played below, since a seed
    // that wins on one machine need not win on another.
    const std::uint64_t seed = winningSeed(choose);
    ASSERT_NE(seed, 0u);
    TempDir dir;
    choose(dir);
    const auto sent = killedMidSpin(dir, seed);
    ASSERT_TRUE(sent);
    ASSERT_TRUE(sent->spinning);
    ASSERT_GT(sent->win, 0);

    std::string error;
    const auto file = dudur::readMachineFile(
        std::string(std::getenv("ZORVELLA_ASSETS")) + "/" + dudur::machineFileOf(chosen), error);
    ASSERT_TRUE(file) << error;
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        auto engine = openGame(dir.path(), seed);
        engine->world().loadScene("Lobby");
        // Gives the loading bar up to 600 frames, 10 s at 60 frames a second, and stops as soon as
        // the machine's scene is there.
        for (int i = 0; i < 60 * 10 && engine->world().sceneName() != dudur::kSceneName; ++i) engine->step();
        ASSERT_EQ(engine->world().sceneName(), dudur::kSceneName) << "the loading bar opens the machine";
        engine->step();
        // The title shows that the chosen machine has opened, so the balance checked next was
        // reached on that machine and not on the first one.
        EXPECT_EQ(platform::textOf(engine->world().find("Title")), file->look.title);
        EXPECT_EQ(player(*engine).coins, sent->coins + sent->win) << "the win arrives once, never twice";
    }
}

// A pick bonus cut short pays what the board shows and the fair value of what it does not: the
// prizes picked, and for each pick not made the average of the chests still closed, rounded up.
TEST(KillScenario, APickBonusKilledBeforeItsBoardClosesIsPaidOnceAtTheNextStart) {
    // The cases make 0, 1 and 3 picks, which leaves 3, 2 and 0 to be paid by the average of the
    // closed chests.
    struct Case {
        const char* when;
        int picksBeforeKill;
        double waitSeconds;  // after the offer is accepted
    };
    const Case cases[] = {
        {"while the word shows", 0, 1.0}, {"after one pick", 1, 3.7}, {"while every prize shows", 3, 3.7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        TempDir dir;
        struct OnBoard {
            float coins;
            float picked;
            float closedSum;
            int closedCount;
            int picksLeft;
        };
        const auto sent = reportThenKill<OnBoard>(dir.path(), 5, [&c](platform::Engine& engine) {
            auto& slot = machine(engine);
            auto& user = player(engine);
            // The bet is changed first, so a payment worked out at the bet the game starts with
            // would not match.
            engine.click(buttonOnScreen(engine, ButtonFunction::IncreaseBet));
            engine.step();
            user.bonusGame = 5;  // the next turn is the pick bonus
            slot.BonusSpinWin();
            engine.stepSeconds(c.waitSeconds);
            OnBoard report{user.coins, 0, 0, 0, 0};
            for (int p = 0; p < c.picksBeforeKill; ++p) {
                engine.click(chestOnScreen(engine, static_cast<std::size_t>(p)));
                engine.step();
            }
            if (c.picksBeforeKill == 3) engine.stepSeconds(1.5);  // the reveal
            report.picked = slot.pickBoard.bonusWinnings();
            report.picksLeft = slot.pickBoard.picks();
            // Before the board opens, every chest's prize is its shuffled factor at the bet of the start.
            const dudur::BonusInfo& board = slot.pickBoard.scene().bonusInfo;
            for (std::size_t i = 0; i < board.bonusItemInfo.size(); ++i) {
                const auto* prize = board.bonusItemInfo[i].object->get<dudur::BonusObjectValue>();
                // A chest that already shows its prize is out of the average; closedSum and
                // closedCount cover only those still closed.
                if (prize->displayValue) continue;
                report.closedSum +=
                    c.picksBeforeKill == 0 ? board.winningAmounts[i] * slot.betPerLine() : prize->Value;
                ++report.closedCount;
            }
            return report;
        });
        ASSERT_TRUE(sent);
        const OnBoard report = *sent;
        ASSERT_EQ(report.picksLeft, 3 - c.picksBeforeKill);

        // For example, 20 picked, 2 picks left and 4 closed chests worth 45 together give 20 +
        // ceil(45 / 4 × 2) = 20 + ceil(22.5) = 43. With no picks left the average is skipped,
        // which also avoids dividing by a closedCount of 0 when every prize shows.
        const float owed =
            report.picked + (report.picksLeft == 0
                                 ? 0.0f
                                 : std::ceil(report.closedSum / static_cast<float>(report.closedCount) *
                                             static_cast<float>(report.picksLeft)));
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE("start " + std::to_string(start + 1));
            platform::log::Capture capture;
            auto engine = startGame(dir.path(), 5);
            EXPECT_EQ(player(*engine).coins, report.coins + owed) << "paid once, never twice";
            EXPECT_EQ(capture.contains("interrupted before its board closed"), start == 0) << capture.text();
            // The child set the turn to 5, and after the restart it has moved on to 1. Had it
            // stayed at 5, the next bonus would be the pick bonus again.
            EXPECT_EQ(player(*engine).bonusGame, 1) << "the bonus used its turn of the rotation";
            EXPECT_FALSE(player(*engine).inBonusGame);
        }
    }
}
