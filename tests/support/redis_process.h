/*
 * Forks and executes the server, then tries TCP connections to its port until one succeeds, so
 * that after construction the object either has a server accepting connections or reports
 * running() as false. The pid in child_ is the shared state: above zero while a child is owned,
 * back to zero after a stop or a failed start. A test asks installed() or running() before it uses
 * address(), which gives a string in either case.
 */
#pragma once
// Debian's redis-server on a free loopback port, for one test: nothing saved to disk, stopped
// (SIGTERM) when the object goes. A machine without the program is told to the test, which
// skips with that message.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_port.h"

class RedisProcess {
public:
    static constexpr const char* kProgram = "/usr/bin/redis-server";

    // port 0: a free one.
    explicit RedisProcess(int port = 0) { start(port == 0 ? freePort() : port); }
    ~RedisProcess() { stop(); }
    // Two copies would hold the same pid, and both would signal and wait for it.
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    static bool installed() { return access(kProgram, X_OK) == 0; }
    static std::string missing() {
        return std::string(kProgram) + " is not installed (scripts/setup.sh installs redis-server)";
    }

    bool running() const { return child_ > 0; }
    int port() const { return port_; }
    std::string address() const { return "redis://127.0.0.1:" + std::to_string(port_); }

    void stop() {
        if (child_ <= 0) return;
        kill(child_, SIGTERM);
        // Waiting until the process is gone, not just signalled, frees the port before restart()
        // starts a new server on it.
        waitpid(child_, nullptr, 0);
        child_ = 0;
    }
    // Again on the same port, empty.
    bool restart() {
        stop();
        start(port_);
        return running();
    }

private:
    static int freePort() { return LoopbackPort().port(); }
    static bool answers(int port) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        const bool up = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        return up;
    }

    void start(int port) {
        port_ = port;
        if (!installed() || port == 0) return;
        std::vector<std::string> args = {kProgram, "--port", std::to_string(port), "--bind", "127.0.0.1",
                                         "--save", "",       "--appendonly",       "no",     "--loglevel",
                                         "warning"};
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must stay unchanged until the exec.
        // The list is built before the fork, leaving the child no memory to allocate.
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        child_ = fork();
        if (child_ == 0) {
            // Its own folder for anything it writes, and no chatter in the test's output.
            if (chdir("/tmp") != 0) _exit(126);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            execv(argv[0], argv.data());
            // Reached when the exec failed. _exit skips the exit handlers and buffered output that
            // the child copied from the test process.
            _exit(127);
        }
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!answers(port)) {
            // With WNOHANG the result is 0 while the child still runs. Anything else means it has
            // ended and been reaped, so child_ is cleared without a signal to a pid no longer
            // owned.
            if (waitpid(child_, nullptr, WNOHANG) != 0) {
                child_ = 0;
                return;
            }
            if (std::chrono::steady_clock::now() > giveUp) {
                stop();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    pid_t child_ = 0;
    int port_ = 0;
};
