/*
 * Keeps a board and one looked-up entry up to date from a remote service, by way of asynchronous
 * GETs. Every call goes through request(), which remembers the ids still open so that the
 * destructor can cancel them. Answers replace the stored state and set a loaded flag, on failure
 * too, so a caller that waits for the flag does not wait forever. created() has to run before any
 * request, as it supplies the HTTP client and the settings.
 */
#include "platform/net/leaderboard_client.h"

#include <algorithm>

#include "platform/core/services.h"
#include "platform/core/settings.h"

namespace platform {

// The callbacks hold this, so none may run after the object is gone. http_ is null when created()
// never ran, and then nothing can be outstanding.
LeaderboardClient::~LeaderboardClient() {
    if (http_ == nullptr) return;
    for (const HttpClient::RequestId id : outstanding_) http_->cancel(id);
}

void LeaderboardClient::created() {
    http_ = services().http;
    const Settings& settings = *services().settings;
    baseUrl_ = settings.get("leaderboardUrl");
    publicCode_ = settings.get("leaderboardPublicCode");
    privateCode_ = settings.get("leaderboardPrivateCode");
}

// "A/B|C" becomes "ABC". A "|" in a name would shift the fields of its line when the board is
// parsed, because that is where fields are split.
std::string LeaderboardClient::boardName(std::string name) {
    std::erase_if(name, [](char c) { return c == '/' || c == '|'; });
    return name;
}

// path brings its own leading slash: code "c" and "/pipe" give the base address followed by
// "/c/pipe".
std::string LeaderboardClient::address(const std::string& code, const std::string& path) const {
    return baseUrl_ + "/" + code + path;
}

void LeaderboardClient::request(const std::string& url, HttpClient::Done done) {
    // The id is known only once get() returns, and done never runs inside get().
    auto id = std::make_shared<HttpClient::RequestId>(0);
    *id = http_->get(url, [this, id, done = std::move(done)](const HttpResponse& response) {
        // Removed before done runs, because done may start another request, and the list should
        // then hold only those still open.
        std::erase(outstanding_, *id);
        done(response);
    });
    outstanding_.push_back(*id);
}

void LeaderboardClient::takeBoard(const HttpResponse& response) {
    // An error's text is no board.
    board_ = response.ok ? parseBoard(response.body) : std::vector<LeaderboardEntry>{};
    boardLoaded_ = true;
}

// The old entries stay readable until the answer arrives; only the flag tells that they are out of
// date.
void LeaderboardClient::fetchBoard() {
    boardLoaded_ = false;
    request(address(publicCode_, "/pipe"), [this](const HttpResponse& response) { takeBoard(response); });
}

void LeaderboardClient::lookUp(const std::string& name) {
    lookedUp_ = {};
    lookUpLoaded_ = false;
    const unsigned generation = ++lookUpGeneration_;
    request(address(publicCode_, "/pipe-get/" + escapeUrlPart(name)),
            [this, generation](const HttpResponse& response) {
                // If a second lookup raises the counter from 4 to 5, the answer carrying 4 stops
                // here and leaves both the entry and the flag to the newer one.
                if (generation != lookUpGeneration_) return;
                if (!response.ok) {
                    lookedUp_.error = true;
                } else if (!response.body.empty()) {
                    // One entry is asked for: anything after its line is not read.
                    const std::string_view text(response.body);
                    lookedUp_ = parseEntry(text.substr(0, text.find('\n')));
                }
                lookUpLoaded_ = true;
            });
}

// Runs three requests in a chain, each started by the answer to the one before: delete, add, look
// up. Starting them together would leave their order at the service open.
void LeaderboardClient::submit(const std::string& name, int score) {
    boardLoaded_ = false;
    lookUpLoaded_ = false;
    // Makes a lookup already under way stale, so it cannot set the loaded flag with the old score
    // while the chain runs.
    ++lookUpGeneration_;
    const std::string clean = boardName(name);
    const std::string escaped = escapeUrlPart(clean);
    request(address(privateCode_, "/delete/" + escaped),
            [this, clean, escaped, score](const HttpResponse& gone) {
                if (!gone.ok) {
                    // The old entry may still stand: no new one is added beside it.
                    takeBoard(gone);
                    lookUp(clean);
                    return;
                }
                // The lookup follows even when the add fails, so lookUpLoaded_ becomes true again
                // in the end.
                request(address(privateCode_, "/add-pipe/" + escaped + "/" + std::to_string(score)),
                        [this, clean](const HttpResponse& added) {
                            takeBoard(added);
                            lookUp(clean);
                        });
            });
}

}  // namespace platform
