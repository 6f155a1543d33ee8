#pragma once
// The three services on one HTTP server, with one log line per request.
#include <memory>
#include <string>

#include "config.h"

namespace services {

class ServicesServer {
public:
    // Bound and answering when it returns; null, with error set, when the board or the port
    // cannot be had.
    static std::unique_ptr<ServicesServer> start(const ServicesConfig& config, std::string& error);
    ~ServicesServer();
    ServicesServer(const ServicesServer&) = delete;
    ServicesServer& operator=(const ServicesServer&) = delete;

    int port() const;
    // The open-file limit the server raised for its connections, and the connections it takes
    // at once (fewer than configured when the limit cannot be raised that far).
    struct Limits {
        long openFiles = 0;
        int connections = 0;
    };
    Limits limits() const;
    // Ends delayed answers and open connections at once and waits for the server's threads.
    void stop();

    struct Parts;

private:
    explicit ServicesServer(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace services
