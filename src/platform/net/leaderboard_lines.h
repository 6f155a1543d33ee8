#pragma once
// The leaderboard service's answer lines: name|score|seconds|short text|date|position.
// Missing trailing fields leave 0 or the empty text, a number that does not parse reads 0,
// and the position, 0-based on the service, is kept plus 1 when the field is there.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::size_t kMaxBoardNameCharacters = 32, kMaxBoardNameBytes = 96;

// A name the board keeps: UTF-8 of at most kMaxBoardNameCharacters characters and
// kMaxBoardNameBytes bytes, without control characters or "|" (which would break the answer's
// lines), byte-order marks or bidirectional controls (which would turn the rest of a board's
// line around). The service and the game's name form both keep to it.
bool isBoardName(std::string_view name);

// A score the board keeps: 0 to the largest int in plain decimal digits, with no sign and no
// leading zero, so that each score has one spelling.
std::optional<int> boardScore(std::string_view text);

struct LeaderboardEntry {
    std::string playerName;
    int score = 0;
    int seconds = 0;
    std::string shortText;
    std::string dateString;
    int position = 0;
    bool error = false;  // the lookup that should have filled it failed
};

LeaderboardEntry parseEntry(std::string_view line);

// Every non-empty line of a raw board, highest score first.
std::vector<LeaderboardEntry> parseBoard(std::string_view raw);

}  // namespace platform
