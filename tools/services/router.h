#pragma once
// What each request is answered with: the ad-source and country answers as configured, and
// the leaderboard's reads and writes. No sockets here, so tests and the fuzzer call it as is.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "board_store.h"
#include "config.h"

namespace services {

struct Reply {
    int status = 200;
    std::string body;
    std::chrono::milliseconds delay{0};
    bool drop = false;
};

class Router {
public:
    Router(const ServicesConfig& config, BoardStore& board) : config_(config), board_(board) {}
    Reply answer(std::string_view method, std::string_view target) const;
    // Whether the target's path is one of the three services'.
    bool serves(std::string_view target) const;
    // The target as a log line may show it: a leaderboard code other than the public one is
    // ***, and so is the private code anywhere else; control characters become "?".
    std::string forLog(std::string_view target) const;

private:
    Reply canned(const CannedAnswer& answer) const;
    Reply leaderboard(std::string_view rest) const;
    bool isBoardPath(std::string_view path) const;
    Reply lookUp(const std::string& name) const;

    const ServicesConfig& config_;
    BoardStore& board_;
};

// "%41" is "A"; a "%" without two hex digits makes the whole text unreadable.
std::optional<std::string> percentDecoded(std::string_view text);

// Equal texts, in a time that depends on the length of the given text only.
bool sameSecret(std::string_view given, std::string_view secret);

// A name the board keeps: UTF-8 of at most kMaxNameCharacters characters and kMaxNameBytes
// bytes, with no control character and no "|", which would break the answer's lines.
bool isBoardName(std::string_view name);

}  // namespace services
