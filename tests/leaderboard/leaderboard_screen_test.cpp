// The leaderboard screen, headless, against the real service over loopback: the first visit's
// name check, the submission of the truncated balance, the 18 rows with the player's own
// position, a returning player's replaced entry, and the service down.
#include <gtest/gtest.h>

#include <chrono>

#include "board_support.h"
#include "dudur/zurudu_roz_scene.h"
#include "leaderboard/leader_board_sample.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/store/store.h"
#include "support/pictures.h"

using namespace boardtest;

// The service holds Ana with 500 and this player has 40, so a submission that went out despite the
// taken name would show in the entry read back at the end.
TEST(LeaderboardScreen, AFirstVisitWithATakenNameSaysSoAndStoresNothing) {
    TempDir dir;
    BoardService service;
    ASSERT_NE(service.port(), 0);
    service.add("Ana", 500);
    // The balance is shared by the whole process and not kept in the data folder, so it is set
    // before the screen opens.
    handoff::Score::setCoins(40);
    BoardRun run = openBoard((dir.path() / "data").string(), settingsWithBoardAt(dir.path(), service.base()));
    ASSERT_TRUE(run.stepUntilDrawn("Total Score: 40"));
    EXPECT_TRUE(run.drew("(loading...)")) << "the board waits for a lookup";

    saveName(run, "Ana");
    ASSERT_TRUE(run.stepUntilDrawn("Player name alredy exist"));
    EXPECT_TRUE(run.drew("RANK")) << "the lookup loaded the board";
    EXPECT_FALSE(run.engine->store().hasKey(leaderboard::kPlayerNameKey));
    EXPECT_TRUE(service.get("/pipe-get/Ana").starts_with("Ana|500|")) << "the taken entry stands";
}

// Ana's 500 stays above the submitted 12, which puts the new entry second and lets the test tell a
// position counted from 0 from one counted from 1.
TEST(LeaderboardScreen, AFreeNameIsStoredAndTheTruncatedBalanceSubmitted) {
    TempDir dir;
    BoardService service;
    service.add("Ana", 500);
    handoff::Score::setCoins(12.9f);
    BoardRun run = openBoard((dir.path() / "data").string(), settingsWithBoardAt(dir.path(), service.base()));
    ASSERT_TRUE(run.stepUntilDrawn("Total Score: 12"));

    // A slash separates the parts of the request's path and a bar separates the fields of the
    // answer, so neither can be part of a submitted name.
    saveName(run, "Ni/ko|la");
    ASSERT_TRUE(run.stepUntilDrawn("Your position"));
    EXPECT_EQ(run.engine->store().getString(leaderboard::kPlayerNameKey), "Ni/ko|la")
        << "remembered as typed";
    EXPECT_TRUE(service.get("/pipe-get/Nikola").starts_with("Nikola|12|0||")) << "submitted without / and |";
    EXPECT_TRUE(run.drew("2")) << "the service's position 1, shown from 1";
    EXPECT_TRUE(run.drew("Nikola"));
    EXPECT_TRUE(run.drew("12"));

    // The own row sits in its box, and the box in the background's panel (12 to 338 across, 58 to 152 down).
    const auto within = [](const platform::GuiRect& in, const platform::GuiRect& out) {
        // Touching edges count as inside.
        return in.x >= out.x && in.y >= out.y && in.x + in.w <= out.x + out.w && in.y + in.h <= out.y + out.h;
    };
    ASSERT_EQ(run.gui->boxes.size(), 1u);
    // The assertion above has to come first: front() on an empty list is undefined.
    const platform::GuiRect box = run.gui->boxes.front();
    EXPECT_TRUE(within(box, {12, 58, 326, 94}));
    int cells = 0;
    for (const auto& label : run.gui->drawnLabels) {
        // Picks the labels whose top edge lies in the box's height. The recording is cleared
        // before each frame, so only the last pass is counted and the three cells are not
        // repeated.
        if (label.rect.y < box.y || label.rect.y >= box.y + box.h) continue;
        ++cells;
        EXPECT_TRUE(within(label.rect, box))
            << label.text << " at " << label.rect.x << " wide " << label.rect.w;
    }
    EXPECT_EQ(cells, 3) << "rank, name and score";
}

// "p/7" is submitted as "p7". If the lookup used the typed form it would find nothing, and the
// submission would then overwrite the 900 of the player who owns "p7".
TEST(LeaderboardScreen, ANameIsLookedUpAsItWillBeSubmittedSoItCannotReplaceAnother) {
    TempDir dir;
    BoardService service;
    service.add("p7", 900);
    const std::string settings = settingsWithBoardAt(dir.path(), service.base());

    // The two runs have separate data folders, so neither can start out with a name remembered by
    // the other.
    BoardRun typed = openBoard((dir.path() / "typed").string(), settings);
    saveName(typed, "p/7");
    ASSERT_TRUE(typed.stepUntilDrawn("Player name alredy exist"));
    EXPECT_FALSE(typed.engine->store().hasKey(leaderboard::kPlayerNameKey));
    EXPECT_TRUE(service.get("/pipe-get/p7").starts_with("p7|900|")) << "the other player's entry stands";

    // A name with nothing left once those are taken out is no name.
    const platform::log::Capture log;
    BoardRun bare = openBoard((dir.path() / "bare").string(), settings);
    saveName(bare, "/|");
    EXPECT_TRUE(log.contains("is nothing but")) << log.text();
    EXPECT_FALSE(bare.engine->store().hasKey(leaderboard::kPlayerNameKey));
}

