#pragma once
// The client of the hosted leaderboard service: fetch the board, look a name up, submit a
// score, and the board as a list. Requests go to the "leaderboardUrl" setting followed by a
// code ("leaderboardPublicCode" to read, "leaderboardPrivateCode" to write) and the path.
// Answers arrive on the game thread; a request still out when the object goes is cancelled.
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/net/http.h"
#include "platform/net/leaderboard_lines.h"

namespace platform {

class LeaderboardClient : public Behaviour {
public:
    ~LeaderboardClient() override;

    void created() override;

    // The raw board becomes the answer's text; a failed fetch leaves it empty.
    void fetchBoard();
    // Forgets the looked-up entry, then fills it from the answer (error set when the request
    // failed) and marks the lookup loaded.
    void lookUp(const std::string& name);
    // Replaces the name's entry (without any "/" or "|") by one with this score; the add's
    // answer becomes the raw board, and the name is looked up again after it.
    void submit(const std::string& name, int score);

    // The raw board parsed, highest score first; parsed once per answer.
    const std::vector<LeaderboardEntry>& board() const { return board_; }
    bool boardLoaded() const { return boardLoaded_; }
    const LeaderboardEntry& lookedUp() const { return lookedUp_; }
    bool lookUpLoaded() const { return lookUpLoaded_; }
    const std::string& publicCode() const { return publicCode_; }
    const std::string& privateCode() const { return privateCode_; }

    // "name" as the service keeps it.
    static std::string boardName(std::string name);

private:
    std::string address(const std::string& code, const std::string& path) const;
    void request(const std::string& url, HttpClient::Done done);
    void takeBoard(const HttpResponse& response);

    HttpClient* http_ = nullptr;
    std::string baseUrl_, publicCode_, privateCode_;
    std::vector<HttpClient::RequestId> outstanding_;
    std::vector<LeaderboardEntry> board_;
    bool boardLoaded_ = false;
    LeaderboardEntry lookedUp_;
    bool lookUpLoaded_ = false;
    // Each lookup or submission supersedes the one before: a late answer of an older one is dropped.
    unsigned lookUpGeneration_ = 0;
};

}  // namespace platform
