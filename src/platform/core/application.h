#pragma once
// What the game may ask of the running application.
namespace platform {

class Application {
public:
    virtual ~Application() = default;
    // Ends the run after this frame; the quit handlers run and save first.
    virtual void requestQuit() = 0;
    virtual bool quitRequested() const = 0;
    virtual void toggleFullScreen() = 0;
};

}  // namespace platform
