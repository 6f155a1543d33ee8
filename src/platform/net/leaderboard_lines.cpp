/*
 * Reads the service's text format: one entry per line, fields split at "|", in the order name,
 * score, seconds, short text, date, position. Parsing is lenient: missing fields keep the entry's
 * defaults and unreadable numbers become 0, so one odd line does not cost the whole board.
 */
#include "platform/net/leaderboard_lines.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace platform {
namespace {

// A whole field in decimal, or 0: partial numbers and numbers past int's range do not parse.
int wholeNumber(std::string_view field) {
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size() ? value : 0;
}

// Gives at least one field, even for an empty line, which is why parseEntry() may read parts[0]
// unchecked. "Ann|120|" gives "Ann", "120" and "". The views point into line and must not outlive
// it.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    for (std::size_t start = 0;;) {
        const std::size_t bar = line.find('|', start);
        out.push_back(line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) return out;
        start = bar + 1;
    }
}

}  // namespace

LeaderboardEntry parseEntry(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a board sent with CR LF endings
    const std::vector<std::string_view> parts = fields(line);
    LeaderboardEntry entry;
    entry.playerName = std::string(parts[0]);
    if (parts.size() > 1) entry.score = wholeNumber(parts[1]);
    if (parts.size() > 2) entry.seconds = wholeNumber(parts[2]);
    if (parts.size() > 3) entry.shortText = std::string(parts[3]);
    if (parts.size() > 4) entry.dateString = std::string(parts[4]);
    // Counted from 1, kept below the largest int so that counting cannot overflow.
    if (parts.size() > 5) entry.position = std::min(wholeNumber(parts[5]), std::numeric_limits<int>::max() - 1) + 1;
    return entry;
}

std::vector<LeaderboardEntry> parseBoard(std::string_view raw) {
    std::vector<LeaderboardEntry> board;
    for (std::size_t start = 0; start < raw.size();) {
        std::size_t end = raw.find('\n', start);
        // The last line may lack its newline; start then moves past the end of raw and the loop
        // stops.
        if (end == std::string_view::npos) end = raw.size();
        const std::string_view line = raw.substr(start, end - start);
        if (!line.empty() && line != "\r") board.push_back(parseEntry(line));
        start = end + 1;
    }
    // Stable, so equal scores keep the order they arrived in: A 50, B 90, C 50 becomes B, A, C.
    std::stable_sort(board.begin(), board.end(),
                     [](const LeaderboardEntry& a, const LeaderboardEntry& b) { return a.score > b.score; });
    return board;
}

}  // namespace platform
