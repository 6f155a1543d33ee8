// Controls and displays: the pointer and the keys, the buttons and their images, lines and
// bet, and the text displays.
#include <algorithm>

#include "dudur/key_bindings.h"
#include "dudur/vegas_dudur.h"
#include "platform/core/format.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/display.h"
#include "profile/user_data.h"

namespace dudur {

using platform::Node;

// The gate for the line and bet steps. It answers false without a profile, so methods that pass it
// use userData with no null test of their own.
bool VegasDudur::machineIdle() const {
    return !spinning && userData != nullptr && !userData->inBonusGame && !userData->scatterSpinning;
}

// Decides whether a press may reach Click. A bonus game, a panel that closes input or the shown
// paytable each shut it, while a missing profile does not.
bool VegasDudur::inputOpen() const {
    if (userData != nullptr && userData->inBonusGame) return false;
    // The paytable screen covers the whole machine: nothing spins unseen under it.
    const bool paytableShown = paytable != nullptr && shown(paytable->paytableBack);
    return !panels.closeInput() && !paytableShown;
}

// inputOpen is false during a bonus game, so a press then goes on only to ClickBonus, and only
// while picks remain and the bonus is not one of its own scene.
void VegasDudur::handlePointer() {
    const platform::Input& input = *services().input;
    if (input.pointerPressed()) {
        mouseButtonDown = true;
        if (inputOpen()) Click(input.pointerPosition());
        if (userData != nullptr && userData->inBonusGame && pickBoard.picks() > 0 &&
            !userData->inExternalBonusGame)
            ClickBonus(input.pointerPosition());
    }
    // The release is not gated by inputOpen: a button whose press opened a panel must still get
    // its up image back.
    if (input.pointerReleased()) {
        mouseButtonDown = false;
        ButtonsUp();
    }
}

// Casts a ray from the slot camera, or from this node's own camera when none is set, through the
// pointer to a depth of 100, and compares the node it hits with each button's sprite.
void VegasDudur::Click(glm::vec2 screen) {
    Node* cameraNode = slotCamera ? slotCamera.get() : &node();
    auto* camera = cameraNode->get<platform::Camera>();
    if (camera == nullptr) return;
    const auto hit = platform::raycast(world(), camera->rayThrough(screen, *services().display), 100.0f);
    if (!hit) return;
    if (autospin.isReelWindow(*hit->node)) autospin.TapOnReels();
    for (std::size_t i = 0; i < buttonInfo.size(); ++i) {
        ButtonInfo& button = buttonInfo[i];
        if (!button.sprite || button.sprite.get() != hit->node) continue;
        showSprite(button.sprite, button.buttonDown);
        sound.ClickSound();
        // Spin needs a stake and runs as a routine, so it is started here, while the other types
        // are called by name. It is ignored while scatter spins are left, because EngageScatters
        // starts those itself.
        if (button.functionType != ButtonInfo::FunctionType::Spin) {
            call(functionName(button.functionType));
        } else if (userData != nullptr && userData->scattersLeft == 0) {
            startRoutine(Spin(stake()));
        }
    }
}

// Resets every button rather than the pressed one, so nothing has to remember which button went
// down.
void VegasDudur::ButtonsUp() {
    for (auto& button : buttonInfo) showSprite(button.sprite, button.buttonUp);
}

void VegasDudur::DarkenButtons() {
    // Buttons dim while they cannot be used; the name says so even where the colour was white.
    const platform::Color dim{0.55f, 0.55f, 0.6f, 1.0f};
    for (auto& button : buttonInfo) {
        if (!button.sprite) continue;
        using F = ButtonInfo::FunctionType;
        // AUTO stays lit: during an autospin it is the button that stops it.
        if (button.functionType == F::PayTable || button.functionType == F::Settings ||
            button.functionType == F::Lobby || button.functionType == F::Auto)
            continue;
        // The colour is written only when it differs, so repeated calls leave the renderer alone.
        if (auto* renderer = button.sprite->get<platform::SpriteView>(); renderer != nullptr && !(renderer->color == dim))
            renderer->color = dim;
    }
}

// Covers the buttons DarkenButtons passes over as well, so the two lists need not be kept in step.
void VegasDudur::LightenButtons() {
    for (auto& button : buttonInfo) {
        if (!button.sprite) continue;
        if (auto* renderer = button.sprite->get<platform::SpriteView>();
            renderer != nullptr && !(renderer->color == platform::Color::white()))
            renderer->color = platform::Color::white();
    }
}

void VegasDudur::IncreaseLines() {
    if (!machineIdle()) return;
    const int n = static_cast<int>(linesInfo.lineInfo.size());
    // The count runs from 1 to n and wraps: with 9 lines, 8 becomes 9 and 9 becomes 1.
    lineCount = lineCount >= n ? 1 : lineCount + 1;
    UpdateText();
    SetVisuals();
}

void VegasDudur::DecreaseLines() {
    if (!machineIdle()) return;
    const int n = static_cast<int>(linesInfo.lineInfo.size());
    // The same ring backwards: with 9 lines, 2 becomes 1 and 1 becomes 9.
    lineCount = lineCount < 2 ? n : lineCount - 1;
    UpdateText();
    SetVisuals();
}

void VegasDudur::IncreaseBet() {
    if (!machineIdle()) return;
    // currentBet is a step into betAmounts, not an amount, although it is a float. With maxBet 5
    // the steps are 0 to 4, and raising 4 returns to 0.
    userData->currentBet = userData->currentBet >= static_cast<float>(maxBet - 1) ? 0.0f : userData->currentBet + 1;
    userData->saveBetStep();
    UpdateText();
    if (paytable != nullptr) paytable->SetScore();
}

void VegasDudur::DecreaseBet() {
    if (!machineIdle()) return;
    // Wraps below zero: with maxBet 5, lowering step 0 gives step 4.
    userData->currentBet = userData->currentBet <= 0 ? static_cast<float>(maxBet - 1) : userData->currentBet - 1;
    userData->saveBetStep();
    UpdateText();
}

// Sets all lines and the top step, saves the step and spins at once. The idle test comes first, so
// neither the bet nor the line count changes under a running spin.
void VegasDudur::MaxBet() {
    if (!machineIdle()) return;
    const int n = static_cast<int>(linesInfo.lineInfo.size());
    lineCount = n;
    userData->currentBet = static_cast<float>(maxBet - 1);
    userData->saveBetStep();
    // The plates and the number boxes show what was set, whether or not the balance pays for the spin.
    UpdateText();
    // Only the boxes are refreshed. SetVisuals would also switch on the line drawings just as the
    // reels start.
    showLineBoxes();
    startRoutine(Spin(static_cast<float>(n) * betAmounts[static_cast<std::size_t>(maxBet - 1)]));
}

// Clamps the step to the table, so a step of 7 with 5 amounts reads index 4, and no profile reads
// index 0. An empty table must return first, since its upper bound would be -1.
float VegasDudur::betPerLine() const {
    if (betAmounts.empty()) return 0;
    const int step = userData != nullptr ? static_cast<int>(userData->currentBet) : 0;
    return betAmounts[static_cast<std::size_t>(std::clamp(step, 0, static_cast<int>(betAmounts.size()) - 1))];
}


void VegasDudur::UpdateText() {
    for (const auto& display : displayInfo) {
        switch (display.functionType) {
        case DisplayInfo::FunctionType::LineCount: platform::setText(display.textObject, std::to_string(lineCount)); break;
        case DisplayInfo::FunctionType::BetAmount: platform::setText(display.textObject, platform::generalNumber(betPerLine())); break;
        case DisplayInfo::FunctionType::TotalBet:
            platform::setText(display.textObject, platform::generalNumber(betPerLine() * static_cast<float>(lineCount)));
            break;
        case DisplayInfo::FunctionType::TotalWin:
            // A win of zero clears the text instead of showing a 0.
            platform::setText(display.textObject, totalPayout == 0 ? std::string() : platform::generalNumber(totalPayout));
            break;
        }
    }
}

// One press undoes one thing, and each return keeps it from reaching the next: first the paytable,
// then the autospin panel, then a running autospin, and last whatever panels.back() handles.
void VegasDudur::handleBackKey() {
    if (!actionPressed(*services().input, KeyAction::Back)) return;
    if (paytable != nullptr && shown(paytable->paytableBack)) return paytable->Hide();  // the topmost screen
    if (panels.shown(PanelId::AutospinPanel)) return panels.show(PanelId::AutospinPanel, false);
    if (autospin.running()) return autospin.StopAutospin();
    panels.back();
}

}  // namespace dudur
