/*
 * Turns the scene's JSON into a SceneData, checking counts, ranges and button positions on the
 * way. The machine's file name is read first, because the machine is chosen and loaded before the
 * rest of the scene. A saved choice that cannot be opened costs a warning and falls back to the
 * scene's own machine; a fault in that machine or in the scene ends the load with an error text.
 * The small readers each handle one kind of entry and are passed to the reader as callbacks.
 */
#include "dudur/zurudu_roz_scene.h"

#include "dudur/machine_choice.h"
#include "dudur/vegas_dudur.h"
#include "platform/core/assets.h"
#include "platform/core/data_file.h"
#include "platform/core/log.h"
#include "platform/core/text_file.h"

namespace dudur {
namespace {

using platform::DataDocument;
using platform::DataReader;
using platform::DataValue;

// Counts and ranges of the authored scene: room to spare around the authored file; positions
// and sizes in reference pixels of the cabinet art.
constexpr std::size_t kMaxSounds = 32, kMaxSpinSounds = 16, kMaxButtons = 32, kMaxDisplays = 16,
                      kMaxCaptions = 32;
// Edges may lie outside the art, even at negative positions, but a side has to be at least 1, so
// an empty box is rejected.
constexpr float kMinEdge = -800, kMaxEdge = 1600, kMinSide = 1, kMaxSide = 1600;

constexpr std::initializer_list<const char*> kDisplayFunctions = {"LineCount", "BetAmount", "TotalBet",
                                                                  "TotalWin"};

// Expects exactly four numbers, two edges and then two sides, each pair with its own range. [-20,
// 0, 50, 10] passes, while [0, 0, 0, 10] fails at rect[2]. On failure, out may already hold the
// earlier numbers.
bool readRect(DataReader& reader, DataValue object, const std::string& path, std::array<float, 4>& out) {
    const auto rect = reader.array(object, path, "rect", 4, 4, true);
    if (!rect) return false;
    const std::string at = DataReader::join(path, "rect");
    for (std::size_t i = 0; i < 4; ++i) {
        const bool side = i >= 2;
        if (!reader.floatValue((*rect)[i], DataReader::index(at, i), out[i], side ? kMinSide : kMinEdge,
                               side ? kMaxSide : kMaxEdge))
            return false;
    }
    return true;
}

bool readMachineName(DataReader& reader, DataValue root, std::string& out) {
    if (!root.isObject()) return reader.fail("(top level)", "expected an object");
    // This list has to name each top-level key that readScene reads as well; a key left out here
    // would be reported as unknown although it is used.
    reader.warnUnknown(root, "",
                       {"machine", "sounds", "spinSounds", "bonusSymbolSound", "clickSound", "buttons",
                        "captions", "displays"});
    return reader.require(root, "", "machine") && reader.readFileName(root, "", "machine", out);
}

bool readSound(DataReader& reader, DataValue entry, const std::string& at, SoundSpec& spec) {
    // Fields are read in order and the chain stops at the first that fails, so later ones are not
    // read. The volume has to lie between 0 and 1.
    return reader.requireString(entry, at, "file", spec.file) &&
           reader.readString(entry, at, "clipName", spec.clipName) &&
           reader.readFloat(entry, at, "volume", spec.volume, 0, 1);
}

bool readButton(DataReader& reader, DataValue entry, const std::string& at, ButtonSpec& spec) {
    ButtonInfo::FunctionType type{};
    if (!reader.requireEnum(entry, at, "function", kButtonFunctions, type)) return false;
    // The spec stores the function as a plain number, and the check of the fixed buttons in
    // readScene compares against the same cast.
    spec.functionType = static_cast<int>(type);
    return reader.requireString(entry, at, "up", spec.up) &&
           reader.requireString(entry, at, "down", spec.down) && readRect(reader, entry, at, spec.rect) &&
           reader.readString(entry, at, "label", spec.label) &&
           reader.readBool(entry, at, "hidden", spec.hidden);
}

bool readDisplay(DataReader& reader, DataValue entry, const std::string& at, DisplaySpec& spec) {
    DisplayInfo::FunctionType type{};
    if (!reader.requireEnum(entry, at, "function", kDisplayFunctions, type)) return false;
    spec.functionType = static_cast<int>(type);
    return readRect(reader, entry, at, spec.rect) && reader.readString(entry, at, "caption", spec.caption);
}

bool readCaption(DataReader& reader, DataValue entry, const std::string& at, CaptionSpec& spec) {
    return reader.requireString(entry, at, "text", spec.text) && readRect(reader, entry, at, spec.rect);
}

// Fills everything in data except the machine and its name, which the caller sets beforehand. It
// stops at the first fault and leaves data partly filled, so a false result means data has to be
// dropped.
bool readScene(DataReader& reader, DataValue root, SceneData& data) {
    if (!reader.readObjects(root, "sounds", 3, kMaxSounds, true, {"clipName", "file", "volume"}, data.sounds,
                            readSound))
        return false;
    // These entries are plain strings, not objects, so they are read here one by one, with the
    // index in the path for the error text. At least one is required.
    const auto spins = reader.array(root, "", "spinSounds", 1, kMaxSpinSounds, true);
    if (!spins) return false;
    data.spinSounds.resize(spins->size());
    for (std::size_t i = 0; i < spins->size(); ++i)
        if (!reader.stringValue((*spins)[i], DataReader::index("spinSounds", i), data.spinSounds[i]))
            return false;
    if (!reader.readString(root, "", "bonusSymbolSound", data.bonusSymbolSound) ||
        !reader.readString(root, "", "clickSound", data.clickSound) ||
        !reader.readObjects(root, "buttons", 9, kMaxButtons, true,
                            {"function", "up", "down", "rect", "label", "hidden"}, data.buttons,
                            readButton) ||
        !reader.readObjects(root, "displays", 0, kMaxDisplays, true, {"function", "rect", "caption"},
                            data.displays, readDisplay) ||
        !reader.readObjects(root, "captions", 0, kMaxCaptions, false, {"text", "rect"}, data.captions,
                            readCaption))
        return false;
    // Some buttons are found by their place in the list, so a reordered file has to fail here and
    // not bind the wrong button. The lookup is not bounds-checked: entries in kFixedButtons have
    // to stay below the minimum of nine buttons demanded above.
    for (const FixedButton& fixed : kFixedButtons) {
        if (data.buttons[fixed.entry].functionType == static_cast<int>(fixed.function)) continue;
        return reader.fail(DataReader::index("buttons", fixed.entry) + ".function",
                           "entry " + std::to_string(fixed.entry) + " must be the " +
                               functionName(fixed.function) + " button");
    }
    return true;
}

}  // namespace

// Parses the text and picks the machine: the chosen one if it opens, otherwise the one the scene
// names. On failure the result is empty and error says why.
std::optional<SceneData> parseSceneData(const std::string& jsonText, const std::string& fileName,
                                        const platform::Assets& assets, const std::string& chosenMachine,
                                        std::string& error) {
    DataReader reader(fileName);
    DataDocument root;
    std::string firstFile;
    if (!reader.parse(jsonText, root) || !readMachineName(reader, root.root(), firstFile)) {
        error = reader.error();
        return std::nullopt;
    }
    SceneData data;
    const std::string firstName = machineNameOf(firstFile);
    std::optional<MachineDefinition> machine;
    // An empty choice, or one equal to the scene's own machine, goes straight to the strict load
    // below, where a fault is an error and not a warning.
    if (!chosenMachine.empty() && chosenMachine != firstName) {
        // This text stands only when the name check fails; otherwise the file reader gets the
        // variable to explain its failure. The check comes first, so a malformed name is not
        // turned into a path.
        std::string why = "it is not a machine's name";
        if (isMachineName(chosenMachine)) machine = readMachineFile(assets.path(machineFileOf(chosenMachine)), why);
        if (machine)
            data.machineName = chosenMachine;
        else
            platform::log::warning("ZuruduRoz: the saved machine \"" + chosenMachine + "\" cannot open (" + why +
                                   "); the first machine plays");
    }
    // Reached with no machine either because no other one was chosen or because the chosen one did
    // not open. There is nothing left to fall back on, so a failure here ends the load.
    if (!machine) {
        machine = loadMachineFile(assets.path(firstFile), error);
        if (!machine) return std::nullopt;
        data.machineName = firstName;
    }
    data.machine = std::move(*machine);
    // Read after the machine, so if both have faults, the machine's is the one reported.
    if (!readScene(reader, root.root(), data)) {
        error = reader.error();
        return std::nullopt;
    }
    return data;
}

// Reads the scene file from the assets and hands its text to parseSceneData, which takes a string
// and so can also work on text from elsewhere. The short file name passed along is the one the
// reader is given for its messages.
std::optional<SceneData> loadSceneData(const platform::Assets& assets, const std::string& chosenMachine,
                                       std::string& error) {
    const std::string path = assets.path("scenes/ZuruduRoz.json");
    std::string text;
    if (!platform::readTextFile(path, text, error)) return std::nullopt;
    return parseSceneData(text, "ZuruduRoz.json", assets, chosenMachine, error);
}

}  // namespace dudur
