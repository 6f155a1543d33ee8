#pragma once
// HTTP GET for the game. A request runs beside the frame loop and never blocks a frame; its
// answer is handed back on the game thread when the engine polls, once a frame.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

struct HttpResponse {
    bool ok = false;    // a whole answer arrived with a 2xx status
    int status = 0;     // the HTTP status; 0 when no answer arrived
    std::string body;   // the answer's text (never more than the client's size cap)
    std::string error;  // why it failed, for a log line ("timed out", "connection refused", "status 503")
};

class HttpClient {
public:
    using RequestId = std::uint64_t;
    using Done = std::function<void(const HttpResponse&)>;

    virtual ~HttpClient() = default;
    // Starts a GET of url. done runs exactly once, on the game thread, during a later poll(),
    // also when the url is refused before anything is sent (not http or https, malformed).
    virtual RequestId get(const std::string& url, Done done) = 0;
    // A cancelled request's done is never called; an unknown or finished id is ignored.
    virtual void cancel(RequestId id) = 0;
    // Hands finished answers to their callers; the engine calls it once a frame.
    virtual void poll() = 0;
};

// Every request runs under these: a dead or slow service fails within totalTimeout, and a
// larger answer than maxBodyBytes fails instead of filling memory. (A browser's own requests
// have no connect time-out of their own: there totalTimeout covers the connection too.)
struct HttpLimits {
    std::chrono::milliseconds connectTimeout{3000};
    std::chrono::milliseconds totalTimeout{8000};
    std::size_t maxBodyBytes = 256 * 1024;
};

// Whether the device has a network connection at all (the offers that need a video check
// it before they start one).
class NetworkStatus {
public:
    virtual ~NetworkStatus() = default;
    virtual bool reachable() const = 0;
};

// "http://" or "https://" (in any case), a host, and no spaces or control characters: the
// only addresses fetched or opened.
bool isWebAddress(std::string_view url);

// text as one segment of a URL path: every byte but letters, digits and "-._~" as %XX.
std::string escapeUrlPart(std::string_view text);

}  // namespace platform
