#pragma once
// The real HTTP client (libcurl's multi interface, driven by poll() on the game thread) and
// the network status of the machine's interfaces.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/http.h"

namespace platform {

// Every request runs under these: a dead or slow service fails within totalTimeout, and a
// larger answer than maxBodyBytes fails instead of filling memory.
struct HttpLimits {
    std::chrono::milliseconds connectTimeout{3000};
    std::chrono::milliseconds totalTimeout{8000};
    std::size_t maxBodyBytes = 256 * 1024;
};

// Redirects are not followed, TLS peers are verified, only http and https are spoken. A
// failed request is logged with every text of secrets shown as ***.
std::unique_ptr<HttpClient> makeCurlHttpClient(const HttpLimits& limits, std::vector<std::string> secrets);

// Reachable while some interface other than loopback is up and running with an address that
// is not link-local: the machine is on a network, which is what a phone's "connected" means.
// Looked up at most once a second.
std::unique_ptr<NetworkStatus> makeInterfaceNetworkStatus();

}  // namespace platform
