/*
 * Runs the game in a real SDL window and feeds it what the system reports. openDesktopBackend
 * starts SDL video, then sound, early art, window and renderer, and hands them all to one
 * DesktopBackend, which owns them until shutdown. Each pump empties SDL's event queue, turning
 * pointer, key and text events into calls on Input, while quit and pause come back as Happenings.
 * Frame lengths come from a measured timer, or from a stepped one when the options fix a start
 * time. Teardown order matters throughout: textures and sound must go before the renderer, the
 * window and SDL's video.
 */
#include "platform/sdl/desktop_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/net/http.h"
#include "platform/os/links.h"
#include "platform/render/canvas.h"
#include "platform/run/options.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_canvas.h"

namespace platform {
namespace {

// The performance counter's frame lengths, on the system's wall clock.
class MeasuredTimer final : public FrameTimer {
public:
    WallClock& wallClock() override { return clock_; }
    double nextFrameSeconds() override {
        const std::uint64_t now = SDL_GetPerformanceCounter();
        // Zero means no frame has been measured yet. The first call pretends the last frame was a
        // sixtieth of a second ago, so it returns about 0.0167 rather than the whole time since
        // the counter started.
        if (lastCounter_ == 0) lastCounter_ = now - SDL_GetPerformanceFrequency() / 60;
        const double seconds =
            static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
        // Stored before the cap below, so time beyond it is dropped, not carried over: after a 3
        // second stall this frame reports 0.1 and the next one is measured from here.
        lastCounter_ = now;
        // A long stall (a debugger, a dragged window) must not throw the reels a second ahead.
        return std::min(seconds, 0.1);
    }
    // Real time needs no help to pass a pause: the system clock runs on, and the cap above limits
    // the first frame measured afterwards.
    void passPaused(double) override {}
    bool wallClockIsManual() const override { return false; }
    void jumpWallClock(std::chrono::duration<double>) override {}

private:
    SystemWallClock clock_;
    std::uint64_t lastCounter_ = 0;
};

// Handles everything queued in one go. When several focus events arrive together the last one
// decides, so focus lost and then regained within one batch leaves paused false.
Happenings pumpWindowEvents(SDL_Window* window, glm::ivec2 outputSize, Input& input) {
    Happenings happenings;
    int windowW = 1, windowH = 1;
    SDL_GetWindowSize(window, &windowW, &windowH);
    // An 800x600 window with a 1600x1200 output gives a scale of 2, so a click at (100, 50) lands
    // on pixel (200, 100). The floor of 1 on each side avoids dividing by zero.
    const glm::vec2 output(outputSize);
    // Mouse events come in window points; drawing works in output pixels (HiDPI).
    const glm::vec2 pointScale = output / glm::vec2(std::max(1, windowW), std::max(1, windowH));
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_QUIT:
            happenings.quit = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            happenings.paused = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            happenings.paused = false;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST || event.window.event == SDL_WINDOWEVENT_MINIMIZED)
                happenings.paused = true;
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.window.event == SDL_WINDOWEVENT_RESTORED)
                happenings.paused = false;
            break;
        case SDL_MOUSEMOTION:
            input.pointerMove(glm::vec2(event.motion.x, event.motion.y) * pointScale);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT)
                input.pointerDown(glm::vec2(event.button.x, event.button.y) * pointScale);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT)
                input.pointerUp(glm::vec2(event.button.x, event.button.y) * pointScale);
            break;
        // Finger positions are fractions of the window, not points, so they are multiplied by the
        // output size itself: (0.5, 0.5) on 1600x1200 is (800, 600).
        case SDL_FINGERDOWN:
            if (input.touchesAsPointer) input.pointerDown(glm::vec2(event.tfinger.x, event.tfinger.y) * output);
            break;
        case SDL_FINGERUP:
            if (input.touchesAsPointer) input.pointerUp(glm::vec2(event.tfinger.x, event.tfinger.y) * output);
            break;
        case SDL_KEYDOWN:
            // Leaves the outer switch, so a held key reaches the input once, Backspace and the
            // arrows included.
            if (event.key.repeat != 0) break;
            switch (event.key.keysym.sym) {
            case SDLK_ESCAPE: input.keyDown(Key::Escape); break;
            case SDLK_AC_BACK: input.keyDown(Key::SystemBack); break;
            case SDLK_SPACE: input.keyDown(Key::Space); break;
            case SDLK_m: input.keyDown(Key::M); break;
            case SDLK_p: input.keyDown(Key::P); break;
            case SDLK_F11: input.keyDown(Key::F11); break;
            case SDLK_a:
                input.keyDown(Key::A);
                break;
            case SDLK_t:
                input.keyDown(Key::T);
                break;
            case SDLK_BACKSPACE: input.keyDown(Key::Backspace); break;
            case SDLK_DELETE: input.keyDown(Key::Delete); break;
            case SDLK_RETURN: input.keyDown(Key::Enter); break;
            case SDLK_LEFT: input.keyDown(Key::Left); break;
            case SDLK_RIGHT: input.keyDown(Key::Right); break;
            case SDLK_HOME: input.keyDown(Key::Home); break;
            case SDLK_END: input.keyDown(Key::End); break;
            default: break;
            }
            break;
        // Typed characters come as UTF-8 apart from key presses, so one press of M can give both
        // Key::M and the text "m".
        case SDL_TEXTINPUT:
            input.typeText(event.text.text);
            break;
        default:
            break;
        }
    }
    return happenings;
}

