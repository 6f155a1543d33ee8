// The board in an SQLite file: one row per name, an index in board order, so that the top
// rows are read from the index's start. Ranks are kept in memory beside the file, in a tree
// that counts its nodes, so that a rank costs a walk down it at any size of board.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <thread>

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
    // Checkpoints run beside the writes (SqliteBoard::checkpointLoop), never inside a commit.
    "PRAGMA wal_autocheckpoint=0;"
    "CREATE TABLE IF NOT EXISTS board(name TEXT PRIMARY KEY, score INTEGER NOT NULL,"
    " seconds INTEGER NOT NULL, short_text TEXT NOT NULL, date TEXT NOT NULL) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS board_order ON board(score DESC, name);";

// Files of the first service kept the entries in a table that ordered equal scores by a counter.
constexpr const char* kMoveOldEntries =
    "BEGIN;"
    "INSERT OR IGNORE INTO board SELECT name, score, seconds, short_text, date FROM entries;"
    "DROP TABLE entries;"
    "COMMIT;";

// One connection with its statements; used by one request at a time.
class Connection {
public:
    explicit Connection(sqlite3* db)
        : db_{db},
          top(db,
              "SELECT name, score, seconds, short_text, date FROM board ORDER BY score DESC, name LIMIT ?"),
          find(db, "SELECT score, seconds, short_text, date FROM board WHERE name = ?"),
          scoreOf(db, "SELECT score FROM board WHERE name = ?"),
          add(db,
              "INSERT OR REPLACE INTO board(name, score, seconds, short_text, date) VALUES(?, ?, ?, ?, ?)"),
          remove(db, "DELETE FROM board WHERE name = ?") {}

    bool ready() const {
        return top.ready() && find.ready() && scoreOf.ready() && add.ready() && remove.ready();
    }
    sqlite3* db() const { return db_.db; }

