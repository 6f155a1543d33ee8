#pragma once
// Whole-game runs: the real engine, headless, on a data folder of the test's own.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dudur/vegas_dudur.h"
#include "dudur/zurudu_roz_scene.h"
#include "platform/run/engine.h"
#include "profile/user_data.h"
#include "scenes/scene_table.h"
#include "support/temp_dir.h"

namespace scenario {

using ::TempDir;

using ButtonFunction = dudur::ButtonInfo::FunctionType;

// The game with every scene registered, before its first frame: a test can still put fakes
// into its services. An empty settings file is the build's own.
inline std::unique_ptr<platform::Engine> openGame(const std::string& dataDir, std::uint64_t seed = 7,
                                                  const std::string& settingsFile = {}) {
    platform::EngineOptions options;
    options.headless = true;
    options.dataDir = dataDir;
    options.settingsFile = settingsFile;
    options.seed = seed;
    options.now = platform::parseLocalTime("2026-12-23 12:00:00");
    auto engine = std::make_unique<platform::Engine>(options);
    scenes::registerAll(engine->world());
    return engine;
}

inline std::unique_ptr<platform::Engine> startGame(const std::string& dataDir, std::uint64_t seed = 7) {
    auto engine = openGame(dataDir, seed);
    engine->world().loadScene(dudur::kSceneName);
    engine->step();
    return engine;
}

inline dudur::VegasDudur& machine(platform::Engine& engine) {
    return *engine.world().find("SlotCamera")->get<dudur::VegasDudur>();
}

inline profile::UserData& player(platform::Engine& engine) {
    return *engine.world().findTagged("Player")->get<profile::UserData>();
}

// Where an object of the machine's scene appears through the slot camera, in reference-screen pixels.
inline glm::vec2 throughSlotCamera(platform::Engine& engine, const platform::Node& node) {
    const platform::Node* camera = engine.world().find("SlotCamera");
    const glm::vec2 output = camera->get<platform::Camera>()->toScreen(node.position(), engine.display());
    return engine.display().toReference(output);
}

inline glm::vec2 onScreen(platform::Engine& engine, const std::string& name) {
    return throughSlotCamera(engine, *engine.world().find(name));
}

// Where the machine's button of this function appears: the scene data gives the machine its
// buttons, and the slot camera says where the one of this function stands.
inline glm::vec2 buttonOnScreen(platform::Engine& engine, ButtonFunction function) {
    return throughSlotCamera(engine, *machine(engine).button(function)->sprite);
}

inline bool isShown(platform::Engine& engine, const std::string& name) {
    return dudur::VegasDudur::shown(engine.world().find(name));
}

inline std::string textOf(platform::Engine& engine, const std::string& name) {
    return engine.world().find(name)->get<platform::TextView>()->text;
}

inline const platform::Sprite& shownSprite(const platform::NodeRef& node) {
    return node->get<platform::SpriteView>()->sprite;
}

// Stands between the game and its audio device while alive and notes every sound started.
class RecordingAudio final : public platform::AudioDevice {
public:
    struct Played {
        std::string clip;  // the file's stem
        float volume;
        int voice = -1;
        bool loop = false;
    };
    explicit RecordingAudio(platform::Engine& engine)
        : services_(engine.services()), device_(*services_.audio) {
        services_.audio = this;
    }
    RecordingAudio(const RecordingAudio&) = delete;
    RecordingAudio& operator=(const RecordingAudio&) = delete;
    ~RecordingAudio() override { services_.audio = &device_; }

    std::vector<Played> played;
    int timesPlayed(const std::string& clip) const {
        int n = 0;
        for (const Played& p : played) n += p.clip == clip ? 1 : 0;
        return n;
    }

    platform::SoundClip load(const std::string& path) override { return device_.load(path); }
    int play(const platform::SoundClip& clip, float volume, bool loop, platform::SoundGroup group) override {
        const int voice = device_.play(clip, volume, loop, group);
        played.push_back({clip.name, volume, voice, loop});
        return voice;
    }
    void stop(int voice) override { device_.stop(voice); }
    bool isPlaying(int voice) const override { return device_.isPlaying(voice); }
    void setVolume(int voice, float volume) override { device_.setVolume(voice, volume); }
    void setLooping(int voice, bool loop) override { device_.setLooping(voice, loop); }
    void setPaused(bool paused) override { device_.setPaused(paused); }
    bool paused() const override { return device_.paused(); }
    void setGroupVolume(platform::SoundGroup group, float volume) override {
        device_.setGroupVolume(group, volume);
    }
    float groupVolume(platform::SoundGroup group) const override { return device_.groupVolume(group); }
    void update(float deltaSeconds) override { device_.update(deltaSeconds); }

private:
    platform::Services& services_;
    platform::AudioDevice& device_;
};

// Sets the active lines with the machine's own control, which wraps from one line to all.
inline void setLines(dudur::VegasDudur& slot, int lines) {
    for (int i = 0; i < 100 && slot.activeLines() != lines; ++i) slot.DecreaseLines();
}

// Clicks Spin and plays until the reels rest; false when the spin did not start.
inline bool spinOnce(platform::Engine& engine) {
    auto& slot = machine(engine);
    engine.click(buttonOnScreen(engine, ButtonFunction::Spin));
    engine.step();
    if (!slot.isSpinning()) return false;
    for (int i = 0; i < 60 * 10 && slot.isSpinning(); ++i) engine.step();
    return !slot.isSpinning();
}

// The first seed whose first spin on a fresh profile wins; 0 when none of the first hundred does.
// prepare readies each fresh data folder first (a machine chosen, say).
inline std::uint64_t winningSeed(const std::function<void(const TempDir&)>& prepare = {}) {
    for (std::uint64_t seed = 1; seed <= 100; ++seed) {
        TempDir dir;
        if (prepare) prepare(dir);
        auto engine = startGame(dir.path(), seed);
        if (spinOnce(*engine) && machine(*engine).totalWin() > 0) return seed;
    }
    return 0;
}

// Where a chest of the pick bonus's board appears, in reference-screen pixels.
inline glm::vec2 chestOnScreen(platform::Engine& engine, std::size_t chest) {
    const dudur::BonusInfo& board = machine(engine).pickBoard.scene().bonusInfo;
    const glm::vec2 output = board.bonusCamera->get<platform::Camera>()->toScreen(
        board.bonusItemInfo[chest].object->position(), engine.display());
    return engine.display().toReference(output);
}

// Waits for the board of a pick bonus that has started, opens its chests in order, and plays
// until the board has closed and paid.
inline void playPickBonus(platform::Engine& engine) {
    auto& slot = machine(engine);
    engine.stepSeconds(3.7);
    const std::size_t chests = slot.pickBoard.scene().bonusInfo.bonusItemInfo.size();
    for (std::size_t chest = 0; slot.pickBoard.picks() > 0 && chest < chests; ++chest) {
        engine.click(chestOnScreen(engine, chest));
        engine.step();
    }
    for (int i = 0; i < 60 * 5 && player(engine).inBonusGame; ++i) engine.step();
}

// Clicks Spin and plays until the stake is taken and the reels run.
inline void startSpin(platform::Engine& engine) {
    engine.click(buttonOnScreen(engine, ButtonFunction::Spin));
    for (int i = 0; i < 60 && !machine(engine).reels()[0].spinning; ++i) engine.step();
}

}  // namespace scenario
