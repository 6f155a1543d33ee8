// The controller's set-up: its operations, the two phases of the scene start and the frame step.
#include "dudur/vegas_dudur.h"

#include <algorithm>

#include "dudur/key_bindings.h"
#include "platform/audio/sound_player.h"
#include "platform/core/application.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/display.h"
#include "profile/user_data.h"

namespace dudur {
namespace {

using platform::Node;
using platform::NodeRef;

// A name the scene's buttons call and the controller method that answers it. A null operation
// marks a function with nothing to register, as Spin, Settings and Lobby have; the constructor
// skips those.
struct ButtonOperation {
    const char* name;
    void (VegasDudur::*operation)();
};
#define DUDUR_BUTTON_OPERATION(function, operation) ButtonOperation{#function, operation},
// Expanded from the same list as the FunctionType enum and kButtonFunctions, so the three keep one
// order and a function added to that list is registered here too.
constexpr ButtonOperation kButtonOperations[] = {DUDUR_BUTTON_FUNCTIONS(DUDUR_BUTTON_OPERATION)};
#undef DUDUR_BUTTON_OPERATION

// The operations the scene's panels and UI buttons call by name.
constexpr ButtonOperation kNamedOperations[] = {
    {"Mute", &VegasDudur::Mute},
    {"MenuOn", &VegasDudur::MenuOn},
    {"MenuQuit", &VegasDudur::MenuQuit},
    {"InfoOn", &VegasDudur::InfoOn},
    {"InfoQuit", &VegasDudur::InfoQuit},
    {"YesQuit", &VegasDudur::YesQuit},
    {"NoQuit", &VegasDudur::NoQuit},
    {"CloseInternetPanel", &VegasDudur::CloseInternetPanel},
    {"BonusSpinWin", &VegasDudur::BonusSpinWin},
    {"Doublepayout", &VegasDudur::Doublepayout},
    {"Morebonus", &VegasDudur::Morebonus},
    {"quitboostpanel", &VegasDudur::quitboostpanel},
    {"watchnow", &VegasDudur::watchnow},
    {"notnow", &VegasDudur::notnow},
    {"dontofferagain", &VegasDudur::dontofferagain},
    {"GetCoin", &VegasDudur::GetCoin},
    {"TriplePayoutOn", &VegasDudur::TriplePayoutOn},
    {"TriplePayoutQuit", &VegasDudur::TriplePayoutQuit},
    {"TriplexButton", &VegasDudur::TriplexButton},
    {"rateuson", &VegasDudur::rateuson},
    {"rateusoff", &VegasDudur::rateusoff},
    {"PrivacyPolicy", &VegasDudur::PrivacyPolicy},
};

}  // namespace

// [SECTION] set-up

VegasDudur::VegasDudur() {
    // The operation is captured by value and the controller by pointer, so a registered call is
    // valid only while this controller lives.
    for (const ButtonOperation& button : kButtonOperations)
        if (button.operation != nullptr)
            defineOperation(button.name, [this, operation = button.operation] { (this->*operation)(); });
    for (const ButtonOperation& named : kNamedOperations)
        defineOperation(named.name, [this, operation = named.operation] { (this->*operation)(); });
    // The paytable is still null here, since created() looks it up later; the lambda therefore
    // tests it at each call and not at registration.
    defineOperation("PaytableOn", [this] {
        if (paytable != nullptr) paytable->Show();
    });
    defineOperation("ShowCollectBonus", [this] { boosts.startCollectBonusBlink(); });
}

// The platform:: qualifier matters: without it the name would resolve to this member, which would
// call itself without end.
void VegasDudur::show(const NodeRef& node, bool isShown) {
    platform::show(node, isShown);
}

// An empty reference counts as hidden, so callers need no null test of their own.
bool VegasDudur::shown(const NodeRef& node) { return node && node->isActive(); }

// A missing node or renderer is passed over silently, which lets a scene leave optional objects
// out.
void VegasDudur::showSprite(const NodeRef& node, const platform::Sprite& sprite) {
    if (!node) return;
    if (auto* renderer = node->get<platform::SpriteView>()) renderer->sprite = sprite;
}

// A node that carries both a sprite and a text gets the colour on both.
void VegasDudur::tint(const NodeRef& node, platform::Color color) {
    if (!node) return;
    if (auto* sprite = node->get<platform::SpriteView>()) sprite->color = color;
    if (auto* text = node->get<platform::TextView>()) text->color = color;
}

platform::SoundPlayer* VegasDudur::ownAudio() const { return node().get<platform::SoundPlayer>(); }

// The result points into buttonInfo, so it must not be kept across a change to that vector's size.
const ButtonInfo* VegasDudur::button(ButtonInfo::FunctionType function) const {
    const auto found = std::find_if(buttonInfo.begin(), buttonInfo.end(), [function](const ButtonInfo& info) {
        return info.functionType == function;
    });
    return found != buttonInfo.end() ? &*found : nullptr;
}

void VegasDudur::created() {
    // These repeat the initial values in the header and overwrite them at creation; a default
    // changed only there has no effect once this has run.
    numOfReels = 3;
    reelOffset = 0.15f;
    reelOffsetY = -1.15f;
    reelSpace = 0.4f;
    blankOffset = 1;
    blankReel = {0, 0, 0};
    winBetButtonLight = true;
    betAmounts.assign(kBetAmounts.begin(), kBetAmounts.end());

    // A profile is made only when the world holds none of that name, so one that is already there
    // keeps its state. Either kind is then found by tag, and userData stays null if neither
    // exists.
    if (world().find(profile::UserData::kObjectName) == nullptr && prefabUserData)
        world().createFrom(prefabUserData, node().position(), node().localRotation);
    if (Node* player = world().findTagged(profile::UserData::kTag)) userData = player->get<profile::UserData>();
    if (userData != nullptr) {
        // A stored bet step outside this machine's steps is brought into range.
        const float top = static_cast<float>(std::max(1, maxBet) - 1);
        // Steps count from 0: with maxBet 5 the top step is 4, so a stored 7 becomes 4. The
        // std::max keeps the top at 0 when maxBet is 0 or less.
        if (userData->currentBet > top) {
            platform::log::warning("bet step " + platform::generalNumber(userData->currentBet) +
                                   " is above this machine's top step; using " +
                                   platform::generalNumber(top));
            userData->currentBet = top;
        }
        // Comes after the clamp, so the bet step is already within the top step when the return is
        // handled.
        returnOnCreation();
    }

    paytable = node().get<Paytable>();
    show(scatterObject, false);
    pickBoard.hidePickingHint();
    if (coinShower)
        if (auto* emitter = coinShower->get<platform::ParticleEmitter>()) emitter->emitting = false;
    GenerateNewReels();
    for (int r = 0; r < static_cast<int>(reelInfo.size()); ++r) RepositionReel(r, reelInfo[static_cast<std::size_t>(r)].targetPosition);
    GenerateLineInfo();
    iconsSet = true;
    // Every payline starts active, replacing any count set earlier in this function. stake()
    // multiplies by it: 15 lines at 2 coins a line cost 30.
    lineCount = static_cast<int>(linesInfo.lineInfo.size());
    // Remembers the picture each button was authored with as its released look, before anything
    // swaps the sprite.
    for (auto& button : buttonInfo) {
        if (!button.sprite) continue;
        if (auto* renderer = button.sprite->get<platform::SpriteView>()) button.buttonUp = renderer->sprite;
    }
    doubleWin = false;
    autospin.restore();
    betAmounts.assign(kBetAmounts.begin(), kBetAmounts.end());
    UpdateText();
}

void VegasDudur::started() {
    if (userData != nullptr) {
        // Each of these three objects is looked up by name only if the profile has no reference to
        // it yet.
        if (!userData->objCoinInfo) userData->objCoinInfo = world().find("CoinInfo");
        if (!userData->objExpInfo) userData->objExpInfo = world().find("ExpInfo");
        if (!userData->objLevelInfo) userData->objLevelInfo = world().find("LevelInfo");
        // Unlike the objects above, the displays are replaced at every start, and before the two
        // refresh calls below, so those work with this scene's texts and bar.
        userData->coinText = profileDisplays_.coinText;
        userData->expText = profileDisplays_.expText;
        userData->levelText = profileDisplays_.levelText;
        userData->expBar = profileDisplays_.expBar;
        userData->UpdateUserInfo();
        userData->setExpBar();
    }
    services().input->touchesAsPointer = true;
    // The first icon of type Bonus decides; later ones are ignored, and with none the ID keeps its
    // earlier value.
    for (std::size_t i = 0; i < iconInfo.size(); ++i) {
        if (iconInfo[i].iconType == IconType::Bonus) {
            bonusIconID = static_cast<int>(i);
            break;
        }
    }
    show(ButtonsMenu, true);
    boosts.start();
    sound.start();
    autospin.showState();
    slotCamera = world().find("SlotCamera");
    services().display->keepScreenOn = true;
    // Runs once the boosts, the sound and slotCamera are set up, and before UpdateText, so the
    // displays show whatever the return changed.
    if (userData != nullptr) returnOnStart();
    UpdateText();
    if (slotCamera)
        if (auto* camera = slotCamera->get<platform::Camera>()) camera->aspect = 0.5859375f;
}

void VegasDudur::perFrame() {
    if (iconsPerReel != prevIconCount) GenerateNewReels();
    // CreateLine only raises this flag; the line itself is built here, on the next frame step.
    if (generatingLine) GenerateNewLine();
    moveReels();
    handlePointer();
    const platform::Input& input = *services().input;
    // The key does nothing while scatter spins remain. The null test must stay ahead of
    // scattersLeft, and the stake is worked out at the press and handed to the routine as its
    // cost.
    if (actionPressed(input, KeyAction::Spin) && inputOpen() && userData != nullptr && userData->scattersLeft == 0)
        startRoutine(Spin(stake()));
    // Not gated by inputOpen(), unlike the spin and paytable keys, so the sound can be switched
    // even while other input is closed.
    if (actionPressed(input, KeyAction::Mute)) Mute();
    if (actionPressed(input, KeyAction::Paytable) && paytable != nullptr && inputOpen()) paytable->Show();
    if (actionPressed(input, KeyAction::FullScreen)) services().application->toggleFullScreen();
    handleBackKey();
    autospin.perFrame();
    sound.perFrame();
    showWinningEffects();
    pickBoard.perFrame();
    driveScatterSpins();
    boosts.perFrame();
}

}  // namespace dudur
