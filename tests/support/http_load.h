#pragma once
// Many kept-alive HTTP clients on loopback at once, on a few threads: each client connects to
// one of the given ports and asks what next() gives it, one request after the other, until
// next() has nothing more. Every answer (status 0: failed or timed out) goes to answered(),
// always on the thread of that client, so a client's own state needs no lock. A failed
// connection is made again for the client's next request. For tests and benchmarks.
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httpload {

struct Ask {
    std::string target;
    int kind = 0;  // the caller's own tag, handed back with the answer
};
using Next = std::function<std::optional<Ask>(std::size_t client)>;
using Answered = std::function<void(std::size_t client, int kind, int status, const std::string& body,
                                    double milliseconds)>;

struct Plan {
    std::vector<int> ports;
    std::size_t clients = 1;
    int threads = 4;
    std::chrono::milliseconds timeout{5000};  // for connecting and for each answer
};

namespace detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Clock = std::chrono::steady_clock;

class Client : public std::enable_shared_from_this<Client> {
public:
    Client(asio::io_context& loop, const Plan& plan, std::size_t index, const Next& next,
           const Answered& answered)
        : plan_(plan),
          index_(index),
          next_(next),
          answered_(answered),
          stream_(loop),
          where_(asio::ip::make_address("127.0.0.1"),
                 static_cast<unsigned short>(plan.ports[index % plan.ports.size()])) {}

    void ask() {
        std::optional<Ask> ask = next_(index_);
        if (!ask) return;
        kind_ = ask->kind;
        request_ = {http::verb::get, ask->target, 11};
        request_.set(http::field::host, "127.0.0.1");
        stream_.expires_after(plan_.timeout);
        if (connected_) return send();
        stream_.async_connect(where_, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return self->fail();
            self->connected_ = true;
            beast::error_code ignored;
            self->stream_.socket().set_option(asio::ip::tcp::no_delay(true), ignored);
            self->send();
        });
    }

private:
    // An answer's time counts from its request on an open connection.
    void send() {
        sent_ = Clock::now();
        http::async_write(stream_, request_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->fail();
            self->response_.emplace();
            self->response_->body_limit(1 << 20);
            http::async_read(self->stream_, self->buffer_, *self->response_,
                             [self](beast::error_code readError, std::size_t) {
                                 if (readError) return self->fail();
                                 const auto& response = self->response_->get();
                                 if (!response.keep_alive()) self->dropConnection();
                                 self->report(static_cast<int>(response.result_int()), response.body());
                             });
        });
    }
    void fail() {
        dropConnection();
        report(0, {});
    }
    void dropConnection() {
        beast::error_code ignored;
        stream_.socket().close(ignored);
        buffer_.clear();
        connected_ = false;
    }
    void report(int status, const std::string& body) {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent_).count();
        answered_(index_, kind_, status, body, ms);
        ask();
    }

    const Plan& plan_;
    std::size_t index_;
    const Next& next_;
    const Answered& answered_;
    beast::tcp_stream stream_;
    asio::ip::tcp::endpoint where_;
    beast::flat_buffer buffer_;
    http::request<http::empty_body> request_;
    std::optional<http::response_parser<http::string_body>> response_;
    Clock::time_point sent_{};
    int kind_ = 0;
    bool connected_ = false;
};

}  // namespace detail

// Returns once every client has had its last answer.
inline void run(const Plan& plan, const Next& next, const Answered& answered) {
    std::vector<std::unique_ptr<detail::asio::io_context>> loops;
    for (int t = 0; t < plan.threads; ++t) loops.push_back(std::make_unique<detail::asio::io_context>(1));
    for (std::size_t c = 0; c < plan.clients; ++c) {
        auto& loop = *loops[c % loops.size()];
        auto client = std::make_shared<detail::Client>(loop, plan, c, next, answered);
        detail::asio::post(loop, [client] { client->ask(); });
    }
    std::vector<std::thread> threads;
    for (auto& loop : loops) threads.emplace_back([&loop = *loop] { loop.run(); });
    for (std::thread& thread : threads) thread.join();
}

}  // namespace httpload
