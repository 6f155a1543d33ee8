#pragma once
// What the services answer and where they listen.
#include <chrono>
#include <cstddef>
#include <string>

namespace services {

// A served answer: the text (or, when a file is named, the file's text, read again at every
// request so that a test can change it), with a status, a delay, or a connection that is
// closed halfway through the answer.
struct CannedAnswer {
    std::string text{};
    std::string file{};
    int status = 200;
    std::chrono::milliseconds delay{0};
    bool drop = false;
};

struct ServicesConfig {
    std::string host = "127.0.0.1";
    int port = 8470;  // 0: any free port
    std::string adsPath = "/ads";
    std::string countryPath = "/country";
    std::string leaderboardPath = "/leaderboard";
    CannedAnswer ads{.text = "ad|2|2|3|2"};
    CannedAnswer country{.text = "XX|0"};
    std::string publicCode;
    std::string privateCode;  // a secret: never logged, compared in constant time
    // An SQLite file (":memory:" for none), or "redis://HOST:PORT".
    std::string database = ":memory:";
    std::size_t boardRows = 25;  // the most entries a board answer lists; the game shows 18
    std::string logFile;
    // Connections served at once: a kept-alive connection holds a worker while it is open, so
    // the pool must be larger than the number of clients.
    int threads = 128;
    // The browser build's folder (build-web/bin), served beside the services; empty: none.
    std::string webFolder;
};

// Requests whose line and headers together are longer are refused (431); a body is
// refused beyond kMaxBodyBytes (413).
inline constexpr std::size_t kMaxRequestHeadBytes = 4096;
inline constexpr std::size_t kMaxBodyBytes = 1024;

inline constexpr std::size_t kMaxNameCharacters = 32, kMaxNameBytes = 96;

}  // namespace services
