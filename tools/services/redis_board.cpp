// The board on a Redis server: a sorted set ranks the names, a hash per name holds the
// entry's other fields. The set's scores are the negated points, so that the set's own
// order (score, then name) is the board's: highest first, equal scores by name.
//
// Every request is one round trip: server-side scripts read the top rows with their fields,
// and write an entry, count the board's version up and announce the write's old and new rank
// to every service on the board; a lookup is three plain commands sent together. Each service keeps its top
// rows until an announced write reaches into them, so that most board reads cost Redis nothing.
#include <hiredis/hiredis.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <iterator>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "board_store.h"
#include "platform/core/log.h"

namespace services {
namespace {

constexpr const char* kRanks = "zorvella:board";
constexpr const char* kEntryPrefix = "zorvella:entry:";
constexpr const char* kVersion = "zorvella:version";
constexpr const char* kChanges = "zorvella:changes";
// Together within kStoreWaitLimit.
constexpr timeval kConnectTimeout{0, 250'000};
constexpr timeval kCommandTimeout{0, 750'000};
constexpr std::chrono::milliseconds kListenRetry{200};

// Appends the first ARGV[1] rows, name, negated score and the three fields each, to out.
constexpr const char* kTopRowsLua =
    "local function topRows(out, rows)\n"
    "  local ranked = redis.call('ZRANGE', KEYS[1], 0, rows - 1, 'WITHSCORES')\n"
    "  for i = 1, #ranked, 2 do\n"
    "    local f = redis.call('HMGET', ARGV[2] .. ranked[i], 'seconds', 'short', 'date')\n"
    "    table.insert(out, ranked[i]); table.insert(out, ranked[i + 1])\n"
    "    table.insert(out, f[1] or '0'); table.insert(out, f[2] or ''); table.insert(out, f[3] or '')\n"
    "  end\n"
    "  return out\n"
    "end\n";

// KEYS: ranks, version. ARGV: rows, entry prefix. Answers the version, then the rows.
const std::string kReadTop =
    std::string(kTopRowsLua) + "return topRows({redis.call('GET', KEYS[2]) or '0'}, tonumber(ARGV[1]))\n";

// KEYS: ranks, version. ARGV: rows, entry prefix, channel, want rows (0/1), name, then for an
// add: negated score, seconds, short text, date. Answers the new version, the old and new
// rank (-1: none), then the top rows when asked for or when the write reached into them.
const std::string kWrite =
    std::string(kTopRowsLua) +
    "local rows = tonumber(ARGV[1])\n"
    "local name = ARGV[5]\n"
    "local old = redis.call('ZRANK', KEYS[1], name) or -1\n"
    "local new = -1\n"
    "if #ARGV > 5 then\n"
    "  redis.call('ZADD', KEYS[1], ARGV[6], name)\n"
    "  redis.call('HSET', ARGV[2] .. name, 'seconds', ARGV[7], 'short', ARGV[8],"
    " 'date', ARGV[9])\n"
    "  new = redis.call('ZRANK', KEYS[1], name)\n"
    "else\n"
    "  redis.call('ZREM', KEYS[1], name)\n"
    "  redis.call('DEL', ARGV[2] .. name)\n"
    "end\n"
    "local version = redis.call('INCR', KEYS[2])\n"
    "redis.call('PUBLISH', ARGV[3], version .. ' ' .. old .. ' ' .. new)\n"
    "local out = {version, old, new}\n"
    "if ARGV[4] == '1' or (old >= 0 and old < rows) or (new >= 0 and new < rows) then\n"
    "  topRows(out, rows)\n"
    "end\n"
    "return out\n";

// Freeing an array reply frees its elements too, so only the outer reply may be held in a Reply;
// elements are passed on as plain pointers.
struct ReplyDeleter {
    void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

struct ContextDeleter {
    void operator()(redisContext* context) const { redisFree(context); }
};
using Context = std::unique_ptr<redisContext, ContextDeleter>;

long long numberOf(const redisReply* reply) {
    if (reply == nullptr) return 0;
    if (reply->type == REDIS_REPLY_INTEGER) return reply->integer;
    if (reply->type != REDIS_REPLY_STRING && reply->type != REDIS_REPLY_STATUS) return 0;
    long long value = 0;
    std::from_chars(reply->str, reply->str + reply->len, value);
    return value;
}

std::string textOf(const redisReply* reply) {
    return reply != nullptr && reply->type == REDIS_REPLY_STRING ? std::string(reply->str, reply->len) : "";
}

bool failedReply(const Reply& reply) { return !reply || reply->type == REDIS_REPLY_ERROR; }

std::string errorOf(const Reply& reply, const redisContext* context) {
    if (reply && reply->type == REDIS_REPLY_ERROR) return std::string(reply->str, reply->len);
    return context->err != 0 ? context->errstr : "unexpected answer";
}

// The rows a script appended from element first on: five elements an entry.
std::vector<BoardEntry> rowsOf(const redisReply* reply, std::size_t first) {
    std::vector<BoardEntry> entries;
    for (std::size_t i = first; i + 4 < reply->elements; i += 5)
        entries.push_back({.name = textOf(reply->element[i]),
                           .score = -numberOf(reply->element[i + 1]),
                           .seconds = numberOf(reply->element[i + 2]),
                           .shortText = textOf(reply->element[i + 3]),
                           .date = textOf(reply->element[i + 4])});
    return entries;
}

Context connect(const RedisAddress& address, std::string& error) {
    Context context(redisConnectWithTimeout(address.host.c_str(), address.port, kConnectTimeout));
    if (!context || context->err != 0) {
        error = "cannot reach redis at " + address.host + ":" + std::to_string(address.port) + ": " +
                (context ? context->errstr : "out of memory");
        return nullptr;
    }
    redisSetTimeout(context.get(), kCommandTimeout);
    return context;
}

// The commands sent in one write and their answers read: one round trip. Fewer answers than
// commands when the connection failed.
std::vector<Reply> exchange(redisContext* context, const std::vector<std::vector<std::string>>& commands) {
    for (const auto& words : commands) {
        std::vector<const char*> argv;
        std::vector<std::size_t> lengths;
        for (const std::string& word : words) {
            argv.push_back(word.data());
            lengths.push_back(word.size());
        }
        redisAppendCommandArgv(context, static_cast<int>(argv.size()), argv.data(), lengths.data());
    }
    std::vector<Reply> replies;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        void* raw = nullptr;
        if (redisGetReply(context, &raw) != REDIS_OK) break;
        replies.emplace_back(static_cast<redisReply*>(raw));
    }
    return replies;
}

Reply command(redisContext* context, const std::vector<std::string>& words) {
    std::vector<Reply> replies = exchange(context, {words});
    return replies.empty() ? nullptr : std::move(replies.front());
}

// Connections to one Redis server, each used by one request at a time. A connection that
// failed is dropped; after Redis went away, the next request connects again.
class ConnectionPool {
public:
    explicit ConnectionPool(RedisAddress address) : address_(std::move(address)) {}

    std::string where() const { return address_.host + ":" + std::to_string(address_.port); }
    const RedisAddress& address() const { return address_; }

    // The answers to commands sent together on a connection of the pool; none, logged, when
    // Redis could not be had. Idle connections that turn out dead (Redis restarted) are replaced
    // once.
    std::vector<Reply> runAll(const std::vector<std::vector<std::string>>& commands, const char* what) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            bool reused = false;
            std::string error;
            Context context = take(reused, error);
            if (!context) {
                platform::log::warning("leaderboard: " + error);
                return {};
            }
            std::vector<Reply> replies = exchange(context.get(), commands);
            const bool hungUp = context->err == REDIS_ERR_EOF || errno == ECONNRESET || errno == EPIPE;
            const bool failed = replies.size() < commands.size() || context->err != 0;
            for (const Reply& reply : replies)
                // NOSCRIPT is asked for again with the script itself; it is no fault.
                if (reply->type == REDIS_REPLY_ERROR && !std::string_view(reply->str).starts_with("NOSCRIPT"))
                    platform::log::warning(std::string("leaderboard: cannot ") + what + " on redis at " +
                                           where() + ": " + errorOf(reply, context.get()));
            if (!failed) {
                giveBack(std::move(context));
                return replies;
            }
            platform::log::warning(std::string("leaderboard: cannot ") + what + " on redis at " + where() +
                                   ": " + errorOf(nullptr, context.get()));
            // The connections kept from before may have been closed by a Redis started again:
            // they all go, and one new one is tried. One that timed out would only time out again.
            if (!(reused && hungUp && attempt == 0)) return {};
            dropIdle();
        }
        return {};
    }
    Reply run(const std::vector<std::string>& words, const char* what) {
        std::vector<Reply> replies = runAll({words}, what);
        return replies.empty() ? nullptr : std::move(replies.front());
    }

private:
    Context take(bool& reused, std::string& error) {
        {
            std::lock_guard lock(guard_);
            if (!idle_.empty()) {
                Context context = std::move(idle_.back());
                idle_.pop_back();
                reused = true;
                return context;
            }
        }
        reused = false;
        return connect(address_, error);
    }
    void giveBack(Context context) {
        std::lock_guard lock(guard_);
        idle_.push_back(std::move(context));
    }
    void dropIdle() {
        std::lock_guard lock(guard_);
        idle_.clear();
    }

    RedisAddress address_;
    // Guards idle_ alone; a connection taken from it belongs to one session until it is given
    // back.
    std::mutex guard_;
    std::vector<Context> idle_;
};

// A lookup's three commands: rank, score and fields, sent together.
std::vector<std::vector<std::string>> lookupCommands(const std::string& name) {
    return {{"ZRANK", kRanks, name},
            {"ZSCORE", kRanks, name},
            {"HMGET", kEntryPrefix + name, "seconds", "short", "date"}};
}

// The lookup of name from its three answers at replies[first…]; unreached when they are missing.
Lookup lookupFrom(const std::vector<Reply>& replies, std::size_t first, const std::string& name) {
    if (replies.size() < first + 3 ||
        std::any_of(replies.begin() + static_cast<long>(first),
                    replies.begin() + static_cast<long>(first) + 3, failedReply))
        return {};
    const Reply &rank = replies[first], &score = replies[first + 1], &fields = replies[first + 2];
    if (rank->type == REDIS_REPLY_NIL || score->type == REDIS_REPLY_NIL)
        return {.reached = true, .found = std::nullopt};
    RankedEntry ranked{.entry = {.name = name, .score = -numberOf(score.get())},
                       .position = numberOf(rank.get())};
    if (fields->type == REDIS_REPLY_ARRAY && fields->elements == 3) {
        ranked.entry.seconds = numberOf(fields->element[0]);
        ranked.entry.shortText = textOf(fields->element[1]);
        ranked.entry.date = textOf(fields->element[2]);
    }
    return {.reached = true, .found = std::move(ranked)};
}

// Lookups for callers that must not wait: one thread sends whatever has queued up in one
// round trip and hands each answer over, so that many lookups share a write, a read and a
// wake-up instead of a thread each.
class LookupBatcher {
public:
    explicit LookupBatcher(ConnectionPool& pool) : pool_(pool), thread_([this] { run(); }) {}
    ~LookupBatcher() {
        {
            std::lock_guard lock(guard_);
            stopping_ = true;
        }
        queued_.notify_all();
        thread_.join();
    }
    LookupBatcher(const LookupBatcher&) = delete;
    LookupBatcher& operator=(const LookupBatcher&) = delete;

