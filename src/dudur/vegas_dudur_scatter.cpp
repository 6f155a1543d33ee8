// The offer that starts a bonus after a number of spins, and the scatter spins the machine plays
// by itself.
#include <string>

#include "dudur/vegas_dudur.h"
#include "platform/core/format.h"
#include "profile/user_data.h"

namespace dudur {

// [SECTION] the bonus-spin offer

void VegasDudur::BonusSpinWin() {
    // Accepted while another bonus game runs, the offer's turn of the rotation would be lost:
    // it stays open until that game is over.
    if (userData != nullptr && userData->inBonusGame) return;
    tempBonusState = 3;
    CallBonus();
    panels.show(PanelId::BonusSpinPanel, false);
    if (userData != nullptr) userData->counterBonus = 0;
    LightenButtons();
}

// [SECTION] scatter spins

void VegasDudur::driveScatterSpins() {
    if (userData == nullptr || userData->scattersLeft <= 0) return;
    const std::string left = std::to_string(userData->scattersLeft);
    if (platform::textOf(scatterCountObject) != left) platform::setText(scatterCountObject, left);
    if (!userData->inBonusGame && tempBonusState == 0) EngageScatters();
}

void VegasDudur::EngageScatters() {
    if (userData == nullptr) return;
    if (!shown(scatterObject)) show(scatterObject, true);
    if (spinning) {
        scatterTimer = 3;
        return;
    }
    if (userData->inBonusGame) return;
    scatterTimer -= frameTime();
    if (scatterTimer >= 0) return;
    startRoutine(Spin(0));
    scatterTimer = 3;
    userData->scattersLeft -= 1;
    if (userData->scattersLeft == 0) show(scatterObject, false);
}

}  // namespace dudur
