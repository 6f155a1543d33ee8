// Bonus dispatch: the rotation of the five bonus games and the start of each.
#include "dudur/machine/bonus_rotation.h"
#include "dudur/vegas_dudur.h"
#include "platform/core/services.h"
#include "platform/store/store.h"
#include "profile/user_data.h"

namespace dudur {

void VegasDudur::SetNextBonus() {
    if (userData == nullptr) return;
    userData->bonusGame = nextBonusGame(userData->bonusGame);
    userData->saveBonusRotation();  // at once: a kill must not replay the same game
}

void VegasDudur::CallBonus() {
    // The turn of the rotation and what the started game stores at once are one commit.
    const platform::StoreBatch turn(*services().store);
    SetNextBonus();
    if (userData == nullptr) return;
    switch (userData->bonusGame) {
    case 1:
        picks = tempBonusState;
        startRoutine(BonusFade());
        break;
    case 2: startRoutine(Wheel()); break;
    case 3: startRoutine(Memory()); break;
    case 4: startRoutine(Dice()); break;
    case 5: startRoutine(HorceRace()); break;
    default: break;  // a damaged rotation starts nothing; the next trigger brings it back into range
    }
}

platform::Routine VegasDudur::Wheel() {
    laterIssue("Wheel");
    co_return;
}

platform::Routine VegasDudur::Memory() {
    laterIssue("Memory");
    co_return;
}

platform::Routine VegasDudur::Dice() {
    laterIssue("Dice");
    co_return;
}

platform::Routine VegasDudur::HorceRace() {
    laterIssue("HorceRace");
    co_return;
}

}  // namespace dudur
