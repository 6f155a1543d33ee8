// The connections are event-driven: a few threads, each with its own event loop, serve every
// connection, so a connection costs memory and a file, not a thread. Requests that wait on the
// board's store go to a pool of store threads and come back to their connection's loop.
#include "server.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <optional>
#include <thread>

#include "board_store.h"
#include "platform/core/log.h"
#include "router.h"
#include "web_files.h"

namespace services {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// After an answer that closes the connection, what the client still sends is read and dropped,
// up to this much for up to this long.
constexpr std::size_t kMostDrainedBytes = 64 * 1024;
constexpr std::chrono::milliseconds kDrainTime{500};
// Files kept beside the connections: the store's, the log, the acceptor.
constexpr int kFilesBesideConnections = 64;

std::string took(Clock::time_point began) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms",
                  std::chrono::duration<double, std::milli>(Clock::now() - began).count());
    return text;
}

// The open-file limit raised to what the connections need, as far as the hard limit allows;
// the connections allowed are cut to what the limit leaves.
ServicesServer::Limits raiseOpenFileLimit(int wantedConnections, int storeThreads) {
    const long needed = static_cast<long>(wantedConnections) + 2L * storeThreads + kFilesBesideConnections;
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur != RLIM_INFINITY && static_cast<long>(files.rlim_cur) < needed) {
        rlimit raised = files;
        raised.rlim_cur = files.rlim_max == RLIM_INFINITY
                              ? static_cast<rlim_t>(needed)
                              : std::min(files.rlim_max, static_cast<rlim_t>(needed));
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
    }
    const long limit = files.rlim_cur == RLIM_INFINITY ? needed : static_cast<long>(files.rlim_cur);
    const long room = limit - 2L * storeThreads - kFilesBesideConnections;
    return {.openFiles = limit,
            .connections = static_cast<int>(std::clamp<long>(room, 1, wantedConnections))};
}

}  // namespace

struct ServicesServer::Parts {
    ServicesConfig config;
    Limits limits;
    // Before the loops: the connections they hold count themselves out, and log through the
    // router, as they go.
    std::atomic<int> connections = 0;
    std::atomic<bool> stopping = false;
    std::unique_ptr<Router> router;
    std::unique_ptr<WebFiles> web;  // the browser build's files, when served
    std::vector<std::unique_ptr<asio::io_context>> loops;
    // After the loops, so it goes before them: what its own threads still hand over reaches
    // loops that are stopped but there.
    std::unique_ptr<BoardStore> board;
    std::unique_ptr<asio::thread_pool> storeWork;
    std::optional<tcp::acceptor> acceptor;
    std::optional<asio::steady_timer> acceptPause;
    std::vector<std::thread> threads;
    std::size_t nextLoop = 0;
    bool full = false;  // the accepting loop's own: the last connection was turned away
    int port = 0;

    void accept();
    void log(std::string_view method, std::string_view target, const std::string& status,
             const std::string& time) const {
        const std::string shownMethod = method.empty() ? "-" : router->forLog(method);
        const std::string shownTarget = target.empty() ? "-" : router->forLog(target);
        platform::log::line(shownMethod + " " + shownTarget + " " + status + " " + time);
    }
};

