#pragma once
// HTTP over a plain loopback socket, byte for byte as the test writes it: for requests no
// ordinary client would send, and for clients that hold, trickle or flood.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace rawhttp {

// A connected socket, or -1.
inline int connectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    const int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    return fd;
}

// False when the server hung up before taking it all.
inline bool sendAll(int fd, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Where the first whole answer in text ends (its head and as much body as it announces), or 0.
inline std::size_t answerEnd(const std::string& text) {
    const std::size_t headEnd = text.find("\r\n\r\n");
    if (headEnd == std::string::npos) return 0;
    const std::string key = "Content-Length: ";
    const std::size_t at = text.find(key);
    const std::size_t length = at < headEnd ? std::stoul(text.substr(at + key.size())) : 0;
    return text.size() >= headEnd + 4 + length ? headEnd + 4 + length : 0;
}

// Reads until count whole answers have arrived, or the server hangs up or goes quiet for quietMs.
inline std::string readAnswers(int fd, std::size_t count, int quietMs = 3000) {
    std::string answer;
    char buffer[4096];
    pollfd waiting{.fd = fd, .events = POLLIN, .revents = 0};
    const auto whole = [&] {
        std::size_t at = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t end = answerEnd(answer.substr(at));
            if (end == 0) return false;
            at += end;
        }
        return true;
    };
    while (!whole() && poll(&waiting, 1, quietMs) > 0) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer;
}

// Sends the bytes as they are and reads one answer (a kept-alive connection stays open).
inline std::string roundTrip(int port, const std::string& bytes) {
    const int fd = connectTo(port);
    if (fd < 0) return "(no connection)";
    sendAll(fd, bytes);  // the server may hang up before reading it all
    std::string answer = readAnswers(fd, 1);
    close(fd);
    return answer;
}

inline std::string statusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

struct Answer {
    int status = 0;  // 0: no answer
    std::string body;
};
// A GET on a connection of its own.
inline Answer get(int port, const std::string& target) {
    const std::string text =
        roundTrip(port, "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const std::size_t headEnd = text.find("\r\n\r\n");
    if (!text.starts_with("HTTP/1.1 ") || headEnd == std::string::npos) return {};
    return {.status = std::stoi(text.substr(9, 3)), .body = text.substr(headEnd + 4)};
}

}  // namespace rawhttp
