#include "server.h"

#include <httplib.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include "board_store.h"
#include "platform/core/log.h"
#include "router.h"
#include "web_files.h"

namespace services {
namespace {

std::size_t headBytes(const httplib::Request& req) {
    std::size_t bytes = req.method.size() + req.target.size() + req.version.size() + 4;
    for (const auto& [key, value] : req.headers) bytes += key.size() + value.size() + 4;
    return bytes;
}

}  // namespace

struct ServicesServer::Parts {
    ServicesConfig config;
    std::unique_ptr<BoardStore> board;
    std::unique_ptr<Router> router;
    std::unique_ptr<WebFiles> web;
    httplib::Server http;
    std::thread loop;
    int port = 0;
    std::mutex guard;
    std::condition_variable wake;
    bool stopping = false;

    // A delay ends early when the server stops, so that stopping never waits for it.
    void wait(std::chrono::milliseconds delay) {
        std::unique_lock lock(guard);
        wake.wait_for(lock, delay, [this] { return stopping; });
    }

    void serve(const httplib::Request& req, httplib::Response& res) {
        if (web && (req.method == "GET" || req.method == "HEAD") && !router->serves(req.target) &&
            headBytes(req) <= kMaxRequestHeadBytes)
            return servePage(req, res);
        Reply reply = headBytes(req) > kMaxRequestHeadBytes
                          ? Reply{.status = 431, .body = "request too large\n"}
                          : router->answer(req.method, req.target);
        if (reply.delay.count() > 0) wait(reply.delay);
        res.status = reply.status;
        if (!reply.drop) {
            res.set_content(reply.body, "text/plain; charset=utf-8");
            return;
        }
        // Promise the whole answer, send half of it and hang up.
        const std::size_t length = reply.body.size();
        res.set_content_provider(
            length, "text/plain; charset=utf-8",
            [body = std::move(reply.body)](std::size_t, std::size_t, httplib::DataSink& sink) {
                sink.write(body.data(), body.size() / 2);
                return false;
            });
    }

    void servePage(const httplib::Request& req, httplib::Response& res) {
        const std::string encodings = req.get_header_value("Accept-Encoding");
        const WebFile file = web->get(req.target, encodings.find("gzip") != std::string::npos);
        res.status = file.status;
        res.set_header("Cache-Control", "no-cache");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Vary", "Accept-Encoding");
        if (file.gzip) res.set_header("Content-Encoding", "gzip");
        // The body is shared with the next request for the same file: sent as it is, not copied.
        res.set_content_provider(
            file.body->size(), file.contentType,
            [body = file.body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                sink.write(body->data() + offset, length);
                return true;
            });
    }
};

namespace {
// When each request began, for its log line; set before routing, taken by the logger on
// the same thread. Requests the parser refuses never set it.
thread_local std::optional<std::chrono::steady_clock::time_point> requestBegan;
}  // namespace

std::unique_ptr<ServicesServer> ServicesServer::start(const ServicesConfig& config, std::string& error) {
    auto parts = std::make_unique<Parts>();
    parts->config = config;
    parts->board = openBoardStore(config.database, error);
    if (!parts->board) return nullptr;
    parts->router = std::make_unique<Router>(parts->config, *parts->board);
    if (!config.webFolder.empty()) parts->web = std::make_unique<WebFiles>(config.webFolder);
    if (config.privateCode.empty())
        platform::log::warning("services: no private code is set; every leaderboard write is refused");

    Parts& p = *parts;
    httplib::Server& http = p.http;
    const int threads = config.threads;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    // The library's default also shares the port (SO_REUSEPORT), which would let a second
    // copy take half of the requests instead of failing to start.
    http.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Head and body go out as separate writes; without this each answer waits for a delayed ACK.
    http.set_tcp_nodelay(true);
    http.set_payload_max_length(kMaxBodyBytes);
    http.set_read_timeout(2, 0);
    http.set_write_timeout(2, 0);
    http.set_keep_alive_timeout(2);
    http.set_keep_alive_max_count(1000);
    http.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestBegan = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    const auto serve = [&p](const httplib::Request& req, httplib::Response& res) { p.serve(req, res); };
    // Any path at all, line breaks included, reaches the router.
    const std::string anything = "[\\s\\S]*";
    http.Get(anything, serve);
    http.Post(anything, serve);
    http.Put(anything, serve);
    http.Patch(anything, serve);
    http.Delete(anything, serve);
    http.Options(anything, serve);
    http.set_logger([&p](const httplib::Request& req, const httplib::Response& res) {
        char took[32] = "-";
        if (requestBegan) {
            const std::chrono::duration<double, std::milli> ms =
                std::chrono::steady_clock::now() - *requestBegan;
            std::snprintf(took, sizeof took, "%.2f ms", ms.count());
        }
        requestBegan.reset();
        const std::string method = req.method.empty() ? "-" : p.router->forLog(req.method);
        const std::string target = req.target.empty() ? "-" : p.router->forLog(req.target);
        platform::log::line(method + " " + target + " " + std::to_string(res.status) + " " + took);
    });

    p.port = config.port == 0 ? http.bind_to_any_port(config.host)
                              : (http.bind_to_port(config.host, config.port) ? config.port : -1);
    if (p.port <= 0) {
        error = "cannot listen on " + config.host + ":" + std::to_string(config.port);
        return nullptr;
    }
    p.loop = std::thread([&http] { http.listen_after_bind(); });
    // stop() does nothing to a loop that has not begun yet.
    while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::unique_ptr<ServicesServer>(new ServicesServer(std::move(parts)));
}

ServicesServer::ServicesServer(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

ServicesServer::~ServicesServer() { stop(); }

int ServicesServer::port() const { return parts_->port; }

void ServicesServer::stop() {
    {
        std::lock_guard lock(parts_->guard);
        if (parts_->stopping) return;
        parts_->stopping = true;
    }
    parts_->wake.notify_all();
    parts_->http.stop();
    parts_->loop.join();
}

}  // namespace services
