#pragma once
// The leaderboard's board in an SQLite file: one entry per name, listed from the highest
// score down (earlier entries first among equal scores).
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace services {

struct BoardEntry {
    std::string name{};
    long long score = 0;
    long long seconds = 0;
    std::string shortText{};
    std::string date{};
};

class Leaderboard {
public:
    // Null, with error set, when the file cannot be opened as a board.
    static std::unique_ptr<Leaderboard> open(const std::string& path, std::string& error);
    ~Leaderboard();
    Leaderboard(const Leaderboard&) = delete;
    Leaderboard& operator=(const Leaderboard&) = delete;

    // Nothing when the file cannot be read (logged).
    std::optional<std::vector<BoardEntry>> board() const;
    // Replaces the name's entry; false when it could not be written (logged).
    bool add(const BoardEntry& entry);
    bool remove(const std::string& name);

private:
    explicit Leaderboard(sqlite3* db) : db_(db) {}
    sqlite3* db_;
};

// "name|score|seconds|short text|date|position" with the position counted from 0.
std::string boardLine(const BoardEntry& entry, std::size_t position);

}  // namespace services
