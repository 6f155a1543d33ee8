/*
 * Keeps typed values by key, in a SQLite file named prefs.db or only in memory. openSqliteStore
 * makes the folder, then opens and checks the file; a damaged one is moved aside and opening is
 * tried once more, and a file that cannot be written is loaded read-only or replaced by a memory
 * store. In the SQLite store a set goes into a map of pending values, which is committed as one
 * transaction, at once or when the outermost batch ends, and reads look there before the table.
 * Values are stored with their kind, and a typed get of another kind warns and gives the fallback.
 */
#include "platform/store/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

enum class Kind { Int, Float, String };

// These words are also written to the kind column and compared on reading, so changing one makes
// rows already saved fail the kind check.
const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Int:
            return "int";
        case Kind::Float:
            return "float";
        case Kind::String:
            return "string";
    }
    return "?";
}

std::string inQuotes(std::string_view text) {
    std::string out = "\"";
    out.append(text);
    out += '"';
    return out;
}

// Goes by the first letter only: "int" gives "an int", "real" gives "a real", and an empty word
// gets "a ".
std::string withArticle(std::string_view word) {
    const bool vowel =
        !word.empty() && std::string_view("aeiou").find(word.front()) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(word);
}

// stored is text and not a Kind because the SQLite store passes the word found in the row, which
// need not be one of ours.
void logWrongKind(const std::string& key, std::string_view stored, Kind wanted) {
    log::warning("store: key " + inQuotes(key) + " holds " + withArticle(stored) + ", read as " +
                 kindName(wanted) + "; using the fallback");
}

// [SECTION] values held in memory

using Value = std::variant<int, float, std::string>;  // index order matches Kind

// Whatever is not int or float counts as String, so a new alternative in Value needs its own line
// here.
template <class T>
constexpr Kind kindOf() {
    if constexpr (std::is_same_v<T, int>) return Kind::Int;
    if constexpr (std::is_same_v<T, float>) return Kind::Float;
    return Kind::String;
}

// For example, a Value holding 2.5f has index 1, which is Kind::Float.
Kind kindOf(const Value& value) { return static_cast<Kind>(value.index()); }

// Kinds are not converted: a held float 3.0 asked for as an int gives the fallback and a warning.
template <class T>
T readHeld(const std::string& key, const Value& value, const T& fallback) {
    if (const T* held = std::get_if<T>(&value)) return *held;
    logWrongKind(key, kindName(kindOf(value)), kindOf<T>());
    return fallback;
}

// Logs nothing itself. The reason, such as "an int", goes back in the result, so that a caller of
// readFloat can tell an unreadable value from a missing one.
FloatRead readHeldFloat(const Value& value) {
    if (const float* held = std::get_if<float>(&value)) return {FloatRead::Found::Number, *held, {}};
    return {FloatRead::Found::Unreadable, 0, withArticle(kindName(kindOf(value)))};
}

// Turns a readFloat result into what getFloat returns, for both stores. A key that was not found
// gives the fallback silently; only an unreadable value is logged.
float floatOrFallback(const std::string& key, const FloatRead& read, float fallback) {
    if (read.found == FloatRead::Found::Number) return read.value;
    if (read.found == FloatRead::Found::Unreadable)
        log::warning("store: key " + inQuotes(key) + " holds " + read.what +
                     ", read as float; using the fallback");
    return fallback;
}

// [SECTION] memory store

class MemoryStore final : public KeyValueStore {
public:
    // A set replaces the kind along with the value, so a key that held a string can hold an int
    // afterwards.
    void setInt(const std::string& key, int value) override { values_[key] = value; }
    void setFloat(const std::string& key, float value) override { values_[key] = value; }
    void setString(const std::string& key, const std::string& value) override { values_[key] = value; }
    int getInt(const std::string& key, int fallback) const override { return read<int>(key, fallback); }
    float getFloat(const std::string& key, float fallback) const override {
        return floatOrFallback(key, readFloat(key), fallback);
    }
    std::string getString(const std::string& key, const std::string& fallback) const override {
        return read<std::string>(key, fallback);
    }
    FloatRead readFloat(const std::string& key) const override {
        const auto it = values_.find(key);
        return it == values_.end() ? FloatRead{} : readHeldFloat(it->second);
    }
    bool hasKey(const std::string& key) const override { return values_.count(key) != 0; }
    // Flushing and batches have nothing to do here: a set is readable at once and nothing goes to
    // disk.
    void flush() override {}
    void beginBatch() override {}
    void commitBatch() override {}
    bool savesToDisk() const override { return false; }
    // An empty name means that no copy was made, as in the SQLite store.
    std::string keepCopyAside() override { return {}; }

private:
    template <class T>
    T read(const std::string& key, const T& fallback) const {
        const auto it = values_.find(key);
        return it == values_.end() ? fallback : readHeld<T>(key, it->second, fallback);
    }

