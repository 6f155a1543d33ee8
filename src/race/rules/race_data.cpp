/*
 * Reads the race's JSON data into a RaceData and refuses it unless a race can be run on it.
 * Loading reads the file's text and parsing walks its fields, checking each value's range first
 * and then how the positions fit together. The first failed check ends the reading and leaves its
 * reason in the error text. The accepted data can also be turned into a RaceSetup, which describes
 * the same race without a scene.
 */
#include "race/rules/race_data.h"

#include <cstdlib>

#include "platform/core/data_file.h"
#include "platform/core/text_file.h"

namespace race {
namespace {

using platform::DataReader;
using platform::DataValue;

bool readColour(DataReader& reader, DataValue object, const std::string& path, std::uint32_t& out) {
    std::string text;
    if (!reader.requireString(object, path, "minimapColor", text)) return false;
    // The length is tested first, so text[0] is read only when there is a character there.
    const bool hex = text.size() == 7 && text[0] == '#' &&
                     text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!hex)
        return reader.fail(DataReader::join(path, "minimapColor"),
                           "expected \"#rrggbb\", got \"" + text + "\"");
    // The check above leaves exactly six hex digits after the '#', so the conversion cannot fail
    // or overflow: "#ff8000" becomes 0xff8000.
    out = static_cast<std::uint32_t>(std::strtoul(text.c_str() + 1, nullptr, 16));
    return true;
}

bool readHorse(DataReader& reader, DataValue entry, const std::string& at, HorseSpec& horse) {
    if (!reader.requireString(entry, at, "name", horse.name)) return false;
    if (horse.name.empty()) return reader.fail(DataReader::join(at, "name"), "expected a name, got none");
    if (!readColour(reader, entry, at, horse.minimapColor)) return false;
    return reader.readFloat(entry, at, "startVelocity", horse.startVelocity, 0, kFastestTarget);
}

bool readRace(DataReader& reader, DataValue root, RaceData& data) {
    std::vector<HorseSpec> horses;
    // The least and the greatest count are both kHorses, so the copy below fills the fixed array
    // exactly and cannot run past it.
    if (!reader.readObjects(root, "horses", kHorses, kHorses, true, {"name", "minimapColor", "startVelocity"},
                            horses, readHorse))
        return false;
    std::copy(horses.begin(), horses.end(), data.horses.begin());
    const bool numbers = reader.readFloat(root, "", "startX", data.startX, -100, 100) &&
                         reader.readFloat(root, "", "horseRadius", data.horseRadius, 0, 5) &&
                         reader.readInt(root, "", "tiles", data.tiles, 1, 100) &&
                         reader.readFloat(root, "", "tileWidth", data.tileWidth, 0.5f, 50) &&
                         reader.readFloat(root, "", "startLineX", data.startLineX, -100, 5000) &&
                         reader.readFloat(root, "", "finishLineX", data.finishLineX, -100, 5000);
    if (!numbers) return false;
    // Written as a negated comparison, the test also refuses a NaN, for which every such
    // comparison is false.
    if (!(data.finishLineX > data.startLineX + data.horseRadius))
        return reader.fail("finishLineX", "expected a finish beyond the start line");
    // With the default 10 tiles of 4.2 the track is 42 long, so a finish at 36 passes and one at
    // 42 is refused.
    if (!(data.finishLineX < data.trackWidth()))
        return reader.fail("finishLineX", "expected a finish before the end of the track (" +
                                              std::to_string(data.trackWidth()) + ")");
    // The horse's front edge counts, not its centre: otherwise a horse could be over the line
    // before it has moved.
    if (!(data.startX + data.horseRadius < data.finishLineX))
        return reader.fail("startX", "expected the horses to stand before the finish line");
    return true;
}

}  // namespace

RaceSetup RaceData::setup() const {
    RaceSetup s;
    for (std::size_t h = 0; h < kHorses; ++h) {
        s.startX[h] = startX;
        s.startVelocity[h] = horses[h].startVelocity;
    }
    s.radius = horseRadius;
    // These are the values Horse::course reads back from the scene: the x of the two lines and the
    // summed width of the tiles.
    s.course = {startLineX, finishLineX, trackWidth()};
    return s;
}

std::optional<RaceData> parseRaceData(const std::string& jsonText, const std::string& fileName,
                                      std::string& error) {
    return platform::readDataObject<RaceData>(
        jsonText, fileName,
        {"horses", "startX", "horseRadius", "tiles", "tileWidth", "startLineX", "finishLineX"}, error,
        readRace);
}

std::optional<RaceData> loadRaceData(const std::string& path, std::string& error) {
    std::string text;
    if (!platform::readTextFile(path, text, error)) return std::nullopt;
    // Errors name the file without its folders: "scenes/HorseRaceGame.json" is reported as
    // "HorseRaceGame.json", and a path with no slash is used whole.
    const std::size_t slash = path.find_last_of('/');
    return parseRaceData(text, slash == std::string::npos ? path : path.substr(slash + 1), error);
}

}  // namespace race
