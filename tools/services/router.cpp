/*
 * Turns an HTTP method and target into a reply: a configured answer for two fixed paths, or a
 * leaderboard operation run against the board store. The blocking and the immediate entry points
 * share one dispatcher and differ only in a flag saying whether the store may be waited for. A
 * third entry point hands single-name lookups to the store with a callback. Leaderboard requests
 * are split, decoded and checked against the codes before the store is touched. The router keeps
 * references to the configuration and the store, so both must outlive it.
 */
#include "router.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <variant>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/text_file.h"
#include "platform/net/leaderboard_lines.h"

namespace services {
namespace {

Reply plain(int status, std::string body) { return Reply{.status = status, .body = std::move(body)}; }

// The store could not be reached; the request may be made again.
Reply unavailable() { return plain(503, "the board is not available\n"); }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Views into path, valid only while its text lives. An empty part in the middle is kept, but a
// trailing slash adds none: "a//b" gives "a", "", "b", and "a/" gives just "a". An empty path
// gives no parts at all.
std::vector<std::string_view> segments(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

// Positions passed to boardLine count from 0, in the order the store returned the entries.
std::string boardText(const std::vector<BoardEntry>& entries) {
    std::string text;
    for (std::size_t i = 0; i < entries.size(); ++i)
        text += boardLine(entries[i], static_cast<long long>(i)) + "\n";
    return text;
}

void replaceAll(std::string& text, std::string_view what, std::string_view with) {
    // An empty pattern matches at every position, so the loop would not end.
    if (what.empty()) return;
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not replaced again.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Both digits must exist: "%4" has size 2, and 0 + 2 >= 2 refuses it, while "%41" has size
        // 3 and passes.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

bool sameSecret(std::string_view given, std::string_view secret) {
    // An unset code matches nothing, not even an empty given text. This also keeps the modulo
    // below from dividing by zero.
    if (secret.empty()) return false;
    unsigned difference = given.size() == secret.size() ? 0u : 1u;
    // No early exit on a mismatch: differences pile up in the bits, and the secret is wrapped
    // around when the given text is longer. Unequal lengths have already set a bit, so a wrapped
    // match still fails.
    for (std::size_t i = 0; i < given.size(); ++i)
        difference |=
            static_cast<unsigned char>(given[i]) ^ static_cast<unsigned char>(secret[i % secret.size()]);
    return difference == 0;
}

std::optional<std::string_view> Router::leaderboardRequest(std::string_view target) const {
    const std::string_view path = target.substr(0, target.find('?'));
    const std::string& board = config_.leaderboardPath;
    // At least one character must follow the slash, so the rest is never empty; boardRequest
    // relies on that when it takes the first part.
    if (path.size() > board.size() + 1 && path.starts_with(board) && path[board.size()] == '/')
        return path.substr(board.size() + 1);
    return std::nullopt;
}

bool Router::serves(std::string_view target) const {
    const std::string_view path = target.substr(0, target.find('?'));
    return path == config_.adsPath || path == config_.countryPath || leaderboardRequest(target).has_value();
}

Reply Router::answer(std::string_view method, std::string_view target) const {
    // Dereferencing is sound because with mayWait true every path through respond yields a reply.
    return *respond(method, target, true);
}

std::optional<Reply> Router::answerAtOnce(std::string_view method, std::string_view target) const {
    return respond(method, target, false);
}

std::optional<Reply> Router::respond(std::string_view method, std::string_view target, bool mayWait) const {
    // The method is checked before the path, so a POST to an unknown path gets 405, not 404.
    if (method != "GET" && method != "HEAD") return plain(405, "only GET is served\n");
    const std::string_view path = target.substr(0, target.find('?'));
    if (path == config_.adsPath) return canned(config_.ads);
    if (path == config_.countryPath) return canned(config_.country);
    if (const auto rest = leaderboardRequest(target)) return leaderboard(*rest, mayWait);
    return plain(404, "no such service\n");
}

Reply Router::canned(const CannedAnswer& answer) const {
    Reply reply{.status = answer.status, .body = answer.text, .delay = answer.delay, .drop = answer.drop};
    // A configured file takes the place of the configured text and is read for each request. If
    // reading fails, the 500 goes out without the configured delay or drop.
    if (!answer.file.empty()) {
        std::string error;
        if (!platform::readTextFile(answer.file, reply.body, error)) {
            platform::log::warning("services: " + error);
            return plain(500, "the answer file cannot be read\n");
        }
    }
    return reply;
}

// <code>/pipe, <code>/pipe-get/<name>, <code>/delete/<name>, <code>/add-pipe/<name>/<score>
std::variant<Reply, Router::BoardRequest> Router::boardRequest(std::string_view rest) const {
    // Splitting comes before decoding, so a "%2F" inside a name stays part of that name.
    const std::vector<std::string_view> parts = segments(rest);
    const std::optional<std::string> code = percentDecoded(parts[0]);
    if (!code) return plain(400, "unreadable code\n");
    const bool writer = sameSecret(*code, config_.privateCode);
    // The private code also grants reading.
    const bool reader = writer || sameSecret(*code, config_.publicCode);
    if (parts.size() < 2) return plain(404, "no such leaderboard request\n");
    const std::string_view operation = parts[1];
    const bool writes = operation == "delete" || operation == "add-pipe";
    // Parts counted with the code: "abc/add-pipe/Ann/120" has 4, "abc/pipe" has 2. An unknown
    // operation falls to 3 here but is refused by the test below.
    const std::size_t expected = operation == "pipe" ? 2 : operation == "add-pipe" ? 4 : 3;
    if ((!writes && operation != "pipe" && operation != "pipe-get") || parts.size() != expected)
        return plain(404, "no such leaderboard request\n");
    if (writes ? !writer : !reader)
        return plain(403, writes ? "writing needs the private code\n" : "unknown code\n");
    BoardRequest request{.operation = operation, .score = parts.size() > 3 ? parts[3] : std::string_view()};
    if (parts.size() > 2) {
        request.name = percentDecoded(parts[2]);
        if (!request.name) return plain(400, "unreadable name\n");
    }
    // The operation and score are views into the target, so the request must not outlive it; the
    // name is a decoded copy.
    return request;
}

std::optional<Reply> Router::leaderboard(std::string_view rest, bool mayWait) const {
    const auto parsed = boardRequest(rest);
    if (const Reply* refused = std::get_if<Reply>(&parsed)) return *refused;
    const BoardRequest& request = std::get<BoardRequest>(parsed);
    const std::string_view operation = request.operation;
    const std::optional<std::string>& name = request.name;
    // Refusals, and names the board cannot hold, are answered without the store; without
    // waiting, so is a board the store has at hand.
    const bool keptName = name && platform::isBoardName(*name);
    const std::optional<int> points = platform::boardScore(request.score);
    // Adding needs both a storable name and a valid score to reach the store; lookup and delete
    // need only the name.
    const bool needsStore = operation == "pipe" || (operation == "add-pipe" ? keptName && points : keptName);
    if (!mayWait && needsStore) {
        // Only the whole board can come from the cache. An empty result tells the caller to ask
        // again in a way that may wait.
        const auto entries = operation == "pipe" ? board_.cachedTop(config_.boardRows) : std::nullopt;
        if (!entries) return std::nullopt;
        return plain(200, boardText(*entries));
    }
    // A name the board cannot hold has no entry: there is nothing to find or delete.
    if (operation == "pipe-get") return keptName ? lookedUp(board_.find(*name)) : plain(200, "");
    if (operation == "delete") {
        if (!keptName) return plain(200, "OK\n");
        return board_.remove(*name) ? plain(200, "OK\n") : unavailable();
    }
    if (operation == "add-pipe") {
        if (!points || !keptName) return plain(400, "expected a name and a whole score\n");
        const auto entries =
            board_.addAndList({.name = *name, .score = *points, .date = utcNow()}, config_.boardRows);
        return entries ? plain(200, boardText(*entries)) : unavailable();
    }
    // Only "pipe" gets this far, since boardRequest lets no other operation through.
    const auto entries = board_.top(config_.boardRows);
    if (!entries) return unavailable();
    return plain(200, boardText(*entries));
}

bool Router::answerLater(std::string_view method, std::string_view target,
                         std::function<void(Reply)> later) const {
    const auto rest = leaderboardRequest(target);
    if ((method != "GET" && method != "HEAD") || !rest) return false;
    const auto parsed = boardRequest(*rest);
    const BoardRequest* request = std::get_if<BoardRequest>(&parsed);
    // Refusals return false too, leaving them to the other entry points. A "pipe-get" that parsed
    // has three parts, so its name is set and can be dereferenced.
    if (request == nullptr || request->operation != "pipe-get" || !platform::isBoardName(*request->name))
        return false;
    // The callback holds this, so the router must still exist when the store calls back.
    return board_.findThen(
        *request->name, [this, later = std::move(later)](const Lookup& lookup) { later(lookedUp(lookup)); });
}

Reply Router::lookedUp(const Lookup& lookup) const {
    if (!lookup.reached) return unavailable();
    // A name without an entry is a success with an empty body, unlike a store that was not
    // reached, which gives 503.
    if (!lookup.found) return plain(200, "");
    return plain(200, boardLine(lookup.found->entry, lookup.found->position));
}

std::string Router::forLog(std::string_view target) const {
    std::string shown(target);
    const std::string prefix = config_.leaderboardPath + "/";
    if (shown.starts_with(prefix)) {
        // With no further "/" or "?" the search gives npos, which min cuts down to the end of the
        // text.
        const std::size_t end = std::min(shown.find_first_of("/?", prefix.size()), shown.size());
        const std::string_view code = std::string_view(shown).substr(prefix.size(), end - prefix.size());
        // The code is compared as written, so a percent-encoded public code is masked as well.
        if (code != config_.publicCode) shown.replace(prefix.size(), code.size(), "***");
    }
    replaceAll(shown, config_.privateCode, "***");
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative and turning
    // into "?".
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) c = '?';
    return shown;
}

}  // namespace services
