#include "platform/store/store.h"

#include <sqlite3.h>

#include <cfloat>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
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

std::string withArticle(std::string_view word) {
    const bool vowel =
        !word.empty() && std::string_view("aeiou").find(word.front()) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(word);
}

void logWrongKind(const std::string& key, std::string_view stored, Kind wanted) {
    log::line("store: key " + inQuotes(key) + " holds " + withArticle(stored) + ", read as " +
              kindName(wanted) + "; using the fallback");
}

// [SECTION] memory store

class MemoryStore final : public KeyValueStore {
public:
    void setInt(const std::string& key, int value) override { values_[key] = value; }
    void setFloat(const std::string& key, float value) override { values_[key] = value; }
    void setString(const std::string& key, const std::string& value) override { values_[key] = value; }
    int getInt(const std::string& key, int fallback) const override { return read<int>(key, fallback); }
    float getFloat(const std::string& key, float fallback) const override {
        return read<float>(key, fallback);
    }
    std::string getString(const std::string& key, const std::string& fallback) const override {
        return read<std::string>(key, fallback);
    }
    bool hasKey(const std::string& key) const override { return values_.count(key) != 0; }
    void flush() override {}

private:
    using Value = std::variant<int, float, std::string>;  // index order matches Kind

    template <class T>
    T read(const std::string& key, const T& fallback) const {
        const auto it = values_.find(key);
        if (it == values_.end()) return fallback;
        if (const T* value = std::get_if<T>(&it->second)) return *value;
        constexpr Kind wanted = std::is_same_v<T, int>     ? Kind::Int
                                : std::is_same_v<T, float> ? Kind::Float
                                                           : Kind::String;
        logWrongKind(key, kindName(static_cast<Kind>(it->second.index())), wanted);
        return fallback;
    }

    std::unordered_map<std::string, Value> values_;
};

// [SECTION] SQLite helpers

struct DbCloser {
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

std::string columnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (text == nullptr) return {};
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

std::string errorText(sqlite3* db, int rc) { return db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc); }

// Runs sql and gives every row's first column as text. Returns the SQLite code of the failure, or SQLITE_OK.
int queryColumn(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    const Stmt stmt(raw);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) rows.push_back(columnText(raw, 0));
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// [SECTION] SQLite store

struct Stored {
    std::string kind;
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0.0;
    std::string text;
};

class SqliteStore final : public KeyValueStore {
public:
    SqliteStore(Db db, Stmt upsert, Stmt select, Stmt has)
        : db_(std::move(db)), upsert_(std::move(upsert)), select_(std::move(select)), has_(std::move(has)) {}

    void setInt(const std::string& key, int value) override {
        write(key, Kind::Int, [&](sqlite3_stmt* s) { return sqlite3_bind_int64(s, 3, value); });
    }
    void setFloat(const std::string& key, float value) override {
        write(key, Kind::Float,
              [&](sqlite3_stmt* s) { return sqlite3_bind_double(s, 3, static_cast<double>(value)); });
    }
    void setString(const std::string& key, const std::string& value) override {
        write(key, Kind::String, [&](sqlite3_stmt* s) {
            return sqlite3_bind_text64(s, 3, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        });
    }

    int getInt(const std::string& key, int fallback) const override {
        const auto stored = lookup(key, Kind::Int);
        if (!stored) return fallback;
        if (stored->type == SQLITE_INTEGER && stored->integer >= std::numeric_limits<int>::min() &&
            stored->integer <= std::numeric_limits<int>::max())
            return static_cast<int>(stored->integer);
        badValue(key, *stored);
        return fallback;
    }

    float getFloat(const std::string& key, float fallback) const override {
        const auto stored = lookup(key, Kind::Float);
        if (!stored) return fallback;
        switch (stored->type) {
            // SQLite keeps a NaN REAL as NULL, so NULL here is the NaN that was written.
            case SQLITE_NULL:
                return std::numeric_limits<float>::quiet_NaN();
            case SQLITE_INTEGER:
                return static_cast<float>(stored->integer);
            case SQLITE_FLOAT:
                // Only a foreign writer puts a finite double beyond float range here; converting it is UB.
                if (!std::isfinite(stored->real) || std::fabs(stored->real) <= static_cast<double>(FLT_MAX))
                    return static_cast<float>(stored->real);
                break;
            default:
                break;
        }
        badValue(key, *stored);
        return fallback;
    }

    std::string getString(const std::string& key, const std::string& fallback) const override {
        auto stored = lookup(key, Kind::String);
        if (!stored) return fallback;
        if (stored->type == SQLITE_TEXT) return std::move(stored->text);
        badValue(key, *stored);
        return fallback;
    }

    bool hasKey(const std::string& key) const override {
        sqlite3_stmt* s = has_.get();
        const StmtUse use(s);
        sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) readFailed(key);
        return false;
    }

