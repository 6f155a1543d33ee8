/*
 * Opens one SDL window with its renderer and turns SDL's event queue into calls on Input and a
 * small report of quit and pause changes. The window starts through open, which gives back either
 * a complete object or null with the reason in error. A caller then pumps events each frame, or
 * blocks in waitForEvent while idle and pumps afterwards. Drawing goes through a canvas that
 * borrows the renderer owned here.
 */
#include "platform/sdl/desktop_window.h"

#include <SDL.h>

#include "platform/input/input.h"
#include "platform/render/canvas.h"
#include "platform/sdl/sdl_canvas.h"

namespace platform {

struct DesktopWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool fullScreen = false;
    // The renderer goes before its window, and the subsystems last. The quit balances the
    // successful init in open, so an Impl may exist only after that init.
    ~Impl() {
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
};

DesktopWindow::DesktopWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DesktopWindow::~DesktopWindow() = default;

std::unique_ptr<DesktopWindow> DesktopWindow::open(const std::string& title, glm::ivec2 size, std::string& error) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches come as finger events; we map them once
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start video: ") + SDL_GetError();
        return nullptr;
    }
    // From here on, an early return lets Impl clean up whatever was already created.
    auto impl = std::make_unique<Impl>();
    impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (impl->window == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // The software fallback does not ask for vsync, so presenting may then return without waiting
    // for the display.
    if (impl->renderer == nullptr) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (impl->renderer == nullptr) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND);
    return std::unique_ptr<DesktopWindow>(new DesktopWindow(std::move(impl)));
}

// The canvas keeps the raw renderer and destroys its textures when it ends, so it must be
// destroyed before this window.
std::unique_ptr<Canvas> DesktopWindow::makeCanvas(const std::string& fontsList) {
    return makeRendererCanvas(impl_->renderer, fontsList);
}

glm::ivec2 DesktopWindow::outputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    return {w, h};
}

DesktopWindow::Happenings DesktopWindow::pumpEvents(Input& input) {
    Happenings happenings;
    // With a window of 800x600 points and an output of 1600x1200 pixels the scale is 2, so a click
    // at (100, 50) reaches Input as (200, 100). The lower bound of 1 avoids dividing by a zero
    // size.
    int windowW = 1, windowH = 1;
    SDL_GetWindowSize(impl_->window, &windowW, &windowH);
    const glm::vec2 output(outputSize());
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
        // The last change in a pump wins: focus lost and then regained reports false. With no
        // change, paused stays empty and says nothing about the current state.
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
        case SDL_FINGERDOWN:
            // Finger positions are fractions of the window, so they scale by the whole output:
            // (0.5, 0.25) on 1600x1200 becomes (800, 300).
            if (input.touchesAsPointer) input.pointerDown(glm::vec2(event.tfinger.x, event.tfinger.y) * output);
            break;
        case SDL_FINGERUP:
            if (input.touchesAsPointer) input.pointerUp(glm::vec2(event.tfinger.x, event.tfinger.y) * output);
            break;
        case SDL_KEYDOWN:
            // Holding a key sends repeats; dropping them keeps a held F11 from sending FullScreen
            // again and again.
            if (event.key.repeat != 0) break;
            switch (event.key.keysym.sym) {
            case SDLK_ESCAPE:
            case SDLK_AC_BACK: input.keyDown(Key::Back); break;
            case SDLK_SPACE: input.keyDown(Key::Space); break;
            case SDLK_m: input.keyDown(Key::Mute); break;
            case SDLK_F11: input.keyDown(Key::FullScreen); break;
            default: break;
            }
            break;
        default:
            break;
        }
    }
    return happenings;
}

// The null event leaves what arrived in the queue, so the next pumpEvents still handles it.
void DesktopWindow::waitForEvent(int timeoutMillis) { SDL_WaitEventTimeout(nullptr, timeoutMillis); }

void DesktopWindow::toggleFullScreen() {
    impl_->fullScreen = !impl_->fullScreen;
    SDL_SetWindowFullscreen(impl_->window, impl_->fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void DesktopWindow::keepScreenOn(bool on) {
    if (on) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
}

}  // namespace platform