    std::unordered_map<std::string, Value> values_;
};

// [SECTION] SQLite helpers

struct DbCloser {
    // This form of close accepts statements that are still open and finishes once the last of them
    // is finalized.
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Kept statements must be reset after each use, or they hold a read transaction open.
class StmtUse {
public:
    explicit StmtUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~StmtUse() {
        sqlite3_reset(stmt_);
        // A reset keeps the bindings, and keys and texts are bound by pointer without a copy, so
        // they are cleared before the caller's strings can go away.
        sqlite3_clear_bindings(stmt_);
    }
    StmtUse(const StmtUse&) = delete;
    StmtUse& operator=(const StmtUse&) = delete;

private:
    sqlite3_stmt* stmt_;
};

const char* typeName(int sqliteType) {
    switch (sqliteType) {
        case SQLITE_INTEGER:
            return "integer";
        case SQLITE_FLOAT:
            return "real";
        case SQLITE_TEXT:
            return "text";
        case SQLITE_BLOB:
            return "blob";
        default:
            return "null";
    }
}

// A NULL column gives an empty string. The text is fetched before its length because fetching may
// convert the value, and the length must be that of the converted form. Using the length also
// keeps zero bytes inside the text.
std::string columnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (text == nullptr) return {};
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

// With a connection, the text describes its latest failed call and rc is not used, so this has to
// run before another call on the same connection. rc serves only when there is no connection.
std::string errorText(sqlite3* db, int rc) { return db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc); }

// Runs sql and gives every row's first column as text. Returns the SQLite code of the failure, or SQLITE_OK.
int queryColumn(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
    sqlite3_stmt* raw = nullptr;
    // Only the first statement in sql is run.
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    const Stmt stmt(raw);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) rows.push_back(columnText(raw, 0));
    // Rows read before an error stay in rows, so callers check the code before looking at them.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Extended codes keep their primary code in the low byte: 779, a corrupt index, is 3 * 256 + 11,
