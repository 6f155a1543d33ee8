#include "platform/run/engine.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/audio/audio.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/headless/software_canvas.h"
#include "platform/os/notifications.h"
#include "platform/render/canvas.h"
#include "platform/render/draw.h"
#include "platform/sdl/desktop_window.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"

namespace platform {
namespace {

volatile std::sig_atomic_t stopSignal = 0;
void onStopSignal(int) { stopSignal = 1; }

std::string chooseDataDir(const EngineOptions& options) {
    if (!options.dataDir.empty()) return options.dataDir;
    if (char* pref = SDL_GetPrefPath("", "zorvella")) {
        std::string dir(pref);
        SDL_free(pref);
        if (!dir.empty() && dir.back() == '/') dir.pop_back();
        return dir;
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : ".") + "/.local/share/zorvella";
}

std::string chooseSettingsFile(const EngineOptions& options, const Assets& assets) {
    if (!options.settingsFile.empty()) return options.settingsFile;
    if (const char* env = std::getenv("ZORVELLA_SETTINGS"); env != nullptr && *env != '\0') return env;
    return assets.root() + "/../config/settings.json";
}

}  // namespace

Engine::Engine(const EngineOptions& options)
    : options_(options),
      assets_(Assets::locate()),
      dataDir_(chooseDataDir(options)),
      random_(options.seed.value_or(std::random_device{}())),
      machineRandom_(random_.next64()) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    if (ec) log::line("data folder " + dataDir_ + " cannot be created: " + ec.message());
    log::openFile(dataDir_ + "/zorvella.log");
    settings_ = Settings::load(chooseSettingsFile(options, assets_));
    log::line("settings: " + settings_.describe());
    if (options.seed) {
        // A given seed replays the machine: its own stream starts from the seed itself.
        random_.reseed(*options.seed ^ 0x9e3779b97f4a7c15ULL);
        machineRandom_.reseed(*options.seed);
    }

    if (options.headless) {
        auto manual = std::make_unique<ManualWallClock>(options.now.value_or(std::chrono::system_clock::now()));
        manualClock_ = manual.get();
        wallClock_ = std::move(manual);
        audio_ = makeSilentAudio();
        display_.setOutputSize({options.width, options.height});
        canvas_ = makeSoftwareCanvas(options.width, options.height, assets_.fontsList());
    } else {
        if (options.now) {
            auto manual = std::make_unique<ManualWallClock>(*options.now);
            manualClock_ = manual.get();
            wallClock_ = std::move(manual);
        } else {
            wallClock_ = std::make_unique<SystemWallClock>();
        }
        std::string error;
        window_ = DesktopWindow::open(settings_.get("productName", "Zorvella"), {480, 800}, error);
        if (!window_) {
            log::line("display: " + error + "; running without a window (headless)");
            options_.headless = true;
            display_.setOutputSize({options.width, options.height});
            canvas_ = makeSoftwareCanvas(options.width, options.height, assets_.fontsList());
            audio_ = makeSilentAudio();
        } else {
            canvas_ = window_->makeCanvas(assets_.fontsList());
            display_.setOutputSize(window_->outputSize());
            audio_ = openMixerAudio();
        }
    }
    store_ = openSqliteStore(dataDir_);
    notifications_ = makeRecordedNotifications(dataDir_, *wallClock_);

    services_.random = &random_;
    services_.machineRandom = &machineRandom_;
    services_.wallClock = wallClock_.get();
    services_.input = &input_;
    services_.audio = audio_.get();
    services_.store = store_.get();
    services_.notifications = notifications_.get();
    services_.assets = &assets_;
    services_.display = &display_;
    services_.application = this;
    services_.settings = &settings_;
    world_ = std::make_unique<World>(services_);

    if (!options.script.empty()) {
        std::string text, error;
        std::optional<std::vector<ScriptCommand>> parsed;
        if (readTextFile(options.script, text, error)) parsed = parseScript(text, options.script, error);
        if (parsed) {
            script_ = std::move(*parsed);
        } else {
            failRun("script: " + error, 2);
        }
    }
}

Engine::~Engine() {
    shutdown();
    world_.reset();
    canvas_.reset();
    audio_.reset();
    window_.reset();
    log::closeFile();
}

void Engine::shutdown() {
    if (shutDown_ || !world_) return;
    shutDown_ = true;
    log::line("quitting");
    world_->broadcastQuit();
    store_->flush();
}

void Engine::toggleFullScreen() {
    if (window_) window_->toggleFullScreen();
}

void Engine::click(glm::vec2 reference) {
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
    pendingInput_.push_back([this] { input_.pointerUp(input_.pointerPosition()); });
}

void Engine::pressKey(Key key) {
    pendingInput_.push_back([this, key] { input_.keyDown(key); });
}

void Engine::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    world_->broadcastPause(paused);
}

