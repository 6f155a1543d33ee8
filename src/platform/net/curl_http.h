#pragma once
// The real HTTP client (libcurl's multi interface, driven by poll() on the game thread) and
// the network status of the machine's interfaces.
#include <memory>
#include <string>
#include <vector>

#include "platform/net/http.h"

namespace platform {

// Redirects are not followed, TLS peers are verified, only http and https are spoken. A
// failed request is logged with every text of secrets shown as ***.
std::unique_ptr<HttpClient> makeCurlHttpClient(const HttpLimits& limits, std::vector<std::string> secrets);

// Reachable while some interface other than loopback is up and running with an address that
// is not link-local: the machine is on a network, which is what a phone's "connected" means.
// Looked up at most once a second.
std::unique_ptr<NetworkStatus> makeInterfaceNetworkStatus();

}  // namespace platform
