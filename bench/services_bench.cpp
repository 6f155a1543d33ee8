// zorvella-services under load: requests a second and latency of the ad-source answer at
// 1, 16 and 64 concurrent kept-alive connections on loopback, each connection a thread
// that asks again as soon as it has its answer. The server logs every request, as it does
// in use, to a file. Beside it, in the same run, the baseline: a bare server of the same HTTP
// library on as many threads, answering the same text with nothing else (bare_server.h).
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bare_server.h"
#include "platform/core/log.h"
#include "server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Only answers with status 200 enter the rate and the latencies. Every other outcome is counted in
// failures alone, so the two sides must be read together.
struct Figures {
    double requestsPerSecond;
    double medianMs;
    double p99Ms;
    long failures;
};

// The deadline is checked before a request is sent, so one under way at the end still finishes and
// counts. The rate divides by the nominal duration: 30000 good answers in 3 seconds give 10000 a
// second.
Figures measure(int port, int connections, std::chrono::seconds duration) {
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(connections));
    std::atomic<long> failures = 0;
    const auto end = Clock::now() + duration;
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            // Each thread appends only to its own vector, and the outer vector is never resized
            // while threads run, so no lock is needed. The shared failure count is atomic.
            auto& mine = latencies[static_cast<std::size_t>(c)];
            while (Clock::now() < end) {
                const auto sent = Clock::now();
                const auto answer = client.Get("/ads?bundle=com.zorvella.slots");
                const std::chrono::duration<double, std::milli> took = Clock::now() - sent;
                if (answer && answer->status == 200)
                    mine.push_back(took.count());
                else
                    ++failures;
            }
        });
    }
    for (auto& t : threads) t.join();
    std::vector<double> all;
    for (const auto& mine : latencies) all.insert(all.end(), mine.begin(), mine.end());
    std::sort(all.begin(), all.end());
    // The rank is rounded down: with 200 samples, 0.99 * 199 = 197.01 picks index 197. The empty
    // check also keeps size() - 1 from wrapping round.
    const auto at = [&](double q) {
        return all.empty() ? 0.0 : all[static_cast<std::size_t>(q * (all.size() - 1))];
    };
    return {static_cast<double>(all.size()) / static_cast<double>(duration.count()), at(0.5), at(0.99),
            failures};
}

void printRow(const char* server, int connections, const Figures& f) {
    std::printf("%12s %12d %14.0f %12.3f %12.3f %10ld\n", server, connections, f.requestsPerSecond,
                f.medianMs, f.p99Ms, f.failures);
}

}  // namespace

int main() {
    const std::string logFile =
        (std::filesystem::temp_directory_path() / "zorvella-services-bench.log").string();
    platform::log::setEcho(false);
    platform::log::openFile(logFile);
    services::ServicesConfig config;
    config.port = 0;
    std::string error;
    auto server = services::ServicesServer::start(config, error);
    if (!server) {
        std::fprintf(stderr, "cannot start the services: %s\n", error.c_str());
        return 1;
    }
    const auto answer = httplib::Client("127.0.0.1", server->port()).Get("/ads?bundle=com.zorvella.slots");
    const int threads =
        config.threads > 0 ? config.threads : static_cast<int>(std::thread::hardware_concurrency());
    BareServer bare(threads, answer ? answer->body : std::string());
    std::printf("ad-source answer, kept-alive connections on loopback, %u hardware threads\n",
                std::thread::hardware_concurrency());
    std::printf("%12s %12s %14s %12s %12s %10s\n", "server", "connections", "requests/s", "median ms",
                "p99 ms", "failures");
    // The two take turns at each count, so that a load on the machine that comes and goes meets both.
    for (const int connections : {1, 16, 64}) {
        printRow("services", connections, measure(server->port(), connections, std::chrono::seconds(3)));
        printRow("bare", connections, measure(bare.port(), connections, std::chrono::seconds(3)));
    }
    server->stop();
    platform::log::closeFile();
    std::filesystem::remove(logFile);
    return 0;
}
