#pragma once
// Opening an outside address (a web page, the store's page of the game) in the system's
// browser or store app.
#include <memory>
#include <string>

namespace platform {

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // False when the system could not open it; only http and https addresses are opened.
    virtual bool open(const std::string& url) = 0;
};

// Opens nothing: logs each web address and appends it to <dataDir>/opened-links.txt (when
// dataDir is not empty), for runs with nobody at the screen.
std::unique_ptr<LinkOpener> makeRecordedLinks(const std::string& dataDir);

}  // namespace platform
