#pragma once
// Stand-ins for the scenes the slot machine opens (the bonus games, the double-up game and the
// leaderboard), which later work builds: each notes its visit, writes what the test gives it into
// its hand-off record and goes back to the machine, or stays until the test says.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "handoff/bonus_games.h"
#include "handoff/handoff.h"
#include "platform/core/settings.h"
#include "scenarios/scenario.h"

namespace scenario {

// Every stand-in scene of the game: the scenes of the table's games (the memory game's name is its
// setting) and the leaderboard.
inline std::vector<std::string> standInScenes(const platform::Engine& engine) {
    std::vector<std::string> scenes{handoff::scene::kLeaderboard};
    for (const handoff::BonusGame& game : handoff::bonusGames())
        if (game.scene != nullptr) scenes.push_back(handoff::sceneOf(game, engine.settings()));
    return scenes;
}

struct StandIns {
    struct Arrival {
        std::string scene;
        float balance;    // the profile's balance as the scene found it
        float betScore;   // what BetScore held
        bool handedOver;  // the profile's dataSaved
    };
    std::vector<Arrival> arrivals;
    // What the scene writes before it goes back, given the visit's own scene name; nothing for none.
    std::function<void(const std::string&)> write = [](const std::string&) {};
    // False keeps the scene running until the test loads the machine itself.
    bool goBack = true;
};

class StandInScene final : public platform::Behaviour {
public:
    StandIns* standIns = nullptr;
    void started() override {
        const auto* profile = world().findTagged(profile::UserData::kTag)->get<profile::UserData>();
        handoff::BetScore betScore;
        standIns->arrivals.push_back(
            {world().sceneName(), profile->coins, betScore.getCoins(), profile->dataSaved});
        if (!standIns->goBack) return;
        standIns->write(world().sceneName());
        world().loadScene(handoff::DefData::mainScene);
    }
};

inline void registerStandIns(platform::Engine& engine, StandIns& standIns) {
    for (const std::string& name : standInScenes(engine))
        engine.world().registerScene(name, [&standIns](platform::World& world) {
            world.create("StandIn").add<StandInScene>().standIns = &standIns;
        });
}

// The machine, with stand-ins for every scene it opens.
inline std::unique_ptr<platform::Engine> gameWithStandIns(const std::string& dataDir, StandIns& standIns) {
    auto engine = openGame(dataDir);
    registerStandIns(*engine, standIns);
    engine->world().loadScene(dudur::kSceneName);
    engine->step();
    return engine;
}

// Where the machine's own buttons are.
inline glm::vec2 leaderboardButton(platform::Engine& engine) { return onScreen(engine, "Button PayTable"); }

// A spin that ends with the bonus-spin offer, which the player accepts with its PLAY button.
inline bool acceptBonusSpin(platform::Engine& engine) {
    player(engine).counterBonus = player(engine).nextBonus - 1;
    if (!spinOnce(engine) || !machine(engine).panels.shown(dudur::PanelId::BonusSpinPanel)) return false;
    engine.click(onScreen(engine, "BonusSpinPanel PLAY"));
    engine.step();
    return true;
}

// Plays until the machine is back and started from the visit; false when it never left or never returned.
inline bool playUntilBack(platform::Engine& engine, double seconds = 6) {
    bool left = false;
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
        engine.step();
        const bool inMachine = engine.world().sceneName() == handoff::DefData::mainScene;
        if (!inMachine) left = true;
        if (left && inMachine && machine(engine).wasStarted()) return true;
    }
    return false;
}

// Spins until a spin wins; false when none of them did.
inline bool spinUntilAWin(platform::Engine& engine, int spins = 60) {
    for (int i = 0; i < spins; ++i) {
        if (!spinOnce(engine)) return false;
        if (machine(engine).totalWin() > 0) return true;
    }
    return false;
}

}  // namespace scenario