    void add(std::string name, std::function<void(Lookup)> done) {
        {
            std::lock_guard lock(guard_);
            queue_.push_back({std::move(name), std::move(done)});
        }
        queued_.notify_one();
    }

private:
    struct Asked {
        std::string name;
        std::function<void(Lookup)> done;
    };
    static constexpr std::size_t kMostAtOnce = 256;

    void run() {
        std::unique_lock lock(guard_);
        while (true) {
            queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) break;
            const std::size_t count = std::min(queue_.size(), kMostAtOnce);
            std::vector<Asked> batch(std::make_move_iterator(queue_.begin()),
                                     std::make_move_iterator(queue_.begin() + static_cast<long>(count)));
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(count));
            lock.unlock();
            std::vector<std::vector<std::string>> commands;
            for (const Asked& asked : batch)
                for (auto& words : lookupCommands(asked.name)) commands.push_back(std::move(words));
            const std::vector<Reply> replies = pool_.runAll(commands, "look names up");
            for (std::size_t i = 0; i < batch.size(); ++i)
                batch[i].done(lookupFrom(replies, 3 * i, batch[i].name));
            lock.lock();
        }
        // Asked while the board closes: unanswered, as Redis itself gone would leave them.
        for (Asked& asked : queue_) asked.done({});
    }

