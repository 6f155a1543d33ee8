#pragma once
// Loopback ports for tests of what a dead or hung service does.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

// A loopback port held bound while this lives, so no other program can take it. A refusing port
// never listens: every connection to it is refused. A hanging one takes connections and never
// answers, as a service that hangs.
class LoopbackPort {
public:
    enum class Kind { refusing, hanging };
    explicit LoopbackPort(Kind kind = Kind::refusing) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            (kind == Kind::refusing || listen(fd_, 16) == 0) &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~LoopbackPort() { close(fd_); }
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int fd_;
    int port_ = 0;
};

struct RefusingPort : LoopbackPort {
    RefusingPort() : LoopbackPort(Kind::refusing) {}
};
struct SilentPort : LoopbackPort {
    SilentPort() : LoopbackPort(Kind::hanging) {}
};
