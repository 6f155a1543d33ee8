#pragma once
// The headless backend: no window and no audio device. Frames are all the same length on a
// manual wall clock, nothing is drawn until a screenshot asks for it (then with SDL's
// software renderer), and the only input is what the engine is given.
#include <memory>
#include <string>

#include "platform/run/backend.h"

namespace platform {

struct EngineOptions;

// Links are recorded in dataDir (see makeRecordedLinks).
std::unique_ptr<Backend> makeHeadlessBackend(const EngineOptions& options, const std::string& fontsList,
                                             const std::string& dataDir);

}  // namespace platform
