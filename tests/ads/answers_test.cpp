/*
 * Feeds raw answer text to the parsing functions alone, with no game, store or HTTP behind them.
 * splitAnswer comes first and gives nothing when there is no bar; the readers of sources,
 * networks, ids and consent then work on its fields, while forLog takes the raw text. Malformed,
 * oversized or non-UTF-8 input must still have a defined result, and a field that cannot be used
 * reads as an empty optional.
 */
#include "ads/answers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Sources = std::vector<std::optional<int>>;

// The rows fill this by position, so the order of the members matters. The defaults at the end let
// a short row state that no network is switched off and no id is taken.
struct AdSourceCase {
    const char* what;
    std::string answer;
    bool read;        // has a "|" and so gives fields
    Sources sources;  // fields 1 to 4
    std::vector<std::string> networksOff = {};
    std::optional<std::string> keyFromServer = std::nullopt, banner = std::nullopt;
};

// Starts at 1 because field 0 is the marker. It gives four entries even for a shorter answer,
// which relies on sourceAt accepting an index past the end: "ad|3" reads as 3 and three empties.
Sources sourcesOf(const std::vector<std::string>& values) {
    Sources read;
    for (std::size_t i = 1; i <= 4; ++i) read.push_back(ads::sourceAt(values, i));
    return read;
}

// The names n0, n1 and so on are all different and take at least 3 bytes each with their bar, so
// about 333,000 at most fit. The announced 999999 is therefore more than the names present and
// sets no tighter limit.
const std::string kMegabyte = "ad|2|2|3|2|net|999999|" + [] {
    std::string names;
    for (int i = 0; names.size() < 1'000'000; ++i) names += "n" + std::to_string(i) + "|";
    return names;
}();

}  // namespace

TEST(AdSourceAnswer, EveryShapeHasADefinedReading) {
    // Stays empty. In the rows it marks a field that gives no source, so that the known one is
    // kept.
    const std::optional<int> keep;
    const AdSourceCase cases[] = {
        {"the usual five fields", "ad|2|2|3|2", true, {2, 2, 3, 2}},
        {"no bar at all", "ad", false, {}},
        {"an empty answer", "", false, {}},
        {"fewer than five fields: the ones there", "ad|3", true, {3, keep, keep, keep}},
        {"only the marker and a bar", "ad|", true, {keep, keep, keep, keep}},
        {"sources outside 1..3", "ad|0|4|-1|9", true, {keep, keep, keep, keep}},
        {"non-numeric sources", "ad|x|2x| 2|+2", true, {keep, keep, keep, keep}},
        {"empty fields", "ad||||", true, {keep, keep, keep, keep}},
        {"a number too big for any int", "ad|99999999999999999999|2|2|2", true, {keep, 2, 2, 2}},
        {"leading zeros are still decimal", "ad|01|002|3|2", true, {1, 2, 3, 2}},
        {"an LF line end is not part of the last field", "ad|2|2|3|2\n", true, {2, 2, 3, 2}},
        {"nor is a CRLF", "ad|2|2|3|1\r\n", true, {2, 2, 3, 1}},
        {"a CR inside a field is", "ad|2\r|2|3|2", true, {keep, 2, 3, 2}},
        {"bytes that are not UTF-8", "ad|\xff\xfe|2|\xc3|2", true, {keep, 2, keep, 2}},
        {"two networks off", "ad|1|1|2|2|net|2|alpha|beta", true, {1, 1, 2, 2}, {"alpha", "beta"}},
        {"the last net counts", "ad|1|1|2|2|net|1|alpha|net|1|beta", true, {1, 1, 2, 2}, {"beta"}},
        {"net as the last field", "ad|1|1|2|2|net", true, {1, 1, 2, 2}},
        {"a count that is no number", "ad|1|1|2|2|net|two|alpha", true, {1, 1, 2, 2}},
        {"a count of 0", "ad|1|1|2|2|net|0|alpha", true, {1, 1, 2, 2}},
        {"a count larger than the names that follow",
         "ad|1|1|2|2|net|5|alpha",
         true,
         {1, 1, 2, 2},
         {"alpha"}},
        {"empty and spaced names are left out", "ad|1|1|2|2|net|3||a b|gamma", true, {1, 1, 2, 2}, {"gamma"}},
        {"ids from the service",
         "ad|1|1|2|2|keyFromServer|yes|ovtarBanner|b-1",
         true,
         {1, 1, 2, 2},
         {},
         "yes",
         "b-1"},
        {"a later occurrence wins",
         "ad|1|1|2|2|ovtarBanner|b-1|ovtarBanner|b-2",
         true,
         {1, 1, 2, 2},
         {},
         {},
         "b-2"},
        {"a marker as the last field", "ad|1|1|2|2|keyFromServer", true, {1, 1, 2, 2}},
        {"an empty id is not taken", "ad|1|1|2|2|ovtarBanner||keyFromServer|", true, {1, 1, 2, 2}},
        {"markers compare exactly", "ad|1|1|2|2|KeyFromServer|yes|ovtarbanner|b", true, {1, 1, 2, 2}},
    };
    for (const AdSourceCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto values = ads::splitAnswer(c.answer);
        // An assertion and not an expectation, since the lines below depend on it; a mismatch ends
        // the test, and the remaining rows do not run.
        ASSERT_EQ(values.has_value(), c.read);
        if (!values) continue;
        // The whole field must be decimal digits with a value from 1 to 3: "002" reads as 2, while
        // "2x", " 2", "+2" and "4" give nothing. One bad field leaves its neighbours as they are.
        EXPECT_EQ(sourcesOf(*values), c.sources);
        // Reading begins after the last "net" and stops at the count or at the end of the fields:
        // "net|5|alpha" gives just alpha.
        EXPECT_EQ(ads::networksToSwitchOff(*values).names, c.networksOff);
        const ads::ServerIds ids = ads::idsInAnswer(*values);
        EXPECT_EQ(ids.keyFromServer, c.keyFromServer);
        EXPECT_EQ(ids.banner, c.banner);
    }
}

