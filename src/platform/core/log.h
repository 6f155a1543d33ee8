#pragma once
// Plain log lines to a log file in the data folder and, for warnings (or every line when
// verbose), to stderr. Debug lines, the developer's and those written every frame, are dropped
// unless debug lines are asked for.
#include <string>
#include <string_view>

namespace platform::log {

// Every line also goes to this file (appended), once set.
void openFile(const std::string& path);
void closeFile();
// Tests silence stderr; the capture keeps the lines for assertions.
void setEcho(bool toStderr);
// With verbose, the ordinary lines reach stderr too (the player's --verbose).
void setVerbose(bool verbose);
// With debug, the debug lines are written too (the developer's --debug).
void setDebug(bool debug);
// An ordinary line: what happened, for the log file.
void line(std::string_view text);
// Something the player or the developer should know about: a fault, a fallback, lost data.
void warning(std::string_view text);
// A line only the developer reads: written with "debug: " before it, and only with debug on.
void debug(std::string_view text);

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
