#pragma once
// The games the slot machine hands the player over to: the rotation of the bonus games and the
// double-up game, one row a game. The rotation, the machine's dispatch and return, the profile's
// store check, the scene table and the simulator's sessions all read the rows, so a new game is
// its own folder and one row here (bonus_games.cpp).
#include <span>
#include <string>

#include "handoff/handoff.h"

namespace handoff {

// The profile's marks of the scene the machine left for, which its next start credits.
struct SceneFlags {
    bool isDoubleWinScene = false, isWheelScene = false, isMemoryScene = false, isHorceRace = false;
};

// How the machine credits what a game hands back.
enum class Credited {
    onItsBoard,  // the pick bonus, played and paid on the machine's own board
    // On the machine's return, counted up as the bonus ends, with an interstitial after each;
    // a run that ends before the game's result plays the game again.
    onReturn,
    // The stake leaves with the player and the result comes back in its place, with an
    // interstitial after every third return; a run that ends before the result gives the stake back.
    inPlaceOfTheStake,
};

// The name under which the simulator reports the game: its key in the figures and its label.
struct SimulatorEntry {
    const char* key = nullptr;
    const char* label = nullptr;
};

struct BonusGame {
    const char* name;           // as the log names it
    int rotationPlace = 0;      // its number in the rotation, from 1 (the stored BonusGame); 0: none
    Visit visit = Visit::none;  // the number its visit is stored under; none: it has no scene of its own
    // The scene it opens, or what its setting names when the setting is missing.
    const char* scene = nullptr;
    const char* sceneSetting = nullptr;
    RecordId record = RecordId::betScore;  // what brings its result back
    bool SceneFlags::*flag = nullptr;      // several games may share one, as the dice and memory games do
    bool mayDebit = false;
    Credited credited = Credited::onReturn;
    SimulatorEntry simulator{};  // none for a game outside the rotation
};

// The rows, the rotation's places in order, then the games outside it.
std::span<const BonusGame> bonusGames();
// How many games the rotation has.
int rotationLength();
// The game at a place of the rotation; none for a place it does not have.
const BonusGame* gameAt(int rotationPlace);
// The game a visit is of; none for Visit::none and for a number no game has.
const BonusGame* gameOf(Visit visit);
// A stored visit: none, or one a game has.
bool isVisit(int value);
const char* nameOf(Visit visit);

// The scene a game opens: what its setting names, else its scene.
template <class Settings>
std::string sceneOf(const BonusGame& game, const Settings& settings) {
    return game.sceneSetting != nullptr ? settings.get(game.sceneSetting, game.scene)
                                        : std::string(game.scene);
}

// A game that joins the table for as long as this lives: how a build registers a game of its own,
// as the tests do a stand-in. Its place is the next in the rotation (or none), its visit a number
// no game has, and a game with a scene has a flag; otherwise it is refused with one line.
class AddedBonusGame {
public:
    explicit AddedBonusGame(const BonusGame& game);
    ~AddedBonusGame();
    AddedBonusGame(const AddedBonusGame&) = delete;
    AddedBonusGame& operator=(const AddedBonusGame&) = delete;
    bool added() const { return added_; }

private:
    Visit visit_ = Visit::none;
    int rotationPlace_ = 0;
    bool added_ = false;
};

}  // namespace handoff
