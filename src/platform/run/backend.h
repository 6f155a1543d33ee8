#pragma once
// The seam between the engine and the machine it runs on: events, time, the canvas, the
// audio device and links. The desktop backend (sdl/) has a window, a mixer, real time and
// the system's browser; the headless one (headless/) has no window, silent audio, a manual
// clock, a software canvas for screenshots and links that are only recorded. HTTP is the
// same on both and belongs to the engine. The engine holds one and asks nothing else.
#include <chrono>
#include <glm/glm.hpp>
#include <optional>

#include "platform/core/clock.h"

namespace platform {

class AudioDevice;
class Canvas;
class Input;
class LinkOpener;
class SdlCanvas;

// What the outside world did since the last look.
struct Happenings {
    bool quit = false;
    std::optional<bool> paused;  // set when the application lost or regained the foreground
};

// Frame lengths and the wall clock.
class FrameTimer {
public:
    virtual ~FrameTimer() = default;
    virtual WallClock& wallClock() = 0;
    // The length of the frame about to run; a manual wall clock moves on by it.
    virtual double nextFrameSeconds() = 0;
    // Time that passes while paused, with no frame run; a manual wall clock moves on by it.
    virtual void passPaused(double seconds) = 0;
    // Only a manual wall clock can be jumped ahead.
    virtual bool wallClockIsManual() const = 0;
    virtual void jumpWallClock(std::chrono::duration<double> jump) = 0;
};

// Every frame the same length, on a manual wall clock that moves with the frames: headless
// runs, and desktop runs given a start time.
class SteppedTimer final : public FrameTimer {
public:
    SteppedTimer(float frameSeconds, TimePoint start) : frameSeconds_(frameSeconds), clock_(start) {}
    WallClock& wallClock() override { return clock_; }
    double nextFrameSeconds() override {
        clock_.advance(std::chrono::duration<double>(frameSeconds_));
        return frameSeconds_;
    }
    void passPaused(double seconds) override { clock_.advance(std::chrono::duration<double>(seconds)); }
    bool wallClockIsManual() const override { return true; }
    void jumpWallClock(std::chrono::duration<double> jump) override { clock_.advance(jump); }

private:
    float frameSeconds_;
    ManualWallClock clock_;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Pointer and keys since the last call go into input.
    virtual Happenings pumpEvents(Input& input) = 0;
    // While paused: waits a little for the outside world and reports what it did; nothing
    // when there is no outside world to end a pause (headless: only the script resumes).
    virtual std::optional<Happenings> waitWhilePaused(Input& input) = 0;

    virtual FrameTimer& timer() = 0;

    // Frames are drawn on frameCanvas() and presented; screenshots on screenshotCanvas(),
    // which is also the renderer the GUI draws with. framesShown() is false when frames go
    // where nobody sees them (then the GUI is drawn for screenshots only).
    virtual glm::ivec2 outputSize() const = 0;
    // Output pixels per point of the window: 1 on an ordinary screen, more on a dense one
    // (a phone's browser says 2 or 3).
    virtual float pixelDensity() const = 0;
    virtual Canvas& frameCanvas() = 0;
    virtual SdlCanvas& screenshotCanvas() = 0;
    virtual bool framesShown() const = 0;
    virtual void toggleFullScreen() = 0;
    virtual void keepScreenOn(bool on) = 0;

    virtual AudioDevice& audio() = 0;
    virtual LinkOpener& links() = 0;
};

}  // namespace platform
