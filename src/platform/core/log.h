#pragma once
// Plain log lines to stderr and to a log file in the data folder.
#include <string>
#include <string_view>

namespace platform::log {

// Lines go to stderr and, once set, also to this file (appended).
void openFile(const std::string& path);
void closeFile();
// Tests silence stderr; the capture keeps the lines for assertions.
void setEcho(bool toStderr);
void line(std::string_view text);

// Keeps every line written while it lives, for tests.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::string& text() const;
    bool contains(std::string_view needle) const;
};

}  // namespace platform::log
