/*
 * Serves fixed test answers over HTTP from a background thread for as long as the object lives.
 * The constructor registers the handlers, binds the port and returns only once the loop runs, so a
 * test can send requests at once. Handlers run on the server's threads and share a request counter
 * with the test. Destruction raises a flag that cuts a slow answer short, then stops the loop and
 * joins the thread.
 */
#pragma once
// A tiny HTTP server on a free loopback port, answering the shapes a client must survive.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class HttpTestServer {
public:
    HttpTestServer() {
        server_.Get("/ok",
                    [this](const httplib::Request&, httplib::Response& res) { answer(res, 200, "fine"); });
        server_.Get("/missing",
                    [this](const httplib::Request&, httplib::Response& res) { answer(res, 404, "no"); });
        server_.Get("/unavailable",
                    [this](const httplib::Request&, httplib::Response& res) { answer(res, 503, "busy"); });
        // A client that follows the redirect adds two to requests, one here and one in /ok; a
        // client that doesn't adds one.
        server_.Get("/moved", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.set_redirect("/ok");
        });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            // Waits about 3 seconds (300 x 10 ms), checking the flag at each step so that teardown
            // need not sit out the rest.
            for (int i = 0; i < 300 && !stopping_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
        // Promises ten bytes, sends four and hangs up.
        server_.Get("/dropped", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.set_content_provider(10, "text/plain", [](std::size_t, std::size_t, httplib::DataSink& sink) {
                sink.write("half", 4);
                return false;
            });
        });
        server_.Get("/big", [this](const httplib::Request&, httplib::Response& res) {
            answer(res, 200, std::string(bigBytes, 'x'));
        });
        // No length announced, so only the running count can stop it.
        server_.Get("/big-chunked", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.set_chunked_content_provider("text/plain",
                                             [this](std::size_t offset, httplib::DataSink& sink) {
                                                 const std::string piece(1024, 'y');
                                                 // offset is the number of bytes sent so far. With
                                                 // 65536 the pieces start at 0, 1024 and so on up to
                                                 // 64512, and the call at 65536 ends the body. Other
                                                 // sizes round up to whole pieces: 1500 sends 2048.
                                                 if (offset < bigBytes)
                                                     sink.write(piece.data(), piece.size());
                                                 else
                                                     sink.done();
                                                 return true;
                                             });
        });
        // Bound and listening from here on: connections wait in the backlog until the loop runs.
        port = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() does nothing to a loop that has not begun yet.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HttpTestServer() {
        // Must come before the join, which waits for running handlers too.
        stopping_ = true;
        server_.stop();
        thread_.join();
    }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    int port = 0;
    // Not atomic and read while a request is handled, so change it only before asking for a big
    // body.
    std::size_t bigBytes = 64 * 1024;
    std::atomic<int> requests = 0;

private:
    void answer(httplib::Response& res, int status, const std::string& body) {
        // Counted before the answer is filled in, so a client holding the response already finds
        // it included.
        ++requests;
        res.status = status;
        res.set_content(body, "text/plain");
    }

    httplib::Server server_;
    std::thread thread_;
    std::atomic<bool> stopping_ = false;
};
