// The leaderboard service under load, all on loopback and all started here: a Redis primary and
// a replica of it, 1, 2 and 4 zorvella-services programs writing to the primary and reading from
// the replica, and kept-alive clients spread over them. One kind of request at a time (board
// reads, own-line reads, adds) for a few seconds each; then 10,000 connections at once on one
// service. Beside the figures, in the same run: the direct redis-benchmark rates of the
// commands each kind stands for, and a bare server of the same HTTP library answering a fixed
// text. After the adds, every acknowledged one is read back. Last, the own-line read of an
// SQLite board of 1,000,000 entries.
//
//   bench_leaderboard_load [--seconds S] [--entries N] [--connections N] [--threads N]
//                          [--store-threads N] [--crowd N] [--sqlite-entries N]
//
// Redis CPU is the primary's and the replica's together, services CPU the services', load CPU
// this program's clients'; 100 % is one core. Per services core: requests a second for each
// core the services used, which shows what more cores would give on a machine that has them.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bare_server.h"
#include "board_store.h"
#include "platform/core/log.h"
#include "server.h"
#include "support/http_load.h"
#include "support/raw_http.h"
#include "support/redis_process.h"
#include "support/services_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// These codes go into the server's configuration and into the clients' request paths, so both
// sides agree by construction. Submissions use the private one, reads the public one.
const std::string kPrivate = "load-private", kPublic = "load-public";

struct Plan {
    double seconds = 4;
    long entries = 100'000;
    std::size_t connections = 256;
    int threads = 2;  // each service's, and the bare server's
    int storeThreads = 32;
    std::size_t crowd = 10'000;
    long sqliteEntries = 1'000'000;
};

enum Kind { Board, Own, Add, kKinds };
const char* const kKindNames[] = {"board read", "own-line read", "add"};

std::string settingsFile(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "settings.json";
    std::ofstream(file) << "{\"leaderboardPublicCode\": \"" << kPublic << "\", \"leaderboardPrivateCode\": \""
                        << kPrivate << "\"}\n";
    return file.string();
}

// CPU seconds a process has used so far.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stol(field);
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The machine's, from every program on it: other work on a shared machine shows here.
std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Takes the value at the rank q * (n - 1), rounded down: for 200 values and q = 0.99 that is index
// 197. nth_element avoids a full sort but reorders the caller's vector, hence the non-const
// reference.
double percentile(std::vector<double>& values, double q) {
    if (values.empty()) return 0;
    const auto at = values.begin() + static_cast<long>(q * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

struct Figures {
    double perSecond = 0, p50 = 0, p99 = 0, redisCpu = 0, servicesCpu = 0, loadCpu = 0;
    long answered = 0, failed = 0;
};

// The processes whose CPU is counted beside the clients'.
struct Watched {
    std::vector<pid_t> redis{}, services{};
};

// Each client asks for what ask() gives it until the time is up; a client keeps its connection.
Figures load(const std::vector<int>& ports, std::size_t clients, double seconds, const Watched& watched,
             const std::function<std::string(std::size_t client, long n)>& ask,
             const std::function<void(std::size_t client, long n, int status)>& answered = {}) {
    std::vector<long> asked(clients, 0);
    std::vector<std::vector<double>> latencies(clients);
    std::vector<long> failed(clients, 0);
    const auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const auto cpuOf = [](const std::vector<pid_t>& pids) {
        double sum = 0;
        for (const pid_t pid : pids) sum += cpuSeconds(pid);
        return sum;
    };
    const double redisBefore = cpuOf(watched.redis), servicesBefore = cpuOf(watched.services),
                 loadBefore = cpuSeconds(getpid());
    const auto began = Clock::now();
    httpload::run(
        {.ports = ports, .clients = clients, .threads = 6, .timeout = std::chrono::seconds(10)},
        [&](std::size_t c) -> std::optional<httpload::Ask> {
            if (Clock::now() >= end) return std::nullopt;
            return httpload::Ask{.target = ask(c, asked[c]), .kind = static_cast<int>(asked[c]++)};
        },
        [&](std::size_t c, int n, int status, const std::string&, double ms) {
            // A client's first answer also waited for its connection to be taken.
            if (status == 200 && n > 0)
                latencies[c].push_back(ms);
            else if (status != 200)
                ++failed[c];
            if (answered) answered(c, n, status);
        });
    const double elapsed = std::chrono::duration<double>(Clock::now() - began).count();
    Figures figures;
    std::vector<double> all;
    for (std::size_t c = 0; c < clients; ++c) {
        all.insert(all.end(), latencies[c].begin(), latencies[c].end());
        figures.failed += failed[c];
    }
    figures.answered = static_cast<long>(all.size());
    figures.perSecond = static_cast<double>(all.size()) / elapsed;
    figures.p50 = percentile(all, 0.5);
    figures.p99 = percentile(all, 0.99);
    figures.redisCpu = 100 * (cpuOf(watched.redis) - redisBefore) / elapsed;
    figures.servicesCpu = 100 * (cpuOf(watched.services) - servicesBefore) / elapsed;
    figures.loadCpu = 100 * (cpuSeconds(getpid()) - loadBefore) / elapsed;
    return figures;
}

// redis-benchmark's requests a second for one command, as many connections as the services use.
double direct(int port, std::size_t connections, const std::string& command) {
    const std::string line = "redis-benchmark -h 127.0.0.1 -p " + std::to_string(port) + " -c " +
                             std::to_string(connections) + " -n 400000 --csv " + command + " 2>/dev/null";
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) return 0;
    char buffer[512];
    double rate = 0;
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        const std::string text = buffer;
        // "name","rps",...: the header line's second field does not parse.
        const std::size_t second = text.find("\",\"");
        if (second != std::string::npos) {
            try {
                rate = std::stod(text.substr(second + 3));
            } catch (const std::exception&) {
            }
        }
    }
    pclose(pipe);
    return rate;
}

