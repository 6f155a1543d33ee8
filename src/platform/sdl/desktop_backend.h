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
// between runs in artCacheFolder; the options' first-frame art (under artRoot) is rasterised
// while the window opens.
std::unique_ptr<Backend> openDesktopBackend(const EngineOptions& options, const std::string& title,
                                            const std::string& fontsList, const std::string& artRoot,
                                            const std::string& artCacheFolder, std::string& error);

// The per-user folder for saved data (~/.local/share/zorvella on Linux).
std::string userDataFolder();

}  // namespace platform
