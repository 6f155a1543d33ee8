/*
 * Fetches URLs side by side on one libcurl multi handle: get() starts a transfer, and each poll()
 * moves the transfers on, then hands out answers. A Transfer lives in running_ from get() until it
 * finishes or is cancelled. Its outcome then goes through answers_, the queue that refusals and
 * start failures use too, so callbacks are run by poll() and not by get(). Nothing here locks, so
 * a client belongs to one thread, and its transfers advance only while poll() keeps being called.
 */
#include "platform/net/curl_http.h"

#include <curl/curl.h>

#include <map>
#include <mutex>
#include <utility>

#include "platform/core/log.h"
#include "platform/net/http_answers.h"

namespace platform {
namespace {

void initialiseCurlOnce() {
    // libcurl's global set-up belongs to the whole process; call_once keeps a second client, even
    // one made on another thread, from repeating it.
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        if ((info->features & CURL_VERSION_ASYNCHDNS) == 0)
            log::warning("http: this libcurl looks names up synchronously; a slow lookup can hold a frame");
    });
}

// A URL that curl itself accepts, with an http or https scheme.
bool isFetchable(const std::string& url) {
    if (!isWebAddress(url)) return false;
    CURLU* parsed = curl_url();
    const bool ok = parsed != nullptr && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    // Cleaning up null does nothing, so a failed curl_url() needs no branch of its own.
    curl_url_cleanup(parsed);
    return ok;
}

class CurlHttpClient final : public HttpClient {
public:
    CurlHttpClient(const HttpLimits& limits, const std::vector<std::string>& secrets)
        : limits_(limits), masked_(secrets) {
        initialiseCurlOnce();
        multi_ = curl_multi_init();
    }

    ~CurlHttpClient() override {
        // Easy handles have to leave the multi handle before it is cleaned up. Callbacks still
        // waiting, here or in answers_, are dropped without being run.
        for (auto& [id, transfer] : running_) detach(*transfer);
        curl_multi_cleanup(multi_);
    }

    RequestId get(const std::string& url, Done done) override {
        // Counted up before use, so the first id is 1. A request that fails below still uses one
        // up, as its answer is queued under it.
        const RequestId id = ++lastId_;
        if (!isFetchable(url)) {
            fail(id, std::move(done), url, "refused: only well-formed http and https addresses are fetched");
            return id;
        }
        auto transfer = std::make_unique<Transfer>();
        transfer->id = id;
        transfer->done = std::move(done);
        transfer->url = url;
        transfer->easy = curl_easy_init();
        if (transfer->easy == nullptr) {
            // done has already moved into the transfer, so it is taken back from there.
            fail(id, std::move(transfer->done), url, "the HTTP library could not start a request");
            return id;
        }
        configure(*transfer);
        if (curl_multi_add_handle(multi_, transfer->easy) != CURLM_OK) {
            // Not yet part of multi_, so the handle is only cleaned up, not detached.
            curl_easy_cleanup(transfer->easy);
            fail(id, std::move(transfer->done), url, "the HTTP library could not start a request");
            return id;
        }
        // Only the pointer moves into the map; the Transfer keeps the address that configure()
        // gave to curl.
        running_.emplace(id, std::move(transfer));
        return id;
    }

    // Covers both places a request can be: still in running_, or finished with its answer in the
    // queue. Detaching comes before erasing, since erasing destroys the Transfer that curl points
    // into.
    void cancel(RequestId id) override {
        if (auto it = running_.find(id); it != running_.end()) {
            detach(*it->second);
            running_.erase(it);
        }
        answers_.cancel(id);
    }

    void poll() override {
        // The queue is delivered even when nothing is running, because refused requests wait there
        // without ever having had a transfer.
        if (!running_.empty()) collectFinished();
        answers_.deliver();
    }

private:
    struct Transfer {
        RequestId id = 0;
        Done done;
        std::string url;
        CURL* easy = nullptr;
        std::string body;
        // A copy of the limit, since the static receive() sees the Transfer but not the client.
        std::size_t maxBodyBytes = 0;
        bool tooLarge = false;
        // Starts zeroed, so an empty string tells answerOf() that curl wrote no message.
        char error[CURL_ERROR_SIZE] = {};
    };

