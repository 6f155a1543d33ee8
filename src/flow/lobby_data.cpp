/*
 * Turns the lobby's JSON text into a LobbyData, or into an error text when a field is refused.
 * parseLobbyData hands readLobby to the platform's reader, and readLobby calls readMachine for the
 * entries and readPair for the sizes. The checks are chained with &&, so reading stops at the
 * first field that fails.
 */
#include "flow/lobby_data.h"

#include <array>

#include "dudur/machine/machine_name.h"
#include "platform/core/data_file.h"

namespace flow {
namespace {

using platform::DataReader;
using platform::DataValue;

// Room to spare around the authored file: five pages of five machines.
constexpr std::size_t kMaxMachines = 25;
constexpr int kMaxLevel = 1000;
// Sides start at 1, so no button or lock can have an empty size, while an offset may also be
// negative.
constexpr float kMaxSide = 400, kMaxOffset = 400;

// Reads a two-number array into out. When the reader hands back no elements, out is left alone and
// the default in LobbyData stands.
bool readPair(DataReader& reader, DataValue object, const char* key, float min, float max, glm::vec2& out) {
    const auto pair = reader.array(object, "", key, 2, 2, false);
    if (!pair) return false;
    if (pair->size() == 0) return true;
    return reader.floatValue((*pair)[0], DataReader::index(key, 0), out.x, min, max) &&
           reader.floatValue((*pair)[1], DataReader::index(key, 1), out.y, min, max);
}

// An empty machine name is accepted, for entries that open another scene. Any other must pass
// isMachineName, since the lobby later builds a file path from it.
bool readMachine(DataReader& reader, DataValue entry, const std::string& at, LevelInfo& machine) {
    return reader.requireString(entry, at, "icon", machine.Icon.art) &&
           reader.requireString(entry, at, "iconName", machine.Icon.name) &&
           reader.requireString(entry, at, "sceneName", machine.sceneName) &&
           reader.readInt(entry, at, "levelToUnlock", machine.levelToUnlock, 0, kMaxLevel) &&
           reader.readBool(entry, at, "locked", machine.Locked) &&
           reader.readString(entry, at, "machine", machine.machine) &&
           (machine.machine.empty() || dudur::isMachineName(machine.machine) ||
            reader.fail(at + ".machine", "expected a machine's name (letters and digits)"));
}

// The lower limit of 1 on loadingSpeed keeps the loading bar from standing still or running
// backwards.
bool readLobby(DataReader& reader, DataValue root, LobbyData& data) {
    return reader.readObjects(root, "machines", 0, kMaxMachines, true,
                              {"icon", "iconName", "sceneName", "levelToUnlock", "locked", "machine"}, data.machines,
                              readMachine) &&
           readPair(reader, root, "buttonSize", 1, kMaxSide, data.buttonSize) &&
           reader.requireString(root, "", "lockTexture", data.lockTexture) &&
           readPair(reader, root, "lockSize", 1, kMaxSide, data.lockSize) &&
           readPair(reader, root, "lockOffset", -kMaxOffset, kMaxOffset, data.lockOffset) &&
           reader.readFloat(root, "", "loadingStart", data.loadingStart, 0, 100) &&
           reader.readFloat(root, "", "loadingSpeed", data.loadingSpeed, 1, 1000);
}

}  // namespace

std::optional<LobbyData> parseLobbyData(const std::string& jsonText, const std::string& fileName,
                                        std::string& error) {
    // These are the same keys readLobby reads, so a new field has to be added in both places.
    return platform::readDataObject<LobbyData>(
        jsonText, fileName,
        {"machines", "buttonSize", "lockTexture", "lockSize", "lockOffset", "loadingStart", "loadingSpeed"},
        error, readLobby);
}

}  // namespace flow
