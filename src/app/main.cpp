// zorvella: the game.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/run/engine.h"
#include "scenes/scene_table.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = platform::parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "%s\n", error.c_str());
        // A request for help also comes back without options, with the usage text as its error; it
        // exits with 0, a bad argument with 2.
        return error == platform::usage() ? 0 : 2;
    }
    // Must be set before the engine is built from the options.
    options->firstFrameArt = scenes::firstFrameArt();
    platform::Engine engine(*options);
    scenes::registerAll(engine.world());
    return engine.run(scenes::kFirstScene);
}