    template <class T>
    std::optional<T> failed(const char* what) const {
        platform::log::warning(std::string("leaderboard: cannot ") + what + ": " + sqlite3_errmsg(db()));
        return std::nullopt;
    }
    bool runs(Statement& statement, const char* what) const {
        if (sqlite3_step(statement.get()) == SQLITE_DONE) return true;
        failed<int>(what);
        return false;
    }
    bool bindAndAdd(const BoardEntry& entry, const char* what) {
        InUse use(add);
        add.bind(1, entry.name);
        add.bind(2, entry.score);
        add.bind(3, entry.seconds);
        add.bind(4, entry.shortText);
        add.bind(5, entry.date);
        return runs(add, what);
    }
    bool exec(const char* sql, const char* what) const {
        if (sqlite3_exec(db(), sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
        failed<int>(what);
        return false;
    }

    std::mutex guard;

private:
    // Declared before the statements, so that it closes after them.
    struct Handle {
        sqlite3* db;
        ~Handle() { sqlite3_close(db); }
    } db_;

public:
    Statement top, find, scoreOf, add, remove;

    // The name's score as this connection sees the board; nothing when it has no entry.
    std::optional<long long> scoreNow(const std::string& name) {
        InUse use(scoreOf);
        scoreOf.bind(1, name);
        if (sqlite3_step(scoreOf.get()) != SQLITE_ROW) return std::nullopt;
        return scoreOf.number(0);
    }
};

// Every entry's place in board order: highest score first, equal scores by name in byte order
// (as SQLite's and std::string's comparisons both go).
class Ranks {
public:
    void insert(long long score, const std::string& name) {
        std::unique_lock lock(guard_);
        tree_.insert({-score, name});
    }
    void erase(long long score, const std::string& name) {
        std::unique_lock lock(guard_);
        tree_.erase({-score, name});
    }
    // Entries before it, counted from 0.
    long long position(long long score, const std::string& name) const {
        std::shared_lock lock(guard_);
        return static_cast<long long>(tree_.order_of_key({-score, name}));
    }

private:
    using Key = std::pair<long long, std::string>;
    mutable std::shared_mutex guard_;
    __gnu_pbds::tree<Key, __gnu_pbds::null_type, std::less<Key>, __gnu_pbds::rb_tree_tag,
                     __gnu_pbds::tree_order_statistics_node_update>
        tree_;
};

// A write as the ranks take it once committed: the name's old score out, its new one in.
struct RankChange {
    std::string name;
    std::optional<long long> before, after;
};

// Writes go through one connection; reads are spread over reader connections of the same
// file, which the write-ahead log lets read while a write goes on.
class SqliteBoard final : public BoardStore {
public:
    // checkpoints: a connection of the file's own for the checkpoints; null for a board in memory.
    SqliteBoard(std::unique_ptr<Connection> writer, std::vector<std::unique_ptr<Connection>> readers,
                sqlite3* checkpoints)
        : writer_(std::move(writer)),
          readers_(std::move(readers)),
          checkpoints_{checkpoints},
          committer_([this] { commitQueued(); }),
          checkpointer_([this] { checkpointLoop(); }) {
        // No write comes before the board is handed out.
        Statement all(writer_->db(), "SELECT score, name FROM board");
        while (sqlite3_step(all.get()) == SQLITE_ROW) ranks_.insert(all.number(0), all.text(1));
    }

    std::optional<std::vector<BoardEntry>> cachedTop(std::size_t rows) override {
        std::shared_lock lock(cacheGuard_);
        if (cache_ && cache_->rows == rows) return cache_->entries;
        return std::nullopt;
    }

    std::optional<std::vector<BoardEntry>> top(std::size_t rows) override {
        if (auto cached = cachedTop(rows)) return cached;
        std::uint64_t generation = 0;
        {
            std::shared_lock lock(cacheGuard_);
            generation = generation_;
        }
        auto entries = read(rows);
        std::unique_lock lock(cacheGuard_);
        // Kept only when no write that could change these rows came in the meantime.
        if (entries && generation == generation_) cache_ = Cached{rows, *entries};
        return entries;
    }

    Lookup find(const std::string& name) override {
        Connection& c = reader();
        std::lock_guard lock(c.guard);
        InUse use(c.find);
        c.find.bind(1, name);
        const int step = sqlite3_step(c.find.get());
        if (step == SQLITE_DONE) return {.reached = true, .found = std::nullopt};
        if (step != SQLITE_ROW) {
            c.failed<int>("look a name up");
            return {};
        }
        const long long score = c.find.number(0);
        RankedEntry ranked{.entry = {.name = name,
                                     .score = score,
                                     .seconds = c.find.number(1),
                                     .shortText = c.find.text(2),
                                     .date = c.find.text(3)},
                           .position = ranks_.position(score, name)};
        return {.reached = true, .found = std::move(ranked)};
    }

    bool add(const BoardEntry& entry) override { return write({.entry = entry, .adds = true}); }

    bool addMany(const std::vector<BoardEntry>& entries) override {
        Connection& c = *writer_;
        std::lock_guard lock(c.guard);
        if (!c.exec("BEGIN", "import")) return false;
        std::vector<RankChange> changes;
        for (const BoardEntry& entry : entries) {
            changes.push_back({entry.name, c.scoreNow(entry.name), entry.score});
            if (!c.bindAndAdd(entry, "import an entry")) {
                c.exec("ROLLBACK", "roll an import back");
                return false;
            }
        }
        const bool imported = c.exec("COMMIT", "import");
        if (imported) rank(changes);
        forgetTop();
        return imported;
    }

    bool remove(const std::string& name) override { return write({.entry = {.name = name}, .adds = false}); }

    ~SqliteBoard() override {
        {
            std::lock_guard lock(queueGuard_);
            stopping_ = true;
        }
        queued_.notify_all();
        committer_.join();
        checkpointer_.join();
    }

private:
    // One add or delete waiting for the committer; done and result are the committer's answer.
    struct Write {
        BoardEntry entry;
        bool adds = true;
        bool done = false;
        bool result = false;
    };

    // The request waits while its write goes into the next commit.
    bool write(Write request) {
        std::unique_lock lock(queueGuard_);
        queue_.push_back(&request);
        queued_.notify_all();
        committed_.wait(lock, [&] { return request.done; });
        return request.result;
    }

    // Writes that arrive together are committed together: one commit costs far more than a
    // row, so concurrent submissions share it. Each write's answer comes after its commit.
    void commitQueued() {
        std::unique_lock lock(queueGuard_);
        while (true) {
            queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            std::vector<Write*> batch;
            batch.swap(queue_);
            lock.unlock();
            commit(batch);
            lock.lock();
            for (Write* w : batch) w->done = true;
            committed_.notify_all();
        }
    }

    void commit(const std::vector<Write*>& batch) {
        Connection& c = *writer_;
        std::lock_guard lock(c.guard);
        const bool began = c.exec("BEGIN", "begin a commit");
        std::vector<RankChange> changes;
        for (Write* w : batch) {
            if (!began) break;
            changes.push_back({w->entry.name, c.scoreNow(w->entry.name),
                               w->adds ? std::optional(w->entry.score) : std::nullopt});
            if (w->adds) {
                w->result = c.bindAndAdd(w->entry, "add an entry");
            } else {
                InUse use(c.remove);
                c.remove.bind(1, w->entry.name);
                w->result = c.runs(c.remove, "delete an entry");
            }
        }
        const bool committed = began && c.exec("COMMIT", "commit");
        if (began && !committed) c.exec("ROLLBACK", "roll a commit back");
        if (committed) rank(changes);
        for (Write* w : batch) {
            w->result = w->result && committed;
            changed(w->entry.name, w->adds ? std::optional(w->entry.score) : std::nullopt);
        }
    }

    // The write-ahead log copied back into the file a few times a second, with its wait for the
    // disk on this thread rather than in a commit that requests wait for.
    void checkpointLoop() {
        if (checkpoints_.db == nullptr) return;
        std::unique_lock lock(queueGuard_);
        while (!queued_.wait_for(lock, std::chrono::milliseconds(200), [&] { return stopping_; })) {
            lock.unlock();
            if (sqlite3_wal_checkpoint_v2(checkpoints_.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                          nullptr) != SQLITE_OK)
                platform::log::warning(std::string("leaderboard: checkpoint failed: ") +
                                       sqlite3_errmsg(checkpoints_.db));
            lock.lock();
        }
    }

    struct Cached {
        std::size_t rows;
        std::vector<BoardEntry> entries;
    };

    std::optional<std::vector<BoardEntry>> read(std::size_t rows) {
        Connection& c = reader();
        std::lock_guard lock(c.guard);
        InUse use(c.top);
        c.top.bind(1, static_cast<long long>(rows));
        std::vector<BoardEntry> entries;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(c.top.get())) == SQLITE_ROW)
            entries.push_back({.name = c.top.text(0),
                               .score = c.top.number(1),
                               .seconds = c.top.number(2),
                               .shortText = c.top.text(3),
                               .date = c.top.text(4)});
        if (step != SQLITE_DONE) return c.failed<std::vector<BoardEntry>>("read the board");
        return entries;
    }