// and 11 is SQLITE_CORRUPT. Comparing the whole code would miss it.
bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Local time as eight date digits, a hyphen and six time digits: 15 characters and the closing
// zero, well within the buffer.
std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// prefs.db.damaged-<time>, with -N added when that second's name is taken already.
std::string freeDamagedName(const fs::path& file) {
    const std::string base = file.filename().string() + ".damaged-" + timeStamp();
    std::error_code ec;
    // Tries the plain name, then -1, -2 and so on, ending at -999 at the latest. A check that
    // fails with an error counts as a free name and ends the search too.
    std::string name = base;
    for (int n = 1; fs::exists(file.parent_path() / name, ec) && n < 1000; ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// [SECTION] SQLite store

// Waiting this long for another program's write lock costs a frame a few milliseconds at most.
constexpr int kFrameWaitMillis = 4;
// Closing may wait longer: nothing is drawn any more, and what cannot be written then is lost.
constexpr int kClosingWaitMillis = 2000;

// One row of the table, copied out. type is SQLite's own type of the value column and tells which
// of integer, real and text was filled; for a null or a blob all three keep their defaults.
struct Stored {
    std::string kind;
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0.0;
    std::string text;
};

// Writes wait in pending_ until they are committed, so a set that meets a locked or failing file
// is kept (and read back) instead of lost, and a batch is one transaction. A read-only store keeps
// them there for the whole run.
class SqliteStore final : public KeyValueStore {
public:
    // upsert is null for a file opened read-only.
    SqliteStore(Db db, fs::path file, Stmt select, Stmt has, Stmt upsert)
        : db_(std::move(db)),
          file_(std::move(file)),
          select_(std::move(select)),
          has_(std::move(has)),
          upsert_(std::move(upsert)) {
        // Replaces the longer wait used while opening, since from here on calls may come in the
        // middle of a frame.
        sqlite3_busy_timeout(db_.get(), kFrameWaitMillis);
    }
    // Also writes a batch that was begun and not committed, as commitPending does not look at the
    // batch depth.
    ~SqliteStore() override { commitPending(kClosingWaitMillis); }
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    void setInt(const std::string& key, int value) override { hold(key, value); }
    void setFloat(const std::string& key, float value) override { hold(key, value); }
    void setString(const std::string& key, const std::string& value) override { hold(key, value); }

    int getInt(const std::string& key, int fallback) const override {
        // A pending value is newer than the row, so it decides alone: if it has the wrong kind,
        // the result is the fallback and not the older value in the file.
        if (const Value* held = pendingValue(key)) return readHeld(key, *held, fallback);
        const auto stored = lookup(key);
        if (!stored || !ofKind(key, *stored, Kind::Int)) return fallback;
        // A matching kind does not prove that the number fits. With a 32-bit int, 2147483648 is
        // one too large and gives the fallback instead of being cut to another number.
        if (stored->type == SQLITE_INTEGER && stored->integer >= std::numeric_limits<int>::min() &&
            stored->integer <= std::numeric_limits<int>::max())
            return static_cast<int>(stored->integer);
        badValue(key, *stored);
        return fallback;
    }

    float getFloat(const std::string& key, float fallback) const override {
        return floatOrFallback(key, readFloat(key), fallback);
    }

    std::string getString(const std::string& key, const std::string& fallback) const override {
        if (const Value* held = pendingValue(key)) return readHeld(key, *held, fallback);
        // Not const, so that the text can be moved out below.
        auto stored = lookup(key);
        if (!stored || !ofKind(key, *stored, Kind::String)) return fallback;
        if (stored->type == SQLITE_TEXT) return std::move(stored->text);
        badValue(key, *stored);
        return fallback;
    }

    FloatRead readFloat(const std::string& key) const override {
        if (const Value* held = pendingValue(key)) return readHeldFloat(*held);
        const auto stored = lookup(key);
        // A failed read ends here as well; lookup has logged it by then.
        if (!stored) return {};
        const auto unreadable = [](std::string what) {
            return FloatRead{FloatRead::Found::Unreadable, 0, std::move(what)};
        };
        // The kind is checked before the type, or a NULL in an int row would be taken for the NaN
        // case below.
        if (stored->kind != kindName(Kind::Float)) return unreadable(withArticle(stored->kind));
        switch (stored->type) {
            // SQLite keeps a NaN REAL as NULL, so NULL here is the NaN that was written.
            case SQLITE_NULL:
                return {FloatRead::Found::Number, std::numeric_limits<float>::quiet_NaN(), {}};
            // Floats are bound as doubles, and the table made here gives value no column type, so
            // they stay REAL. An integer in a float row is accepted all the same.
            case SQLITE_INTEGER:
                return {FloatRead::Found::Number, static_cast<float>(stored->integer), {}};
            // Infinity passes, as a float can hold it. 1e39 is finite but above the float limit of
            // about 3.4e38, so it is reported as unreadable.
            case SQLITE_FLOAT:
                // Only a foreign writer puts a finite double beyond float range here; converting it is UB.
                if (!std::isfinite(stored->real) || std::fabs(stored->real) <= static_cast<double>(FLT_MAX))
                    return {FloatRead::Found::Number, static_cast<float>(stored->real), {}};
                return unreadable("a real value beyond float range (" + std::to_string(stored->real) + ")");
            default:
                return unreadable(withArticle(typeName(stored->type)) + " value in a float row");
        }
    }

    // Looks only for the key, whatever its kind or value, so true does not promise that a typed
    // get will succeed. A failed read is logged and counts as absent.
    bool hasKey(const std::string& key) const override {
        if (pendingValue(key) != nullptr) return true;
        sqlite3_stmt* s = has_.get();
        const StmtUse use(s);
        sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) readFailed(key);
        return false;
    }

    void flush() override {
        if (!upsert_) return;
        // Commits before the checkpoint so that the newest values are part of it. This happens
        // inside an open batch too, which splits that batch into more than one transaction.
        commitPending(frameWait());
        // Copies the log into the main file and cuts the log to zero length.
        const int rc =
            sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        // Busy means another program is using the file; what we committed is safe in the log meanwhile.
        if (rc != SQLITE_OK && rc != SQLITE_BUSY)
            log::warning("store: flushing prefs.db failed: " + errorText(db_.get(), rc));
    }

    // Batches nest. After two begins the depth is 2; the first commit lowers it to 1 and writes
    // nothing, the second reaches 0 and saves.
    void beginBatch() override { ++batchDepth_; }
    void commitBatch() override {
        // The first test ignores a commit without a begin, which would otherwise take the depth
        // below zero and stop hold from saving.
        if (batchDepth_ > 0 && --batchDepth_ == 0) commitPending(frameWait());
    }

    bool savesToDisk() const override { return upsert_ != nullptr; }

    // Has SQLite write the database's committed content to a new file beside it. Values still
    // pending are not in that copy. Returns the bare file name, without the folder, or an empty
    // string on failure.
    std::string keepCopyAside() override {
        const std::string name = freeDamagedName(file_);
        const std::string target = (file_.parent_path() / name).string();
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db_.get(), "VACUUM INTO ?1", -1, &raw, nullptr);
        const Stmt stmt(raw);
        if (rc == SQLITE_OK) rc = sqlite3_bind_text(raw, 1, target.c_str(), -1, SQLITE_TRANSIENT);
        // Any failure becomes SQLITE_ERROR here; the precise message still comes from the
        // connection.
        if (rc == SQLITE_OK) rc = sqlite3_step(raw) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
        if (rc == SQLITE_OK) return name;
        log::warning("store: cannot keep a copy of " + file_.string() + " as " + name + ": " +
                     errorText(db_.get(), rc));
        return {};
    }

private:
    // Stores the value for reading first and tries to save second, so a failed save does not lose
    // it. A later set of the same key replaces the earlier one: ten sets of one key in a batch
    // write one row. Outside a batch each set also retries whatever earlier saves left pending.
    void hold(const std::string& key, Value value) {
        pending_[key] = std::move(value);
        if (batchDepth_ == 0) commitPending(frameWait());
    }

    // Once a save has met the lock, retries do not wait again: one stalled frame per episode at most.
    int frameWait() const { return saveFailing_ ? 0 : kFrameWaitMillis; }

    // The pointer is into the map and holds only until the next set or commit, so callers copy the
    // value at once.
    const Value* pendingValue(const std::string& key) const {
        const auto it = pending_.find(key);
        return it == pending_.end() ? nullptr : &it->second;
    }

    // Everything pending goes in one transaction; on any failure all of it stays pending.
    void commitPending(int waitMillis) {
        // Without an upsert statement the store is read-only, and the values stay pending for
        // reads.
        if (pending_.empty() || !upsert_) return;
        sqlite3* db = db_.get();
        sqlite3_busy_timeout(db, waitMillis);
        // Takes the write lock at the start, so another program's lock shows up here, before any
        // row is written. The plain BEGIN would put that off until the first upsert.
        int rc = execute(db, "BEGIN IMMEDIATE");
        std::string failedKey;
        // Does not run at all if BEGIN failed, and stops at the first row that fails. failedKey is
        // therefore empty when the trouble was with BEGIN or COMMIT.
        for (auto it = pending_.begin(); rc == SQLITE_OK && it != pending_.end(); ++it) {
            rc = upsert(it->first, it->second);
            if (rc != SQLITE_OK) failedKey = it->first;
        }
        if (rc == SQLITE_OK) rc = execute(db, "COMMIT");
        // Puts the short wait back for the reads that follow, also after the long wait at closing.
        sqlite3_busy_timeout(db, kFrameWaitMillis);
        if (rc == SQLITE_OK) {
            // Cleared only after COMMIT has succeeded; until then these are the only copy of the
            // changes.
            pending_.clear();
            if (saveFailing_) log::warning("store: saving to prefs.db works again");
            saveFailing_ = false;
            return;
        }
        // Taken before the rollback, which would replace the connection's message.
        const std::string error = errorText(db, rc);
        // Autocommit is off only inside a transaction. It is on when BEGIN failed or SQLite has
        // already rolled back by itself, and then there is nothing to undo.
        if (sqlite3_get_autocommit(db) == 0) execute(db, "ROLLBACK");
        // A full disk or a long-held lock would log on every coin change; say it once until it heals.
        if (saveFailing_) return;
        // Also drops the wait to zero for later saves, through frameWait, until one succeeds.
        saveFailing_ = true;
        // The low byte is compared so that the extended forms of busy count as a lock too.
        const std::string what =
            (rc & 0xff) == SQLITE_BUSY
                ? "prefs.db is locked by another program"
                : "saving " + (failedKey.empty() ? "to prefs.db" : inQuotes(failedKey)) + " failed: " + error;
        log::warning("store: " + what + "; " + std::to_string(pending_.size()) +
                     " changes wait in memory and are retried at the next save");
    }

    // Inserts or replaces one row inside the transaction commitPending has open. The statement is
    // reset on return, which readies it for the next key.
    int upsert(const std::string& key, const Value& value) {
        sqlite3_stmt* s = upsert_.get();
        const StmtUse use(s);
        sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_text(s, 2, kindName(kindOf(value)), -1, SQLITE_STATIC);
        int rc = SQLITE_OK;
        if (const int* i = std::get_if<int>(&value)) rc = sqlite3_bind_int64(s, 3, *i);
        // Every float is exact as a double, so converting back on reading gives the same number.
        if (const float* f = std::get_if<float>(&value))
            rc = sqlite3_bind_double(s, 3, static_cast<double>(*f));
        // Bound by pointer into pending_, which does not change while the row is written.
        if (const std::string* t = std::get_if<std::string>(&value))
            rc = sqlite3_bind_text64(s, 3, t->data(), t->size(), SQLITE_STATIC, SQLITE_UTF8);
        // A value that could not be bound, such as a text over SQLite's size limit, must not be
        // stepped: the row would be saved with NULL.
        if (rc == SQLITE_OK) rc = sqlite3_step(s);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Gives nothing both for a missing key and for a failed read; only the failure is logged, so
    // callers just use their fallback.
    std::optional<Stored> lookup(const std::string& key) const {
        sqlite3_stmt* s = select_.get();
        const StmtUse use(s);
        sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW) {
            if (rc != SQLITE_DONE) readFailed(key);
            return std::nullopt;
        }
        Stored stored;
        stored.kind = columnText(s, 0);
        // Read before any call that may convert the column, after which its type is no longer
        // defined.
        stored.type = sqlite3_column_type(s, 1);
        if (stored.type == SQLITE_INTEGER) stored.integer = sqlite3_column_int64(s, 1);
        if (stored.type == SQLITE_FLOAT) stored.real = sqlite3_column_double(s, 1);
        if (stored.type == SQLITE_TEXT) stored.text = columnText(s, 1);
        // Everything has been copied by now, because the reset when use goes out of scope ends the
        // life of the column pointers.
        return stored;
    }

    static bool ofKind(const std::string& key, const Stored& stored, Kind wanted) {
        if (stored.kind == kindName(wanted)) return true;
        logWrongKind(key, stored.kind, wanted);
        return false;
    }

    // For a row whose kind is right but whose value is not, giving for example "holds a real value
    // in an int row". An integer out of range is reported this way too.
    static void badValue(const std::string& key, const Stored& stored) {
        log::warning("store: key " + inQuotes(key) + " holds " + withArticle(typeName(stored.type)) +
                     " value in " + withArticle(stored.kind) + " row; using the fallback");
    }

    // The code passed on is only a placeholder, as the message comes from the connection.
    void readFailed(const std::string& key) const {
        log::warning("store: reading " + inQuotes(key) + " failed: " + errorText(db_.get(), SQLITE_ERROR) +
                     "; using the fallback");
    }

    // Declared first so that it is closed after the statements are finalized.
    Db db_;
    fs::path file_;
    Stmt select_, has_, upsert_;
    // At most one value for each key, the latest. Entries are written in key order.
    std::map<std::string, Value> pending_;
    int batchDepth_ = 0;
    // Set by the first failed save and cleared by the next one that succeeds.
    bool saveFailing_ = false;
};