    void flush() override {
        const int rc =
            sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        if (rc != SQLITE_OK) log::line("store: flushing prefs.db failed: " + errorText(db_.get(), rc));
    }

private:
    template <class Bind>
    void write(const std::string& key, Kind kind, Bind bind) {
        sqlite3_stmt* s = upsert_.get();
        const StmtUse use(s);
        sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_text(s, 2, kindName(kind), -1, SQLITE_STATIC);
        int rc = bind(s);
        if (rc == SQLITE_OK) rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) {
            if (writeFailing_) log::line("store: saving to prefs.db works again");
            writeFailing_ = false;
            return;
        }
        // A full disk would otherwise log on every coin change; say it once until it heals.
        if (!writeFailing_)
            log::line("store: saving " + inQuotes(key) + " failed: " + errorText(db_.get(), rc) +
                      "; further failures are not logged until saving works again");
        writeFailing_ = true;
    }

    std::optional<Stored> lookup(const std::string& key, Kind wanted) const {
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
        if (stored.kind != kindName(wanted)) {
            logWrongKind(key, stored.kind, wanted);
            return std::nullopt;
        }
        stored.type = sqlite3_column_type(s, 1);
        if (stored.type == SQLITE_INTEGER) stored.integer = sqlite3_column_int64(s, 1);
        if (stored.type == SQLITE_FLOAT) stored.real = sqlite3_column_double(s, 1);
        if (stored.type == SQLITE_TEXT) stored.text = columnText(s, 1);
        return stored;
    }

    static void badValue(const std::string& key, const Stored& stored) {
        log::line("store: key " + inQuotes(key) + " holds " + withArticle(typeName(stored.type)) +
                  " value in " + withArticle(stored.kind) + " row; using the fallback");
    }

    void readFailed(const std::string& key) const {
        log::line("store: reading " + inQuotes(key) + " failed: " + errorText(db_.get(), SQLITE_ERROR) +
                  "; using the fallback");
    }

    // Declared first so that it is closed after the statements are finalized.
    Db db_;
    Stmt upsert_, select_, has_;
    bool writeFailing_ = false;
};

// [SECTION] opening

struct Opened {
    enum class State { Ok, Damaged, Failed } state = State::Failed;
    std::unique_ptr<KeyValueStore> store;
    std::string reason;
};

Opened failed(int rc, sqlite3* db, std::string_view what) {
    Opened result;
    result.state = isDamage(rc) ? Opened::State::Damaged : Opened::State::Failed;
    result.reason = std::string(what) + ": " + errorText(db, rc);
    return result;
}

Opened damaged(std::string reason) {
    Opened result;
    result.state = Opened::State::Damaged;
    result.reason = std::move(reason);
    return result;
}

// Empty (fresh) or holding a prefs table of our shape; a file with only other tables is someone else's.
std::optional<std::string> checkShape(sqlite3* db, int& rc) {
    std::vector<std::string> types, others, columns;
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
        if (others.empty()) return std::nullopt;
        return "it holds table " + inQuotes(others.front()) + " and no prefs table";
    }
    const std::vector<std::string> expected{"key:1", "kind:0", "value:0"};
    if (types.front() != "table" || columns != expected)
        return std::string("its prefs table has another shape");
    return std::nullopt;
}

Stmt prepare(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    return Stmt(raw);
}

// Copies every readable row, for a file we may read but not write.
std::unique_ptr<KeyValueStore> copyToMemory(sqlite3* db) {
    auto memory = makeMemoryStore();
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, kind, value, typeof(value) FROM prefs", -1, &raw, nullptr);
    const Stmt stmt(raw);
    while (raw != nullptr && sqlite3_step(raw) == SQLITE_ROW) {
        const std::string key = columnText(raw, 0), kind = columnText(raw, 1), type = columnText(raw, 3);
        if (kind == "int" && type == "integer") {
            const sqlite3_int64 v = sqlite3_column_int64(raw, 2);
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                memory->setInt(key, static_cast<int>(v));
        } else if (kind == "float" && (type == "real" || type == "integer")) {
            const double v = sqlite3_column_double(raw, 2);
            if (std::fabs(v) <= static_cast<double>(FLT_MAX)) memory->setFloat(key, static_cast<float>(v));
        } else if (kind == "string" && type == "text") {
            memory->setString(key, columnText(raw, 2));
        }
    }
    return memory;
}

