/*
 * Sends each log line to up to three places: stderr, an appended file and an in-memory string that
 * Capture reads. The three public entry points funnel into write, which decides by level where a
 * line goes. Switches and destinations are shared by the whole process, so write and the setters
 * take one mutex.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <mutex>

namespace platform::log {
namespace {
std::mutex guard;
std::FILE* file = nullptr;
bool echo = true;
bool verbose = false;
bool debugLines = false;
std::string* captured = nullptr;

enum class Level { Debug, Line, Warning };

void write(std::string_view text, Level level) {
    std::lock_guard lock(guard);
    // This test comes before every destination, so a dropped debug line is missing from a capture
    // too.
    if (level == Level::Debug && !debugLines) return;
    const bool isWarning = level == Level::Warning;
    const char* prefix = isWarning ? "warning: " : level == Level::Debug ? "debug: " : "";
    // Turning echo off silences warnings as well; other levels need both echo and verbose.
    if (echo && (isWarning || verbose))
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    if (file != nullptr) {
        std::fprintf(file, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
        // Flushed per line, so lines already written survive a crash of the process.
        std::fflush(file);
    }
    // Captured text carries no prefix: a warning "x" is stored as "x" and a newline.
    if (captured != nullptr) {
        captured->append(text);
        captured->push_back('\n');
    }
}
}  // namespace

void openFile(const std::string& path) {
    std::lock_guard lock(guard);
    if (file != nullptr) std::fclose(file);
    file = std::fopen(path.c_str(), "a");
    if (file == nullptr) std::fprintf(stderr, "log: cannot open %s, logging to stderr only\n", path.c_str());
}

void closeFile() {
    std::lock_guard lock(guard);
    if (file != nullptr) std::fclose(file);
    // The null tells write to skip the file; a closed stream must not be written to.
    file = nullptr;
}

void setEcho(bool toStderr) {
    std::lock_guard lock(guard);
    echo = toStderr;
}

void setVerbose(bool on) {
    std::lock_guard lock(guard);
    verbose = on;
}

void setDebug(bool on) {
    std::lock_guard lock(guard);
    debugLines = on;
}

void line(std::string_view text) { write(text, Level::Line); }

void warning(std::string_view text) { write(text, Level::Warning); }

void debug(std::string_view text) { write(text, Level::Debug); }

Capture::Capture() {
    std::lock_guard lock(guard);
    delete captured;
    captured = new std::string();
}

Capture::~Capture() {
    std::lock_guard lock(guard);
    delete captured;
    captured = nullptr;
}

const std::string& Capture::text() const { return *captured; }

bool Capture::contains(std::string_view needle) const { return captured->find(needle) != std::string::npos; }

}  // namespace platform::log
