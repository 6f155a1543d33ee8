#pragma once
// The lobby's machines as the simulator meets them: --machine takes a lobby machine's name or a
// machine file, and the sessions follow a new player from machine to machine as each unlocks.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dudur::sim {

// An entry of the lobby that opens a machine, in the lobby's order.
struct LobbyMachine {
    std::string name;
    int levelToUnlock = 0;
    std::string file;  // the machine file, as locate gave it
};

// Reads the lobby's entries (locate turns a path under the assets folder into a file). Fails, with
// the error, on a lobby the game would refuse or one that offers no machine.
std::optional<std::vector<LobbyMachine>> readLobbyMachines(
    const std::function<std::string(const std::string&)>& locate, std::string& error);

// The machine file that --machine's value names: a lobby machine's name (letters and digits
// only), else the value itself as a file. An unknown name fails, listing the lobby's machines.
std::optional<std::string> machineFileFor(const std::string& given, const std::vector<LobbyMachine>& lobby,
                                          std::string& error);

}  // namespace dudur::sim
