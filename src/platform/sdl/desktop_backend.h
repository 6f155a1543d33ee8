#pragma once
// The desktop backend: an SDL window and renderer, SDL_mixer sound and real time; its
// events become input, pause (focus lost, minimised, going to the background) and quit.
#include <memory>
#include <string>

#include "platform/run/backend.h"

namespace platform {

struct EngineOptions;

// Null (and error set) when no window can be opened. A start time in the options runs
// on a manual clock at the options' frame rate, as headless runs do. Rasterised art is kept
// between runs in artCacheFolder (not when empty). With helperThreads the sound device opens
// and the options' first-frame art (under artRoot) is rasterised on other threads while the
// window opens; without, the sound device opens on this thread and the art when first drawn,
// and a pause waits for nothing (that one thread may be a page's, which must not block).
// The browser's page is the same window: SDL draws on its canvas and hears its events.
std::unique_ptr<Backend> openDesktopBackend(const EngineOptions& options, const std::string& title,
                                            const std::string& fontsList, const std::string& artRoot,
                                            const std::string& artCacheFolder, bool helperThreads,
                                            std::string& error);

// The per-user folder for saved data (~/.local/share/zorvella on Linux).
std::string userDataFolder();

}  // namespace platform
