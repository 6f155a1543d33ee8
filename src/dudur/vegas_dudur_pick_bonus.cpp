// The pick bonus and the offer that starts it.
#include "dudur/vegas_dudur.h"

#include "profile/user_data.h"

namespace dudur {

void VegasDudur::BonusSpinWin() {
    tempBonusState = 3;
    CallBonus();
    show(BonusSpinPanel, false);
    if (userData != nullptr) userData->counterBonus = 0;
    LightenButtons();
}

platform::Routine VegasDudur::BonusFade() {
    laterIssue("BonusFade");
    co_return;
}

}  // namespace dudur