// The address check comes first because SDL_OpenURL hands whatever it gets to the system, which
// may open other things than web pages. True means the system accepted the request, not that a
// page was shown.
class SystemBrowser final : public LinkOpener {
public:
    bool open(const std::string& url) override {
        if (!isWebAddress(url)) {
            log::warning("link: not a web address, not opened: " + url);
            return false;
        }
        if (SDL_OpenURL(url.c_str()) != 0) {
            log::warning("link: the system could not open " + url + ": " + SDL_GetError());
            return false;
        }
        log::line("link: opened " + url);
        return true;
    }
};

class DesktopBackend final : public Backend {
public:
    // Also stands for the one successful start of SDL's video and events, which its destructor
    // ends. Either pointer may still be null, so a half-finished opening cleans up by dropping
    // this object. The renderer goes before the window it draws to.
    struct Window {
        SDL_Window* window = nullptr;
        SDL_Renderer* renderer = nullptr;
        ~Window() {
            if (renderer != nullptr) SDL_DestroyRenderer(renderer);
            if (window != nullptr) SDL_DestroyWindow(window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        }
    };

    // Members are initialised in the order they are declared, so window_ already holds the window
    // when canvas_ asks for its renderer; the window parameter is empty by then.
    DesktopBackend(std::unique_ptr<Window> window, std::unique_ptr<AudioDevice> audio,
                   std::unique_ptr<FrameTimer> timer, const std::string& fontsList,
                   const std::string& artCacheFolder, ArtAheadPtr artAhead, bool waitsWhilePaused)
        : waitsWhilePaused_(waitsWhilePaused),
          window_(std::move(window)),
          timer_(std::move(timer)),
          canvas_(makeRendererCanvas(window_->renderer, fontsList, artCacheFolder, std::move(artAhead))),
          audio_(std::move(audio)) {}
    ~DesktopBackend() override {
        // The canvas's textures and the mixer go before the renderer and the window.
        canvas_.reset();
        audio_.reset();
    }

