/*
 * Checks that a store wrapped by copyAfterEachCommit calls its copier after each commit, once per
 * outermost batch, and reports a refused copy as progress not saved. Each test wraps a SQLite
 * store in a temporary folder and hands it callbacks into a Copier, whose fields the test then
 * reads or changes to steer the next copy.
 */
#include "platform/store/copied_store.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/log.h"
#include "support/temp_dir.h"

namespace {

// Counts the copies asked for, and what each found on disk: a copy must never see a batch half done.
struct Copier {
    int copies = 0;
    std::string refusal;
    std::function<void()> onCopy;

    // Both callbacks keep a pointer to this Copier, so it must stay in place and outlive the
    // store; the tests declare it first, so it is destroyed last.
    platform::StoreCopier calls() {
        return {.copy =
                    [this] {
                        ++copies;
                        if (onCopy) onCopy();
                    },
                .refusal = [this] { return refusal; }};
    }
};

TEST(CopiedStore, EachCommitIsCopiedOnceAndABatchOnlyWhenItEnds) {
    TempDir dir;
    Copier copier;
    auto store = platform::copyAfterEachCommit(platform::openSqliteStore(dir.str()), copier.calls());
    store->setFloat("Coins", 900);
    EXPECT_EQ(copier.copies, 1);
    {
        platform::StoreBatch outer(*store);
        store->setFloat("Coins", 870);
        {
            platform::StoreBatch inner(*store);
            store->setInt("Level", 2);
        }
        EXPECT_EQ(copier.copies, 1) << "a copy inside a batch would keep half of it";
    }
    EXPECT_EQ(copier.copies, 2);
    // Nothing was written since the batch ended, yet a flush asks for a copy of its own.
    store->flush();
    EXPECT_EQ(copier.copies, 3);
    EXPECT_FLOAT_EQ(store->getFloat("Coins"), 870);
}

// The copy takes the store's file alone: whatever is committed is in it, none of it in the log.
TEST(CopiedStore, TheFileHoldsEveryCommitWhenItIsCopied) {
    TempDir dir;
    Copier copier;
    copier.onCopy = [&] {
        std::error_code ec;
        // A missing log fails too, since file_size then returns its largest value, not 0.
        EXPECT_EQ(std::filesystem::file_size(dir.path() / "prefs.db-wal", ec), 0u)
            << "commits left in the log";
    };
    auto store = platform::copyAfterEachCommit(platform::openSqliteStore(dir.str()), copier.calls());
    store->setFloat("Coins", 900);
    store->setString("playerName", "Ana");
    EXPECT_EQ(copier.copies, 2);
}

TEST(CopiedStore, ARefusedCopyMeansProgressIsNotSavedAndIsLoggedOnce) {
    TempDir dir;
    Copier copier;
    auto store = platform::copyAfterEachCommit(platform::openSqliteStore(dir.str()), copier.calls());
    EXPECT_TRUE(store->savesToDisk());
    copier.refusal = "QuotaExceededError: no room";
    // The refusal counts at once, with no commit in between.
    EXPECT_FALSE(store->savesToDisk());
    const platform::log::Capture capture;
    store->setFloat("Coins", 10);
    store->setFloat("Coins", 20);
    const std::string& text = capture.text();
    EXPECT_NE(text.find("QuotaExceededError: no room"), std::string::npos) << text;
    // Both searches land on the same place only when the word does not repeat.
    EXPECT_EQ(text.find("refused"), text.rfind("refused")) << "logged more than once:\n" << text;
    EXPECT_FLOAT_EQ(store->getFloat("Coins"), 20) << "the game plays on from memory";
    copier.refusal.clear();
    EXPECT_TRUE(store->savesToDisk()) << "a copy that succeeds again saves again";
}

}  // namespace