namespace {

// One client's connection: requests read one at a time, each answered before the next is read,
// so that pipelined requests are answered in order.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(ServicesServer::Parts& parts, tcp::socket socket) : parts_(parts), stream_(std::move(socket)) {
        ++parts_.connections;
    }
    ~Connection() {
        // A request whose answer never went out (the server stopped during its delay) is logged too.
        if (answering_) parts_.log(method_, target_, status_ == 0 ? "-" : std::to_string(status_), "-");
        --parts_.connections;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void start() {
        beast::error_code ignored;
        stream_.socket().set_option(tcp::no_delay(true), ignored);
        awaitRequest();
    }

private:
    using Request = http::request_parser<http::string_body>;
    using Response = http::response<http::string_body>;

    // Between requests the idle limit applies; from a request's first byte, the request time-out.
    void awaitRequest() {
        if (buffer_.size() > 0) return readRequest();
        stream_.expires_after(parts_.config.idleLimit);
        stream_.async_read_some(buffer_.prepare(kMaxRequestHeadBytes),
                                [self = shared_from_this()](beast::error_code ec, std::size_t bytes) {
                                    if (ec) return;  // idle too long, or the client hung up
                                    self->buffer_.commit(bytes);
                                    self->readRequest();
                                });
    }

    void readRequest() {
        began_ = Clock::now();
        request_.emplace();
        request_->header_limit(static_cast<std::uint32_t>(kMaxRequestHeadBytes));
        request_->body_limit(kMaxBodyBytes);
        stream_.expires_after(parts_.config.requestTimeout);
        http::async_read(stream_, buffer_, *request_,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) { self->read(ec); });
    }

    void read(beast::error_code ec) {
        // Too slow (the stream has closed the connection), gone, or a failed connection.
        const bool refusedByParser =
            ec.category() == http::make_error_code(http::error::bad_method).category();
        if (ec &&
            (!refusedByParser || ec == http::error::end_of_stream || ec == http::error::partial_message))
            return;
        if (ec == http::error::header_limit) {
            // The request line is read before the headers: without a target, it was the line.
            const bool lineRead = !request_->get().target().empty();
            return lineRead ? refuse(431, "request too large\n") : refuse(414, "request line too long\n");
        }
        if (ec == http::error::body_limit) return refuse(413, "request body too large\n");
        if (ec) return refuse(400, "malformed request\n");

        const auto& request = request_->get();
        answering_ = true;
        status_ = 0;
        method_ = std::string(request.method_string());
        target_ = std::string(request.target());
        keepAlive_ = request.keep_alive();
        head_ = request.method() == http::verb::head;
        if (parts_.web && (head_ || request.method() == http::verb::get) && !parts_.router->serves(target_))
            return answer(pageFile(std::string(request[http::field::accept_encoding])));
        if (auto reply = parts_.router->answerAtOnce(method_, target_)) return answer(std::move(*reply));
        if (parts_.router->answerLater(method_, target_, [self = shared_from_this()](Reply reply) {
                asio::post(self->stream_.get_executor(),
                           [self, reply = std::move(reply)]() mutable { self->answer(std::move(reply)); });
            }))
            return;
        asio::post(*parts_.storeWork, [self = shared_from_this()] {
            ServicesServer::Parts& parts = self->parts_;
            // A request that waited too long for a store thread is not begun: its client
            // would have given up on the answer.
            const bool inTime = Clock::now() + kStoreWaitLimit <= self->began_ + parts.config.requestTimeout;
            Reply reply = parts.stopping || !inTime ? Reply{.status = 503, .body = "the board is busy\n"}
                                                    : parts.router->answer(self->method_, self->target_);
            asio::post(self->stream_.get_executor(),
                       [self, reply = std::move(reply)]() mutable { self->answer(std::move(reply)); });
        });
    }

    Reply pageFile(std::string_view acceptEncoding) const {
        const WebFile file = parts_.web->get(target_, acceptEncoding.find("gzip") != std::string_view::npos);
        Reply reply{.status = file.status, .body = *file.body, .contentType = file.contentType};
        reply.headers = {{"Cache-Control", "no-cache"},
                         {"X-Content-Type-Options", "nosniff"},
                         {"Vary", "Accept-Encoding"}};
        if (file.gzip) reply.headers.emplace_back("Content-Encoding", "gzip");
        return reply;
    }

    void answer(Reply reply) {
        status_ = reply.status;
        if (reply.delay.count() == 0) return send(std::move(reply));
        delay_.emplace(stream_.get_executor(), reply.delay);
        delay_->async_wait(
            [self = shared_from_this(), reply = std::move(reply)](beast::error_code ec) mutable {
                if (!ec) self->send(std::move(reply));
            });
    }

    void send(Reply reply) {
        response_.emplace(static_cast<http::status>(reply.status), 11);
        response_->set(http::field::content_type, reply.contentType);
        for (const auto& [name, value] : reply.headers) response_->set(name, value);
        response_->content_length(reply.body.size());
        response_->keep_alive(keepAlive_ && !reply.drop);
        // A dropped answer promises the whole body, sends half of it and hangs up.
        if (reply.drop) reply.body.resize(reply.body.size() / 2);
        if (!head_) response_->body() = std::move(reply.body);
        const int status = reply.status;
        stream_.expires_after(parts_.config.requestTimeout);
        http::async_write(
            stream_, *response_, [self = shared_from_this(), status](beast::error_code ec, std::size_t) {
                self->answering_ = false;
                self->parts_.log(self->method_, self->target_, std::to_string(status), took(self->began_));
                if (ec) return;
                if (self->response_->keep_alive()) return self->awaitRequest();
                self->hangUp();
            });
    }

    // A request the parser refused: the answer, then the connection closed, as what follows
    // cannot be told apart from the rest of the refused request.
    void refuse(int status, std::string text) {
        method_.clear();
        target_.clear();
        keepAlive_ = false;
        head_ = false;
        send(Reply{.status = status, .body = std::move(text)});
    }

    // Whatever the client still sends is read and dropped for a moment, so that the closing
    // connection does not throw the answer away before the client has read it.
    void hangUp() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(kDrainTime);
        drain();
    }
    void drain() {
        buffer_.clear();
        stream_.async_read_some(buffer_.prepare(4096),
                                [self = shared_from_this()](beast::error_code ec, std::size_t bytes) {
                                    self->drained_ += bytes;
                                    if (!ec && self->drained_ < kMostDrainedBytes) self->drain();
                                });
    }

    ServicesServer::Parts& parts_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<Request> request_;
    std::optional<Response> response_;
    std::optional<asio::steady_timer> delay_;
    std::string method_, target_;
    bool keepAlive_ = false, head_ = false;
    bool answering_ = false;  // a request was read and its answer has not gone out
    int status_ = 0;          // its answer's, once known
    Clock::time_point began_{};
    std::size_t drained_ = 0;
};

}  // namespace

