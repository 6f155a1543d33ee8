// The board on a Redis server: a sorted set ranks the names, a hash per name holds the
// entry's other fields. The set's scores are the negated points, so that the set's own
// order (score, then name) is the board's: highest first, equal scores by name.
#include <hiredis/hiredis.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <mutex>
#include <vector>

#include "board_store.h"
#include "platform/core/log.h"

namespace services {
namespace {

constexpr const char* kRanks = "zorvella:board";
// The name is appended as it is: the fields of "ann" are under "zorvella:entry:ann". Entries
// already stored are found only while both keys stay the same.
constexpr const char* kEntryPrefix = "zorvella:entry:";
// Seconds, then microseconds: one second to connect, two for a command.
constexpr timeval kConnectTimeout{1, 0};
constexpr timeval kCommandTimeout{2, 0};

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

// Ranks come as integers, but scores and hash fields as text. Scores are read as doubles, the type
// Redis keeps them in, which is exact for whole numbers up to 2^53. A missing or unreadable value
// gives 0.
long long numberOf(const redisReply* reply) {
    if (reply == nullptr) return 0;
    if (reply->type == REDIS_REPLY_INTEGER) return reply->integer;
    if (reply->type != REDIS_REPLY_STRING) return 0;
    double value = 0;
    std::from_chars(reply->str, reply->str + reply->len, value);
    return static_cast<long long>(value);
}

std::string textOf(const redisReply* reply) {
    return reply != nullptr && reply->type == REDIS_REPLY_STRING ? std::string(reply->str, reply->len) : "";
}

// Keeps a pool of connections for requests that run at the same time. Each request opens a
// Session, which takes an idle connection or makes one, sends its commands in one go, reads the
// replies in the same order and returns the connection if nothing is left unread.
class RedisBoard final : public BoardStore {
public:
    RedisBoard(std::string host, int port) : host_(std::move(host)), port_(port) {}

    // One connection for the check at start, kept for the first request.
    bool reachable(std::string& error) {
        Context context = connect(error);
        if (!context) return false;
        // A connection only shows that something listens on the port; the PING shows that it
        // answers commands.
        Reply pong(static_cast<redisReply*>(redisCommand(context.get(), "PING")));
        if (!pong || pong->type == REDIS_REPLY_ERROR) {
            error =
                "redis at " + where() + " does not answer: " + (pong ? textOf(pong.get()) : context->errstr);
            return false;
        }
        giveBack(std::move(context));
        return true;
    }

    std::optional<std::vector<BoardEntry>> top(std::size_t rows) override {
        // With 0 rows the end index below would wrap round to the largest size_t.
        if (rows == 0) return std::vector<BoardEntry>{};
        Session session(*this);
        if (!session) return std::nullopt;
        // ZRANGE includes its end, so 25 rows are 0 to 24. The answer is one flat list, name and
        // score in turn, hence the steps of two below.
        Reply ranks = session.command({"ZRANGE", kRanks, "0", std::to_string(rows - 1), "WITHSCORES"});
        if (!ranks || ranks->type != REDIS_REPLY_ARRAY)
            return session.failed<std::vector<BoardEntry>>("read the board");
        std::vector<BoardEntry> entries;
        for (std::size_t i = 0; i + 1 < ranks->elements; i += 2)
            entries.push_back({.name = textOf(ranks->element[i]), .score = -numberOf(ranks->element[i + 1])});
        // Every entry's fields in one round trip.
        for (const BoardEntry& entry : entries)
            session.append({"HMGET", kEntryPrefix + entry.name, "seconds", "short", "date"});
        // Replies arrive in the order of the commands, so this loop must walk the entries exactly
        // as the one above did.
        for (BoardEntry& entry : entries) {
            Reply fields = session.next();
            if (!fields) return session.failed<std::vector<BoardEntry>>("read the board");
            fillFields(entry, fields.get());
        }
        return entries;
    }