    // Called by curl for each piece of the body. A piece that would pass the cap is dropped whole:
    // with a cap of 262144 and 262000 bytes held, 144 more are taken but 145 end the transfer.
    static std::size_t receive(char* data, std::size_t size, std::size_t count, void* user) {
        auto& transfer = *static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        if (transfer.body.size() + bytes > transfer.maxBodyBytes) {
            transfer.tooLarge = true;
            return 0;  // curl ends the transfer with a write error
        }
        transfer.body.append(data, bytes);
        return bytes;
    }

    void configure(Transfer& t) const {
        t.maxBodyBytes = limits_.maxBodyBytes;
        CURL* e = t.easy;
        curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connectTimeout.count()));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.totalTimeout.count()));
        // Lets curl give up early when the server announces too large a size; receive() counts
        // what really arrives, for answers that announce none.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBodyBytes));
        // Keeps curl from using signals for its time-outs, as those would act on the whole
        // process.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Zorvella");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlHttpClient::receive);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    }

    void detach(Transfer& t) const {
        curl_multi_remove_handle(multi_, t.easy);
        curl_easy_cleanup(t.easy);
    }

    void collectFinished() {
        int stillRunning = 0;
        curl_multi_perform(multi_, &stillRunning);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            char* owner = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
            auto* finished = reinterpret_cast<Transfer*>(owner);
            auto it = running_.find(finished->id);
            // The order matters: the answer is read from the easy handle before detach() frees it,
            // the message is not touched after the handle is removed, and the Transfer is erased
            // last because finished points to it.
            HttpResponse response = answerOf(*finished, message->data.result);
            if (!response.ok) log::line("http: GET " + masked_(finished->url) + ": " + response.error);
            answers_.add(finished->id, std::move(finished->done), std::move(response));
            detach(*finished);
            running_.erase(it);
        }
    }

    HttpResponse answerOf(Transfer& t, CURLcode result) const {
        HttpResponse response;
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
        // Tested first, because a transfer stopped by receive() reaches here as a plain write
        // error, which would hide the real reason.
        if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            response.error = "the answer is larger than " + std::to_string(limits_.maxBodyBytes) + " bytes";
        } else if (result == CURLE_OPERATION_TIMEDOUT) {
            response.error = "timed out (" + masked_(t.error) + ")";
        } else if (result != CURLE_OK) {
            response.error = masked_(t.error[0] != '\0' ? t.error : curl_easy_strerror(result));
        } else if (status >= 300 && status < 400) {
            response.error = "status " + std::to_string(status) + ": redirects are not followed";
        } else if (status < 200 || status >= 300) {
            response.error = "status " + std::to_string(status);
        } else {
            response.ok = true;
        }
        // A transfer that broke off has no trustworthy text; an error status keeps its own.
        if (result == CURLE_OK) response.body = std::move(t.body);
        return response;
    }

    // Queues the failure instead of calling done, so the caller has its id before the callback
    // runs.
    void fail(RequestId id, Done done, const std::string& url, const std::string& why) {
        HttpResponse response;
        response.error = why;
        log::line("http: GET " + masked_(url) + ": " + why);
        answers_.add(id, std::move(done), std::move(response));
    }

    HttpLimits limits_;
    SecretMask masked_;
    CURLM* multi_ = nullptr;
    RequestId lastId_ = 0;
    std::map<RequestId, std::unique_ptr<Transfer>> running_;
    AnswerQueue answers_;
};

}  // namespace

std::unique_ptr<HttpClient> makeCurlHttpClient(const HttpLimits& limits, std::vector<std::string> secrets) {
    return std::make_unique<CurlHttpClient>(limits, secrets);
}

}  // namespace platform
