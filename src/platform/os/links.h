#pragma once
// Opening an outside address (a web page, the store's page of the game) in the system's
// browser or store app.
#include <string>

namespace platform {

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // False when the system could not open it; only http and https addresses are opened.
    virtual bool open(const std::string& url) = 0;
};

}  // namespace platform
