/*
 * Turns leaderboard text into sorted entries, and checks names and scores. parseBoard cuts the
 * text at line feeds and passes each line that isn't blank to parseEntry, which splits it at '|'
 * and fills as many fields as it finds. Parsing is lenient: a bad number becomes 0 and a missing
 * field keeps its default. isBoardName and boardScore are strict and reject instead.
 */
#include "platform/net/leaderboard_lines.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace platform {
namespace {

// A whole field in decimal, or 0: partial numbers and numbers past int's range do not parse.
int wholeNumber(std::string_view field) {
    // A leading minus is read, a plus is not: "-5" gives -5, "+5" gives 0.
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size() ? value : 0;
}

// Empty fields are kept, so "a||b" gives three. There is at least one field even for an empty
// line, which parseEntry relies on for parts[0].
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    for (std::size_t start = 0;;) {
        const std::size_t bar = line.find('|', start);
        out.push_back(
            line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) return out;
        start = bar + 1;
    }
}

// The length of the UTF-8 sequence that starts with lead, or 0 for a byte no character starts with.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // 0x80 to 0xbf only continue a character, 0xc0 and 0xc1 could only begin overlong forms, and
    // 0xf5 upwards would pass 0x10ffff.
    if (lead >= 0xc2 && lead <= 0xdf) return 2;
    if (lead >= 0xe0 && lead <= 0xef) return 3;
    if (lead >= 0xf0 && lead <= 0xf4) return 4;
    return 0;
}

bool mayStandInAName(std::uint32_t point) {
    const bool control = point < ' ' || (point >= 0x7f && point < 0xa0);
    // These codes can reorder the text shown around a name.
    const bool bidiControl = (point >= 0x202a && point <= 0x202e) || (point >= 0x2066 && point <= 0x2069);
    const bool surrogate = point >= 0xd800 && point <= 0xdfff;
    return !control && !bidiControl && !surrogate && point != '|' && point != 0xfeff && point <= 0x10ffff;
}

}  // namespace

bool isBoardName(std::string_view name) {
    if (name.empty() || name.size() > kMaxBoardNameBytes) return false;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size(); ++characters) {
        const auto lead = static_cast<unsigned char>(name[i]);
        const std::size_t length = sequenceLength(lead);
        // Also keeps the reads of name[i + k] below inside the view when the last character is cut
        // short.
        if (length == 0 || i + length > name.size()) return false;
        // The mask keeps the lead byte's payload bits. For 0xc3 0xa9 the length is 2 and the mask
        // 0x1f, leaving 3; the next byte adds 0x29, giving 0xe9.
        std::uint32_t point = length == 1 ? lead : lead & (0x7fu >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(name[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            point = (point << 6) | (next & 0x3fu);
        }
        // Indexed by length: 0xe0 0x80 0xaf decodes to 0x2f, below the 0x800 that three bytes
        // need, so it is rejected.
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};  // shorter forms are overlong
        if (point < least[length] || !mayStandInAName(point)) return false;
        i += length;
    }
    return characters <= kMaxBoardNameCharacters;
}

std::optional<int> boardScore(std::string_view text) {
    // Accepts one spelling per number: "0" and "70" pass, "007", "-7" and "+7" do not. Digits past
    // int's range get through here and fail in from_chars.
    if (text.empty() || (text.size() > 1 && text.front() == '0') ||
        text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A sixth field of "0" gives position 1, and so does one that does not parse.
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
    if (parts.size() > 5)
        entry.position = std::min(wholeNumber(parts[5]), std::numeric_limits<int>::max() - 1) + 1;
    return entry;
}

std::vector<LeaderboardEntry> parseBoard(std::string_view raw) {
    std::vector<LeaderboardEntry> board;
    for (std::size_t start = 0; start < raw.size();) {
        std::size_t end = raw.find('\n', start);
        if (end == std::string_view::npos) end = raw.size();
        const std::string_view line = raw.substr(start, end - start);
        if (!line.empty() && line != "\r") board.push_back(parseEntry(line));
        start = end + 1;
    }
    // Stable, so entries with equal scores keep the order they had in the text.
    std::stable_sort(board.begin(), board.end(),
                     [](const LeaderboardEntry& a, const LeaderboardEntry& b) { return a.score > b.score; });
    return board;
}

}  // namespace platform