    ConnectionPool& pool_;
    std::mutex guard_;
    std::condition_variable queued_;
    std::vector<Asked> queue_;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once everything it uses is made
};

class RedisBoard final : public BoardStore {
public:
    RedisBoard(const RedisAddress& primary, const RedisAddress& replica)
        : primary_(primary), reads_(replica), listener_([this] { listen(); }) {}

    ~RedisBoard() override {
        {
            std::lock_guard lock(stopGuard_);
            stopping_ = true;
        }
        stop_.notify_all();
        listener_.join();
    }

    // Both servers answer.
    bool reachable(std::string& error) {
        for (ConnectionPool* pool : {&primary_, &reads_}) {
            Context context = connect(pool->address(), error);
            if (!context) return false;
            const Reply pong = command(context.get(), {"PING"});
            if (failedReply(pong)) {
                error = "redis at " + pool->where() + " does not answer: " + errorOf(pong, context.get());
                return false;
            }
        }
        return true;
    }

    // Whether the board's writes are heard within the time; a board that is not heard from
    // is still served, uncached.
    bool hearsWithin(std::chrono::milliseconds time) {
        std::unique_lock lock(stopGuard_);
        return stop_.wait_for(lock, time, [this] { return heard_; });
    }

    std::optional<std::vector<BoardEntry>> top(std::size_t rows) override {
        if (rows == 0) return std::vector<BoardEntry>{};
        if (auto cached = cachedTop(rows)) return cached;
        const Reply reply = script(reads_, kReadTop, rows, {}, "read the board");
        if (failedReply(reply) || reply->type != REDIS_REPLY_ARRAY || reply->elements < 1)
            return std::nullopt;
        std::vector<BoardEntry> entries = rowsOf(reply.get(), 1);
        keep(rows, numberOf(reply->element[0]), entries);
        return entries;
    }

