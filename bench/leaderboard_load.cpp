// The leaderboard service under load: many concurrent kept-alive clients on loopback submit
// scores (a delete, then an add, as the game does) and read the board and their own line, with names drawn
// from a large set, for a bounded time and count. Prints requests a second, median and 99th-percentile
// latency per kind of request, and errors; then checks that every acknowledged submission is on
// the board with its latest score. Each client owns its own share of the names, so "latest" is
// well defined.
//
//   bench_leaderboard_load [--store redis://HOST:PORT | --store redis] [--entries N]
//                          [--connections N] [--threads N] [--seconds S] [--requests N]
//                          [--names N] [--rows N]
//   bench_leaderboard_load --matrix     (SQLite and Redis, 10,000 and 1,000,000 entries)
//
// "--store redis" starts Debian's redis-server on a free loopback port for the run.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "board_store.h"
#include "platform/core/log.h"
#include "server.h"
#include "support/redis_process.h"

namespace {

using Clock = std::chrono::steady_clock;
const std::string kPrivate = "load-private", kPublic = "load-public";

struct Plan {
    std::string store = "sqlite";  // "sqlite", "redis" (started here) or redis://HOST:PORT
    long entries = 10'000;
    int connections = 64;
    int threads = 128;
    double seconds = 5;
    long requests = 5'000'000;
    long names = 200'000;
    std::size_t rows = 25;
};

enum Kind { Delete, Add, Board, Own, kKinds };
const char* const kKindNames[] = {"delete", "add (answers the board)", "board read", "own line read"};

// One client's share of the run.
struct ClientLog {
    std::vector<double> latencyMs[kKinds];
    long errors = 0;
    // What the board should say of each name this client submitted: its score, or absent.
    std::map<std::string, std::optional<long long>> expected;
};

std::string path(const std::string& code, const std::string& rest) { return "/leaderboard/" + code + rest; }

void runClient(int port, const Plan& plan, int index, std::atomic<long>& budget, Clock::time_point end,
               ClientLog& log) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(10, 0);
    std::mt19937_64 random(static_cast<std::uint64_t>(index) * 7919 + 1);
    const long share = std::max(1L, plan.names / plan.connections);
    std::uniform_int_distribution<long> pickName(0, share - 1);
    std::uniform_int_distribution<int> pickKind(0, 99), pickScore(0, 2'000'000);
    const auto ask = [&](Kind kind, const std::string& target) {
        const auto sent = Clock::now();
        const auto answer = client.Get(target);
        log.latencyMs[kind].push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        const bool ok = answer && answer->status == 200;
        if (!ok) ++log.errors;
        return ok;
    };
    while (Clock::now() < end && budget.fetch_sub(1) > 0) {
        const std::string name = "load-" + std::to_string(pickName(random) * plan.connections + index);
        const int roll = pickKind(random);
        if (roll < 40) {
            const int score = pickScore(random);
            if (ask(Delete, path(kPrivate, "/delete/" + name))) {
                log.expected[name] = std::nullopt;
                if (ask(Add, path(kPrivate, "/add-pipe/" + name + "/" + std::to_string(score))))
                    log.expected[name] = score;
            }
        } else if (roll < 90) {
            ask(Board, path(kPublic, "/pipe"));
        } else {
            ask(Own, path(kPublic, "/pipe-get/" + name));
        }
    }
}

