/*
 * Runs HTTP GETs through the page's script and hands the results back by polling. A request gets a
 * number that both sides share: get starts it in the page and keeps its callback here, and poll
 * asks the page for each one's status. Finished and refused requests alike go into one answer
 * queue, which poll empties, so nothing is delivered unless poll is called regularly.
 */
#include "platform/web/fetch_http.h"

#include <emscripten.h>

#include <map>
#include <utility>

#include "platform/core/log.h"
#include "platform/net/http_answers.h"
#include "platform/web/page_text.h"

namespace platform {
namespace {

// The page's script runs the request and keeps its answer until it is taken (page.js).
// clang-format off
EM_JS(void, zvFetchStart, (int id, const char* url, int timeoutMillis, int maxBytes), {
    Module.zorvellaPage.fetch.start(id, UTF8ToString(url), timeoutMillis, maxBytes);
});
EM_JS(int, zvFetchStatus, (int id), { return Module.zorvellaPage.fetch.status(id); });
EM_JS(char*, zvFetchBody, (int id), { return Module.zorvellaPage.newText(Module.zorvellaPage.fetch.answer(id).body); });
EM_JS(char*, zvFetchError, (int id), { return Module.zorvellaPage.newText(Module.zorvellaPage.fetch.answer(id).error); });
EM_JS(void, zvFetchForget, (int id), { Module.zorvellaPage.fetch.forget(id); });
// clang-format on

constexpr int kRunning = -1;

class FetchHttpClient final : public HttpClient {
public:
    FetchHttpClient(const HttpLimits& limits, const std::vector<std::string>& secrets)
        : limits_(limits), masked_(secrets) {}

    ~FetchHttpClient() override {
        // Requests still running are dropped in the page too; their callbacks are not run from
        // here.
        for (const auto& [id, request] : running_) zvFetchForget(static_cast<int>(id));
    }

    RequestId get(const std::string& url, Done done) override {
        // A refused address uses up a number as well: if the first get is refused it holds 1, and
        // the page first hears of 2.
        const RequestId id = ++lastId_;
        if (!isWebAddress(url)) {
            HttpResponse refused;
            refused.error = "refused: only well-formed http and https addresses are fetched";
            log::line("http: GET " + masked_(url) + ": " + refused.error);
            answers_.add(id, std::move(done), std::move(refused));
            return id;
        }
        zvFetchStart(static_cast<int>(id), url.c_str(), static_cast<int>(limits_.totalTimeout.count()),
                     static_cast<int>(limits_.maxBodyBytes));
        running_.emplace(id, Request{url, std::move(done)});
        return id;
    }

    void cancel(RequestId id) override {
        // The page is told only of requests it still holds; a refused or finished one can only be
        // waiting in the queue.
        if (running_.erase(id) > 0) zvFetchForget(static_cast<int>(id));
        answers_.cancel(id);
    }

    void poll() override {
        for (auto it = running_.begin(); it != running_.end();) {
            const int js = static_cast<int>(it->first);
            const int status = zvFetchStatus(js);
            if (status == kRunning) {
                ++it;
                continue;
            }
            HttpResponse response;
            response.status = status;
            response.body = takePageText(zvFetchBody(js));
            response.error = masked_(takePageText(zvFetchError(js)));
            // Success rests on the error text alone, not on the status number.
            response.ok = response.error.empty();
            // Only after body and error are copied, since both are read from the answer the page
            // keeps under this number.
            zvFetchForget(js);
            if (!response.ok) log::line("http: GET " + masked_(it->second.url) + ": " + response.error);
            answers_.add(it->first, std::move(it->second.done), std::move(response));
            it = running_.erase(it);
        }
        // Runs after the loop, so a callback that calls get or cancel cannot upset the iteration
        // over running_.
        answers_.deliver();
    }

private:
    struct Request {
        std::string url;
        Done done;
    };

    HttpLimits limits_;
    SecretMask masked_;
    RequestId lastId_ = 0;
    std::map<RequestId, Request> running_;
    AnswerQueue answers_;
};

}  // namespace

std::unique_ptr<HttpClient> makeFetchHttpClient(const HttpLimits& limits, std::vector<std::string> secrets) {
    return std::make_unique<FetchHttpClient>(limits, secrets);
}

}  // namespace platform
