/*
 * Ties scene names to the functions that build them and hands the pairs to the world. Fixed scenes
 * come first, then the games, whose names are looked up through handoff, so the code that opens a
 * game and this table share one source for the name. Some names depend on the settings, which must
 * therefore be in the world's services before registerAll runs.
 */
#include "scenes/scene_table.h"

#include <string>

#include "cards/blackjack_scene.h"
#include "dice/dice_scene.h"
#include "dudur/zurudu_roz_scene.h"
#include "flow/flow_scenes.h"
#include "handoff/bonus_games.h"
#include "handoff/handoff.h"
#include "leaderboard/leaderboard_scene.h"
#include "memory/memory_scene.h"
#include "platform/core/services.h"
#include "platform/core/settings.h"
#include "platform/core/world.h"
#include "race/horse_race_scene.h"
#include "wheel/wheel_scene.h"

namespace scenes {

const char* const kFirstScene = flow::kLoadingScene;

void registerAll(platform::World& world) {
    using Build = void (*)(platform::World&);
    struct SceneEntry {
        // Held as a string of its own, so a name worked out from the settings lasts until the loop
        // registers it.
        std::string name;
        Build build;
    };
    const SceneEntry scenes[] = {
        {flow::kLoadingScene, flow::buildLoading},
        {flow::kConsentScene, flow::buildGdpr},
        {flow::lobbySceneName(*world.services().settings), flow::buildLobby},
        {dudur::kSceneName, dudur::buildZuruduRoz},
        {handoff::scene::kLeaderboard, leaderboard::buildLeaderboard},
    };
    for (const SceneEntry& scene : scenes) world.registerScene(scene.name, scene.build);

    // The games the machine opens, each under the scene its row names (or its setting does).
    struct GameScene {
        handoff::Visit visit;
        Build build;
    };
    // gameOf's result is dereferenced unchecked below, so a visit listed here must have its row in
    // handoff.
    const GameScene games[] = {
        {handoff::Visit::wheel, wheel::buildWheelScene},
        {handoff::Visit::memory, memory::buildMemoryGame},
        {handoff::Visit::dice, dice::buildDemoDice},
        {handoff::Visit::horseRace, race::buildHorseRaceGame},
        {handoff::Visit::doubleUp, cards::buildBlackjack},
    };
    for (const GameScene& game : games)
        world.registerScene(handoff::sceneOf(*handoff::gameOf(game.visit), *world.services().settings),
                            game.build);
}

// 480 × 800 is the reference screen: 800 pixels high at the default aspect of 0.6.
std::vector<platform::ArtRequest> firstFrameArt() { return {{flow::kScreenBackground, {480, 800}}}; }

}  // namespace scenes
