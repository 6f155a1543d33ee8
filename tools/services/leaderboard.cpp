/*
 * Stores the board as one SQLite table with a row per name, and reads and writes it through
 * short-lived prepared statements. open makes the connection, creates the table when it is new and
 * hands the handle to the object, whose destructor closes it. board, add and remove each prepare a
 * Statement on that shared handle, step it and finalise it on return. SQL that can't be prepared
 * shows as a null statement, which is tested before any result is believed.
 */
#include "leaderboard.h"

#include <sqlite3.h>

#include "platform/core/log.h"

namespace services {
namespace {

// A prepared statement that finalises itself.
class Statement {
public:
    // The result code isn't needed: when preparing fails, SQLite leaves the pointer null, and
    // finalising null does nothing.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return statement_; }
    void bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the string may go before the statement
        // runs. Parameters count from 1, the result columns below from 0.
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, long long number) { sqlite3_bind_int64(statement_, index, number); }

private:
    sqlite3_stmt* statement_ = nullptr;
};

std::string column(sqlite3_stmt* statement, int index) {
    const auto* text = sqlite3_column_text(statement, index);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

// For statements that return no rows, where SQLITE_DONE is the only success. The message is read
// at once because the next call on the connection replaces it.
bool runsToTheEnd(sqlite3* db, Statement& statement, const char* what) {
    if (statement.get() != nullptr && sqlite3_step(statement.get()) == SQLITE_DONE) return true;
    platform::log::warning(std::string("leaderboard: cannot ") + what + ": " + sqlite3_errmsg(db));
    return false;
}

}  // namespace

std::unique_ptr<Leaderboard> Leaderboard::open(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    // FULLMUTEX lets several threads use the one connection, with SQLite serialising their calls.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open " + path + ": " + sqlite3_errmsg(db);
        // A failed open usually still yields a handle that must be closed, but only after its
        // message has been copied.
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    const char* schema =
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE IF NOT EXISTS entries(name TEXT PRIMARY KEY, score INTEGER NOT NULL, seconds INTEGER "
        "NOT NULL,"
        " short_text TEXT NOT NULL, date TEXT NOT NULL, added INTEGER NOT NULL);";
    // SQLite opens files lazily, so this is also where a file that is no database is found out.
    if (sqlite3_exec(db, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = "cannot use " + path + " as a board: " + sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<Leaderboard>(new Leaderboard(db));
}

Leaderboard::~Leaderboard() { sqlite3_close(db_); }

std::optional<std::vector<BoardEntry>> Leaderboard::board() const {
    Statement query(
        db_, "SELECT name, score, seconds, short_text, date FROM entries ORDER BY score DESC, added, name");
    if (query.get() == nullptr) {
        platform::log::warning(std::string("leaderboard: cannot read the board: ") + sqlite3_errmsg(db_));
        return std::nullopt;
    }
    std::vector<BoardEntry> entries;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(query.get())) == SQLITE_ROW) {
        entries.push_back({.name = column(query.get(), 0),
                           .score = sqlite3_column_int64(query.get(), 1),
                           .seconds = sqlite3_column_int64(query.get(), 2),
                           .shortText = column(query.get(), 3),
                           .date = column(query.get(), 4)});
    }
    // The loop ends on an error as well as after the last row; a half-read board is dropped, not
    // returned.
    if (step != SQLITE_DONE) {
        platform::log::warning(std::string("leaderboard: cannot read the board: ") + sqlite3_errmsg(db_));
        return std::nullopt;
    }
    return entries;
}

bool Leaderboard::add(const BoardEntry& entry) {
    // "added" orders equal scores; a counter rather than a time, so that it never ties.
    Statement insert(
        db_,
        "INSERT OR REPLACE INTO entries(name, score, seconds, short_text, date, added) VALUES(?, ?, ?, ?, "
        "?, (SELECT COALESCE(MAX(added), 0) + 1 FROM entries))");
    // Replacing a name writes a new row: if the highest "added" is 7 the entry gets 8, and so goes
    // behind the others with its score.
    insert.bind(1, entry.name);
    insert.bind(2, entry.score);
    insert.bind(3, entry.seconds);
    insert.bind(4, entry.shortText);
    insert.bind(5, entry.date);
    return runsToTheEnd(db_, insert, "add an entry");
}

bool Leaderboard::remove(const std::string& name) {
    Statement erase(db_, "DELETE FROM entries WHERE name = ?");
    erase.bind(1, name);
    // Deleting a name that isn't there also ends in SQLITE_DONE, so it counts as success.
    return runsToTheEnd(db_, erase, "delete an entry");
}

std::string boardLine(const BoardEntry& entry, std::size_t position) {
    return entry.name + "|" + std::to_string(entry.score) + "|" + std::to_string(entry.seconds) + "|" +
           entry.shortText + "|" + entry.date + "|" + std::to_string(position);
}

}  // namespace services
