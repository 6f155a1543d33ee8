// Fuzz target: the slot machine scene file (it names a machine file among the assets).
#include <cstddef>
#include <cstdint>
#include <string>

#include "dudur/zurudu_roz_scene.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (platform::log::setEcho(false), true);
    (void)quiet;
    static const platform::Assets assets = platform::Assets::locate();
    std::string error;
    dudur::parseSceneData(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json", assets, "", error);
    return 0;
}
