// zorvella: the game. Starts straight in the slot machine scene.
#include <cstdio>
#include <string>
#include <vector>

#include "dudur/zurudu_roz_scene.h"
#include "platform/core/log.h"
#include "platform/run/engine.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = platform::parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return error == platform::usage() ? 0 : 2;
    }
    platform::Engine engine(*options);
    engine.world().registerScene(dudur::kSceneName, dudur::buildZuruduRoz);
    return engine.run(dudur::kSceneName);
}
