#pragma once
// A game played in a child process up to a moment and killed there, as a phone kills an app.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/core/log.h"
#include "scenarios/scenario.h"

namespace scenario {

// Plays a game on dataDir in a child process up to a moment, where play returns what it saw; the
// child is killed there and its report comes back (nothing when the child sent none).
template <typename Report, typename Play>
std::optional<Report> reportThenKill(const std::string& dataDir, std::uint64_t seed, Play play) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        close(fds[0]);
        platform::log::setEcho(false);
        auto engine = startGame(dataDir, seed);
        const Report report = play(*engine);
        if (write(fds[1], &report, sizeof report) != static_cast<ssize_t>(sizeof report)) _exit(1);
        for (;;) pause();
    }
    close(fds[1]);
    Report report{};
    const bool sent = read(fds[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
    close(fds[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return sent ? std::optional(report) : std::nullopt;
}

}  // namespace scenario
