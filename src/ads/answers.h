#pragma once
// Reading the answers of the ad-source and country-code services: one line of fields split at
// "|", compared exactly. Outside text can be anything, so every reader has a defined result for
// every input and never trusts a count or a length it was given.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ads {

// The ad sources run from 1 to this.
inline constexpr int kSources = 3;
// More networks than any mediation SDK carries; the rest of a longer list is not read.
inline constexpr std::size_t kMaxNetworksOff = 32;
// Longer than any network name or ad unit id.
inline constexpr std::size_t kMaxTokenLength = 128;

// The fields of an answer that has a "|", empty ones kept; nothing for one without. The line end
// (LF or CRLF) that closes a one-line answer is not part of its last field.
std::optional<std::vector<std::string>> splitAnswer(std::string_view answer);

// Field index as a source: a whole decimal number from 1 to kSources; nothing for anything
// else (absent, empty, signs, spaces, other characters, out of range).
std::optional<int> sourceAt(const std::vector<std::string>& values, std::size_t index);

// A network name or an id: 1 to kMaxTokenLength printable ASCII characters, no spaces.
bool isToken(std::string_view field);

// What the last "net" field asks for: the count after it, and the names that follow, at most
// the count, at most the fields there are, and at most kMaxNetworksOff.
struct NetworksOff {
    int netPosition = 0;  // 0: no "net" field
    int numOfNet = 0;     // the count as given; 0 when it is not a number
    std::vector<std::string> names;
    std::size_t notNames = 0;  // fields in the list that are no network name (left out)
};
NetworksOff networksToSwitchOff(const std::vector<std::string>& values);

// The values after "keyFromServer", "ovtarAppId", "ovtarBanner" and "ovtarInterstitial"; a later
// occurrence wins. A value that is no token (empty, too long, spaces) is not taken.
struct ServerIds {
    std::optional<std::string> keyFromServer, appId, banner, interstitial;
};
ServerIds idsInAnswer(const std::vector<std::string>& values);

// The country-code answer asks for consent when its field 1 is "1".
bool countryAsksConsent(const std::vector<std::string>& values);

// Outside text made fit for one log line: printable ASCII as it is, other bytes as \xNN, cut
// after a few dozen characters with the full length noted.
std::string forLog(std::string_view text);

}  // namespace ads
