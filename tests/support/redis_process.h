#pragma once
// Debian's redis-server on a free loopback port, for one test: nothing saved to disk unless the
// extra flags say so, stopped (SIGTERM) when the object goes. A machine without the program is
// told to the test, which skips with that message.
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
#include "support/temp_dir.h"

class RedisProcess {
public:
    static constexpr const char* kProgram = "/usr/bin/redis-server";

    // port 0: a free one. extra: more flags, such as "--replicaof HOST PORT" or a folder for
    // an append-only file.
    explicit RedisProcess(int port = 0, std::vector<std::string> extra = {}) : extra_(std::move(extra)) {
        start(port == 0 ? freePort() : port);
    }
    ~RedisProcess() { stop(); }
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    static bool installed() { return access(kProgram, X_OK) == 0; }
    static std::string missing() {
        return std::string(kProgram) + " is not installed (scripts/setup.sh installs redis-server)";
    }

    bool running() const { return child_ > 0; }
    int port() const { return port_; }
    pid_t pid() const { return child_; }
    std::string address() const { return "redis://127.0.0.1:" + std::to_string(port_); }

    void stop() {
        if (child_ <= 0) return;
        kill(child_, SIGTERM);
        kill(child_, SIGCONT);  // a paused one takes the signal once it runs
        waitpid(child_, nullptr, 0);
        child_ = 0;
    }
    // Killed at once, as a crash would, with nothing flushed.
    void kill9() {
        if (child_ <= 0) return;
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
        child_ = 0;
    }
    // A Redis that takes connections and answers nothing, until resumed.
    void pause() { kill(child_, SIGSTOP); }
    void resume() { kill(child_, SIGCONT); }
    // Again on the same port, with the same flags: empty unless they keep a file.
    bool restart() {
        stop();
        start(port_);
        return running();
    }

    // A figure of INFO, such as "total_commands_processed"; -1 when Redis does not answer.
    long long figure(const std::string& name) const {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        std::string text;
        const std::string ask = "INFO\r\n";
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            send(fd, ask.data(), ask.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(ask.size())) {
            char buffer[4096];
            // A bulk answer: "$LENGTH\r\n" and the text.
            for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
                text.append(buffer, static_cast<std::size_t>(n));
                const std::size_t head = text.find("\r\n");
                if (head != std::string::npos &&
                    text.size() >= head + 2 + std::stoul(text.substr(1, head - 1)))
                    break;
            }
        }
        close(fd);
        const std::size_t at = text.find("\r\n" + name + ":");
        return at == std::string::npos ? -1 : std::stoll(text.substr(at + name.size() + 3));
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
        // A folder of its own: a replica keeps what it was sent in a file there, which another
        // Redis started in the same folder would load.
        std::vector<std::string> args = {kProgram, "--port", std::to_string(port), "--bind", "127.0.0.1",
                                         "--save", "", "--appendonly", "no", "--loglevel", "warning", "--dir",
                                         folder_.path().string(),
                                         // A replica is sent the board at once, not after the usual wait.
                                         "--repl-diskless-sync-delay", "0"};
        args.insert(args.end(), extra_.begin(), extra_.end());
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        child_ = fork();
        if (child_ == 0) {
            // No chatter in the test's output.
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            execv(argv[0], argv.data());
            _exit(127);
        }
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!answers(port)) {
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

    std::vector<std::string> extra_;
    TempDir folder_;
    pid_t child_ = 0;
    int port_ = 0;
};
