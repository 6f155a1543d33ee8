#pragma once
// What each request is answered with: the ad-source and country answers as configured, and
// the leaderboard's reads and writes. No sockets here, so tests and the fuzzer call it as is.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "board_store.h"
#include "config.h"

namespace services {

struct Reply {
    int status = 200;
    std::string body;
    std::chrono::milliseconds delay{0};
    bool drop = false;
    std::string contentType = "text/plain; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers{};  // beside the content type and length
};

class Router {
public:
    Router(const ServicesConfig& config, BoardStore& board) : config_(config), board_(board) {}
    Reply answer(std::string_view method, std::string_view target) const;
    // Whether the target's path is one of the three services'.
    bool serves(std::string_view target) const;
    // The answer when it needs no wait on the board's store; nothing when it does.
    std::optional<Reply> answerAtOnce(std::string_view method, std::string_view target) const;
    // For a lookup the store takes on a thread of its own: true, and the answer handed to later
    // from that thread. False for the rest, which answer() waits for.
    bool answerLater(std::string_view method, std::string_view target,
                     std::function<void(Reply)> later) const;
    // The target as a log line may show it: a leaderboard code other than the public one is
    // ***, and so is the private code anywhere else; control characters become "?".
    std::string forLog(std::string_view target) const;

private:
    Reply canned(const CannedAnswer& answer) const;
    // What follows the leaderboard's path and "/", when the target is on it.
    std::optional<std::string_view> leaderboardRequest(std::string_view target) const;
    std::optional<Reply> respond(std::string_view method, std::string_view target, bool mayWait) const;
    // A leaderboard request read: its operation, name and score as given.
    struct BoardRequest {
        std::string_view operation;
        std::optional<std::string> name{};
        std::string_view score{};
    };
    // The request, or the answer that refuses it.
    std::variant<Reply, BoardRequest> boardRequest(std::string_view rest) const;
    std::optional<Reply> leaderboard(std::string_view rest, bool mayWait) const;
    Reply lookedUp(const Lookup& lookup) const;

    const ServicesConfig& config_;
    BoardStore& board_;
};

// Equal texts, in a time that depends on the length of the given text only.
bool sameSecret(std::string_view given, std::string_view secret);

// "%41" is "A"; a "%" without two hex digits makes the whole text unreadable.
std::optional<std::string> percentDecoded(std::string_view text);

}  // namespace services
