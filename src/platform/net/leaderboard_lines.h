#pragma once
// The leaderboard service's answer lines: name|score|seconds|short text|date|position.
// Missing trailing fields leave 0 or the empty text, a number that does not parse reads 0,
// and the position, 0-based on the service, is kept plus 1 when the field is there.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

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
