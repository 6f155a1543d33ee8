#pragma once
// The real zorvella-services program on a free loopback port, as the play script runs it:
// started with the test's flags, stopped by SIGTERM. A test target that includes this gets
// the program's path from zv_uses_services() in tests/CMakeLists.txt.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/loopback_port.h"

class ServicesProcess {
public:
    // The leaderboard is kept in memory unless the flags name its store.
    explicit ServicesProcess(const std::vector<std::string>& flags) {
        const bool storeGiven = std::find(flags.begin(), flags.end(), "--store") != flags.end();
        std::vector<std::string> args = {ZORVELLA_SERVICES_PROGRAM, "--port", "0"};
        if (!storeGiven) args.insert(args.end(), {"--db", ":memory:"});
        args.insert(args.end(), flags.begin(), flags.end());
        // Built before the fork: the child may only exec.
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);

        int out[2];
        if (pipe(out) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        std::string first;
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n') first.push_back(c);
        close(out[0]);
        const std::string marker = "listening on http://127.0.0.1:";
        if (const std::size_t at = first.find(marker); at != std::string::npos)
            port_ = std::stoi(first.substr(at + marker.size()));
    }
    ~ServicesProcess() { stop(); }
    ServicesProcess(const ServicesProcess&) = delete;
    ServicesProcess& operator=(const ServicesProcess&) = delete;

    // 0 when the program did not start listening.
    int port() const { return port_; }
    pid_t pid() const { return child_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Stops the program and waits for it; its wait status, or -1 when it had gone already.
    int stop() {
        if (child_ <= 0) return -1;
        kill(child_, SIGTERM);
        int status = 0;
        waitpid(child_, &status, 0);
        child_ = 0;
        return status;
    }

private:
    pid_t child_ = 0;
    int port_ = 0;
};
