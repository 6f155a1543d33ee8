// zorvella: the game.
#include <cstdio>
#include <string>
#include <vector>

#include "dudur/machine_choice.h"
#include "platform/core/log.h"
#include "platform/run/engine.h"
#include "scenes/scene_table.h"

namespace {

// The game's own option, beside the engine's: --machine NAME starts on that machine of the lobby,
// saved as the player's choice just as a tap in the lobby saves it.
std::string takeMachineOption(std::vector<std::string>& args) {
    std::string machine;
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (*it != "--machine" || it + 1 == args.end()) continue;
        machine = *(it + 1);
        args.erase(it, it + 2);
        break;
    }
    return machine;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string machine = takeMachineOption(args);
    if (!machine.empty() && !dudur::isMachineName(machine)) {
        std::fprintf(stderr, "--machine: expected a machine's name (letters and digits), got \"%s\"\n",
                     machine.c_str());
        return 2;
    }
    std::string error;
    auto options = platform::parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return error == platform::usage() ? 0 : 2;
    }
    options->firstFrameArt = scenes::firstFrameArt();
    platform::Engine engine(*options);
    if (!machine.empty()) dudur::chooseMachine(*engine.services().store, machine);
    scenes::registerAll(engine.world());
    return engine.run(scenes::kFirstScene);
}
