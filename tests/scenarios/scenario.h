#pragma once
// Whole-game runs: the real engine, headless, on a data folder of the test's own.
#include <filesystem>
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

// The cabinet art is 469 px wide inside the 480 px reference screen.
inline glm::vec2 onCabinet(float x, float y) { return {x + 5.625f, y}; }
inline const glm::vec2 kSpinButton = onCabinet(387, 734);
inline const glm::vec2 kBetPlus = onCabinet(83, 768);
inline const glm::vec2 kLinesMinus = onCabinet(33, 711);
inline const glm::vec2 kMaxBet = onCabinet(254, 733);
inline const glm::vec2 kMenuButton = onCabinet(436, 85);
inline const glm::vec2 kLobbyButton = onCabinet(33, 85);
inline const glm::vec2 kLinesPlus = onCabinet(83, 711);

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

// Where a named object appears, in reference-screen pixels.
inline glm::vec2 onScreen(platform::Engine& engine, const std::string& name) {
    const platform::Node* camera = engine.world().find("SlotCamera");
    const glm::vec2 output =
        camera->get<platform::Camera>()->toScreen(engine.world().find(name)->position(), engine.display());
    return engine.display().toReference(output);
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

// Clicks Spin and plays until the reels rest; false when the spin did not start.
inline bool spinOnce(platform::Engine& engine, glm::vec2 button = kSpinButton) {
    auto& slot = machine(engine);
    engine.click(button);
    engine.step();
    if (!slot.spinning) return false;
    for (int i = 0; i < 60 * 10 && slot.spinning; ++i) engine.step();
    return !slot.spinning;
}

// The first seed whose first spin on a fresh profile wins; 0 when none of the first hundred does.
inline std::uint64_t winningSeed() {
    for (std::uint64_t seed = 1; seed <= 100; ++seed) {
        TempDir dir;
        auto engine = startGame(dir.path(), seed);
        if (spinOnce(*engine) && machine(*engine).totalPayout > 0) return seed;
    }
    return 0;
}

// Where a chest of the pick bonus's board appears, in reference-screen pixels.
inline glm::vec2 chestOnScreen(platform::Engine& engine, std::size_t chest) {
    const dudur::BonusInfo& board = machine(engine).bonusInfo;
    const glm::vec2 output = board.bonusCamera->get<platform::Camera>()->toScreen(
        board.bonusItemInfo[chest].object->position(), engine.display());
    return engine.display().toReference(output);
}

// Waits for the board of a pick bonus that has started, opens its chests in order, and plays
// until the board has closed and paid.
inline void playPickBonus(platform::Engine& engine) {
    auto& slot = machine(engine);
    engine.stepSeconds(3.7);
    for (std::size_t chest = 0; slot.picks > 0 && chest < slot.bonusInfo.bonusItemInfo.size(); ++chest) {
        engine.click(chestOnScreen(engine, chest));
        engine.step();
    }
    for (int i = 0; i < 60 * 5 && player(engine).inBonusGame; ++i) engine.step();
}

// Clicks Spin and plays until the stake is taken and the reels run.
inline void startSpin(platform::Engine& engine) {
    engine.click(kSpinButton);
    for (int i = 0; i < 60 && !machine(engine).reelInfo[0].spinning; ++i) engine.step();
}

}  // namespace scenario
