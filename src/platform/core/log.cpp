#include "platform/core/log.h"

#include <cstdio>
#include <mutex>

namespace platform::log {
namespace {
std::mutex guard;
std::FILE* file = nullptr;
bool echo = true;
std::string* captured = nullptr;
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
    file = nullptr;
}

void setEcho(bool toStderr) {
    std::lock_guard lock(guard);
    echo = toStderr;
}

void line(std::string_view text) {
    std::lock_guard lock(guard);
    if (echo) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    if (file != nullptr) {
        std::fprintf(file, "%.*s\n", static_cast<int>(text.size()), text.data());
        std::fflush(file);
    }
    if (captured != nullptr) {
        captured->append(text);
        captured->push_back('\n');
    }
}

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
