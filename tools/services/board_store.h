#pragma once
// Where the leaderboard keeps its entries: one interface, an embedded SQLite file (the
// default) or a Redis server shared by many services. Both list the board from the highest
// score down, equal scores by name (byte order), and give a name's rank from the store's own
// order, never by sorting the board for the request.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services {

struct BoardEntry {
    std::string name{};
    long long score = 0;
    long long seconds = 0;
    std::string shortText{};
    std::string date{};
};

struct RankedEntry {
    BoardEntry entry;
    long long position = 0;  // counted from 0
};

// A name looked up: reached says whether the store answered at all.
struct Lookup {
    bool reached = false;
    std::optional<RankedEntry> found{};
};

class BoardStore {
public:
    virtual ~BoardStore() = default;
    // The first rows entries; nothing when the store cannot be read (logged).
    virtual std::optional<std::vector<BoardEntry>> top(std::size_t rows) = 0;
    // The same rows when the store has them at hand, without waiting on anything; else nothing.
    virtual std::optional<std::vector<BoardEntry>> cachedTop(std::size_t rows) = 0;
    virtual Lookup find(const std::string& name) = 0;
    // find, with the lookup handed to done later on a thread of the store's own, for a caller
    // that must not wait; false, and done never called, for a store without such a thread.
    virtual bool findThen(const std::string&, std::function<void(Lookup)>) { return false; }
    // Replaces the name's entry; false when it could not be written (logged).
    virtual bool add(const BoardEntry& entry) = 0;
    // add, then the first rows entries as top lists them; nothing when either fails (logged).
    // A store may do both in one go.
    virtual std::optional<std::vector<BoardEntry>> addAndList(const BoardEntry& entry, std::size_t rows) {
        if (!add(entry)) return std::nullopt;
        return top(rows);
    }
    // Also true when there was no such entry.
    virtual bool remove(const std::string& name) = 0;
    // Many entries at once (an import, a benchmark's board), each replacing its name's.
    virtual bool addMany(const std::vector<BoardEntry>& entries) = 0;
};

// The longest one call of a store waits for the store's server; a request that cannot give it
// that much of its time-out is answered 503 without waiting.
inline constexpr std::chrono::milliseconds kStoreWaitLimit{1000};

// "redis://HOST:PORT" is a Redis server; anything else an SQLite file (":memory:" for none).
// readFrom, when not empty, is a Redis replica of where's that the board is read from.
// Null, with error set, when the store cannot be opened or reached.
std::unique_ptr<BoardStore> openBoardStore(const std::string& where, const std::string& readFrom,
                                           std::string& error);

std::unique_ptr<BoardStore> openSqliteBoard(const std::string& path, std::string& error);

struct RedisAddress {
    std::string host;
    int port = 6379;
};
// Nothing, with error set, for anything but "redis://HOST:PORT".
std::optional<RedisAddress> redisAddress(const std::string& url, std::string& error);
// Writes go to primary, reads to replica (the primary itself when they are the same).
std::unique_ptr<BoardStore> openRedisBoard(const RedisAddress& primary, const RedisAddress& replica,
                                           std::string& error);

// "name|score|seconds|short text|date|position" with the position counted from 0.
std::string boardLine(const BoardEntry& entry, long long position);

}  // namespace services
