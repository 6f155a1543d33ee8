#pragma once
// The running game: the services, the world and the frame loop, on one backend: the
// desktop's (window, mixer, real time) or the headless one (no window, silent audio, manual
// clock, software-drawn screenshots). Scripts and scenario tests drive it in-process.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/assets.h"
#include "platform/core/clock.h"
#include "platform/core/random.h"
#include "platform/core/services.h"
#include "platform/core/settings.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/display.h"
#include "platform/run/options.h"
#include "platform/run/script.h"

namespace platform {

class Backend;
class HouseAds;
class HttpClient;
class ImmediateGui;
class KeyValueStore;
class NetworkStatus;
struct Happenings;

// A frame, in this order, on every backend:
//  1. input: what the script or the test fed, then the backend's events;
//  2. a press goes to one taker: a house ad on screen (platform/ads/house_ads.h); the GUI when it lands on a control the last GUI pass drew
//     (Input::guiPressed); else the topmost retained button under it (dispatchUiPointer);
//     else the game (Input::pointerPressed), which sees every press nobody above took;
//  3. HTTP answers that arrived reach their callers; the world's behaviours: started, the fixed steps due (World::kFixedStepSeconds each),
//     perFrame, routines, afterFrame; then particles, frame animations and sound;
//  4. the world is drawn, the GUI pass (Behaviour::gui) draws over it, the house ads over
//     that, and the frame is
//     presented; headless, frames are drawn where nobody sees them and only screenshots
//     are rasterised;
//  5. destruction and the scene load due at the end of the frame.
class Engine final : public Application {
public:
    explicit Engine(const EngineOptions& options);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine() override;

    World& world() { return *world_; }
    Services& services() { return services_; }
    const Settings& settings() const { return settings_; }
    const Assets& assets() const { return assets_; }
    Input& input() { return input_; }
    Display& display() { return display_; }
    const std::string& dataDir() const { return dataDir_; }
    KeyValueStore& store() { return *store_; }
    // The desktop's stand-ins for the ad SDKs, which the services point at unless a test replaced them.
    HouseAds& houseAds() { return *houseAds_; }

    // Loads the first scene and runs until quit, the frame or time limit, or the end of
    // the script; then runs the quit handlers. Returns the process exit code: 0, 1 when a
    // screenshot or a clock jump failed, 2 when the script cannot be run.
    int run(const std::string& firstScene);

    // One frame of the backend's length: fixed (headless, or given a start time) or measured.
    // While paused no frame runs; a manual wall clock still moves by the frame's length, as a
    // phone's clock would.
    void step();
    void stepSeconds(double seconds);
    // Scripted input, in reference-screen pixels; it reaches the game on the next frame.
    void click(glm::vec2 reference);
    void press(glm::vec2 reference);
    void release();
    void pressKey(Key key);
    void typeText(const std::string& utf8);
    // The application losing or regaining the foreground.
    void setPaused(bool paused);
    void advanceWallClock(double hours);
    // Draws the current state and writes it as a PNG; a failure fails the run.
    bool screenshot(const std::string& path);
    // Runs the quit handlers once (also done by run()).
    void shutdown();

    void requestQuit() override { quitRequested_ = true; }
    bool quitRequested() const override { return quitRequested_; }
    void toggleFullScreen() override;

private:
    void frame(float deltaSeconds);
    // One turn of the run's loop: a frame, or a look at the outside world while paused;
    // false when the run is over.
    bool turn();
    // After the last turn: the options' screenshot, then the quit handlers.
    void finish();
    void apply(const Happenings& happenings);
    bool runScriptUntilFramesNeeded();
    void passPausedWait();
    // Logs why the run failed; run() then returns exit code.
    void failRun(const std::string& why, int exitCode);

    EngineOptions options_;
    Settings settings_;
    Assets assets_;
    std::string dataDir_;
    Random random_;
    Random machineRandom_;
    Input input_;
    Display display_;
    std::unique_ptr<Backend> backend_;
    std::unique_ptr<ImmediateGui> gui_;
    std::unique_ptr<KeyValueStore> store_;
    std::unique_ptr<Notifications> notifications_;
    // Outlive the world: its behaviours may cancel requests as they go.
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<NetworkStatus> network_;
    std::unique_ptr<HouseAds> houseAds_;
    Services services_;
    std::unique_ptr<World> world_;
    std::vector<std::function<void()>> pendingInput_;
    std::vector<ScriptCommand> script_;
    std::size_t scriptCursor_ = 0;
    double scriptWaitSeconds_ = 0;
    long long scriptWaitFrames_ = 0;
    bool quitRequested_ = false;
    bool shutDown_ = false;
    bool paused_ = false;
    int exitCode_ = 0;
    long long frames_ = 0;
    double elapsed_ = 0;
};

}  // namespace platform
