/*
 * Turns the lobby's data into a list of machines with their files, and resolves the value of
 * --machine against that list. readLobbyMachines gives back at least one machine or an error, so
 * its caller may take the first element without a check. machineFileFor looks up just the values
 * shaped like a machine name and hands any other value back unchanged, without asking whether such
 * a file exists.
 */
#include "lobby_machines.h"

#include <algorithm>

#include "dudur/machine/machine_name.h"
#include "flow/lobby_data.h"
#include "platform/core/text_file.h"

namespace dudur::sim {

std::optional<std::vector<LobbyMachine>> readLobbyMachines(
    const std::function<std::string(const std::string&)>& locate, std::string& error) {
    const std::string path = locate(flow::kLobbyDataFile);
    std::string text;
    if (!platform::readTextFile(path, text, error)) return std::nullopt;
    const auto lobby = flow::parseLobbyData(text, path, error);
    if (!lobby) return std::nullopt;
    std::vector<LobbyMachine> machines;
    // An entry that names no machine is skipped, and the others keep their order.
    for (const flow::LevelInfo& entry : lobby->machines)
        if (!entry.machine.empty())
            machines.push_back({entry.machine, entry.levelToUnlock, locate(machineFileOf(entry.machine))});
    if (machines.empty()) {
        error = path + ": no entry names a machine";
        return std::nullopt;
    }
    return machines;
}

std::optional<std::string> machineFileFor(const std::string& given, const std::vector<LobbyMachine>& lobby,
                                          std::string& error) {
    if (!isMachineName(given)) return given;
    const auto found = std::ranges::find(lobby, given, &LobbyMachine::name);
    if (found != lobby.end()) return found->file;
    std::string names;
    for (const LobbyMachine& machine : lobby) names += (names.empty() ? "" : ", ") + machine.name;
    error = "--machine: the lobby has no machine named \"" + given + "\"; its machines are " + names +
            " (or give a machine file)";
    return std::nullopt;
}

}  // namespace dudur::sim