    Lookup find(const std::string& name) override {
        Session session(*this);
        if (!session) return {};
        session.append({"ZRANK", kRanks, name});
        session.append({"ZSCORE", kRanks, name});
        session.append({"HMGET", kEntryPrefix + name, "seconds", "short", "date"});
        // The three are initialised from left to right, which matches the order of the commands;
        // swapping them would mix up the answers.
        Reply rank = session.next(), score = session.next(), fields = session.next();
        const auto bad = [](const Reply& r) { return !r || r->type == REDIS_REPLY_ERROR; };
        if (bad(rank) || bad(score) || bad(fields)) {
            session.failed<int>("look a name up");
            return {};
        }
        // A nil rank means the name isn't on the board, which is an answer and not a failure. All
        // three replies have been read by now, so the connection can be used again.
        if (rank->type == REDIS_REPLY_NIL) return {.reached = true, .found = std::nullopt};
        RankedEntry ranked{.entry = {.name = name, .score = -numberOf(score.get())},
                           .position = numberOf(rank.get())};
        fillFields(ranked.entry, fields.get());
        return {.reached = true, .found = std::move(ranked)};
    }

    bool add(const BoardEntry& entry) override {
        Session session(*this);
        if (!session) return false;
        // The transaction keeps other clients from seeing a rank without its fields. Its four
        // commands give four replies: one for MULTI, one for each queued command and EXEC's array.
        session.append({"MULTI"});
        // 1500 points are stored as -1500 and so come before 1200, stored as -1200.
        session.append({"ZADD", kRanks, std::to_string(-entry.score), entry.name});
        session.append({"HSET", kEntryPrefix + entry.name, "seconds", std::to_string(entry.seconds), "short",
                        entry.shortText, "date", entry.date});
        session.append({"EXEC"});
        return session.transactionRan("add an entry", 4);
    }

    bool addMany(const std::vector<BoardEntry>& entries) override {
        constexpr std::size_t kBatch = 1000;
        // Each batch is a transaction of its own: 2500 entries go as 1000, 1000 and 500, and if
        // the third fails the first two stay on the board.
        for (std::size_t start = 0; start < entries.size(); start += kBatch) {
            Session session(*this);
            if (!session) return false;
            const std::size_t end = std::min(entries.size(), start + kBatch);
            session.append({"MULTI"});
            for (std::size_t i = start; i < end; ++i) {
                const BoardEntry& entry = entries[i];
                session.append({"ZADD", kRanks, std::to_string(-entry.score), entry.name});
                session.append({"HSET", kEntryPrefix + entry.name, "seconds", std::to_string(entry.seconds),
                                "short", entry.shortText, "date", entry.date});
            }
            session.append({"EXEC"});
            // Two replies for each entry, plus MULTI and EXEC: 1002 for a batch of 500. A wrong
            // count would leave replies unread or wait for one that never comes.
            if (!session.transactionRan("import entries", static_cast<int>(2 * (end - start) + 2)))
                return false;
        }
        return true;
    }

    bool remove(const std::string& name) override {
        Session session(*this);
        if (!session) return false;
        session.append({"MULTI"});
        session.append({"ZREM", kRanks, name});
        session.append({"DEL", kEntryPrefix + name});
        session.append({"EXEC"});
        // Removing an absent name makes both commands answer 0, which is no error, so the result
        // is still true.
        return session.transactionRan("delete an entry", 4);
    }

private:
    static void fillFields(BoardEntry& entry, const redisReply* fields) {
        // The order is that of the HMGET requests. A name without a hash still gives three
        // elements, all nil, which become 0 and empty texts.
        if (fields->type != REDIS_REPLY_ARRAY || fields->elements < 3) return;
        entry.seconds = numberOf(fields->element[0]);
        entry.shortText = textOf(fields->element[1]);
        entry.date = textOf(fields->element[2]);
    }

    std::string where() const { return host_ + ":" + std::to_string(port_); }

    Context connect(std::string& error) const {
        Context context(redisConnectWithTimeout(host_.c_str(), port_, kConnectTimeout));
        // hiredis reports most failures in a context with err set, and returns null only when it
        // can't allocate one.
        if (!context || context->err != 0) {
            error = "cannot reach redis at " + where() + ": " + (context ? context->errstr : "out of memory");
            return nullptr;
        }
        redisSetTimeout(context.get(), kCommandTimeout);
        return context;
    }