// Fields are found by position, so dropping an empty one would shift the rest. The three bars in
// "ad||1|" make four fields, with the 1 at index 2.
TEST(AdSourceAnswer, EmptyFieldsAreKeptInPlace) {
    EXPECT_EQ(ads::splitAnswer("ad||1|"), (std::vector<std::string>{"ad", "", "1", ""}));
    EXPECT_EQ(ads::splitAnswer("|"), (std::vector<std::string>{"", ""}));
}

TEST(AdSourceAnswer, AMegabyteOfNetworkNamesSwitchesOffNoMoreThanTheCap) {
    const auto values = ads::splitAnswer(kMegabyte);
    ASSERT_TRUE(values);
    EXPECT_EQ(sourcesOf(*values), (Sources{2, 2, 3, 2}));
    const ads::NetworksOff off = ads::networksToSwitchOff(*values);
    EXPECT_EQ(off.netPosition, 5);
    // numOfNet keeps the count as the answer states it; only the list of names is cut to the cap.
    EXPECT_EQ(off.numOfNet, 999999);
    EXPECT_EQ(off.names.size(), ads::kMaxNetworksOff);
}

TEST(AdSourceAnswer, IdsLongerThanAnyRealOneAreNotTaken) {
    const std::string longId(ads::kMaxTokenLength + 1, 'x');
    EXPECT_FALSE(ads::idsInAnswer(*ads::splitAnswer("ad|ovtarAppId|" + longId)).appId);
    // substr(1) drops one character and leaves exactly kMaxTokenLength, so the limit itself is
    // still accepted.
    EXPECT_EQ(ads::idsInAnswer(*ads::splitAnswer("ad|ovtarAppId|" + longId.substr(1))).appId,
              longId.substr(1));
}

// Field 1 must be exactly "1" once the line end is gone: "DE|1\r\n" asks, "DE|01" and "DE| 1" do
// not. Field 0 plays no part, as "1|0" shows.
TEST(CountryAnswer, OnlyAOneInField1AsksForConsent) {
    const struct {
        const char* answer;
        bool asks;
    } cases[] = {
        {"DE|1", true},  {"|1", true},     {"DE|1|x", true}, {"DE|1\r\n", true},
        {"DE|0", false}, {"DE|01", false}, {"DE| 1", false}, {"1", false},
        {"DE|", false},  {"", false},      {"1|0", false},   {"\xff|\xfe", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // An answer without a bar becomes an empty list, which has no field 1 and so does not ask.
        EXPECT_EQ(ads::countryAsksConsent(ads::splitAnswer(c.answer).value_or(std::vector<std::string>{})),
                  c.asks);
    }
}

TEST(ForLog, OutsideTextBecomesOneShortPrintableLine) {
    EXPECT_EQ(ads::forLog("DE|1"), "DE|1");
    // Each byte outside printable ASCII here becomes four characters, such as \x0d for CR, so an
    // answer cannot break the log line.
    EXPECT_EQ(ads::forLog("a\r\n\xff"), "a\\x0d\\x0a\\xff");
    const std::string log = ads::forLog(std::string(1'000'000, 'z'));
    // The text is cut short, but its full length is still reported.
    EXPECT_LT(log.size(), 120u);
    EXPECT_NE(log.find("(1000000 bytes)"), std::string::npos);
}