    Lookup find(const std::string& name) override {
        // Rank, score and fields in one round trip; plain commands cost Redis less than a script.
        return lookupFrom(reads_.runAll(lookupCommands(name), "look a name up"), 0, name);
    }

    bool findThen(const std::string& name, std::function<void(Lookup)> done) override {
        lookups_.add(name, std::move(done));
        return true;
    }

    bool add(const BoardEntry& entry) override { return addAndList(entry, 0).has_value(); }

    // The rows come with the write when the cached ones will not do.
    std::optional<std::vector<BoardEntry>> addAndList(const BoardEntry& entry, std::size_t rows) override {
        const std::vector<std::string> fields = {entry.name, std::to_string(-entry.score),
                                                 std::to_string(entry.seconds), entry.shortText, entry.date};
        auto listed = write(fields, rows, "add an entry");
        if (!listed) return std::nullopt;
        if (rows == 0) return std::vector<BoardEntry>{};
        if (listed->size() == 1) return std::move(listed->front());
        return top(rows);  // the cached rows went in the meantime
    }

    bool remove(const std::string& name) override { return write({name}, 0, "delete an entry").has_value(); }

    bool addMany(const std::vector<BoardEntry>& entries) override {
        constexpr std::size_t kBatch = 1000;
        std::string error;
        Context context = connect(primary_.address(), error);
        if (!context) {
            platform::log::warning("leaderboard: " + error);
            return false;
        }
        for (std::size_t start = 0; start < entries.size(); start += kBatch) {
            const std::size_t end = std::min(entries.size(), start + kBatch);
            std::vector<std::vector<std::string>> batch{{"MULTI"}};
            for (std::size_t i = start; i < end; ++i) {
                const BoardEntry& e = entries[i];
                batch.push_back({"ZADD", kRanks, std::to_string(-e.score), e.name});
                batch.push_back({"HSET", kEntryPrefix + e.name, "seconds", std::to_string(e.seconds), "short",
                                 e.shortText, "date", e.date});
            }
            // Every service forgets its rows: rank 0 is reached into.
            batch.push_back(
                {"EVAL", "local v = redis.call('INCR', KEYS[1]) redis.call('PUBLISH', ARGV[1], v .. ' 0 0')",
                 "1", kVersion, kChanges});
            batch.push_back({"EXEC"});
            const std::vector<Reply> replies = exchange(context.get(), batch);
            if (replies.size() < batch.size() || replies.back()->type != REDIS_REPLY_ARRAY) {
                platform::log::warning("leaderboard: cannot import entries on redis at " + primary_.where() +
                                       ": " + errorOf(nullptr, context.get()));
                return false;
            }
        }
        return true;
    }

private:
    // One script, run by its digest and sent whole when the server does not know it (a Redis
    // started again has forgotten it): KEYS the ranks and the version, ARGV the rows, the entry
    // prefix, then args. Reads are read-only runs, which a replica takes.
    Reply script(ConnectionPool& pool, const std::string& source, std::size_t rows,
                 const std::vector<std::string>& args, const char* what) {
        const bool reads = &pool == &reads_;
        std::vector<std::string> words = {reads ? "EVALSHA_RO" : "EVALSHA",
                                          digest(pool, source),
                                          "2",
                                          kRanks,
                                          kVersion,
                                          std::to_string(rows),
                                          kEntryPrefix};
        words.insert(words.end(), args.begin(), args.end());
        Reply reply = pool.run(words, what);
        if (reply && reply->type == REDIS_REPLY_ERROR &&
            std::string_view(reply->str).starts_with("NOSCRIPT")) {
            words[0] = reads ? "EVAL_RO" : "EVAL";
            words[1] = source;
            reply = pool.run(words, what);
        }
        return reply;
    }

