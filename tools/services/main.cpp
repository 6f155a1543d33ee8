// zorvella-services: local stand-ins for the ad source, the country check and the
// leaderboard, on one HTTP server bound to loopback unless told otherwise.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "options.h"
#include "platform/core/log.h"
#include "server.h"

int main(int argc, char** argv) {
    std::string error;
    const auto config = services::parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!config) {
        std::cerr << error << '\n';
        return error == services::usage() ? 0 : 2;
    }
    if (config->database != ":memory:" && !config->database.starts_with("redis://")) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(config->database).parent_path(), ec);
    }
    if (!config->logFile.empty()) platform::log::openFile(config->logFile);

    // A reader of stdout that has gone is no reason to stop serving.
    std::signal(SIGPIPE, SIG_IGN);
    // Only this thread takes the stop signals: it waits for them and then stops the server.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto server = services::ServicesServer::start(*config, error);
    if (!server) {
        platform::log::warning("services: " + error);
        return 1;
    }
    std::printf("zorvella-services: listening on http://%s:%d\n", config->host.c_str(), server->port());
    const services::ServicesServer::Limits limits = server->limits();
    std::printf("zorvella-services: open-file limit %ld, up to %d connections at once\n", limits.openFiles,
                limits.connections);
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    platform::log::line("services: stopping");
    server.reset();  // its last log lines go into the file before it closes
    platform::log::closeFile();
    return 0;
}