// The second name is written as two literals because a hex escape takes in every hex digit that
// follows, and the B of "Bo" is one.
TEST(LeaderboardScreen, ANameTheBoardCannotKeepIsNotSent) {
    TempDir dir;
    BoardService service;
    handoff::Score::setCoins(20);
    BoardRun run = openBoard((dir.path() / "data").string(), settingsWithBoardAt(dir.path(), service.base()));
    ASSERT_TRUE(run.stepUntilDrawn("Total Score: 20"));
    // (A name of nothing but "/" and "|" is refused before this rule: see above.)
    for (const char* name : {"Ana\xE2\x80\xAE",
                             "\xEF\xBB\xBF"
                             "Bo"}) {
        // A new capture for each name, so the message found belongs to this name and not to the
        // one before.
        platform::log::Capture capture;
        saveName(run, name);
        EXPECT_TRUE(capture.contains("the board cannot keep that name; nothing is sent")) << name;
        EXPECT_FALSE(run.engine->store().hasKey(leaderboard::kPlayerNameKey)) << name;
        // The field is emptied for the next name.
        flowtest::clickAndSettle(*run.engine, kNameField);
        // Eight presses are more than either name needs, even counted in bytes: the longer one has
        // 3 + 3 = 6. Each press gets its own frame.
        for (int i = 0; i < 8; ++i) {
            run.engine->pressKey(platform::Key::Backspace);
            run.engine->step();
        }
    }
    // Uses the same run, which shows that a refused name leaves the screen able to submit the next
    // one.
    saveName(run, "Ana");
    ASSERT_TRUE(run.stepUntilDrawn("Your position")) << "a name it keeps goes as before";
}

TEST(LeaderboardScreen, AReturningPlayerReplacesTheEntryAndSeesTheTop18AndTheirOwnPlace) {
    TempDir dir;
    BoardService service;
    // P0 to P23 score 1000 to 1230 in tens. The first 18 places are therefore P23 down to P6, and
    // P5 is the 19th.
    for (int i = 0; i < 24; ++i) service.add("P" + std::to_string(i), 1000 + 10 * i);
    service.add("Mira", 5000);
    ASSERT_EQ(service.get("/pipe-get/Mira").substr(0, 10), "Mira|5000|");
    const std::string data = (dir.path() / "data").string();
    // Has to come before openBoard, because a remembered name makes the screen submit without any
    // typing. The engine used to store it is gone again when the call returns.
    rememberName(data, "Mira");
    handoff::Score::setCoins(7);
    BoardRun run = openBoard(data, settingsWithBoardAt(dir.path(), service.base()));
    ASSERT_TRUE(run.stepUntilDrawn("Your position"));
    // 7 is far below the old 5000, so this also shows that the service does not simply keep the
    // better score.
    EXPECT_TRUE(service.get("/pipe-get/Mira").starts_with("Mira|7|0||")) << "the old 5000 is gone";
    // The last field is the position counted from 0, so 24 here is the 25 that the screen draws.
    EXPECT_TRUE(service.get("/pipe-get/Mira").ends_with("|24")) << "the last of 25";

    // A reference into the recording, which holds as long as no further frame is stepped.
    const auto& labels = run.gui->drawnLabels;
    std::vector<std::string> ranks;
    for (const auto& label : labels)
        if (label.rect.x < 10 && label.rect.y >= 190) ranks.push_back(label.text);
    ASSERT_EQ(ranks.size(), 18u) << "18 rows";
    EXPECT_EQ(ranks.front(), "1");
    EXPECT_EQ(ranks.back(), "18");
    EXPECT_TRUE(run.drew("P23")) << "the highest first";
    EXPECT_FALSE(run.drew("P5")) << "the 19th is not listed";
    EXPECT_TRUE(run.drew("25")) << "the player's own position, beyond the rows";
    EXPECT_TRUE(run.drew("Mira"));
}

// The name is stored only once the service has taken part; a failed lookup leaves the store as it
// was, and the player is asked again on the next visit.
TEST(LeaderboardScreen, WithTheServiceDownItAsksToCheckTheConnectionAndKeepsNothing) {
    TempDir dir;
    RefusingPort nobody;
    handoff::Score::setCoins(30);
    BoardRun run = openBoard((dir.path() / "data").string(), settingsWithBoardAt(dir.path(), nobody.url("")));
    saveName(run, "Ana");
    ASSERT_TRUE(run.stepUntilDrawn("Please check internet connection"));
    EXPECT_FALSE(run.engine->store().hasKey(leaderboard::kPlayerNameKey));
    EXPECT_TRUE(run.drew("Your Name: ")) << "the name row stays, to try again";
    EXPECT_TRUE(run.drew("RANK")) << "an empty board, header only";

    // The screen answers at once: the back key leaves for the machine.
    run.engine->pressKey(platform::Key::Escape);
    run.engine->step();
    run.engine->step();
    EXPECT_EQ(run.engine->world().sceneName(), dudur::kSceneName);
}

