/*
 * Builds the services around one backend, then drives a run: run() hands turn() to the machine's
 * loop, and a turn lets the script act, checks the limits, and either steps one frame or waits out
 * a pause. Scripted and test input is queued in pendingInput_ and replayed at the start of the
 * next frame, so it passes through the same dispatch as the backend's own events. The two script
 * wait counters tie the loop together: runScriptUntilFramesNeeded() sets them, turn() counts them
 * down and passPausedWait() spends them whole. Failures met on the way raise exitCode_, which
 * run() returns at the end.
 */
#include "platform/run/engine.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/ads/house_ads.h"
#include "platform/audio/audio.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/gui/immediate_gui.h"
#include "platform/headless/headless_backend.h"
#include "platform/net/http.h"
#include "platform/os/links.h"
#include "platform/os/notifications.h"
#include "platform/render/canvas.h"
#include "platform/render/draw.h"
#include "platform/run/backend.h"
#include "platform/run/machine.h"
#include "platform/sdl/desktop_backend.h"
#include "platform/sdl/sdl_canvas.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"

namespace platform {
namespace {

// A signal handler may do little more than set a flag of this type. The loop polls it between
// turns and between slices of a paused wait, so the quit handlers run in normal code.
volatile std::sig_atomic_t stopSignal = 0;
void onStopSignal(int) { stopSignal = 1; }

std::string chooseDataDir(const EngineOptions& options) {
    return options.dataDir.empty() ? defaultDataFolder() : options.dataDir;
}

// The option wins over the environment. A variable that is set but empty counts as unset, and the
// file beside the asset root is used.
std::string chooseSettingsFile(const EngineOptions& options, const Assets& assets) {
    if (!options.settingsFile.empty()) return options.settingsFile;
    if (const char* env = std::getenv("ZORVELLA_SETTINGS"); env != nullptr && *env != '\0') return env;
    return assets.root() + "/../config/settings.json";
}

// The desktop unless headless was asked for or no window can be opened.
std::unique_ptr<Backend> openBackend(const EngineOptions& options, const Settings& settings, const Assets& assets,
                                     const std::string& dataDir) {
    if (!options.headless) {
        std::string error;
        if (auto desktop =
                openDesktopBackend(options, settings.get("productName", "Zorvella"), assets.fontsList(),
                                   assets.artRoot(), artCacheFolder(dataDir), helperThreads(), error))
            return desktop;
        log::warning("display: " + error + "; running without a window (headless)");
    }
    return makeHeadlessBackend(options, assets.fontsList(), dataDir);
}

}  // namespace

// Members are initialised in the order the header declares them, so random_ is ready when
// machineRandom_ draws its seed from it. The settings are loaded in the body because their path
// may depend on assets_.
Engine::Engine(const EngineOptions& options)
    : options_(options),
      assets_(Assets::locate()),
      dataDir_(chooseDataDir(options)),
      random_(options.seed.value_or(std::random_device{}())),
      machineRandom_(random_.next64()) {
    std::error_code ec;
    // With the error code this call reports a failure instead of throwing, so a folder that cannot
    // be made costs a warning and the start goes on.
    std::filesystem::create_directories(dataDir_, ec);
    if (ec) log::warning("data folder " + dataDir_ + " cannot be created: " + ec.message());
    log::setVerbose(options.verbose);
    log::setDebug(options.debug);
    log::openFile(dataDir_ + "/zorvella.log");
    settings_ = Settings::load(chooseSettingsFile(options, assets_));
    log::line("settings: " + settings_.describe());
    if (options.seed) {
        // A given seed replays the machine: its own stream starts from the seed itself.
        random_.reseed(*options.seed ^ 0x9e3779b97f4a7c15ULL);
        // The XOR with a nonzero constant above gives the game's stream a different seed from this
        // one; with equal seeds both would yield the same numbers.
        machineRandom_.reseed(*options.seed);
    }

    // The backend comes before the rest because the display's size, the GUI's canvas, the
    // notifications' clock and the audio are taken from it.
    backend_ = openBackend(options, settings_, assets_, dataDir_);
    display_.setOutputSize(backend_->outputSize());
    display_.density = backend_->pixelDensity();
    gui_ = std::make_unique<ImmediateGui>(backend_->screenshotCanvas(), assets_.artRoot());
    store_ = openStore(dataDir_);
    notifications_ = makeRecordedNotifications(dataDir_, backend_->timer().wallClock());
    // Headless runs speak real HTTP too: scenario tests talk to the local services.
    http_ = openHttp(HttpLimits{}, settings_.secretValues());
    network_ = openNetworkStatus();
    houseAds_ = std::make_unique<HouseAds>(display_);

    // These are plain pointers to things the engine owns, so they hold only as long as the engine
    // does. They are filled in before the world is built on them.
    services_.random = &random_;
    services_.machineRandom = &machineRandom_;
    services_.wallClock = &backend_->timer().wallClock();
    services_.input = &input_;
    services_.audio = &backend_->audio();
    services_.store = store_.get();
    services_.notifications = notifications_.get();
    services_.assets = &assets_;
    services_.display = &display_;
    services_.application = this;
    services_.settings = &settings_;
    services_.gui = gui_.get();
    services_.http = http_.get();
    services_.network = network_.get();
    services_.links = &backend_->links();
    services_.mediation = &houseAds_->mediation();
    services_.bannerNetwork = &houseAds_->bannerNetwork();
    services_.videoNetwork = &houseAds_->videoNetwork();
    world_ = std::make_unique<World>(services_);

    if (!options.script.empty()) {
        std::string text, error;
        std::optional<std::vector<ScriptCommand>> parsed;
        // An unreadable file and a script that does not parse both leave parsed empty with the
        // reason in error. Exit code 2 then makes run() return before it loads a scene.
        if (readTextFile(options.script, text, error)) parsed = parseScript(text, options.script, error);
        if (parsed) {
            script_ = std::move(*parsed);
        } else {
            failRun("script: " + error, 2);
        }
    }
}

// The quit handlers run first, while the world, its services and the backend still exist.
Engine::~Engine() {
    shutdown();
    world_.reset();
    gui_.reset();  // draws with the backend's renderer
    backend_.reset();
    log::closeFile();
}

void Engine::shutdown() {
    if (shutDown_ || !world_) return;
    // Set before the broadcast, so a quit handler that leads back here does not start a second
    // round. The flush comes after it, so what the handlers store is included.
    shutDown_ = true;
    log::line("quitting");
    world_->broadcastQuit();
    store_->flush();
}

void Engine::toggleFullScreen() { backend_->toggleFullScreen(); }

void Engine::click(glm::vec2 reference) {
    // Converted now, with the display's present size; the queue keeps the converted point. Press
    // and release are fed together, so a click falls within one frame.
    const glm::vec2 at = display_.fromReference(reference);
    pendingInput_.push_back([this, at] {
        input_.pointerDown(at);
        input_.pointerUp(at);
    });
}

void Engine::press(glm::vec2 reference) {
    const glm::vec2 at = display_.fromReference(reference);
    pendingInput_.push_back([this, at] { input_.pointerDown(at); });
}

void Engine::release() {
    // The pointer's position is read when the queue is replayed, so a press queued earlier has
    // been fed by then.
    pendingInput_.push_back([this] { input_.pointerUp(input_.pointerPosition()); });
}

void Engine::pressKey(Key key) {
    pendingInput_.push_back([this, key] { input_.keyDown(key); });
}

void Engine::typeText(const std::string& utf8) {
    pendingInput_.push_back([this, utf8] { input_.typeText(utf8); });
}

void Engine::setPaused(bool paused) {
    // Repeating the current state does nothing, so behaviours are told only of changes.
    if (paused == paused_) return;
    paused_ = paused;
    world_->broadcastPause(paused);
}

void Engine::advanceWallClock(double hours) {
    FrameTimer& timer = backend_->timer();
    if (!timer.wallClockIsManual()) {
        log::warning("clock: the wall clock is the system's and cannot be moved");
        return;
    }
    // Well before the last time point the clock can hold (in the year 2262).
    static const TimePoint latest = std::chrono::sys_days{std::chrono::year{kLastYear + 50} / 1 / 1};
    const std::chrono::duration<double> jump(hours * 3600.0);
    // Compares against the room left rather than adding first, so a huge jump cannot overflow the
    // clock. A jump landing exactly on the start of 2250 still passes.
    if (jump > latest - timer.wallClock().now()) {
        failRun("clock: +" + generalNumber(hours) + " hours would move the wall clock past the year " +
                    std::to_string(kLastYear + 50) + "; not moved",
                1);
        return;
    }
    timer.jumpWallClock(jump);
}

void Engine::failRun(const std::string& why, int exitCode) {
    log::warning(why);
    // The largest code wins: a failed screenshot (1) does not hide a script that could not be run
    // (2).
    exitCode_ = std::max(exitCode_, exitCode);
}

void Engine::apply(const Happenings& happenings) {
    if (happenings.paused) setPaused(*happenings.paused);
    if (happenings.quit) quitRequested_ = true;
}

void Engine::frame(float dt) {
    input_.beginFrame();
    for (auto& feed : pendingInput_) feed();
    pendingInput_.clear();
    apply(backend_->pumpEvents(input_));
    // Read again after the events each frame, so a resize is known before presses are dispatched
    // and anything is drawn.
    display_.setOutputSize(backend_->outputSize());
    display_.density = backend_->pixelDensity();
    backend_->keepScreenOn(display_.keepScreenOn);
    World& world = *world_;
    if (!houseAds_->takePress(input_)) {
        input_.givePressOnGuiToGui();
        dispatchUiPointer(world, input_, display_);
    }
    world.beginFrame(dt);
    // Goes through services_ rather than http_, so a client put there in its place is the one
    // polled.
    services_.http->poll();  // inside the frame: an answer may start routines or load a scene
    world.runBehaviours();
    updateEffects(world, dt, random_);
    backend_->audio().update(dt);
    houseAds_->update(dt);
    Canvas& canvas = backend_->frameCanvas();
    drawWorld(world, canvas, display_, assets_.artRoot());
    // The pass runs even when frames are not shown, because screenshot() draws the GUI from the
    // last pass without running a new one.
    gui_->beginPass(input_, display_.outputSize(), display_.gameArea(), dt);
    world.runGui();
    gui_->endPass();
    if (backend_->framesShown()) gui_->draw();
    houseAds_->draw(canvas, assets_.artRoot());
    canvas.present();
    world.endFrame();
    ++frames_;
    elapsed_ += dt;
}

void Engine::step() {
    FrameTimer& timer = backend_->timer();
    if (paused_) {
        // Neither frames_ nor elapsed_ moves here, so paused time does not count towards the frame
        // and time limits.
        timer.passPaused(1.0f / static_cast<float>(options_.fps));
        return;
    }
    frame(static_cast<float>(timer.nextFrameSeconds()));
}

void Engine::stepSeconds(double seconds) {
    const double dt = 1.0 / options_.fps;
    // The half step rounds to the nearest whole number of steps: at 60 fps, 0.02 seconds gives one
    // step and 0.03 gives two. It counts steps of 1/fps, whatever length the timer gives a frame.
    for (double t = 0; t + dt * 0.5 < seconds; t += dt) step();
}

bool Engine::screenshot(const std::string& path) {
    SdlCanvas& canvas = backend_->screenshotCanvas();
    drawWorld(*world_, canvas, display_, assets_.artRoot());
    gui_->draw();
    houseAds_->draw(canvas, assets_.artRoot());
    if (!canvas.saveScreenshot(path)) {
        failRun("screenshot: " + path + " was not saved; the run fails", 1);
        return false;
    }
    log::line("screenshot: " + path);
    return true;
}

bool Engine::runScriptUntilFramesNeeded() {
    // Runs commands until one sets a wait above zero. For click, frames 2, screenshot: the first
    // turn queues the click and sets the wait, two frames run, and the third turn takes the
    // picture and reports nothing left. Without a frame or time limit the run ends there, so input
    // after the last wait gets no frame.
    while (scriptWaitSeconds_ <= 0 && scriptWaitFrames_ <= 0 && scriptCursor_ < script_.size()) {
        const ScriptCommand& c = script_[scriptCursor_++];
        using K = ScriptCommand::Kind;
        switch (c.kind) {
        case K::Wait: scriptWaitSeconds_ = c.number; break;
        case K::Frames: scriptWaitFrames_ = static_cast<long long>(c.number); break;
        case K::Click: click(c.point); break;
        case K::Press: press(c.point); break;
        case K::Release: release(); break;
        case K::PressKey: pressKey(c.key); break;
        case K::Screenshot: screenshot(c.path); break;
        case K::Pause: setPaused(true); break;
        case K::Resume: setPaused(false); break;
        case K::Clock: advanceWallClock(c.number); break;
        case K::Quit: quitRequested_ = true; return false;
        }
    }
    return scriptCursor_ < script_.size() || scriptWaitSeconds_ > 0 || scriptWaitFrames_ > 0;
}

// Headless, a pause lasts until the script resumes, and no frame runs. The script's waits
// take their time for real too, so that what runs outside the game meanwhile (a request
// timing out) does; a stop signal cuts them short.
void Engine::passPausedWait() {
    using Clock = std::chrono::steady_clock;
    // Sleeping in short slices lets a stop signal end the wait within about a tenth of a second.
    constexpr Clock::duration kSlice = std::chrono::milliseconds(100);
    const double seconds = scriptWaitSeconds_ + static_cast<double>(scriptWaitFrames_) / options_.fps;
    // The game's clock moves by the whole wait at once; 30 frames at 60 fps make half a second.
    // The sleep below only lets real time catch up.
    backend_->timer().passPaused(seconds);
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (Clock::time_point now = Clock::now(); stopSignal == 0 && now < end; now = Clock::now())
        std::this_thread::sleep_for(std::min(end - now, kSlice));
    scriptWaitSeconds_ = 0;
    scriptWaitFrames_ = 0;
}

int Engine::run(const std::string& firstScene) {
    if (exitCode_ != 0) return exitCode_;
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    const std::string scene = options_.scene.empty() ? firstScene : options_.scene;
    if (!world_->hasScene(scene)) {
        log::warning("no scene named \"" + scene + "\"");
        return 2;
    }
    world_->loadScene(scene);
    // The calls hold this, and runLoop may return while turns are still to come, so the engine
    // must stay alive until finished has run.
    runLoop({.turn = [this] { return turn(); },
             .happened = [this](const Happenings& happenings) { apply(happenings); },
             .finished = [this] { finish(); }});
    return exitCode_;
}

bool Engine::turn() {
    if (quitRequested_ || stopSignal != 0) return false;
    // The script goes before the limits, so even with a limit of 0 frames its commands up to the
    // first wait are carried out.
    const bool more = runScriptUntilFramesNeeded();
    if (quitRequested_) return false;
    const bool limited = options_.frames.has_value() || options_.seconds.has_value();
    // A finished script ends the run unless a limit was given; then the limit decides.
    if (!script_.empty() && !more && !limited) return false;
    if (options_.frames && frames_ >= *options_.frames) return false;
    if (options_.seconds && elapsed_ + 1e-9 >= *options_.seconds) return false;
    if (paused_) {
        // With an outside world the script's waits stand still during a pause, since this branch
        // returns before they are counted down.
        if (const auto happenings = backend_->waitWhilePaused(input_)) {
            apply(*happenings);
            return true;
        }
        if (!more) {
            log::warning("run: paused with nothing left in the script to resume it; the run ends");
            return false;
        }
        passPausedWait();
        return true;
    }
    step();
    if (scriptWaitFrames_ > 0) --scriptWaitFrames_;
    // Counted in nominal frame lengths, not measured ones: a wait of 0.5 at 60 fps takes about 30
    // frames.
    if (scriptWaitSeconds_ > 0) scriptWaitSeconds_ -= 1.0 / options_.fps;
    return true;
}

void Engine::finish() {
    if (stopSignal != 0) log::line("stop signal received");
    // Taken before the quit handlers can change what is on screen. A failure still counts, because
    // a run whose loop has ended reads exitCode_ after this.
    if (!options_.screenshot.empty()) screenshot(options_.screenshot);
    shutdown();
}

}  // namespace platform
