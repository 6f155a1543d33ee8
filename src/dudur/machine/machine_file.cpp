// Reading an authored machine file. Every check names the file and the field path, so a
// typo in the JSON points at itself instead of surfacing as odd reels later.
#include <filesystem>
#include <initializer_list>
#include <utility>

#include "dudur/machine/machine.h"
#include "dudur/machine/pick_bonus.h"
#include "platform/core/data_file.h"
#include "platform/core/log.h"
#include "platform/core/text_file.h"

namespace dudur {
namespace {

using platform::DataReader;
using platform::DataValue;

// Ranges of the authored numbers: wide around the authored machine, narrow enough that
// a spin still ends within seconds and the symbols stay on the cabinet.
constexpr int kMinSymbols = 9;  // index 7 must be drawable
// The symbol bounds limit the length of the table, not the number of different symbols on a strip.
constexpr int kMaxSymbols = 64;
constexpr int kMaxPaylines = 50;
constexpr int kMaxFirstStrip = 60;
constexpr int kMaxStripGrowth = 20;  // with the first strip, the last reel has at most 100 positions
// Both ends are accepted sizes for iconSize, whose default of 1 lies between them.
constexpr float kMinIconSize = 0.25f, kMaxIconSize = 2.0f;
constexpr int kMaxRebound = 5;  // world units below the rest position
constexpr int kMaxReboundSpeed = 100;
constexpr int kMaxScatterSpins = 50;
constexpr int kMaxAnimationFrames = 32;
// Seconds that one frame stays on screen, the unit in which animatedFramesPerSecond is held
// despite its name.
constexpr float kMinFrameSeconds = 0.01f, kMaxFrameSeconds = 10.0f;
constexpr float kMaxMultiplier = 10000.0f;
constexpr float kMaxWorldCoordinate = 10.0f;
constexpr float kMaxPrizeFactor = 10000.0f;  // times the bet per line
constexpr std::size_t kMaxTitle = 24;         // fits the marquee and a lobby cell
constexpr std::size_t kMaxLightColors = 8;

// These four lists follow their enums from value 0 upward, as Bonus is 1 in both. Position is the
// only link between a name and its value, so a new enumerator needs its name at the same place.
constexpr std::initializer_list<const char*> kIconTypes = {"Normal", "Bonus", "Scatter", "Wild"};
constexpr std::initializer_list<const char*> kFrequencies = {"MostCommon", "Common", "LessCommon", "Rare"};
constexpr std::initializer_list<const char*> kRows = {"Top", "Middle", "Bottom"};
constexpr std::initializer_list<const char*> kPayoutOrders = {"fromLeft", "fromRight"};

// Returns −1 for anything that is no hex digit, which keeps a bad character distinct from the
// digit 0.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#ff8000" gives 1, 128 / 255, 0 and the preset alpha 1; two more digits replace the alpha. The
// result is built in a local array, so a bad digit halfway leaves out unchanged.
bool parseColor(const std::string& text, std::array<float, 4>& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    std::array<float, 4> color{0, 0, 0, 1};
    // Runs three times for 7 characters and four times for 9, so c stays within the four channels.
    for (size_t c = 0; c * 2 + 1 < text.size(); ++c) {
        const int high = hexDigit(text[1 + 2 * c]);
        const int low = hexDigit(text[2 + 2 * c]);
        if (high < 0 || low < 0) return false;
        color[c] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    out = color;
    return true;
}

bool readColor(DataReader& reader, DataValue value, const std::string& at, Rgba& out) {
    // The type is checked first, so text() is asked only of a string. A wrong type and a malformed
    // colour end in the same message.
    if (!value.isString() || !parseColor(value.text(), out))
        return reader.fail(at, "expected \"#rrggbb\" or \"#rrggbbaa\"");
    return true;
}

// Called by readObjects for entries of "symbols". Fields are read in order and the first failure
// ends the entry; at is the path that prefixes each field in messages.
bool readSymbol(DataReader& reader, DataValue node, const std::string& at, SymbolSpec& symbol) {
    if (!reader.readString(node, at, "name", symbol.name)) return false;
    if (!reader.readEnum(node, at, "iconType", kIconTypes, symbol.iconType)) return false;
    if (!reader.readEnum(node, at, "frequency", kFrequencies, symbol.frequency)) return false;
    if (!reader.readString(node, at, "sprite", symbol.sprite)) return false;
    const auto frames = reader.array(node, at, "animation", 0, kMaxAnimationFrames, false);
    if (!frames) return false;
    // The strings must exist before the loop, which writes each frame into its own slot. No frames
    // leaves an empty vector.
    symbol.animation.resize(frames->size());
    for (std::size_t f = 0; f < frames->size(); ++f)
        if (!reader.stringValue((*frames)[f], DataReader::index(at + ".animation", f), symbol.animation[f]))
            return false;
    // The chain stops at the first number that fails. The four multipliers are range-checked
    // although no payout rule reads them.
    return reader.readFloat(node, at, "animatedFramesPerSecond", symbol.animatedFramesPerSecond,
                            kMinFrameSeconds, kMaxFrameSeconds) &&
           reader.readFloat(node, at, "xTwo", symbol.xTwo, 0, kMaxMultiplier) &&
           reader.readFloat(node, at, "xThree", symbol.xThree, 0, kMaxMultiplier) &&
           reader.readFloat(node, at, "xFour", symbol.xFour, 0, kMaxMultiplier) &&
           reader.readFloat(node, at, "xFive", symbol.xFive, 0, kMaxMultiplier);
}

bool readPayline(DataReader& reader, DataValue node, const std::string& at, PaylineSpec& line) {
    // Equal lower and upper bounds demand exactly one row per reel, which is what lets the loop
    // below index rows up to kNumReels.
    const auto rows = reader.array(node, at, "rows", kNumReels, kNumReels, true);
    if (!rows) return false;
    for (std::size_t j = 0; j < kNumReels; ++j)
        if (!reader.enumValue((*rows)[j], DataReader::index(at + ".rows", j), kRows, line.rows[j]))
            return false;

    // Without a color the line keeps its default opaque white; one that is present but malformed
    // fails the payline.
    if (const auto color = node.find("color"); color && !readColor(reader, *color, at + ".color", line.color))
        return false;
    const auto position = reader.array(node, at, "lineBoxPosition", 3, 3, false);
    if (!position) return false;
    // Runs by the size that was read rather than a fixed 3, so an empty list leaves the label box
    // at its default 0, 0, 0.
    for (std::size_t c = 0; c < position->size(); ++c)
        if (!reader.floatValue((*position)[c], DataReader::index(at + ".lineBoxPosition", c),
                               line.lineBoxPosition[c], -kMaxWorldCoordinate, kMaxWorldCoordinate))
            return false;
    return true;
}

// Fills look on top of the defaults that MachineLook sets, so a file without a "look" object is
// valid and gets the standard cabinet.
bool readLook(DataReader& reader, DataValue root, MachineLook& look) {
    const auto node = root.find("look");
    if (!node) return true;
    // Must come before the member reads below, which take the node to be an object.
    if (!node->isObject()) return reader.fail("look", "expected an object");
    // The key list given in parseMachine covers only the root, so this object has its own. A new
    // field must be added here as well as to the reads below.
    reader.warnUnknown(*node, "look",
                       {"title", "background", "front", "marquee", "strip", "backdrop", "titleColor", "lights",
                        "music", "winJingle", "bigWinFanfare"});
    if (!reader.readString(*node, "look", "title", look.title)) return false;
    if (look.title.empty() || look.title.size() > kMaxTitle)
        return reader.fail("look.title", "expected 1 to " + std::to_string(kMaxTitle) + " characters");
    // Pairs each key with the member it fills, so all file names go through the same readFileName
    // check. Another file needs only one more pair and its key in the list above.
    for (const auto& [key, file] :
         {std::pair{"background", &look.background}, std::pair{"front", &look.front},
          std::pair{"marquee", &look.marquee}, std::pair{"strip", &look.strip}, std::pair{"music", &look.music},
          std::pair{"winJingle", &look.winJingle}, std::pair{"bigWinFanfare", &look.bigWinFanfare}})
        if (!reader.readFileName(*node, "look", key, *file)) return false;
    // A missing colour skips the read and keeps its default, as value is tested before readColor
    // runs.
    for (const auto& [key, color] : {std::pair{"backdrop", &look.backdrop}, std::pair{"titleColor", &look.titleColor}})
        if (const auto value = node->find(key); value && !readColor(reader, *value, DataReader::join("look", key), *color))
            return false;
    const auto lights = reader.array(*node, "look", "lights", 0, kMaxLightColors, false);
    if (!lights) return false;
    // An empty list stays empty here, which MachineLook defines as the cabinet's own bulbs.
    look.lights.resize(lights->size());
    for (std::size_t i = 0; i < lights->size(); ++i)
        if (!readColor(reader, (*lights)[i], DataReader::index("look.lights", i), look.lights[i])) return false;
    return true;
}

// Fills machine in place and returns false at the first field that fails, so a partly filled
// machine can exist and must be used only after true.
bool readMachine(DataReader& reader, DataValue root, MachineDefinition& machine) {
    if (!readLook(reader, root, machine.look)) return false;
    // The minimum of 3 gives every reel a position for each of its three faces, since the
    // difference cannot be negative. At the maxima the strips hold 60, 80 and 100 positions.
    if (!reader.readInt(root, "", "iconsPerReel", machine.iconsPerReel, 3, kMaxFirstStrip) ||
        !reader.readInt(root, "", "iconsPerReelDifference", machine.iconsPerReelDifference, 0,
                        kMaxStripGrowth) ||
        !reader.readFloat(root, "", "iconSize", machine.iconSize, kMinIconSize, kMaxIconSize) ||
        !reader.readInt(root, "", "reboundAmount", machine.reboundAmount, 0, kMaxRebound) ||
        !reader.readInt(root, "", "reboundSpeed", machine.reboundSpeed, 1, kMaxReboundSpeed) ||
        !reader.readInt(root, "", "maxBet", machine.maxBet, 1, kMaxBet) ||
        !reader.readEnum(root, "", "payoutOrder", kPayoutOrders, machine.payoutOrder) ||
        !reader.readInt(root, "", "tempScatter", machine.tempScatter, 0, kMaxScatterSpins))
        return false;

    // Every trigger grants kPicksPerBonus picks, so the board needs at least that many chests.
    const auto factors = reader.array(root, "", "pickBonusFactors", kPicksPerBonus, kMaxChests, false);
    if (!factors) return false;
    // With no factors the vector ends up empty, which stands for a machine without a pick bonus
    // board.
    machine.pickBonusFactors.resize(factors->size());
    for (std::size_t i = 0; i < factors->size(); ++i)
        if (!reader.floatValue((*factors)[i], DataReader::index("pickBonusFactors", i),
                               machine.pickBonusFactors[i], 0, kMaxPrizeFactor))
            return false;

    return reader.readObjects(root, "symbols", kMinSymbols, kMaxSymbols, true,
                              {"name", "iconType", "frequency", "sprite", "animation",
                               "animatedFramesPerSecond", "xTwo", "xThree", "xFour", "xFive"},
                              machine.symbols, readSymbol) &&
           reader.readObjects(root, "paylines", 1, kMaxPaylines, true, {"rows", "color", "lineBoxPosition"},
                              machine.paylines, readPayline);
}

}  // namespace

// The key list has to name every root field that readMachine and readLook look up, "look" itself
// included.
std::optional<MachineDefinition> parseMachine(const std::string& jsonText, const std::string& fileName,
                                              std::string& error) {
    auto machine = platform::readDataObject<MachineDefinition>(
        jsonText, fileName,
        {"iconsPerReel", "iconsPerReelDifference", "iconSize", "reboundAmount", "reboundSpeed", "maxBet",
         "payoutOrder", "tempScatter", "symbols", "paylines", "pickBonusFactors", "look"},
        error, readMachine);
    // Callers may reuse one error string, so success wipes a message left by an earlier file.
    if (machine) error.clear();
    return machine;
}

// A file that cannot be read returns with the error readTextFile was given to fill. Messages from
// parsing carry only the last part of the path: assets/machines/ZuruduRoz.json is reported as
// ZuruduRoz.json.
std::optional<MachineDefinition> readMachineFile(const std::string& path, std::string& error) {
    std::string text;
    if (!platform::readTextFile(path, text, error)) return std::nullopt;
    return parseMachine(text, std::filesystem::path(path).filename().string(), error);
}

// The caller still receives error after it is logged, so logging it again would repeat the line.
std::optional<MachineDefinition> loadMachineFile(const std::string& path, std::string& error) {
    auto machine = readMachineFile(path, error);
    if (!machine) platform::log::warning(error);
    return machine;
}

}  // namespace dudur
