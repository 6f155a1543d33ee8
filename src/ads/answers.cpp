/*
 * Turns a service's raw answer into fields and reads single facts out of them. splitAnswer comes
 * first; the readers below it work on its vector, by position or by marker field. Numbers pass
 * through wholeNumber, names and ids through isToken. No state is kept between calls, and a field
 * that does not fit ends as an empty optional, a zero, a false or a shorter list.
 */
#include "ads/answers.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace ads {
namespace {

constexpr std::size_t kLogExcerpt = 80;

std::string_view withoutLineEnd(std::string_view answer) {
    if (answer.ends_with('\n')) answer.remove_suffix(1);
    if (answer.ends_with('\r')) answer.remove_suffix(1);
    return answer;
}

// from_chars must consume the whole field, so "12x" and " 3" fail, as does a value too big for
// int. It accepts a minus sign, hence the separate test, which also turns down "-0".
std::optional<int> wholeNumber(std::string_view field) {
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc{} || end != field.data() + field.size() || field.empty() || field.front() == '-')
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::vector<std::string>> splitAnswer(std::string_view answer) {
    if (answer.find('|') == std::string_view::npos) return std::nullopt;
    answer = withoutLineEnd(answer);
    std::vector<std::string> values;
    for (std::size_t start = 0;;) {
        const std::size_t bar = answer.find('|', start);
        // "a||b|" gives four fields: "a", "", "b" and "".
        values.emplace_back(
            answer.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) return values;
        start = bar + 1;
    }
}

std::optional<int> sourceAt(const std::vector<std::string>& values, std::size_t index) {
    if (index >= values.size()) return std::nullopt;
    const std::optional<int> source = wholeNumber(values[index]);
    if (!source || *source < 1 || *source > kSources) return std::nullopt;
    return source;
}

bool isToken(std::string_view field) {
    // Bytes from 0x80 up fail whether char is signed (negative, so below the space) or unsigned
    // (above 0x7e).
    return !field.empty() && field.size() <= kMaxTokenLength &&
           std::all_of(field.begin(), field.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

NetworksOff networksToSwitchOff(const std::vector<std::string>& values) {
    NetworksOff off;
    const auto last = std::find(values.rbegin(), values.rend(), "net");
    if (last == values.rend()) return off;
    // Turns the reverse iterator into a forward index: in {"1", "net", "2", "A", "B"} rend - last
    // is 2, so position is 1, the count is 2 and the names are fields 3 and 4.
    const std::size_t position = static_cast<std::size_t>(values.rend() - last) - 1;
    off.netPosition = static_cast<int>(position);
    if (position == 0 || position + 1 >= values.size()) return off;
    off.numOfNet = wholeNumber(values[position + 1]).value_or(0);
    if (off.numOfNet < 1) return off;
    const std::size_t first = position + 2;
    // position + 1 is a valid index by now, so first is at most values.size() and the subtraction
    // cannot wrap.
    const std::size_t end =
        first + std::min({static_cast<std::size_t>(off.numOfNet), values.size() - first, kMaxNetworksOff});
    for (std::size_t i = first; i < end; ++i) {
        if (isToken(values[i]))
            off.names.push_back(values[i]);
        else
            ++off.notNames;
    }
    return off;
}

ServerIds idsInAnswer(const std::vector<std::string>& values) {
    ServerIds ids;
    const std::array<std::pair<std::string_view, std::optional<std::string>*>, 4> markers{{
        {"keyFromServer", &ids.keyFromServer},
        {"ovtarAppId", &ids.appId},
        {"ovtarBanner", &ids.banner},
        {"ovtarInterstitial", &ids.interstitial},
    }};
    // A marker in the last field has no value after it. A later marker with a bad value leaves the
    // earlier value in place.
    for (std::size_t i = 0; i + 1 < values.size(); ++i)
        for (const auto& [marker, value] : markers)
            if (values[i] == marker && isToken(values[i + 1])) *value = values[i + 1];
    return ids;
}

bool countryAsksConsent(const std::vector<std::string>& values) {
    return values.size() > 1 && values[1] == "1";
}

std::string forLog(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : text.substr(0, kLogExcerpt)) {
        // A plain char could be negative from 0x80 up and index kHex out of bounds. A line feed
        // comes out as \x0a.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= ' ' && byte < 0x7f) {
            out.push_back(c);
        } else {
            out += "\\x";
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xf]);
        }
    }
    if (text.size() > kLogExcerpt) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace ads