    // The script's SHA-1, as Redis names it; worked out once, by the first server that answers.
    std::string digest(ConnectionPool& pool, const std::string& source) {
        {
            std::shared_lock lock(digestGuard_);
            for (const auto& [text, sha] : digests_)
                if (text == &source) return sha;
        }
        const Reply loaded = pool.run({"SCRIPT", "LOAD", source}, "load a script");
        const std::string sha = textOf(loaded.get());
        if (sha.empty()) return "unknown";  // NOSCRIPT, and the script is sent whole
        std::unique_lock lock(digestGuard_);
        digests_.emplace_back(&source, sha);
        return sha;
    }

    // One add or delete; wanted: the rows to list after it (0: none). Nothing when it failed;
    // else the rows after the write, or none when the cached ones still stand.
    std::optional<std::vector<std::vector<BoardEntry>>> write(std::vector<std::string> fields,
                                                              std::size_t wanted, const char* what) {
        const std::size_t rows = std::max({wanted, cachedRows(), std::size_t{1}});
        std::optional<std::vector<BoardEntry>> cached = cachedTop(rows);
        fields.insert(fields.begin(), {kChanges, wanted > 0 && !cached ? "1" : "0"});
        const Reply reply = script(primary_, kWrite, rows, fields, what);
        if (failedReply(reply) || reply->type != REDIS_REPLY_ARRAY || reply->elements < 3)
            return std::nullopt;
        const long long version = numberOf(reply->element[0]);
        // The own write is known here before its announcement comes back.
        const bool reached = changed(version, numberOf(reply->element[1]), numberOf(reply->element[2]));
        std::vector<std::vector<BoardEntry>> listed;
        if (reply->elements > 3 || (wanted > 0 && !cached)) {
            listed.push_back(rowsOf(reply.get(), 3));
            keep(rows, version, listed.front());
        } else if (!reached && cached) {
            listed.push_back(std::move(*cached));
        }
        return listed;
    }

    // The cached rows: the first `rows` entries as of the board's version `version`.
    struct Cached {
        std::size_t rows = 0;
        long long version = 0;
        std::vector<BoardEntry> entries;
    };

public:
    std::optional<std::vector<BoardEntry>> cachedTop(std::size_t rows) override {
        std::shared_lock lock(cacheGuard_);
        if (listening_ && cache_ && cache_->rows == rows) return cache_->entries;
        return std::nullopt;
    }

private:
    std::size_t cachedRows() {
        std::shared_lock lock(cacheGuard_);
        return cache_ ? cache_->rows : lastRows_;
    }

    // Rows read at a version are kept unless a write after it is known to reach into them.
    void keep(std::size_t rows, long long version, std::vector<BoardEntry> entries) {
        if (rows == 0) return;
        std::unique_lock lock(cacheGuard_);
        lastRows_ = rows;
        if (!listening_ || version < reachedAt_ || (cache_ && cache_->version > version)) return;
        cache_ = Cached{rows, version, std::move(entries)};
    }