void Engine::advanceWallClock(double hours) {
    if (manualClock_ == nullptr) {
        log::line("clock: the wall clock is the system's and cannot be moved");
        return;
    }
    // Well before the last time point the clock can hold (in the year 2262).
    static const TimePoint latest = std::chrono::sys_days{std::chrono::year{kLastYear + 50} / 1 / 1};
    const std::chrono::duration<double> jump(hours * 3600.0);
    if (jump > latest - manualClock_->now()) {
        failRun("clock: +" + generalNumber(hours) + " hours would move the wall clock past the year " +
                    std::to_string(kLastYear + 50) + "; not moved",
                1);
        return;
    }
    manualClock_->advance(jump);
}

void Engine::failRun(const std::string& why, int exitCode) {
    log::line(why);
    exitCode_ = std::max(exitCode_, exitCode);
}

void Engine::frame(float dt) {
    input_.beginFrame();
    for (auto& feed : pendingInput_) feed();
    pendingInput_.clear();
    if (window_) {
        const auto happenings = window_->pumpEvents(input_);
        if (happenings.paused) setPaused(*happenings.paused);
        if (happenings.quit) quitRequested_ = true;
        display_.setOutputSize(window_->outputSize());
        window_->keepScreenOn(display_.keepScreenOn);
    }
    if (input_.keyPressed(Key::FullScreen)) toggleFullScreen();
    World& world = *world_;
    dispatchUiPointer(world, input_, display_);
    world.beginFrame(dt);
    world.runBehaviours();
    updateEffects(world, dt, random_);
    audio_->update(dt);
    world.runGui();
    if (window_) draw();
    world.endFrame();
    ++frames_;
    elapsed_ += dt;
}

void Engine::draw() {
    drawWorld(*world_, *canvas_, display_, assets_.artRoot());
    canvas_->present();
}

void Engine::step() {
    if (options_.headless || manualClock_ != nullptr) {
        const float dt = 1.0f / static_cast<float>(options_.fps);
        if (manualClock_ != nullptr) manualClock_->advance(std::chrono::duration<double>(dt));
        if (!paused_) frame(dt);
        return;
    }
    if (paused_) return;
    const std::uint64_t now = SDL_GetPerformanceCounter();
    if (lastCounter_ == 0) lastCounter_ = now - SDL_GetPerformanceFrequency() / 60;
    const double seconds = static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
    lastCounter_ = now;
    // A long stall (a debugger, a dragged window) must not throw the reels a second ahead.
    frame(static_cast<float>(std::min(seconds, 0.1)));
}

void Engine::stepSeconds(double seconds) {
    const double dt = 1.0 / options_.fps;
    for (double t = 0; t + dt * 0.5 < seconds; t += dt) step();
}

bool Engine::screenshot(const std::string& path) {
    drawWorld(*world_, *canvas_, display_, assets_.artRoot());
    if (!canvas_->saveScreenshot(path)) {
        failRun("screenshot: " + path + " was not saved; the run fails", 1);
        return false;
    }
    log::line("screenshot: " + path);
    return true;
}

bool Engine::runScriptUntilFramesNeeded() {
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

// Headless, a pause lasts until the script resumes: the script's waits pass on the wall
// clock alone, at once, and no frame runs.
void Engine::passPausedWait() {
    const double seconds = scriptWaitSeconds_ + static_cast<double>(scriptWaitFrames_) / options_.fps;
    if (manualClock_ != nullptr) manualClock_->advance(std::chrono::duration<double>(seconds));
    scriptWaitSeconds_ = 0;
    scriptWaitFrames_ = 0;
}

int Engine::run(const std::string& firstScene) {
    if (exitCode_ != 0) return exitCode_;
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    const std::string scene = options_.scene.empty() ? firstScene : options_.scene;
    if (!world_->hasScene(scene)) {
        log::line("no scene named \"" + scene + "\"");
        return 2;
    }
    world_->loadScene(scene);
    const bool scripted = !script_.empty();
    const bool limited = options_.frames.has_value() || options_.seconds.has_value();
    while (!quitRequested_ && stopSignal == 0) {
        const bool more = runScriptUntilFramesNeeded();
        if (quitRequested_) break;
        if (scripted && !more && !limited) break;
        if (options_.frames && frames_ >= *options_.frames) break;
        if (options_.seconds && elapsed_ + 1e-9 >= *options_.seconds) break;
        if (paused_ && window_) {
            window_->waitForEvent(100);
            const auto happenings = window_->pumpEvents(input_);
            if (happenings.paused) setPaused(*happenings.paused);
            if (happenings.quit) quitRequested_ = true;
            continue;
        }
        if (paused_) {
            if (!more) {
                log::line("run: paused with nothing left in the script to resume it; the run ends");
                break;
            }
            passPausedWait();
            continue;
        }
        step();
        if (scriptWaitFrames_ > 0) --scriptWaitFrames_;
        if (scriptWaitSeconds_ > 0) scriptWaitSeconds_ -= 1.0 / options_.fps;
    }
    if (stopSignal != 0) log::line("stop signal received");
    if (!options_.screenshot.empty()) screenshot(options_.screenshot);
    shutdown();
    return exitCode_;
}

}  // namespace platform