// The port never replies, so only the client's own time limit can end the wait.
TEST(LeaderboardScreen, AServiceThatNeverAnswersEndsInTheConnectionMessageWithinTheTimeOut) {
    TempDir dir;
    SilentPort hung;
    BoardRun run = openBoard((dir.path() / "data").string(), settingsWithBoardAt(dir.path(), hung.url("")));
    saveName(run, "Ana");
    // Taken after the button was pressed, so the frames already spent in saveName are not part of
    // the measured time.
    const auto asked = std::chrono::steady_clock::now();
    long long frames = 0;
    // Does what stepUntilDrawn does, written out here to count the frames as well.
    ASSERT_TRUE(e2e::stepUntil(*run.engine, [&] {
        run.gui->clear();
        run.engine->step();
        ++frames;
        return run.drew("Please check internet connection");
    }));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    // Leaves 1.5 s above the 8 s limit for a slow machine.
    EXPECT_LT(waited, 9.5) << "the client gives up after 8 s";
    // A request that blocked the game loop would let only a few frames through in that time.
    EXPECT_GT(frames, 1000) << "frames ran all the while";
    EXPECT_FALSE(run.engine->store().hasKey(leaderboard::kPlayerNameKey));
}

TEST(LeaderboardScreen, AReturningVisitWithTheServiceDownKeepsThePrivateCodeOutOfTheLog) {
    TempDir dir;
    RefusingPort nobody;
    const std::string data = (dir.path() / "data").string();
    rememberName(data, "Mira");
    // Starts before the screen opens, since a returning player's requests go out without any
    // click.
    platform::log::Capture log;
    BoardRun run = openBoard(data, settingsWithBoardAt(dir.path(), nobody.url("")));
    ASSERT_TRUE(run.stepUntilDrawn("Please check internet connection"));
    // Shows that the request was logged with its code masked. Without this, the next check would
    // also pass on an empty log.
    EXPECT_TRUE(log.contains("/leaderboard/***/delete/Mira")) << log.text();
    EXPECT_FALSE(log.contains(kPrivate)) << log.text();
}

// Needs no answer from the service: closing works while nothing can be reached.
TEST(LeaderboardScreen, XReturnsToTheMachine) {
    TempDir dir;
    RefusingPort nobody;
    BoardRun run = openBoard((dir.path() / "data").string(), settingsWithBoardAt(dir.path(), nobody.url("")));
    flowtest::clickAndSettle(*run.engine, kClose);
    EXPECT_EQ(run.engine->world().sceneName(), dudur::kSceneName);
}

TEST(LeaderboardScreen, BothStatesArePictured) {
    TempDir dir;
    BoardService service;
    const char* names[] = {"Vesna", "Milan", "Ana",   "Kosta", "Lana",
                           "Goran", "Petra", "Zoran", "Hana",  "Ivo"};
    // Scores fall from 48000 to 14700, so the 2450 submitted below comes last, in place 11.
    for (int i = 0; i < 10; ++i) service.add(names[i], 48000 - 3700 * i);
    handoff::Score::setCoins(2450.6f);
    const std::string settings = settingsWithBoardAt(dir.path(), service.base());

    // Ana is among the seeded names, which keeps this run on the name form for the first picture;
    // Nikola is free and brings the second run to the board.
    BoardRun first = openBoard((dir.path() / "first").string(), settings);
    saveName(first, "Ana");
    ASSERT_TRUE(first.stepUntilDrawn("Player name alredy exist"));
    const std::string enterShot = shotPath(dir, "leaderboard_enterscore.png");
    ASSERT_TRUE(first.engine->screenshot(enterShot));

    BoardRun second = openBoard((dir.path() / "second").string(), settings);
    saveName(second, "Nikola");
    ASSERT_TRUE(second.stepUntilDrawn("Your position"));
    const std::string boardShot = shotPath(dir, "leaderboard_board.png");
    ASSERT_TRUE(second.engine->screenshot(boardShot));

    const platform::Display& display = second.engine->display();
    // Canvas points are scaled by the smaller ratio, 800 / 584 = 1.37, and centred: (60, 178)
    // lands near (82, 244). The row is sampled 16 canvas units below the header.
    const glm::vec2 header = onScreen({60, 178}), row = onScreen({60, 194});
    EXPECT_TRUE(gold(meanAt(display, boardShot, header.x, header.y, 20, 3))) << "the header's gold bar";
    EXPECT_TRUE(purple(meanAt(display, boardShot, row.x, row.y, 4, 4))) << "a row's stripe";
}
