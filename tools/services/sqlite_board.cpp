// The board in an SQLite file: one row per name, an index in board order, so that the top
// rows are read from the index's start and a rank is the count of index entries before it.
#include <sqlite3.h>

#include <mutex>

#include "board_store.h"
#include "platform/core/log.h"

namespace services {
namespace {

// A statement prepared once and reset after every use.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ready() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }
    void bind(int index, const std::string& text) {
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, long long number) { sqlite3_bind_int64(statement_, index, number); }
    std::string text(int index) const {
        const auto* value = sqlite3_column_text(statement_, index);
        return value == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(value));
    }
    long long number(int index) const { return sqlite3_column_int64(statement_, index); }

private:
    sqlite3_stmt* statement_ = nullptr;
};

// Resets the statement when the use ends, however it ends.
struct InUse {
    explicit InUse(Statement& s) : statement(s) {}
    ~InUse() {
        sqlite3_reset(statement.get());
        sqlite3_clear_bindings(statement.get());
    }
    Statement& statement;
};

constexpr const char* kSchema =
    "PRAGMA journal_mode=WAL;"
    // A kill of the service loses nothing written; only a crash of the machine itself may
    // lose the last writes.
    "PRAGMA synchronous=NORMAL;"
    "CREATE TABLE IF NOT EXISTS board(name TEXT PRIMARY KEY, score INTEGER NOT NULL,"
    " seconds INTEGER NOT NULL, short_text TEXT NOT NULL, date TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS board_order ON board(score DESC, name);";

// Files of the first service kept the entries in a table that ordered equal scores by a counter.
constexpr const char* kMoveOldEntries =
    "BEGIN;"
    "INSERT OR IGNORE INTO board SELECT name, score, seconds, short_text, date FROM entries;"
    "DROP TABLE entries;"
    "COMMIT;";

class SqliteBoard final : public BoardStore {
public:
    explicit SqliteBoard(sqlite3* db)
        : db_{db},
          top_(db, "SELECT name, score, seconds, short_text, date FROM board ORDER BY score DESC, name LIMIT ?"),
          find_(db, "SELECT score, seconds, short_text, date FROM board WHERE name = ?"),
          rank_(db,
                "SELECT (SELECT COUNT(*) FROM board WHERE score > ?1) +"
                " (SELECT COUNT(*) FROM board WHERE score = ?1 AND name < ?2)"),
          add_(db, "INSERT OR REPLACE INTO board(name, score, seconds, short_text, date) VALUES(?, ?, ?, ?, ?)"),
          remove_(db, "DELETE FROM board WHERE name = ?") {}
    bool ready() const { return top_.ready() && find_.ready() && rank_.ready() && add_.ready() && remove_.ready(); }

    std::optional<std::vector<BoardEntry>> top(std::size_t rows) override {
        std::lock_guard lock(guard_);
        InUse use(top_);
        top_.bind(1, static_cast<long long>(rows));
        std::vector<BoardEntry> entries;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(top_.get())) == SQLITE_ROW)
            entries.push_back({.name = top_.text(0),
                               .score = top_.number(1),
                               .seconds = top_.number(2),
                               .shortText = top_.text(3),
                               .date = top_.text(4)});
        if (step != SQLITE_DONE) return failed<std::vector<BoardEntry>>("read the board");
        return entries;
    }

    Lookup find(const std::string& name) override {
        std::lock_guard lock(guard_);
        InUse use(find_);
        find_.bind(1, name);
        const int step = sqlite3_step(find_.get());
        if (step == SQLITE_DONE) return {.reached = true, .found = std::nullopt};
        if (step != SQLITE_ROW) return failedLookup();
        RankedEntry ranked{.entry = {.name = name,
                                     .score = find_.number(0),
                                     .seconds = find_.number(1),
                                     .shortText = find_.text(2),
                                     .date = find_.text(3)}};
        InUse counting(rank_);
        rank_.bind(1, ranked.entry.score);
        rank_.bind(2, name);
        if (sqlite3_step(rank_.get()) != SQLITE_ROW) return failedLookup();
        ranked.position = rank_.number(0);
        return {.reached = true, .found = std::move(ranked)};
    }

    bool add(const BoardEntry& entry) override {
        std::lock_guard lock(guard_);
        InUse use(add_);
        add_.bind(1, entry.name);
        add_.bind(2, entry.score);
        add_.bind(3, entry.seconds);
        add_.bind(4, entry.shortText);
        add_.bind(5, entry.date);
        return runs(add_, "add an entry");
    }

    bool remove(const std::string& name) override {
        std::lock_guard lock(guard_);
        InUse use(remove_);
        remove_.bind(1, name);
        return runs(remove_, "delete an entry");
    }

private:
    template <class T>
    std::optional<T> failed(const char* what) {
        platform::log::line(std::string("leaderboard: cannot ") + what + ": " + sqlite3_errmsg(db_));
        return std::nullopt;
    }
    Lookup failedLookup() {
        failed<int>("look a name up");
        return {};
    }
    bool runs(Statement& statement, const char* what) {
        if (sqlite3_step(statement.get()) == SQLITE_DONE) return true;
        failed<int>(what);
        return false;
    }

    // Declared before the statements, so that it closes after them.
    struct Connection {
        sqlite3* db;
        ~Connection() { sqlite3_close(db); }
        operator sqlite3*() const { return db; }
    } db_;
    std::mutex guard_;  // one connection, and its statements, for every worker
    Statement top_, find_, rank_, add_, remove_;
};

bool hasTable(sqlite3* db, const char* name) {
    Statement query(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    query.bind(1, std::string(name));
    return query.ready() && sqlite3_step(query.get()) == SQLITE_ROW;
}

}  // namespace

std::unique_ptr<BoardStore> openSqliteBoard(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open " + path + ": " + sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    const bool schemaMade = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
    const bool moved = !schemaMade || !hasTable(db, "entries") ||
                       sqlite3_exec(db, kMoveOldEntries, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!schemaMade || !moved) {
        error = "cannot use " + path + " as a board: " + sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }
    auto board = std::make_unique<SqliteBoard>(db);
    if (!board->ready()) {
        error = "cannot use " + path + " as a board: " + sqlite3_errmsg(db);
        return nullptr;
    }
    return board;
}

std::unique_ptr<BoardStore> openBoardStore(const std::string& where, std::string& error) {
    const std::string redis = "redis://";
    if (!where.starts_with(redis)) return openSqliteBoard(where, error);
    const std::string authority = where.substr(redis.size());
    const std::size_t colon = authority.rfind(':');
    const std::string host = authority.substr(0, colon);
    int port = 6379;
    if (colon != std::string::npos) {
        const std::string digits = authority.substr(colon + 1);
        port = digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos
                   ? 0
                   : std::stoi(digits);
    }
    if (host.empty() || port < 1 || port > 65535) {
        error = "expected redis://HOST:PORT, got " + where;
        return nullptr;
    }
    return openRedisBoard(host, port, error);
}

std::string boardLine(const BoardEntry& entry, long long position) {
    return entry.name + "|" + std::to_string(entry.score) + "|" + std::to_string(entry.seconds) + "|" +
           entry.shortText + "|" + entry.date + "|" + std::to_string(position);
}

}  // namespace services