    // A write made the board `version`, moving a name from rank old to rank now (-1: none).
    // Whether it reached into the rows.
    bool changed(long long version, long long old, long long now) {
        std::unique_lock lock(cacheGuard_);
        const auto reaches = [&](long long rank) {
            return rank >= 0 && static_cast<std::size_t>(rank) < std::max(lastRows_, std::size_t{1});
        };
        if (!reaches(old) && !reaches(now)) return false;
        reachedAt_ = std::max(reachedAt_, version);
        if (cache_ && cache_->version < version) cache_.reset();
        return true;
    }

    void stopListening() {
        std::unique_lock lock(cacheGuard_);
        listening_ = false;
        cache_.reset();
        reachedAt_ = 0;  // a Redis started again counts its versions from 0
    }

    // Hears the writes announced on the server the board is read from, in the order that
    // server applied them. While not subscribed, nothing is cached.
    void listen() {
        while (!stopRequested()) {
            std::string error;
            Context context = connect(reads_.address(), error);
            const Reply subscribed = context ? command(context.get(), {"SUBSCRIBE", kChanges}) : nullptr;
            if (failedReply(subscribed)) {
                waitToListenAgain();
                continue;
            }
            {
                std::unique_lock lock(cacheGuard_);
                listening_ = true;
            }
            {
                std::lock_guard lock(stopGuard_);
                heard_ = true;
            }
            stop_.notify_all();
            while (!stopRequested() && hear(context.get())) {
            }
            stopListening();
            if (!stopRequested())
                platform::log::warning("leaderboard: stopped hearing the board's writes from redis at " +
                                       reads_.where() + "; reading every board from it until heard again");
        }
    }

    // The announcements that have arrived; false when the connection failed.
    bool hear(redisContext* context) {
        void* raw = nullptr;
        while (redisGetReplyFromReader(context, &raw) == REDIS_OK && raw != nullptr) {
            const Reply message(static_cast<redisReply*>(raw));
            raw = nullptr;
            if (message->type != REDIS_REPLY_ARRAY || message->elements != 3) continue;
            long long version = 0, old = -1, now = -1;
            const std::string text = textOf(message->element[2]);
            if (std::sscanf(text.c_str(), "%lld %lld %lld", &version, &old, &now) == 3)
                changed(version, old, now);
        }
        if (context->err != 0) return false;
        pollfd waiting{.fd = context->fd, .events = POLLIN, .revents = 0};
        if (poll(&waiting, 1, static_cast<int>(kListenRetry.count())) <= 0) return true;
        return redisBufferRead(context) == REDIS_OK;
    }

    bool stopRequested() {
        std::lock_guard lock(stopGuard_);
        return stopping_;
    }
    void waitToListenAgain() {
        std::unique_lock lock(stopGuard_);
        stop_.wait_for(lock, kListenRetry, [this] { return stopping_; });
    }

    ConnectionPool primary_, reads_;
    LookupBatcher lookups_{reads_};
    std::shared_mutex digestGuard_;
    std::vector<std::pair<const std::string*, std::string>> digests_;
    std::shared_mutex cacheGuard_;
    std::optional<Cached> cache_;
    std::size_t lastRows_ = 0;  // the rows the router asks for, once it has asked
    long long reachedAt_ = 0;   // the last version whose write reached into the rows
    bool listening_ = false;
    std::mutex stopGuard_;
    std::condition_variable stop_;  // also told when the first subscription is made
    bool stopping_ = false;
    bool heard_ = false;
    // Last: it starts once everything it uses is made.
    std::thread listener_;
};

}  // namespace

std::unique_ptr<BoardStore> openRedisBoard(const RedisAddress& primary, const RedisAddress& replica,
                                           std::string& error) {
    auto board = std::make_unique<RedisBoard>(primary, replica);
    if (!board->reachable(error)) return nullptr;
    // So that a service caches from its first request on.
    if (!board->hearsWithin(std::chrono::seconds(1)))
        platform::log::warning("leaderboard: not hearing the board's writes from redis at " + replica.host +
                               ":" + std::to_string(replica.port) +
                               " yet; the board is read for every request");
    return board;
}

}  // namespace services
