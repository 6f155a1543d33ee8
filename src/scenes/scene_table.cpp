/*
 * Binds scene names to the functions that build them, and says which scene and which art the game
 * starts with. registerAll goes through one table and hands each pair to the world; no builder is
 * run here.
 */
#include "scenes/scene_table.h"

#include <string>

#include "cards/blackjack_scene.h"
#include "dice/dice_scene.h"
#include "dudur/zurudu_roz_scene.h"
#include "flow/flow_scenes.h"
#include "handoff/handoff.h"
#include "leaderboard/leaderboard_scene.h"
#include "memory/memory_scene.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "race/horse_race_scene.h"
#include "wheel/wheel_scene.h"

namespace scenes {

const char* const kFirstScene = flow::kLoadingScene;

void registerAll(platform::World& world) {
    struct SceneEntry {
        std::string name;
        void (*build)(platform::World&);
    };
    // The names of the lobby and the memory game come from the settings, so the settings service
    // must be in place before registerAll runs.
    const SceneEntry scenes[] = {
        {flow::kLoadingScene, flow::buildLoading},
        {flow::kConsentScene, flow::buildGdpr},
        {flow::lobbySceneName(*world.services().settings), flow::buildLobby},
        {dudur::kSceneName, dudur::buildZuruduRoz},
        {memory::sceneName(*world.services().settings), memory::buildMemoryGame},
        {wheel::kSceneName, wheel::buildWheelScene},
        {handoff::scene::kLeaderboard, leaderboard::buildLeaderboard},
        {race::kSceneName, race::buildHorseRaceGame},
        {handoff::scene::kDice, dice::buildDemoDice},
        {cards::kSceneName, cards::buildBlackjack},
    };
    // The builder is passed as a plain function pointer, so it can carry no state of its own.
    for (const SceneEntry& scene : scenes) world.registerScene(scene.name, scene.build);
}

std::vector<platform::ArtRequest> firstFrameArt() { return {{flow::kScreenBackground, {480, 800}}}; }

}  // namespace scenes
