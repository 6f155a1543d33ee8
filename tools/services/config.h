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
    // A Redis replica of the database's that the board is read from; empty: the database itself.
    std::string readDatabase;
    std::size_t boardRows = 25;  // the most entries a board answer lists; the game shows 18
    std::string logFile;
    // Threads that run the connections (0: one per hardware thread); a connection costs memory,
    // not a thread.
    int threads = 0;
    // Requests that wait on the board's store at once; later ones queue behind them.
    int storeThreads = 32;
    int maxConnections = 16384;
    // A kept-alive connection on which no request begins within this is closed.
    std::chrono::milliseconds idleLimit{5000};
    // A request arrives whole within this from its first byte, and is answered within it
    // (503 when the board's store cannot be had in time).
    std::chrono::milliseconds requestTimeout{2000};
    // The browser build's folder (build-web/bin), served beside the services; empty: none.
    std::string webFolder;
};

// Requests whose line and headers together are longer are refused (431, or 414 when the
// line alone is); a body is refused beyond kMaxBodyBytes (413), and a shorter one is read and
// dropped, as the services take no bodies.
inline constexpr std::size_t kMaxRequestHeadBytes = 4096;
inline constexpr std::size_t kMaxBodyBytes = 1024;

}  // namespace services