// [SECTION] opening

struct Opened {
    // Only Damaged makes openSqliteStore move the file aside; Failed leaves it in place and leads
    // to a memory store. It starts as Failed, so a result nobody filled in cannot pass for a good
    // one.
    enum class State { Ok, Damaged, Failed } state = State::Failed;
    std::unique_ptr<KeyValueStore> store;
    std::string reason;
};

// Despite the name this gives Damaged when the code says so, which lets callers pass on any SQLite
// error without sorting it first. The connection must still be open, for its message.
Opened failed(int rc, sqlite3* db, std::string_view what) {
    Opened result;
    result.state = isDamage(rc) ? Opened::State::Damaged : Opened::State::Failed;
    result.reason = std::string(what) + ": " + errorText(db, rc);
    return result;
}

// For findings that come without a SQLite error code, such as a table of the wrong shape.
Opened damaged(std::string reason) {
    Opened result;
    result.state = Opened::State::Damaged;
    result.reason = std::move(reason);
    return result;
}

// Empty (fresh) or holding a prefs table of our shape; a file with only other tables is someone else's.
std::optional<std::string> checkShape(sqlite3* db, int& rc) {
    // Returns a reason when the shape is wrong. No reason means it fits or the file is fresh, but
    // only if rc is SQLITE_OK; otherwise the question could not be answered.
    std::vector<std::string> types, others, columns;
    // Asks for the type because a view or an index can carry the name prefs as well.
    rc = queryColumn(db, "SELECT type FROM sqlite_schema WHERE name = 'prefs'", types);
    if (rc == SQLITE_OK)
        rc = queryColumn(db,
                         "SELECT name FROM sqlite_schema WHERE type = 'table' AND name <> 'prefs' "
                         "AND name NOT LIKE 'sqlite%'",
                         others);
    if (rc == SQLITE_OK)
        rc =
            queryColumn(db, "SELECT name || ':' || pk FROM pragma_table_info('prefs') ORDER BY cid", columns);
    if (rc != SQLITE_OK) return std::nullopt;
    if (types.empty()) {
        // No tables at all is a fresh file; the prefs table is created later, while setting up.
        if (others.empty()) return std::nullopt;
        return "it holds table " + inQuotes(others.front()) + " and no prefs table";
    }
    // Each entry is a column name and its place in the primary key, 0 for none. The order counts
    // too, and has to match the CREATE TABLE text.
    const std::vector<std::string> expected{"key:1", "kind:0", "value:0"};
    if (types.front() != "table" || columns != expected)
        return std::string("its prefs table has another shape");
    return std::nullopt;
}

