/*
 * Checks how readCommandLine fills values from arguments through a table of options, and what text
 * it leaves when it does not. Each test reads into a fresh Given, which the table from tableFor
 * writes to directly, so the struct must outlive the table. A false return covers both a refusal,
 * with the usage under its one line, and a request for help, which gives the usage alone.
 */
#include "platform/core/command_line.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

const std::string kUsage =
    "usage: program [--on] [--text T] [--count 1-9] [--pick a|b] [--left X | --right X]";

// The defaults for count and pick are values the options cannot give, so a value that was read
// stands out.
struct Given {
    bool on = false;
    std::string text, left, right;
    int count = 0;
    char pick = '?';
};

std::vector<CommandOption> tableFor(Given& given) {
    std::vector<CommandOption> table = {
        switchOption("--on", given.on),
        textOption("--text", given.text),
        wholeNumberOption("--count", given.count, 1, 9),
        choiceOption("--pick", given.pick, {{"a", 'a'}, {"b", 'b'}}),
        textOption("--left", given.left),
    };
    table.push_back(textOption("--right", given.right).excluding("--left"));
    return table;
}

}  // namespace

TEST(CommandLine, ReadsAValueAfterTheNameOrAfterAnEqualsSign) {
    Given given;
    std::string error;
    ASSERT_TRUE(readCommandLine({"--text=a=b", "--count", "7", "--on", "--pick=b", "--left", "--on"},
                                tableFor(given), kUsage, error))
        << error;
    EXPECT_TRUE(given.on);
    EXPECT_EQ(given.text, "a=b");  // split at the first "=" only
    EXPECT_EQ(given.count, 7);
    EXPECT_EQ(given.pick, 'b');
    EXPECT_EQ(given.left, "--on");  // a value may look like an option
}

TEST(CommandLine, EveryRefusalHasTheSameShapeWithTheUsageUnderIt) {
    // The last case gives --right first, yet the message names --left first: the order typed does
    // not matter.
    for (const auto& [args, refusal] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--nope"}, "unknown option \"--nope\""},
             {{"stray"}, "unknown option \"stray\""},
             {{"--count"}, "--count: needs a value"},
             {{"--on=yes"}, "--on: takes no value"},
             {{"--count=10"}, "--count: expected a whole number from 1 to 9, got \"10\""},
             {{"--count", " 3"}, "--count: expected a whole number from 1 to 9, got \" 3\""},
             {{"--pick", "c"}, "--pick: expected a or b, got \"c\""},
             {{"--right", "r", "--left", "l"}, "--left and --right cannot both be given"},
         }) {
        Given given;
        std::string error;
        EXPECT_FALSE(readCommandLine(args, tableFor(given), kUsage, error)) << args.front();
        EXPECT_EQ(error, refusal + "\n" + kUsage);
    }
}

TEST(CommandLine, HelpGivesTheUsageAlone) {
    // In the last list -h is met before the unknown --nope, and help wins over the refusal.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"--count", "3", "-h", "--nope"}}) {
        Given given;
        std::string error;
        EXPECT_FALSE(readCommandLine(args, tableFor(given), kUsage, error));
        EXPECT_EQ(error, kUsage);
    }
}
