/*
 * Holds finished HTTP answers until deliver() runs their callbacks, and masks secrets in log text.
 * Callbacks may use the queue while it delivers: add() fills ready_, which is emptied into
 * delivering_ beforehand, and cancel() looks in both.
 */
#include "platform/net/http_answers.h"

#include <utility>

namespace platform {
namespace {

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    // The search resumes behind the inserted text, so a secret of "*" cannot match its own mask
    // forever. what must not be empty.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

void AnswerQueue::add(HttpClient::RequestId id, HttpClient::Done done, HttpResponse response) {
    ready_.push_back({id, std::move(done), std::move(response)});
}

void AnswerQueue::cancel(HttpClient::RequestId id) {
    std::erase_if(ready_, [id](const Answer& a) { return a.id == id; });
    // Emptied rather than erased, as deliver() may be walking this list by index.
    for (Answer& a : delivering_)
        if (a.id == id) a.done = nullptr;
}

void AnswerQueue::deliver() {
    delivering_ = std::move(ready_);
    ready_.clear();
    for (std::size_t i = 0; i < delivering_.size(); ++i) {
        // Moved out first, so a callback that cancels its own id does not destroy the function
        // being run.
        HttpClient::Done done = std::move(delivering_[i].done);
        if (done) done(delivering_[i].response);
    }
    delivering_.clear();
}

SecretMask::SecretMask(const std::vector<std::string>& secrets) {
    for (const std::string& secret : secrets) {
        if (secret.empty()) continue;
        const std::string escaped = escapeUrlPart(secret);
        // The escaped form goes first: for the secret "%", masking the raw form first would turn
        // "%25" into "***25".
        if (escaped != secret) secrets_.push_back(escaped);
        secrets_.push_back(secret);
    }
}

std::string SecretMask::operator()(std::string text) const {
    for (const std::string& secret : secrets_) replaceAll(text, secret, "***");
    for (char& c : text)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) c = '?';
    return text;
}

}  // namespace platform
