// The browser's machine: the page's script (page.js) readies the lasting storage before the
// game starts; prefs.db lives in a folder the page copies to the browser's own database after
// each commit. HTTP is the browser's, frames come once per animation frame of the page, and a
// hidden tab is a pause at once (the page may be closed while hidden, and the pause saves).
#include <SDL.h>
#include <emscripten.h>

#include <cstdlib>
#include <utility>

#include "platform/core/log.h"
#include "platform/run/backend.h"
#include "platform/run/machine.h"
#include "platform/store/copied_store.h"
#include "platform/store/store.h"
#include "platform/web/fetch_http.h"
#include "platform/web/page_text.h"

namespace platform {
namespace {

// clang-format off
EM_JS(char*, zvStoreFolder, (), { return Module.zorvellaPage.newText(Module.zorvellaPage.storage.folder); });
EM_JS(char*, zvStorageUnavailable, (), { return Module.zorvellaPage.newText(Module.zorvellaPage.storage.unavailable); });
EM_JS(char*, zvStoreRefusal, (), { return Module.zorvellaPage.newText(Module.zorvellaPage.storage.refusal); });
EM_JS(void, zvCopyStore, (), { Module.zorvellaPage.storage.copy(); });
EM_JS(int, zvOnline, (), { return navigator.onLine ? 1 : 0; });
EM_JS(void, zvWatchPage, (), { Module.zorvellaPage.watch(); });
EM_JS(void, zvShowEnded, (), { Module.zorvellaPage.ended(); });
// clang-format on

class BrowserOnline final : public NetworkStatus {
public:
    bool reachable() const override { return zvOnline() != 0; }
};

LoopCalls& running() {
    static LoopCalls calls;
    return calls;
}

void turnOnce() {
    if (running().turn()) return;
    emscripten_cancel_main_loop();
    running().finished();
    zvShowEnded();
}

}  // namespace

std::string defaultDataFolder() { return "/zorvella/data"; }

// The page's files other than the store live in memory for one visit: rasterised art kept
// there would only hold memory, so it is drawn anew at each visit.
std::string artCacheFolder(const std::string&) { return {}; }

bool helperThreads() { return false; }

std::unique_ptr<KeyValueStore> openStore(const std::string&) {
    if (const std::string unavailable = takePageText(zvStorageUnavailable()); !unavailable.empty()) {
        log::warning("store: the browser keeps no lasting storage for this page (" + unavailable +
                     "); progress cannot be saved this run (changes stay in memory)");
        return makeMemoryStore();
    }
    return copyAfterEachCommit(
        openSqliteStore(takePageText(zvStoreFolder())),
        {.copy = zvCopyStore, .refusal = [] { return takePageText(zvStoreRefusal()); }});
}

std::unique_ptr<HttpClient> openHttp(const HttpLimits& limits, std::vector<std::string> secrets) {
    return makeFetchHttpClient(limits, std::move(secrets));
}

std::unique_ptr<NetworkStatus> openNetworkStatus() { return std::make_unique<BrowserOnline>(); }

void runLoop(LoopCalls calls) {
    running() = std::move(calls);
    zvWatchPage();
    // Does not return: main's frame, and the engine in it, stay as they are while the page lives.
    emscripten_set_main_loop(turnOnce, 0, 1);
}

}  // namespace platform

// The page's script calls these while it handles the page's events.
extern "C" {

EMSCRIPTEN_KEEPALIVE void zorvellaPageHidden(int hidden) {
    platform::Happenings happenings;
    happenings.paused = hidden != 0;
    if (platform::running().happened) platform::running().happened(happenings);
}

// The browser's back gesture is the phone's back key.
EMSCRIPTEN_KEEPALIVE void zorvellaPageBack() {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_AC_BACK;
    event.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    SDL_PushEvent(&event);
}
}
