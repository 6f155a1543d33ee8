/*
 * Shows and hides the machine's panels, tells whether one of them takes the input and answers the
 * back key. Visibility is asked of the panel nodes through VegasDudur, with no copy kept here, so
 * panels hidden by other means are still reported rightly.
 */
#include "dudur/panels.h"

#include <algorithm>

#include "dudur/vegas_dudur.h"
#include "platform/core/application.h"
#include "platform/core/services.h"
#include "profile/user_data.h"

namespace dudur {

void Panels::show(PanelId panel, bool shown) { VegasDudur::show(node(panel), shown); }

bool Panels::shown(PanelId panel) const { return VegasDudur::shown(node(panel)); }

bool Panels::closeInput() const {
    constexpr PanelId kClosingInput[] = {PanelId::BonusSpinPanel, PanelId::QuitPanel,
                                         PanelId::DoubleWinPanel, PanelId::boostPanel,
                                         PanelId::isOutofMoney,   PanelId::AutospinPanel};
    return std::any_of(std::begin(kClosingInput), std::end(kClosingInput),
                       [this](PanelId panel) { return shown(panel); });
}

bool Panels::anyShown() const {
    return std::any_of(nodes_.begin(), nodes_.end(),
                       [](const platform::NodeRef& node) { return VegasDudur::shown(node); });
}

void Panels::back() {
    // The no-internet notice closes before the bonus-spin offer is taken.
    constexpr PanelId kClosedInTurn[] = {
        PanelId::DoubleWinPanel, PanelId::RateUsPanel,       PanelId::boostPanel,   PanelId::InfoPanel,
        PanelId::MenuPanel,      PanelId::TriplePayoutPanel, PanelId::isOutofMoney, PanelId::NoInternetPanel};
    // One press closes one panel: with boostPanel and MenuPanel both up, the first press closes
    // boostPanel and the second MenuPanel.
    for (const PanelId panel : kClosedInTurn) {
        if (!shown(panel)) continue;
        // Closing the rate prompt answers it.
        if (panel == PanelId::RateUsPanel) return machine_.rateusoff();
        return show(panel, false);
    }
    if (shown(PanelId::BonusSpinPanel)) return machine_.BonusSpinWin();
    const profile::UserData* user = machine_.userData;
    // A second press takes the quit question away again; during a bonus game the key leaves it as
    // it is.
    if (user == nullptr || !user->inBonusGame) show(PanelId::QuitPanel, !shown(PanelId::QuitPanel));
}

void Panels::YesQuit() { machine_.services().application->requestQuit(); }

}  // namespace dudur
