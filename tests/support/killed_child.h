#pragma once
// Kill tests: play runs in a child process, which is killed without warning once its report has
// reached the parent, as a phone kills a game; nothing of the child's shutdown runs.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <type_traits>

// The report play gave before the kill; none when the child died without one.
template <class Report>
std::optional<Report> reportThenKilled(const std::function<Report()>& play) {
    static_assert(std::is_trivially_copyable_v<Report>, "the report crosses a pipe as bytes");
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        close(fds[0]);
        const Report report = play();
        if (write(fds[1], &report, sizeof report) != static_cast<ssize_t>(sizeof report)) _exit(1);
        for (;;) pause();
    }
    close(fds[1]);
    Report report{};
    const bool reported = read(fds[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
    close(fds[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return reported ? std::optional<Report>(report) : std::nullopt;
}
