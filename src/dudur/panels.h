#pragma once
// The machine's panels: which of them are up, which close the machine's input, and the order in
// which the back key closes them.
#include <array>
#include <cstddef>

#include "platform/core/object.h"

namespace dudur {

class VegasDudur;

// The machine's panels.
enum class PanelId : std::size_t {
    MenuPanel,
    InfoPanel,
    QuitPanel,
    NoInternetPanel,
    RateUsPanel,
    isOutofMoney,
    DoubleWinPanel,
    boostPanel,
    TriplePayoutPanel,
    BonusSpinPanel,
    AutospinPanel,
};
inline constexpr std::size_t kPanelCount = static_cast<std::size_t>(PanelId::AutospinPanel) + 1;

class Panels {
public:
    explicit Panels(VegasDudur& machine) : machine_(machine) {}

    // The scene's builder hands each panel over once.
    void attach(PanelId panel, const platform::NodeRef& node) { nodes_[index(panel)] = node; }
    const platform::NodeRef& node(PanelId panel) const { return nodes_[index(panel)]; }

    void show(PanelId panel, bool shown);
    bool shown(PanelId panel) const;
    // An offer, the quit question or the autospin choice is up: its plate takes the presses meant
    // for the machine.
    bool closeInput() const;
    bool anyShown() const;
    // The back key's rules once the paytable screen and the autospin have had theirs: the first
    // panel up in their order closes, the bonus-spin offer is accepted, or the quit question
    // opens or closes.
    void back();

    // The scene's buttons call these by name.
    void MenuOn() { show(PanelId::MenuPanel, true); }
    void MenuQuit() { show(PanelId::MenuPanel, false); }
    void InfoOn() { show(PanelId::InfoPanel, true); }
    void InfoQuit() { show(PanelId::InfoPanel, false); }
    void YesQuit();
    void NoQuit() { show(PanelId::QuitPanel, false); }
    void CloseInternetPanel() { show(PanelId::NoInternetPanel, false); }

private:
    static constexpr std::size_t index(PanelId panel) { return static_cast<std::size_t>(panel); }

    VegasDudur& machine_;
    std::array<platform::NodeRef, kPanelCount> nodes_;
};

}  // namespace dudur