double percentile(std::vector<double>& values, double q) {
    if (values.empty()) return 0;
    const auto at = values.begin() + static_cast<long>(q * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// Every acknowledged submission read back: the name's line has its latest score, or the name is
// absent when its last acknowledged request was the delete. Returns the mismatches.
long verify(int port, const std::vector<ClientLog>& logs, long& checked) {
    std::atomic<long> mismatches = 0, seen = 0;
    std::vector<std::thread> readers;
    for (const ClientLog& log : logs)
        readers.emplace_back([&, port] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            for (const auto& [name, score] : log.expected) {
                const auto answer = client.Get(path(kPublic, "/pipe-get/" + name));
                ++seen;
                const std::string want = score ? name + "|" + std::to_string(*score) + "|" : "";
                const bool good = answer && answer->status == 200 &&
                                  (score ? answer->body.starts_with(want) : answer->body.empty());
                if (!good) {
                    if (mismatches++ < 5)
                        std::fprintf(stderr, "  %s: expected \"%s…\", got \"%s\"\n", name.c_str(),
                                     want.c_str(), answer ? answer->body.c_str() : "(no answer)");
                }
            }
        });
    for (auto& reader : readers) reader.join();
    checked = seen;
    return mismatches;
}

struct Outcome {
    bool ran = false;
    bool consistent = false;
};

Outcome run(const Plan& plan) {
    Outcome outcome;
    std::unique_ptr<RedisProcess> redis;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zv-load-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    services::ServicesConfig config;
    config.port = 0;
    config.threads = plan.threads;
    config.boardRows = plan.rows;
    config.publicCode = kPublic;
    config.privateCode = kPrivate;
    config.database = (folder / "board.db").string();
    if (plan.store == "redis") {
        if (!RedisProcess::installed()) {
            std::printf("redis: skipped, %s\n", RedisProcess::missing().c_str());
            return outcome;
        }
        redis = std::make_unique<RedisProcess>();
        config.database = redis->address();
    } else if (plan.store != "sqlite") {
        config.database = plan.store;
    }

    // The board seeded through the store itself, as an import would.
    std::string error;
    const auto seedStarted = Clock::now();
    {
        auto store = services::openBoardStore(config.database, "", error);
        if (!store) {
            std::fprintf(stderr, "cannot open the store: %s\n", error.c_str());
            return outcome;
        }
        std::mt19937_64 random(42);
        std::uniform_int_distribution<int> pickScore(0, 2'000'000);
        std::vector<services::BoardEntry> batch;
        for (long i = 0; i < plan.entries; ++i) {
            batch.push_back({.name = "seed-" + std::to_string(i),
                             .score = pickScore(random),
                             .date = "2026-12-24 00:00:00"});
            if (batch.size() == 50'000 || i + 1 == plan.entries) {
                if (!store->addMany(batch)) {
                    std::fprintf(stderr, "cannot seed the board\n");
                    return outcome;
                }
                batch.clear();
            }
        }
    }
    const double seedSeconds = std::chrono::duration<double>(Clock::now() - seedStarted).count();

    const std::string logFile = (folder / "services.log").string();
    platform::log::setEcho(false);
    platform::log::openFile(logFile);
    auto server = services::ServicesServer::start(config, error);
    if (!server) {
        std::fprintf(stderr, "cannot start the services: %s\n", error.c_str());
        return outcome;
    }

    std::vector<ClientLog> logs(static_cast<std::size_t>(plan.connections));
    std::atomic<long> budget = plan.requests;
    const auto started = Clock::now();
    const auto end =
        started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(plan.seconds));
    std::vector<std::thread> clients;
    for (int c = 0; c < plan.connections; ++c)
        clients.emplace_back(runClient, server->port(), std::cref(plan), c, std::ref(budget), end,
                             std::ref(logs[static_cast<std::size_t>(c)]));
    for (auto& client : clients) client.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();

    std::vector<double> all, byKind[kKinds];
    long errors = 0, requests = 0;
    for (ClientLog& log : logs) {
        errors += log.errors;
        for (int k = 0; k < kKinds; ++k) {
            byKind[k].insert(byKind[k].end(), log.latencyMs[k].begin(), log.latencyMs[k].end());
            requests += static_cast<long>(log.latencyMs[k].size());
        }
    }
    long checked = 0;
    const long mismatches = verify(server->port(), logs, checked);
    server->stop();
    platform::log::closeFile();
    std::filesystem::remove_all(folder);

    const std::string storeName = plan.store == "sqlite" ? "SQLite" : "Redis";
    std::printf("%-7s %9ld entries  %3d conns  %3d workers  seeded in %5.1f s\n", storeName.c_str(),
                plan.entries, plan.connections, plan.threads, seedSeconds);
    std::printf("        %9.0f requests/s over %.1f s (%ld requests), %ld errors\n",
                static_cast<double>(requests) / elapsed, elapsed, requests, errors);
    for (int k = 0; k < kKinds; ++k)
        std::printf("        %-20s %8zu  p50 %7.3f ms  p99 %7.3f ms\n", kKindNames[k], byKind[k].size(),
                    percentile(byKind[k], 0.5), percentile(byKind[k], 0.99));
    for (int k = 0; k < kKinds; ++k) all.insert(all.end(), byKind[k].begin(), byKind[k].end());
    std::printf("        %-20s %8zu  p50 %7.3f ms  p99 %7.3f ms\n", "every request", all.size(),
                percentile(all, 0.5), percentile(all, 0.99));
    std::printf("        checked %ld acknowledged names afterwards: %ld not as acknowledged\n", checked,
                mismatches);
    outcome.ran = true;
    outcome.consistent = mismatches == 0;
    return outcome;
}

std::optional<Plan> parse(int argc, char** argv, bool& matrix) {
    Plan plan;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--matrix") {
            matrix = true;
            continue;
        }
        if (i + 1 >= argc) return std::nullopt;
        const std::string value = argv[++i];
        try {
            if (flag == "--store")
                plan.store = value;
            else if (flag == "--entries")
                plan.entries = std::stol(value);
            else if (flag == "--connections")
                plan.connections = std::stoi(value);
            else if (flag == "--threads")
                plan.threads = std::stoi(value);
            else if (flag == "--seconds")
                plan.seconds = std::stod(value);
            else if (flag == "--requests")
                plan.requests = std::stol(value);
            else if (flag == "--names")
                plan.names = std::stol(value);
            else if (flag == "--rows")
                plan.rows = std::stoul(value);
            else
                return std::nullopt;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (plan.connections < 1 || plan.threads <= plan.connections || plan.entries < 0 || plan.seconds <= 0 ||
        plan.names < 1 || plan.rows < 1)
        return std::nullopt;
    return plan;
}

}  // namespace

int main(int argc, char** argv) {
    bool matrix = false;
    const std::optional<Plan> given = parse(argc, argv, matrix);
    if (!given) {
        std::fprintf(stderr,
                     "usage: bench_leaderboard_load [--matrix] [--store sqlite|redis|redis://HOST:PORT] "
                     "[--entries N]\n"
                     "       [--connections N] [--threads N (more than the connections)] [--seconds S]\n"
                     "       [--requests N] [--names N] [--rows N]\n");
        return 2;
    }
    std::printf(
        "leaderboard service on loopback, %u hardware threads; 40%% submissions, 50%% board reads,"
        " 10%% own-line reads\n",
        std::thread::hardware_concurrency());
    std::vector<Plan> plans;
    if (matrix) {
        for (const char* store : {"sqlite", "redis"})
            for (const long entries : {10'000L, 1'000'000L}) {
                Plan plan = *given;
                plan.store = store;
                plan.entries = entries;
                plans.push_back(plan);
            }
    } else {
        plans.push_back(*given);
    }
    bool consistent = true;
    for (const Plan& plan : plans) {
        const Outcome outcome = run(plan);
        if (outcome.ran && !outcome.consistent) consistent = false;
    }
    return consistent ? 0 : 1;
}
