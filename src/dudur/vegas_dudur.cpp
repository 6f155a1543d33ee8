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

struct ButtonOperation {
    const char* name;
    void (VegasDudur::*operation)();
};
#define DUDUR_BUTTON_OPERATION(function, operation) ButtonOperation{#function, operation},
constexpr ButtonOperation kButtonOperations[] = {DUDUR_BUTTON_FUNCTIONS(DUDUR_BUTTON_OPERATION)};
#undef DUDUR_BUTTON_OPERATION

}  // namespace

// [SECTION] set-up

VegasDudur::VegasDudur() {
    for (const ButtonOperation& button : kButtonOperations)
        if (button.operation != nullptr)
            defineOperation(button.name, [this, operation = button.operation] { (this->*operation)(); });
    defineOperation("Mute", [this] { Mute(); });
    defineOperation("MenuOn", [this] { show(MenuPanel, true); });
    defineOperation("MenuQuit", [this] { show(MenuPanel, false); });
    defineOperation("InfoOn", [this] { show(InfoPanel, true); });
    defineOperation("InfoQuit", [this] { show(InfoPanel, false); });
    defineOperation("PaytableOn", [this] {
        if (paytable != nullptr) paytable->Show();
    });
    defineOperation("YesQuit", [this] { services().application->requestQuit(); });
    defineOperation("NoQuit", [this] { show(QuitPanel, false); });
    defineOperation("BonusSpinWin", [this] { BonusSpinWin(); });
    defineBoostOperations();
}

void VegasDudur::show(const NodeRef& node, bool isShown) {
    platform::show(node, isShown);
}

bool VegasDudur::shown(const NodeRef& node) { return node && node->isActive(); }

void VegasDudur::showSprite(const NodeRef& node, const platform::Sprite& sprite) {
    if (!node) return;
    if (auto* renderer = node->get<platform::SpriteView>()) renderer->sprite = sprite;
}

platform::SoundPlayer* VegasDudur::ownAudio() const { return node().get<platform::SoundPlayer>(); }

void VegasDudur::created() {
    fadeValue = 1;
    numOfReels = 3;
    reelOffset = 0.15f;
    reelOffsetY = -1.15f;
    reelSpace = 0.4f;
    blankOffset = 1;
    blankReel = {0, 0, 0};
    native_width = 480;
    native_height = 800;
    collectBonusButtonLight = true;
    winBetButtonLight = true;
    betAmounts.assign(kBetAmounts.begin(), kBetAmounts.end());

    if (world().find(profile::UserData::kObjectName) == nullptr && prefabUserData)
        world().createFrom(prefabUserData, node().position(), node().localRotation);
    if (Node* player = world().findTagged(profile::UserData::kTag)) userData = player->get<profile::UserData>();
    if (userData != nullptr) {
        // A stored bet step outside this machine's steps is brought into range.
        const float top = static_cast<float>(std::max(1, maxBet) - 1);
        if (userData->currentBet > top) {
            platform::log::warning("bet step " + platform::generalNumber(userData->currentBet) +
                                   " is above this machine's top step; using " +
                                   platform::generalNumber(top));
            userData->currentBet = top;
        }
        returnOnCreation();
    }

    paytable = node().get<Paytable>();
    show(scatterObject, false);
    show(bonusInfo.bonusInfoParent, false);
    if (coinShower)
        if (auto* emitter = coinShower->get<platform::ParticleEmitter>()) emitter->emitting = false;
    GenerateNewReels();
    for (int r = 0; r < static_cast<int>(reelInfo.size()); ++r) RepositionReel(r, reelInfo[static_cast<std::size_t>(r)].targetPosition);
    GenerateLineInfo();
    iconsSet = true;
    fadeValue = 1;
    lineCount = static_cast<int>(linesInfo.lineInfo.size());
    for (auto& button : buttonInfo) {
        if (!button.sprite) continue;
        if (auto* renderer = button.sprite->get<platform::SpriteView>()) button.buttonUp = renderer->sprite;
    }
    doubleWin = false;
    restoreAutospin();
    betAmounts.assign(kBetAmounts.begin(), kBetAmounts.end());
    UpdateText();
}

void VegasDudur::started() {
    if (doubleWinIdicator)
        if (auto* renderer = doubleWinIdicator->get<platform::SpriteView>()) renderer->color.a = 0.6f;
    if (userData != nullptr) {
        if (!userData->objCoinInfo) userData->objCoinInfo = world().find("CoinInfo");
        if (!userData->objExpInfo) userData->objExpInfo = world().find("ExpInfo");
        if (!userData->objLevelInfo) userData->objLevelInfo = world().find("LevelInfo");
        userData->coinText = profileDisplays.coinText;
        userData->expText = profileDisplays.expText;
        userData->levelText = profileDisplays.levelText;
        userData->expBar = profileDisplays.expBar;
        userData->UpdateUserInfo();
        userData->setExpBar();
    }
    services().input->touchesAsPointer = true;
    for (std::size_t i = 0; i < iconInfo.size(); ++i) {
        if (iconInfo[i].iconType == IconType::Bonus) {
            bonusIconID = static_cast<int>(i);
            break;
        }
    }
    show(ButtonsMenu, true);
    startBoosts();
    startSound();
    showAutospinState();
    slotCamera = world().find("SlotCamera");
    services().display->keepScreenOn = true;
    if (userData != nullptr) returnOnStart();
    UpdateText();
    if (slotCamera)
        if (auto* camera = slotCamera->get<platform::Camera>()) camera->aspect = 0.5859375f;
}

void VegasDudur::perFrame() {
    if (iconsPerReel != prevIconCount) GenerateNewReels();
    if (generatingLine) GenerateNewLine();
    moveReels();
    handlePointer();
    const platform::Input& input = *services().input;
    if (actionPressed(input, KeyAction::Spin) && inputOpen() && userData != nullptr && userData->scattersLeft == 0)
        startRoutine(Spin(static_cast<float>(lineCount) * betPerLine()));
    if (actionPressed(input, KeyAction::Mute)) Mute();
    if (actionPressed(input, KeyAction::Paytable) && paytable != nullptr && inputOpen()) paytable->Show();
    if (actionPressed(input, KeyAction::FullScreen)) services().application->toggleFullScreen();
    handleBackKey();
    autospinPerFrame();
    soundPerFrame();
    const bool muted = services().audio->paused();
    if (platform::textOf(OnOffText) != (muted ? "OFF" : "ON")) platform::setText(OnOffText, muted ? "OFF" : "ON");
    showSprite(ONOFF, OnOff[muted ? 1 : 0]);
    showWinningEffects();
    fadeBoard();
    driveScatterSpins();
    boostsPerFrame();
}

}  // namespace dudur