// For statements kept as long as the store, which is what the persistent flag tells SQLite. rc is
// overwritten on each call, so callers check it before preparing the next one. On failure the
// result is empty.
Stmt prepare(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    return Stmt(raw);
}

// Checks that the open file is a sound prefs database; Ok leaves result.store empty.
Opened checkSound(sqlite3* db) {
    std::vector<std::string> check;
    // Opening does not read the file yet, so one that is no database at all is first noticed here,
    // as an error code that failed turns into Damaged. A sound file answers with the single row
    // "ok".
    int rc = queryColumn(db, "PRAGMA quick_check", check);
    if (rc != SQLITE_OK) return failed(rc, db, "cannot read it");
    if (check.empty() || check.front() != "ok")
        return damaged("integrity check: " + (check.empty() ? std::string("no answer") : check.front()));
    // The reason is tested before rc because checkShape gives one only when its queries succeeded.
    if (auto wrongShape = checkShape(db, rc)) return damaged(std::move(*wrongShape));
    if (rc != SQLITE_OK) return failed(rc, db, "cannot read its tables");
    Opened ok;
    ok.state = Opened::State::Ok;
    return ok;
}

// Escapes every byte other than letters, digits and a few marks: a space becomes %20 and a
// question mark %3F. Left as it is, a question mark in a folder name would begin the options that
// openReadOnly appends.
std::string fileUri(const fs::path& file) {
    std::string uri = "file:";
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec);
    for (const char c : (ec ? file : absolute).string()) {
        if (std::isalnum(static_cast<unsigned char>(c)) ||
            std::string_view("/-._~").find(c) != std::string_view::npos) {
            uri += c;
        } else {
            // A percent sign, two hex digits and the closing zero.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        }
    }
    return uri;
}

