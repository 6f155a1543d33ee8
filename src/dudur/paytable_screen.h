#pragma once
// The paytable screen: every row of the prize table the payout code evaluates, pictured with the
// machine's own symbols, and the rules around it in plain words.
#include "dudur/vegas_dudur.h"

namespace scenekit {
class Kit;
}

namespace dudur {

// Builds the screen as a panel of the kit over the whole cabinet, hidden, and gives it to the
// controller's Paytable as its backdrop. The controller's symbols must be configured.
void buildPaytableScreen(scenekit::Kit& kit, VegasDudur& controller);

}  // namespace dudur
