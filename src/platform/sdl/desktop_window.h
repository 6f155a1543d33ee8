#pragma once
// The desktop window: SDL window and renderer, and its events turned into input,
// pause (focus lost, minimised, going to the background) and quit.
#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

namespace platform {

class Canvas;
class Input;

class DesktopWindow {
public:
    // Null (and error set) when no window can be opened.
    static std::unique_ptr<DesktopWindow> open(const std::string& title, glm::ivec2 size, std::string& error);
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;
    ~DesktopWindow();

    std::unique_ptr<Canvas> makeCanvas(const std::string& fontsList);
    glm::ivec2 outputSize() const;

    struct Happenings {
        bool quit = false;
        std::optional<bool> paused;  // set when the application lost or regained the foreground
    };
    Happenings pumpEvents(Input& input);
    // Blocks until something happens (used while paused).
    void waitForEvent(int timeoutMillis);
    void toggleFullScreen();
    void keepScreenOn(bool on);

private:
    struct Impl;
    explicit DesktopWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
