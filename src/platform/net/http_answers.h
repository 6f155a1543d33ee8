#pragma once
// What every HTTP client of the engine shares: the answers waiting for the engine's poll, and
// the masking of secrets in its log lines.
#include <string>
#include <vector>

#include "platform/net/http.h"

namespace platform {

// Answers handed to their callers in the order they arrived. Answers added while callbacks
// run (a callback may ask again) wait for the next delivery; a callback may also cancel one
// of the answers still to be handed.
class AnswerQueue {
public:
    void add(HttpClient::RequestId id, HttpClient::Done done, HttpResponse response);
    void cancel(HttpClient::RequestId id);
    void deliver();

private:
    struct Answer {
        HttpClient::RequestId id;
        HttpClient::Done done;
        HttpResponse response;
    };
    std::vector<Answer> ready_;
    std::vector<Answer> delivering_;
};

// Fit for a log line: every secret, as it is and as it appears escaped in a URL, shown as
// ***, and no control character that could start a line of its own.
class SecretMask {
public:
    explicit SecretMask(const std::vector<std::string>& secrets);
    std::string operator()(std::string text) const;

private:
    std::vector<std::string> secrets_;
};

}  // namespace platform