// For a file or folder we may not write: what is saved is still loaded, and changes stay in memory.
Opened openReadOnly(const fs::path& file, const std::string& reason) {
    // A log index cannot be made in a read-only folder; then the main file is read on its own.
    for (const char* mode : {"?mode=ro", "?immutable=1"}) {
        // Immutable mode makes SQLite skip locks and ignore the log, so changes still in the log
        // would be missed. The plain read-only mode therefore comes first.
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2((fileUri(file) + mode).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                 nullptr);
        Db db(raw);
        if (rc != SQLITE_OK) continue;
        Opened result = checkSound(raw);
        if (result.state != Opened::State::Ok) {
            // Passed up at once, so that openSqliteStore can try to move the file aside; another
            // mode would not mend the content.
            if (result.state == Opened::State::Damaged) return result;
            continue;
        }
        Stmt select = prepare(raw, "SELECT kind, value FROM prefs WHERE key = ?1", rc);
        Stmt has;
        if (rc == SQLITE_OK) has = prepare(raw, "SELECT 1 FROM prefs WHERE key = ?1", rc);
        if (rc != SQLITE_OK) break;  // no prefs table yet: nothing to load
        log::warning("store: " + file.string() + " cannot be written (" + reason +
                     "); loaded what it holds, progress cannot be saved this run (changes stay in memory)");
        // The empty last statement is what marks the store as read-only: savesToDisk gives false
        // and commitPending returns early.
        result.store =
            std::make_unique<SqliteStore>(std::move(db), file, std::move(select), std::move(has), Stmt());
        return result;
    }
    // Its state is still Failed, which sends openSqliteStore to the memory store.
    Opened unreadable;
    unreadable.reason = reason + ", and it cannot be read either";
    return unreadable;
}