std::string seedName(long i) { return "seed-" + std::to_string(i); }

bool seed(services::BoardStore& store, long entries) {
    std::mt19937_64 random(42);
    std::uniform_int_distribution<int> pickScore(0, 2'000'000);
    std::vector<services::BoardEntry> batch;
    for (long i = 0; i < entries; ++i) {
        batch.push_back({.name = seedName(i), .score = pickScore(random), .date = "2026-12-24 00:00:00"});
        if (batch.size() == 50'000 || i + 1 == entries) {
            if (!store.addMany(batch)) return false;
            batch.clear();
        }
    }
    return true;
}

std::string targetOf(Kind kind, std::size_t client, long n, long entries, std::mt19937_64& random) {
    if (kind == Board) return "/leaderboard/" + kPublic + "/pipe";
    if (kind == Own)
        return "/leaderboard/" + kPublic + "/pipe-get/" +
               seedName(std::uniform_int_distribution<long>(0, entries - 1)(random));
    // Each client's own names, so that the last acknowledged score of each is known.
    return "/leaderboard/" + kPrivate + "/add-pipe/load-" + std::to_string(client) + "-" +
           std::to_string(n % 500) + "/" + std::to_string(n);
}

void printRow(const std::string& what, std::size_t connections, const Figures& f, const std::string& beside) {
    const double perCore = f.servicesCpu > 0 ? f.perSecond / (f.servicesCpu / 100) : 0;
    std::printf("| %s | %zu | %.0f | %.0f | %.2f ms | %.2f ms | %.0f %% | %.0f %% | %.0f %% | %ld | %s |\n",
                what.c_str(), connections, f.perSecond, perCore, f.p50, f.p99, f.redisCpu, f.servicesCpu,
                f.loadCpu, f.failed, beside.c_str());
    std::fflush(stdout);
}

std::string ratio(double value, double to, const char* of) {
    char text[96];
    std::snprintf(text, sizeof text, "%.2f × %s (%.0f/s)", to > 0 ? value / to : 0.0, of, to);
    return text;
}

