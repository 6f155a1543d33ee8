#pragma once
// The slot machine scene "ZuruduRoz": its authored data (assets/scenes/ZuruduRoz.json and
// the machine file it names) and the builder that lays it out.
#include <optional>
#include <string>
#include <vector>

#include "dudur/machine/machine.h"
#include "handoff/handoff.h"

namespace platform {
class Assets;
class World;
}  // namespace platform

namespace dudur {

struct ButtonSpec {
    int functionType = 0;
    std::string up, down;
    std::array<float, 4> rect{};  // reference pixels of the cabinet art: x, y, width, height
    std::string label;
    bool hidden = false;
};

struct DisplaySpec {
    int functionType = 0;
    std::array<float, 4> rect{};
    std::string caption;
};

// A word written on the cabinet, such as the captions of the line and bet buttons.
struct CaptionSpec {
    std::string text;
    std::array<float, 4> rect{};
};

struct SoundSpec {
    std::string clipName;
    std::string file;
    float volume = 1;
};

struct SceneData {
    MachineDefinition machine;
    std::string machineName;  // the machine's file name without folder and extension
    std::vector<SoundSpec> sounds;
    std::vector<std::string> spinSounds;
    std::string bonusSymbolSound;
    std::string clickSound;    // every button's press
    std::vector<ButtonSpec> buttons;
    std::vector<DisplaySpec> displays;
    std::vector<CaptionSpec> captions;
};

inline constexpr const char* kSceneName = handoff::DefData::mainScene;

// Reads and checks the scene's data with the chosen machine (machine_choice.h); a broken invariant
// is refused with a line naming the file and the field. A chosen machine that cannot open gives
// way to the scene's first machine, with one log line; none chosen: the first machine.
std::optional<SceneData> loadSceneData(const platform::Assets& assets, const std::string& chosenMachine,
                                       std::string& error);
std::optional<SceneData> parseSceneData(const std::string& jsonText, const std::string& fileName,
                                        const platform::Assets& assets, const std::string& chosenMachine,
                                        std::string& error);

// Builds the scene into the world (registered under kSceneName). Refused data leaves a
// scene that shows the error instead of the machine.
void buildZuruduRoz(platform::World& world);

}  // namespace dudur