void ServicesServer::Parts::accept() {
    asio::io_context& loop = *loops[nextLoop++ % loops.size()];
    acceptor->async_accept(loop, [this](beast::error_code ec, tcp::socket socket) {
        if (stopping || ec == asio::error::operation_aborted) return;
        if (ec) {
            // Out of files, most likely: wait a moment rather than spin on the same refusal.
            platform::log::warning("services: cannot take a connection: " + ec.message());
            acceptPause->expires_after(std::chrono::milliseconds(50));
            acceptPause->async_wait([this](beast::error_code) { accept(); });
            return;
        }
        const bool room = connections < limits.connections;
        if (room != !full) {
            full = !room;
            platform::log::warning(full ? "services: " + std::to_string(limits.connections) +
                                              " connections are open, the most allowed; new ones are closed"
                                        : "services: taking new connections again");
        }
        if (room) {
            const auto executor = socket.get_executor();
            auto connection = std::make_shared<Connection>(*this, std::move(socket));
            asio::post(executor, [connection] { connection->start(); });
        }
        accept();
    });
}

std::unique_ptr<ServicesServer> ServicesServer::start(const ServicesConfig& config, std::string& error) {
    auto parts = std::make_unique<Parts>();
    Parts& p = *parts;
    p.config = config;
    p.board = openBoardStore(config.database, config.readDatabase, error);
    if (!p.board) return nullptr;
    p.router = std::make_unique<Router>(p.config, *p.board);
    if (!p.config.webFolder.empty()) p.web = std::make_unique<WebFiles>(p.config.webFolder);
    if (config.privateCode.empty())
        platform::log::warning("services: no private code is set; every leaderboard write is refused");
    p.limits = raiseOpenFileLimit(config.maxConnections, config.storeThreads);
    if (p.limits.connections < config.maxConnections)
        platform::log::warning("services: the open-file limit allows " +
                               std::to_string(p.limits.connections) + " connections, not " +
                               std::to_string(config.maxConnections));

    const int threads = config.threads > 0
                            ? config.threads
                            : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 0; i < threads; ++i) p.loops.push_back(std::make_unique<asio::io_context>(1));
    p.storeWork = std::make_unique<asio::thread_pool>(static_cast<std::size_t>(config.storeThreads));
    asio::io_context& first = *p.loops.front();
    p.acceptPause.emplace(first);
    beast::error_code ec;
    const asio::ip::address host = asio::ip::make_address(config.host, ec);
    if (!ec) {
        // Without SO_REUSEPORT: a second copy on the same port fails to start instead of taking
        // half of the requests.
        tcp::acceptor& acceptor = p.acceptor.emplace(first);
        const tcp::endpoint where(host, static_cast<unsigned short>(config.port));
        acceptor.open(where.protocol(), ec);
        if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec) acceptor.bind(where, ec);
        if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (!ec) p.port = acceptor.local_endpoint(ec).port();
    }
    if (ec) {
        error = "cannot listen on " + config.host + ":" + std::to_string(config.port) + ": " + ec.message();
        p.storeWork->join();
        return nullptr;
    }
    p.accept();
    for (auto& loop : p.loops)
        p.threads.emplace_back([&loop = *loop] {
            const auto keep = asio::make_work_guard(loop);
            loop.run();
        });
    return std::unique_ptr<ServicesServer>(new ServicesServer(std::move(parts)));
}

ServicesServer::ServicesServer(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

ServicesServer::~ServicesServer() { stop(); }

int ServicesServer::port() const { return parts_->port; }

ServicesServer::Limits ServicesServer::limits() const { return parts_->limits; }

void ServicesServer::stop() {
    if (parts_->stopping.exchange(true)) return;
    // Delayed answers and open connections end with their loops; requests at the store finish
    // their one call to it.
    for (auto& loop : parts_->loops) loop->stop();
    for (std::thread& thread : parts_->threads) thread.join();
    parts_->storeWork->join();
}

}  // namespace services
