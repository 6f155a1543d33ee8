#pragma once
// An HTTP client whose answers a test writes: by the start of the address, answered at the next
// poll, or held until the test lets them go. It must outlive the services' users it answers.
#include <string>
#include <utility>
#include <vector>

#include "platform/net/http.h"

class ScriptedHttp final : public platform::HttpClient {
public:
    ScriptedHttp() = default;
    ScriptedHttp(const ScriptedHttp&) = delete;
    ScriptedHttp& operator=(const ScriptedHttp&) = delete;

    static platform::HttpResponse ok(std::string body) { return {true, 200, std::move(body), {}}; }
    static platform::HttpResponse failed(std::string error) { return {false, 0, {}, std::move(error)}; }

    void answer(const std::string& urlStart, platform::HttpResponse response) {
        answers_.emplace_back(urlStart, std::move(response));
    }
    // Requests to addresses with this start stay unanswered until release().
    void hold(const std::string& urlStart) { held_.push_back(urlStart); }
    void release() { held_.clear(); }

    // Every address asked for, in order.
    std::vector<std::string> requested;
    bool wasAsked(const std::string& urlStart) const {
        for (const std::string& url : requested)
            if (url.starts_with(urlStart)) return true;
        return false;
    }

    RequestId get(const std::string& url, Done done) override {
        requested.push_back(url);
        pending_.push_back({++lastId_, url, std::move(done)});
        return lastId_;
    }
    void cancel(RequestId id) override {
        std::erase_if(pending_, [id](const Pending& p) { return p.id == id; });
    }
    void poll() override {
        std::vector<Pending> due;
        std::erase_if(pending_, [&](Pending& p) {
            if (startsWithAny(p.url, held_)) return false;
            due.push_back(std::move(p));
            return true;
        });
        for (Pending& p : due) p.done(responseFor(p.url));
    }

private:
    struct Pending {
        RequestId id;
        std::string url;
        Done done;
    };
    static bool startsWithAny(const std::string& url, const std::vector<std::string>& starts) {
        for (const std::string& start : starts)
            if (url.starts_with(start)) return true;
        return false;
    }
    platform::HttpResponse responseFor(const std::string& url) const {
        for (const auto& [start, response] : answers_)
            if (url.starts_with(start)) return response;
        return failed("connection refused");
    }

    std::vector<std::pair<std::string, platform::HttpResponse>> answers_;
    std::vector<std::string> held_;
    std::vector<Pending> pending_;
    RequestId lastId_ = 0;
};