int runRedis(const Plan& plan, const std::filesystem::path& folder) {
    RedisProcess primary;
    RedisProcess replica(0, {"--replicaof", "127.0.0.1", std::to_string(primary.port())});
    if (!primary.running() || !replica.running()) {
        std::fprintf(stderr, "cannot start redis-server\n");
        return 1;
    }
    std::string error;
    {
        auto store = services::openBoardStore(primary.address(), "", error);
        if (!store || !seed(*store, plan.entries)) {
            std::fprintf(stderr, "cannot seed the board: %s\n", error.c_str());
            return 1;
        }
    }
    // The replica has the whole board before anything is read from it.
    for (int wait = 0;
         wait < 600 && replica.figure("slave_repl_offset") < primary.figure("master_repl_offset"); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

    const double directRange = direct(replica.port(), plan.connections, "ZRANGE zorvella:board 0 24");
    const double directRank = direct(replica.port(), plan.connections, "ZRANK zorvella:board seed-4242");
    const double directAdd = direct(primary.port(), plan.connections, "ZADD zorvella:direct -5 direct");
    double bare = 0;
    {
        BareServer server(plan.threads, "ad|1");
        bare = load({server.port()}, plan.connections, plan.seconds, {}, [](std::size_t, long) {
                   return std::string("/ads");
               }).perSecond;
    }
    std::printf(
        "Direct, same run: redis-benchmark -c %zu: ZRANGE 0 24 %.0f/s, ZRANK %.0f/s, ZADD %.0f/s; "
        "bare HTTP server (%d threads) %.0f/s\n\n",
        plan.connections, directRange, directRank, directAdd, plan.threads, bare);
    std::printf(
        "| services | kind | connections | requests/s | per services core | p50 | p99 | Redis CPU | services "
        "CPU | "
        "load CPU | failed | beside |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");

    const std::string settings = settingsFile(folder);
    std::vector<std::unique_ptr<ServicesProcess>> running;
    const std::vector<std::string> flags = {"--settings",      settings,
                                            "--store",         primary.address(),
                                            "--read-store",    replica.address(),
                                            "--threads",       std::to_string(plan.threads),
                                            "--store-threads", std::to_string(plan.storeThreads)};
    double firstRate[kKinds] = {};
    long mismatches = 0, checked = 0;
    for (const std::size_t services : {1, 2, 4}) {
        while (running.size() < services) {
            running.push_back(std::make_unique<ServicesProcess>(flags));
            if (running.back()->port() == 0) {
                std::fprintf(stderr, "cannot start zorvella-services\n");
                return 1;
            }
        }
        std::vector<int> ports;
        Watched watched{.redis = {primary.pid(), replica.pid()}};
        for (const auto& service : running) {
            ports.push_back(service->port());
            watched.services.push_back(service->pid());
        }
        for (const Kind kind : {Board, Own, Add}) {
            std::vector<std::mt19937_64> randoms;
            for (std::size_t c = 0; c < plan.connections; ++c) randoms.emplace_back(c * 7919 + 1);
            std::vector<std::map<std::string, long>> acknowledged(plan.connections);
            const Figures f = load(
                ports, plan.connections, plan.seconds, watched,
                [&](std::size_t c, long n) { return targetOf(kind, c, n, plan.entries, randoms[c]); },
                [&](std::size_t c, long n, int status) {
                    if (kind == Add && status == 200)
                        acknowledged[c]["load-" + std::to_string(c) + "-" + std::to_string(n % 500)] = n;
                });
            if (services == 1) firstRate[kind] = f.perSecond;
            std::string beside = kind == Board ? ratio(f.perSecond, bare, "bare server")
                                 : kind == Own ? ratio(f.perSecond, directRank, "ZRANK")
                                               : ratio(f.perSecond, directAdd, "ZADD");
            if (services > 1) {
                char scaled[48];
                std::snprintf(scaled, sizeof scaled, "; %.2f × 1 service", f.perSecond / firstRate[kind]);
                beside += scaled;
            }
            printRow(std::to_string(services) + " | " + kKindNames[kind], plan.connections, f, beside);
            if (kind != Add) continue;
            // Every acknowledged add read back through the services, once the replica has it.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            for (std::size_t c = 0; c < plan.connections; ++c)
                for (const auto& [name, score] : acknowledged[c]) {
                    ++checked;
                    const rawhttp::Answer line = rawhttp::get(
                        ports[c % ports.size()], "/leaderboard/" + kPublic + "/pipe-get/" + name);
                    if (!line.body.starts_with(name + "|" + std::to_string(score) + "|") && mismatches++ < 5)
                        std::fprintf(stderr, "  %s: expected score %ld, got \"%s\"\n", name.c_str(), score,
                                     line.body.c_str());
                }
        }
    }
    std::printf("\nChecked %ld acknowledged adds afterwards: %ld not as acknowledged.\n", checked,
                mismatches);

    // Many clients at once on one service, each with its connection kept through the run.
    running.resize(1);
    const Figures crowd =
        load({running.front()->port()}, plan.crowd, plan.seconds,
             {.redis = {primary.pid(), replica.pid()}, .services = {running.front()->pid()}},
             [](std::size_t, long) { return "/leaderboard/" + kPublic + "/pipe"; });
    std::printf(
        "\n%zu kept-alive connections at once on 1 service, board reads: %.0f/s, p50 %.2f ms, p99 %.2f ms, "
        "%ld answered, %ld failed\n",
        plan.crowd, crowd.perSecond, crowd.p50, crowd.p99, crowd.answered, crowd.failed);
    return mismatches == 0 && crowd.failed == 0 ? 0 : 1;
}

// The SQLite board's own-line read at size: the service in this process, on a file.
void runSqlite(const Plan& plan, const std::filesystem::path& folder) {
    services::ServicesConfig config;
    config.port = 0;
    config.publicCode = kPublic;
    config.privateCode = kPrivate;
    config.threads = plan.threads;
    config.database = (folder / "board.db").string();
    std::string error;
    const auto seeding = Clock::now();
    {
        auto store = services::openSqliteBoard(config.database, error);
        if (!store || !seed(*store, plan.sqliteEntries)) {
            std::fprintf(stderr, "cannot seed the SQLite board: %s\n", error.c_str());
            return;
        }
    }
    const double seeded = std::chrono::duration<double>(Clock::now() - seeding).count();
    const auto opening = Clock::now();
    auto server = services::ServicesServer::start(config, error);
    if (!server) {
        std::fprintf(stderr, "cannot start the services: %s\n", error.c_str());
        return;
    }
    const double opened = std::chrono::duration<double>(Clock::now() - opening).count();
    std::vector<std::mt19937_64> randoms;
    for (std::size_t c = 0; c < 16; ++c) randoms.emplace_back(c + 1);
    const Figures f = load({server->port()}, 16, plan.seconds, {}, [&](std::size_t c, long n) {
        return targetOf(Own, c, n, plan.sqliteEntries, randoms[c]);
    });
    server.reset();
    // The store's own cost of a lookup, without HTTP or threads between.
    auto store = services::openSqliteBoard(config.database, error);
    std::vector<double> lookups;
    std::mt19937_64 random(7);
    for (int i = 0; i < 50'000 && store; ++i) {
        const std::string name =
            seedName(std::uniform_int_distribution<long>(0, plan.sqliteEntries - 1)(random));
        const auto asked = Clock::now();
        store->find(name);
        lookups.push_back(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
    }
    std::printf(
        "\nSQLite, %ld entries (seeded in %.1f s, opened in %.1f s): own-line reads on 16 connections "
        "%.0f/s, "
        "p50 %.2f ms, p99 %.2f ms, %ld failed; the store's lookup alone p50 %.3f ms, p99 %.3f ms\n",
        plan.sqliteEntries, seeded, opened, f.perSecond, f.p50, f.p99, f.failed, percentile(lookups, 0.5),
        percentile(lookups, 0.99));
}

std::optional<Plan> parse(int argc, char** argv) {
    Plan plan;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        try {
            if (flag == "--seconds")
                plan.seconds = std::stod(value);
            else if (flag == "--entries")
                plan.entries = std::stol(value);
            else if (flag == "--connections")
                plan.connections = std::stoul(value);
            else if (flag == "--threads")
                plan.threads = std::stoi(value);
            else if (flag == "--store-threads")
                plan.storeThreads = std::stoi(value);
            else if (flag == "--crowd")
                plan.crowd = std::stoul(value);
            else if (flag == "--sqlite-entries")
                plan.sqliteEntries = std::stol(value);
            else
                return std::nullopt;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (argc % 2 == 0 || plan.seconds <= 0 || plan.entries < 1 || plan.connections < 1 || plan.threads < 1 ||
        plan.sqliteEntries < 1)
        return std::nullopt;
    return plan;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Plan> plan = parse(argc, argv);
    if (!plan) {
        std::fprintf(
            stderr,
            "usage: bench_leaderboard_load [--seconds S] [--entries N] [--connections N] [--threads N]\n"
            "                              [--crowd N] [--sqlite-entries N]\n");
        return 2;
    }
    if (!RedisProcess::installed()) {
        std::printf("skipped: %s\n", RedisProcess::missing().c_str());
        return 0;
    }
    // The crowd's connections are files of this process too.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    platform::log::setEcho(false);
    std::printf(
        "Leaderboard service on loopback: %u hardware threads; %ld entries on Redis; each service "
        "%d threads; %.0f s a row\n\n",
        std::thread::hardware_concurrency(), plan->entries, plan->threads, plan->seconds);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zv-load-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::printf("Load average at the start: %s\n\n", loadAverage().c_str());
    const int result = runRedis(*plan, folder);
    runSqlite(*plan, folder);
    std::printf("\nLoad average at the end: %s\n", loadAverage().c_str());
    std::filesystem::remove_all(folder);
    return result;
}
