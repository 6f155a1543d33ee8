/*
 * Listens on a loopback port and answers each request with the same text. Each thread runs its own
 * io_context, and accepted sockets are dealt out to these loops in turn, so a connection's reads
 * and writes stay on one thread and need no lock. A session alternates between reading and
 * writing, kept alive only by the pointer its pending handler holds. The first loop also runs the
 * acceptor.
 */
#pragma once
// The baseline of the services' benchmarks: the services' HTTP library answering a fixed text on
// kept-alive connections, with nothing else (no routing, no store, no log): the most a service on
// it could do on this machine, measured in the same run as the service.
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bench {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

class BareServer {
public:
    // Port 0 lets the system pick a free port, which port() then reports.
    BareServer(int threads, std::string answer) : answer_(std::move(answer)), acceptor_(first()) {
        const asio::ip::tcp::endpoint where(asio::ip::make_address("127.0.0.1"), 0);
        acceptor_.open(where.protocol());
        acceptor_.bind(where);
        acceptor_.listen(asio::socket_base::max_listen_connections);
        // Starts at 1 because first() has already made loop 0; with threads = 2 this adds one
        // more.
        for (int i = 1; i < threads; ++i) loops_.push_back(std::make_unique<asio::io_context>(1));
        accept();
        for (auto& loop : loops_)
            threads_.emplace_back([&loop = *loop] {
                // A loop with no connection yet has no work, so without the guard run() would
                // return at once and sockets dealt to it later would go unserved.
                const auto keep = asio::make_work_guard(loop);
                loop.run();
            });
    }
    ~BareServer() {
        // stop() ends run() despite the work guard; joining before it would wait forever.
        for (auto& loop : loops_) loop->stop();
        for (std::thread& thread : threads_) thread.join();
    }
    BareServer(const BareServer&) = delete;
    BareServer& operator=(const BareServer&) = delete;
    int port() const { return acceptor_.local_endpoint().port(); }

private:
    using tcp = asio::ip::tcp;
    static constexpr int kHttp11 = 11;

    struct Session : std::enable_shared_from_this<Session> {
        Session(tcp::socket socket, const std::string& text) : stream(std::move(socket)), answer(text) {}
        void read() {
            // A fresh message for each read, while the buffer stays as it is: it may already hold
            // the start of the next request.
            request = {};
            http::async_read(stream, buffer, request,
                             [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                 if (!ec) self->write();
                             });
        }
        void write() {
            response = {http::status::ok, kHttp11};
            response.set(http::field::content_type, "text/plain; charset=utf-8");
            response.body() = answer;
            // Sets Content-Length, by which the client finds the end of the answer on a connection
            // that stays open.
            response.prepare_payload();
            response.keep_alive(request.keep_alive());
            http::async_write(stream, response,
                              [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                  if (!ec) self->read();
                              });
        }
        beast::tcp_stream stream;
        const std::string& answer;
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        http::response<http::string_body> response;
    };

    asio::io_context& first() {
        loops_.push_back(std::make_unique<asio::io_context>(1));
        return *loops_.front();
    }
    void accept() {
        // With two loops, successive connections go to loops 0, 1, 0, 1.
        asio::io_context& loop = *loops_[next_++ % loops_.size()];
        acceptor_.async_accept(loop, [this](beast::error_code ec, tcp::socket socket) {
            if (ec) return;
            beast::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            // Taken before the socket is moved from.
            const auto executor = socket.get_executor();
            auto session = std::make_shared<Session>(std::move(socket), answer_);
            // This handler runs on the acceptor's loop; posting starts the session on its own.
            asio::post(executor, [session] { session->read(); });
            accept();
        });
    }

    // Declared before the loops, so it outlives the sessions that refer to it. The acceptor comes
    // after them because first() fills loops_ while the acceptor is being built.
    const std::string answer_;
    std::vector<std::unique_ptr<asio::io_context>> loops_;
    asio::ip::tcp::acceptor acceptor_;
    std::vector<std::thread> threads_;
    std::size_t next_ = 0;
};

}  // namespace bench

using bench::BareServer;