    // An idle connection, or a new one: after Redis went away, the next request connects again.
    Context take(std::string& error) {
        {
            // The lock covers only the pool. Connecting happens after it is released, so a slow
            // server doesn't hold up requests that could use an idle connection.
            std::lock_guard lock(guard_);
            if (!idle_.empty()) {
                Context context = std::move(idle_.back());
                idle_.pop_back();
                return context;
            }
        }
        return connect(error);
    }
    void giveBack(Context context) {
        std::lock_guard lock(guard_);
        idle_.push_back(std::move(context));
    }

    // One request's use of a connection; a connection that failed is dropped, not given back.
    class Session {
    public:
        // When no connection can be had the session tests false, and the caller must return before
        // appending, since append uses the context unchecked.
        explicit Session(RedisBoard& board) : board_(board) {
            std::string error;
            context_ = board.take(error);
            if (!context_) platform::log::warning("leaderboard: " + error);
        }
        ~Session() {
            // A connection with unread replies would hand them to the next request as its answers,
            // so it is closed instead.
            if (context_ && context_->err == 0 && pending_ == 0) board_.giveBack(std::move(context_));
        }
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;
        explicit operator bool() const { return context_ != nullptr; }

        void append(const std::vector<std::string>& words) {
            std::vector<const char*> argv;
            std::vector<std::size_t> lengths;
            for (const std::string& word : words) {
                argv.push_back(word.data());
                lengths.push_back(word.size());
            }
            // The lengths let names hold spaces or any other byte and stay one word. This only
            // fills the output buffer; the first next() sends it.
            if (redisAppendCommandArgv(context_.get(), static_cast<int>(argv.size()), argv.data(),
                                       lengths.data()) == REDIS_OK)
                ++pending_;
        }
        // The next reply of the appended commands; null when the connection failed.
        Reply next() {
            if (pending_ == 0) return nullptr;
            void* raw = nullptr;
            // On failure the count isn't lowered, which also keeps the connection out of the pool.
            if (redisGetReply(context_.get(), &raw) != REDIS_OK) return nullptr;
            --pending_;
            return Reply(static_cast<redisReply*>(raw));
        }
        Reply command(const std::vector<std::string>& words) {
            append(words);
            return next();
        }
        // MULTI … EXEC: every queued reply read, and EXEC's an array.
        bool transactionRan(const char* what, int replies) {
            Reply last;
            for (int i = 0; i < replies; ++i) {
                last = next();
                if (!last) return failed<bool>(what).has_value();
            }
            // If a command was refused while queueing, EXEC answers with an error instead of an
            // array, so checking the last reply is enough to catch it.
            if (last->type != REDIS_REPLY_ARRAY) return failed<bool>(what).has_value();
            return true;
        }
        template <class T>
        std::optional<T> failed(const char* what) {
            // The type parameter only shapes the empty result for the caller; transactionRan turns
            // it into false with has_value().
            const std::string why = context_->err != 0 ? context_->errstr : "unexpected answer";
            platform::log::warning(std::string("leaderboard: cannot ") + what + " on redis at " +
                                board_.where() + ": " + why);
            // Whatever is left of this connection's answers is not to be read by the next request.
            pending_ = 1;
            return std::nullopt;
        }

    private:
        RedisBoard& board_;
        Context context_;
        int pending_ = 0;
    };

    std::string host_;
    int port_;
    // Guards idle_ alone; a connection taken from it belongs to one session until it is given
    // back.
    std::mutex guard_;
    std::vector<Context> idle_;
};

}  // namespace

std::unique_ptr<BoardStore> openRedisBoard(const std::string& host, int port, std::string& error) {
    auto board = std::make_unique<RedisBoard>(host, port);
    // Checking here makes an unreachable server an error at start rather than at the first
    // request.
    if (!board->reachable(error)) return nullptr;
    return board;
}

}  // namespace services