// value has no type, so SQLite keeps ints, reals and texts as they were bound. The columns must
// agree with the list in checkShape, or a file made here would count as damaged at the next start.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)";

// Works for folders too when O_DIRECTORY is passed; a read-only descriptor is enough for fsync.
bool syncToDisk(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// A new file is set up (log mode, table) under a temporary name without waiting for the disk at
// each step, then synced once and renamed into place: a kill leaves no file or a whole one. On any
// failure nothing is left, and opening sets the file up in place as usual.
void createSetUp(const fs::path& file) {
    std::error_code ec;
    // A log without its file also stops this, as a new file renamed in beside it would be paired
    // with that old log.
    if (fs::exists(file, ec) || fs::exists(file.string() + "-wal", ec)) return;
    const fs::path temporary = file.string() + ".new";
    auto removeTemporary = [&] {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            fs::remove(temporary.string() + suffix, ec);
    };
    removeTemporary();  // left by a killed run, companions too: they would be replayed into the new file
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(temporary.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Db db(raw);
    std::vector<std::string> ignored;
    // Holds for this connection only, so the later one in tryOpen chooses its own. The log mode
    // set next is stored in the file and stays.
    if (rc == SQLITE_OK) rc = queryColumn(raw, "PRAGMA synchronous = OFF", ignored);
    if (rc == SQLITE_OK) rc = queryColumn(raw, "PRAGMA journal_mode = WAL", ignored);
    if (rc == SQLITE_OK) rc = queryColumn(raw, kCreateTable, ignored);
    db.reset();  // the last connection's close moves the log into the file and removes it
    // A log still there after the close means that the main file alone is incomplete and must not
    // be renamed into place.
    const bool whole =
        rc == SQLITE_OK && !fs::exists(temporary.string() + "-wal", ec) && syncToDisk(temporary, O_RDONLY);
    if (whole) fs::rename(temporary, file, ec);
    if (!whole || ec) {
        removeTemporary();
        return;
    }
    // The rename is an entry in the folder, so the folder has to be synced as well for it to
    // survive a power cut. The file is in place by then, and the result is not used.
    syncToDisk(file.parent_path().empty() ? fs::path(".") : file.parent_path(), O_RDONLY | O_DIRECTORY);
}

Opened tryOpen(const fs::path& file) {
    createSetUp(file);
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(file.string().c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Takes over the connection even when opening failed, since SQLite usually hands one back that
    // holds the message and has to be closed.
    Db db(raw);
    if (rc != SQLITE_OK) return failed(rc, raw, "cannot open it");
    // Opening comes before the first frame, so it may wait for another program a little longer.
    sqlite3_busy_timeout(raw, 1000);

    Opened result = checkSound(raw);
    if (result.state == Opened::State::Failed) return openReadOnly(file, result.reason);
    if (result.state == Opened::State::Damaged) {
        // Closing must not checkpoint a damaged file's log into it: leave both as they were found.
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        return result;
    }
    // SQLite may open a file read-only although writing was asked for, and reports success;
    // without this check the first sign would be a failed write.
    if (sqlite3_db_readonly(raw, "main") == 1) return openReadOnly(file, "the file is read-only");

    std::vector<std::string> ignored;
    rc = queryColumn(raw, "PRAGMA journal_mode = WAL", ignored);
    // Every commit is synced to disk. This is a setting of the connection, so it is made on each
    // opening.
    if (rc == SQLITE_OK) rc = queryColumn(raw, "PRAGMA synchronous = FULL", ignored);
    // Does nothing when the table exists. It is needed for an empty file, or when createSetUp gave
    // up.
    if (rc == SQLITE_OK) rc = queryColumn(raw, kCreateTable, ignored);
    if (rc != SQLITE_OK) {
        // Damage found this late still lets the caller move the file aside; other errors, such as
        // a full disk, leave what is saved readable.
        if (isDamage(rc)) return failed(rc, raw, "cannot set it up");
        return openReadOnly(file, "cannot set it up: " + errorText(raw, rc));
    }
    // Replaces the kind together with the value, as a key may change its kind.
    Stmt upsert = prepare(raw,
                          "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                          "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                          rc);
    Stmt select, has;
    if (rc == SQLITE_OK) select = prepare(raw, "SELECT kind, value FROM prefs WHERE key = ?1", rc);
    if (rc == SQLITE_OK) has = prepare(raw, "SELECT 1 FROM prefs WHERE key = ?1", rc);
    if (rc != SQLITE_OK) return failed(rc, raw, "cannot prepare its statements");
    result.store = std::make_unique<SqliteStore>(std::move(db), file, std::move(select), std::move(has),
                                                 std::move(upsert));
    return result;
}

// Moves prefs.db and its companions aside. A companion left behind would be replayed into the fresh
// file, so one that cannot be moved is removed; failing that, the move is reported as failed.
bool moveAside(const fs::path& file, std::string& movedTo) {
    const fs::path dir = file.parent_path();
    const std::string name = freeDamagedName(file);
    std::error_code ec;
    // The main file goes first: if it cannot be moved, nothing has changed yet. The connection
    // from tryOpen is closed by now.
    fs::rename(file, dir / name, ec);
    if (ec) {
        log::warning("store: cannot move " + file.string() + " aside: " + ec.message());
        return false;
    }
    movedTo = name;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const fs::path companion = file.string() + suffix;
        if (!fs::exists(companion, ec)) continue;
        // SQLite finds a log by the database's name plus the suffix, so keeping the suffix on the
        // new name leaves the pair together for a later rescue.
        fs::rename(companion, dir / (name + suffix), ec);
        if (ec && !fs::remove(companion, ec)) {
            log::warning("store: cannot move " + companion.string() + " aside: " + ec.message());
            return false;
        }
    }
    return true;
}

constexpr const char* kInMemoryOnly = "; progress cannot be saved this run (changes stay in memory)";

}  // namespace

std::unique_ptr<KeyValueStore> makeMemoryStore() { return std::make_unique<MemoryStore>(); }

// Returns a usable store in every case; savesToDisk tells whether changes will outlast the run.
std::unique_ptr<KeyValueStore> openSqliteStore(const std::string& dataDir) {
    const fs::path dir = dataDir.empty() ? fs::path(".") : fs::path(dataDir);
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Turns a path that exists but is no folder into an error, so that one test below covers both
    // cases.
    if (!ec && !fs::is_directory(dir, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) {
        log::warning("store: cannot create the data folder " + dir.string() + ": " + ec.message() +
                     kInMemoryOnly);
        return makeMemoryStore();
    }
    const fs::path file = dir / "prefs.db";
    Opened opened = tryOpen(file);
    if (opened.state == Opened::State::Damaged) {
        std::string movedTo;
        if (!moveAside(file, movedTo)) {
            log::warning("store: " + file.string() + " is not a sound database (" + opened.reason +
                         ") and stays where it is" + kInMemoryOnly);
            return makeMemoryStore();
        }
        log::warning("store: " + file.string() + " is not a sound database (" + opened.reason +
                     "); moved it aside as " + movedTo + " and started a fresh store");
        // Tried only once more: if the fresh file is found damaged too, the test below settles for
        // memory instead of looping.
        opened = tryOpen(file);
    }
    if (opened.state != Opened::State::Ok) {
        log::warning("store: " + file.string() + ": " + opened.reason + kInMemoryOnly);
        return makeMemoryStore();
    }
    return std::move(opened.store);
}

}  // namespace platform