    // After a write of name (with its new score, or none when it was deleted): the cached rows
    // go when the write may have changed them.
    void changed(const std::string& name, std::optional<long long> score) {
        std::unique_lock lock(cacheGuard_);
        if (cache_) {
            const auto& rows = cache_->entries;
            const bool listed =
                std::any_of(rows.begin(), rows.end(), [&](const BoardEntry& e) { return e.name == name; });
            const bool entersRows = score && (rows.size() < cache_->rows || *score >= rows.back().score);
            if (!listed && !entersRows) return;
        }
        cache_.reset();
        ++generation_;
    }
    void forgetTop() { changed({}, std::numeric_limits<long long>::max()); }

    void rank(const std::vector<RankChange>& changes) {
        for (const RankChange& change : changes) {
            if (change.before) ranks_.erase(*change.before, change.name);
            if (change.after) ranks_.insert(*change.after, change.name);
        }
    }

    Connection& reader() {
        if (readers_.empty()) return *writer_;
        return *readers_[next_.fetch_add(1, std::memory_order_relaxed) % readers_.size()];
    }

    std::unique_ptr<Connection> writer_;
    std::vector<std::unique_ptr<Connection>> readers_;
    Ranks ranks_;
    std::atomic<std::size_t> next_ = 0;
    // The top rows as last read: most writes land below them and leave them as they are.
    std::shared_mutex cacheGuard_;
    std::optional<Cached> cache_;
    std::uint64_t generation_ = 0;  // counts the writes that dropped the cached rows
    std::mutex queueGuard_;
    std::condition_variable queued_, committed_;
    std::vector<Write*> queue_;
    bool stopping_ = false;
    struct Handle {
        sqlite3* db;
        ~Handle() { sqlite3_close(db); }
    } checkpoints_;
    // Last: they start once everything they use is made.
    std::thread committer_, checkpointer_;
};

bool hasTable(sqlite3* db, const char* name) {
    Statement query(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    query.bind(1, std::string(name));
    return query.ready() && sqlite3_step(query.get()) == SQLITE_ROW;
}

// Null, with error set, when the file cannot be opened.
sqlite3* openFile(const std::string& path, int flags, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        error = "cannot open " + path + ": " + sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    return db;
}

}  // namespace

std::unique_ptr<BoardStore> openSqliteBoard(const std::string& path, std::string& error) {
    sqlite3* db = openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
    if (db == nullptr) return nullptr;
    const bool schemaMade = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
    const bool moved = !schemaMade || !hasTable(db, "entries") ||
                       sqlite3_exec(db, kMoveOldEntries, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!schemaMade || !moved) {
        error = "cannot use " + path + " as a board: " + sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }
    auto writer = std::make_unique<Connection>(db);
    if (!writer->ready()) {
        error = "cannot use " + path + " as a board: " + sqlite3_errmsg(db);
        return nullptr;
    }
    // A board in memory exists for its one connection only.
    std::vector<std::unique_ptr<Connection>> readers;
    const std::size_t readerCount =
        path == ":memory:" ? 0 : std::clamp(std::thread::hardware_concurrency(), 2u, 16u);
    for (std::size_t i = 0; i < readerCount; ++i) {
        sqlite3* reading = openFile(path, SQLITE_OPEN_READONLY, error);
        if (reading == nullptr) return nullptr;
        readers.push_back(std::make_unique<Connection>(reading));
        if (!readers.back()->ready()) {
            error = "cannot read " + path + " as a board: " + sqlite3_errmsg(reading);
            return nullptr;
        }
    }
    sqlite3* checkpoints = nullptr;
    if (path != ":memory:" && (checkpoints = openFile(path, SQLITE_OPEN_READWRITE, error)) == nullptr)
        return nullptr;
    return std::make_unique<SqliteBoard>(std::move(writer), std::move(readers), checkpoints);
}

}  // namespace services