Opened tryOpen(const fs::path& file) {
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(file.string().c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) return failed(rc, raw, "cannot open it");
    sqlite3_busy_timeout(raw, 1000);

    std::vector<std::string> check;
    rc = queryColumn(raw, "PRAGMA quick_check", check);
    Opened result;
    if (rc != SQLITE_OK) {
        result = failed(rc, raw, "cannot read it");
    } else if (check.empty() || check.front() != "ok") {
        result = damaged("integrity check: " + (check.empty() ? std::string("no answer") : check.front()));
    } else if (auto wrongShape = checkShape(raw, rc)) {
        result = damaged(std::move(*wrongShape));
    } else if (rc != SQLITE_OK) {
        result = failed(rc, raw, "cannot read its tables");
    } else if (sqlite3_db_readonly(raw, "main") == 1) {
        log::line("store: " + file.string() + " is read-only; changes this run stay in memory");
        result.state = Opened::State::Ok;
        result.store = copyToMemory(raw);
        return result;
    } else {
        std::vector<std::string> ignored;
        rc = queryColumn(raw, "PRAGMA journal_mode = WAL", ignored);
        if (rc == SQLITE_OK) rc = queryColumn(raw, "PRAGMA synchronous = FULL", ignored);
        if (rc == SQLITE_OK)
            rc = queryColumn(
                raw, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)",
                ignored);
        if (rc != SQLITE_OK) return failed(rc, raw, "cannot set it up");
        Stmt upsert = prepare(raw,
                              "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                              "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                              rc);
        Stmt select, has;
        if (rc == SQLITE_OK) select = prepare(raw, "SELECT kind, value FROM prefs WHERE key = ?1", rc);
        if (rc == SQLITE_OK) has = prepare(raw, "SELECT 1 FROM prefs WHERE key = ?1", rc);
        if (rc != SQLITE_OK) return failed(rc, raw, "cannot prepare its statements");
        result.state = Opened::State::Ok;
        result.store = std::make_unique<SqliteStore>(std::move(db), std::move(upsert), std::move(select),
                                                     std::move(has));
        return result;
    }
    // Closing must not checkpoint a damaged file's log into it: leave both as they were found.
    if (result.state == Opened::State::Damaged)
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return result;
}

std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Moves prefs.db and its companions aside. A companion left behind would be replayed into the fresh
// file, so one that cannot be moved is removed; failing that, the move is reported as failed.
bool moveAside(const fs::path& file, std::string& movedTo) {
    const fs::path dir = file.parent_path();
    const std::string base = file.filename().string() + ".damaged-" + timeStamp();
    std::error_code ec;
    std::string name = base;
    for (int n = 1; fs::exists(dir / name, ec) && n < 1000; ++n) name = base + "-" + std::to_string(n);
    fs::rename(file, dir / name, ec);
    if (ec) {
        log::line("store: cannot move " + file.string() + " aside: " + ec.message());
        return false;
    }
    movedTo = name;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const fs::path companion = file.string() + suffix;
        if (!fs::exists(companion, ec)) continue;
        fs::rename(companion, dir / (name + suffix), ec);
        if (ec && !fs::remove(companion, ec)) {
            log::line("store: cannot move " + companion.string() + " aside: " + ec.message());
            return false;
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<KeyValueStore> makeMemoryStore() { return std::make_unique<MemoryStore>(); }

std::unique_ptr<KeyValueStore> openSqliteStore(const std::string& dataDir) {
    const fs::path dir = dataDir.empty() ? fs::path(".") : fs::path(dataDir);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!ec && !fs::is_directory(dir, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) {
        log::line("store: cannot create the data folder " + dir.string() + ": " + ec.message() +
                  "; saved values stay in memory this run");
        return makeMemoryStore();
    }
    const fs::path file = dir / "prefs.db";
    Opened opened = tryOpen(file);
    if (opened.state == Opened::State::Damaged) {
        std::string movedTo;
        if (!moveAside(file, movedTo)) {
            log::line("store: " + file.string() + " is not a sound database (" + opened.reason +
                      ") and stays where it is; saved values stay in memory this run");
            return makeMemoryStore();
        }
        log::line("store: " + file.string() + " is not a sound database (" + opened.reason +
                  "); moved it aside as " + movedTo + " and started a fresh store");
        opened = tryOpen(file);
    }
    if (opened.state != Opened::State::Ok) {
        log::line("store: " + file.string() + ": " + opened.reason +
                  "; saved values stay in memory this run");
        return makeMemoryStore();
    }
    return std::move(opened.store);
}

}  // namespace platform
