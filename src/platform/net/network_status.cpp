/*
 * Tells whether this machine is on a network by reading its own interface list, without sending
 * anything. reachable() repeats its last answer for up to a second, then has
 * someInterfaceIsOnANetwork walk the list again. True means only that a non-loopback interface is
 * up with an address a network gave it, not that a server answers.
 */
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <chrono>
#include <optional>

#include "platform/net/curl_http.h"

namespace platform {
namespace {

// An address a machine gives itself when no network handed one out (169.254/16, fe80::/10).
bool isLinkLocal(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(v4->sin_addr.s_addr) & 0xffff0000u) == 0xa9fe0000u;
    }
    // Callers must pass IPv4 or IPv6 only, since whatever is not AF_INET is read as IPv6.
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
    return IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr);
}

bool someInterfaceIsOnANetwork() {
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) return false;
    bool found = false;
    for (const ifaddrs* i = all; i != nullptr && !found; i = i->ifa_next) {
        const bool usable = (i->ifa_flags & IFF_UP) != 0 && (i->ifa_flags & IFF_RUNNING) != 0 &&
                            (i->ifa_flags & IFF_LOOPBACK) == 0;
        // An interface can have no address at all, so null is ruled out before the family is read.
        const bool addressed = i->ifa_addr != nullptr &&
                               (i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6) &&
                               !isLinkLocal(i->ifa_addr);
        found = usable && addressed;
    }
    // The loop ends through found instead of returning, so the list is freed on both outcomes.
    freeifaddrs(all);
    return found;
}

class InterfaceNetworkStatus final : public NetworkStatus {
public:
    bool reachable() const override {
        const auto now = std::chrono::steady_clock::now();
        if (!lookedAt_ || now - *lookedAt_ >= std::chrono::seconds(1)) {
            reachable_ = someInterfaceIsOnANetwork();
            lookedAt_ = now;
        }
        return reachable_;
    }

private:
    mutable std::optional<std::chrono::steady_clock::time_point> lookedAt_;
    mutable bool reachable_ = false;
};

}  // namespace

std::unique_ptr<NetworkStatus> makeInterfaceNetworkStatus() {
    return std::make_unique<InterfaceNetworkStatus>();
}

}  // namespace platform
