// The race's data file: the authored one reads, and a broken one is refused naming the field.
#include "race/rules/race_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace race;

namespace {

// Reads the whole data file from the source assets. A file that cannot be opened gives an empty
// string, which the tests then report as a failed parse or a missing fixture.
std::string authored() {
    std::ifstream in(std::string(ZORVELLA_SOURCE_ASSETS) + "/" + kDataFile);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Changes the first occurrence only and returns the text as it was when `from` is absent. A case
// whose pattern no longer matches the data file therefore parses and fails its test instead of
// passing unnoticed.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(RaceData, TheAuthoredRaceHasSixNamedHorsesAndAFinishOnTheTrack) {
    std::string error;
    const auto data = parseRaceData(authored(), "HorseRaceGame.json", error);
    ASSERT_TRUE(data) << error;
    for (const HorseSpec& horse : data->horses) EXPECT_FALSE(horse.name.empty());
    EXPECT_LT(data->finishLineX, data->trackWidth());
    const RaceSetup setup = data->setup();
    EXPECT_EQ(setup.course.endX, data->trackWidth());
    EXPECT_EQ(setup.course.finishX, data->finishLineX);
}

TEST(RaceData, ABrokenRaceIsRefusedNamingTheFileAndTheField) {
    const std::string text = authored();
    // Starts with the comma that separates it from the horse before, so removing it leaves a
    // well-formed array of 5 and doubling it one of 7. The count is then the only thing wrong.
    const std::string lastHorse =
        ",\n    {\"name\": \"Gold Rush\", \"minimapColor\": \"#ffd23b\", \"startVelocity\": 2.5}";
    ASSERT_NE(text.find(lastHorse), std::string::npos) << "the fixture needs the authored last horse";
    // `error` is the part of the message that must appear. For text that is not JSON just the file
    // name is required, which leaves the parser's own wording free.
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"a missing horse", replaced(text, lastHorse, ""),
         "HorseRaceGame.json: horses: expected an array of 6 entries, got 5"},
        {"a horse too many", replaced(text, lastHorse, lastHorse + lastHorse),
         "HorseRaceGame.json: horses: expected an array of 6 entries, got 7"},
        {"a horse with no name", replaced(text, "\"name\": \"Pink Lady\", ", ""),
         "HorseRaceGame.json: horses[3].name: missing"},
        {"an empty name", replaced(text, "\"Pink Lady\"", "\"\""),
         "HorseRaceGame.json: horses[3].name: expected a name, got none"},
        {"a colour that is no colour", replaced(text, "\"#ff3b3b\"", "\"red\""),
         "HorseRaceGame.json: horses[4].minimapColor: expected \"#rrggbb\", got \"red\""},
        {"a finish off the track", replaced(text, "\"finishLineX\": 36.0", "\"finishLineX\": 60"),
         "HorseRaceGame.json: finishLineX: expected a finish before the end of the track"},
        {"a finish behind the start", replaced(text, "\"finishLineX\": 36.0", "\"finishLineX\": 1"),
         "HorseRaceGame.json: finishLineX: expected a finish beyond the start line"},
        {"no horses at all", "{}", "HorseRaceGame.json: horses: missing"},
        {"not a data file", "horses", "HorseRaceGame.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts empty for each case, so a message left by the previous one cannot satisfy the
        // search.
        std::string error;
        EXPECT_FALSE(parseRaceData(c.text, "HorseRaceGame.json", error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