    Happenings pumpEvents(Input& input) override { return pumpWindowEvents(window_->window, outputSize(), input); }
    // Given a null event, SDL leaves what it finds in the queue, so the pump below still receives
    // it. The wait ends at the first event or after 100 ms, so a paused loop neither spins nor
    // sleeps for good.
    std::optional<Happenings> waitWhilePaused(Input& input) override {
        if (waitsWhilePaused_) SDL_WaitEventTimeout(nullptr, 100);
        return pumpEvents(input);
    }
    FrameTimer& timer() override { return *timer_; }
    glm::ivec2 outputSize() const override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(window_->renderer, &w, &h);
        return {w, h};
    }
    // Output pixels per window point, taken from the widths: 1600 over 800 gives 2. A window of no
    // width counts as 1.
    float pixelDensity() const override {
        int windowW = 0, windowH = 0;
        SDL_GetWindowSize(window_->window, &windowW, &windowH);
        return windowW > 0 ? static_cast<float>(outputSize().x) / static_cast<float>(windowW) : 1.0f;
    }
    Canvas& frameCanvas() override { return *canvas_; }
    SdlCanvas& screenshotCanvas() override { return *canvas_; }
    bool framesShown() const override { return true; }
    void toggleFullScreen() override {
        fullScreen_ = !fullScreen_;
        SDL_SetWindowFullscreen(window_->window, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    void keepScreenOn(bool on) override {
        if (on) SDL_DisableScreenSaver();
        else SDL_EnableScreenSaver();
    }
    AudioDevice& audio() override { return *audio_; }
    LinkOpener& links() override { return browser_; }

private:
    // The game's one thread in the browser is the page's too: it must not wait, and the next
    // animation frame comes by itself.
    bool waitsWhilePaused_;
    // Declared before canvas_ because the canvas is built from its renderer.
    std::unique_ptr<Window> window_;
    std::unique_ptr<FrameTimer> timer_;
    std::unique_ptr<SdlCanvas> canvas_;
    std::unique_ptr<AudioDevice> audio_;
    SystemBrowser browser_;
    bool fullScreen_ = false;
};

}  // namespace

// On failure the locals are dropped in reverse order: art first, then sound, then the window.
// Dropping the first two waits for their threads, so an early return can take a moment.
std::unique_ptr<Backend> openDesktopBackend(const EngineOptions& options, const std::string& title,
                                            const std::string& fontsList, const std::string& artRoot,
                                            const std::string& artCacheFolder, bool helperThreads,
                                            std::string& error) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches come as finger events; we map them once
    // Without this hint Android handles its back button itself; with it the press arrives as
    // SDLK_AC_BACK, which becomes Key::SystemBack.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start video: ") + SDL_GetError();
        return nullptr;
    }
    // Made only once video has started, since its destructor stops video again.
    auto window = std::make_unique<DesktopBackend::Window>();
    // Opens while the window does; declared after it, so it closes before the window's video goes.
    std::unique_ptr<AudioDevice> audio = helperThreads ? openMixerAudioInBackground() : openMixerAudio();
    ArtAheadPtr artAhead;
    if (helperThreads) {
        // The canvas takes a picture made ahead only if path and pixel size match its own request
        // exactly, so the joined path must be spelled as the drawing code spells it: "art" and
        // "a.svg" give "art/a.svg".
        std::vector<ArtRequest> firstArt;
        for (const ArtRequest& art : options.firstFrameArt)
            firstArt.push_back({artRoot + "/" + art.path, art.pixelSize});
        artAhead = rasteriseAhead(firstArt, artCacheFolder);
    }
    window->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                      options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window->window == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    window->renderer = SDL_CreateRenderer(window->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // The fallback does not ask for vsync, so presenting a frame may not pace the loop.
    if (window->renderer == nullptr) window->renderer = SDL_CreateRenderer(window->window, -1, SDL_RENDERER_SOFTWARE);
    if (window->renderer == nullptr) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(window->renderer, SDL_BLENDMODE_BLEND);
    std::unique_ptr<FrameTimer> timer;
    // Each step is one frame at the chosen rate whatever the real time taken: fps 50 gives 0.02
    // seconds.
    if (options.now) timer = std::make_unique<SteppedTimer>(1.0f / static_cast<float>(options.fps), *options.now);
    else timer = std::make_unique<MeasuredTimer>();
    return std::make_unique<DesktopBackend>(std::move(window), std::move(audio), std::move(timer), fontsList,
                                            artCacheFolder, std::move(artAhead), helperThreads);
}

// SDL creates its folder and returns it with a trailing separator; a final slash is cut so callers
// can append "/name". The fallback path is only composed here, not created, and starts at the
// current folder when HOME is unset.
std::string userDataFolder() {
    if (char* pref = SDL_GetPrefPath("", "zorvella")) {
        std::string dir(pref);
        SDL_free(pref);
        if (!dir.empty() && dir.back() == '/') dir.pop_back();
        return dir;
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : ".") + "/.local/share/zorvella";
}

}  // namespace platform
