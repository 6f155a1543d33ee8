// Win presentation: the credit, the symbols' animation, the blinking leaderboard button, the
// big-win banner, the coin shower and the winning lines.
#include "dudur/vegas_dudur.h"

#include "platform/audio/sound_player.h"
#include "platform/core/format.h"
#include "profile/user_data.h"

namespace dudur {

using platform::NodeRef;

void VegasDudur::AddCoins(float amount, bool increment) {
    if (userData != nullptr) userData->AddCoins(amount, increment, static_cast<int>(userData->currentBet));
    totalPayout += amount;
}

void VegasDudur::AddExperience(float amount) {
    if (userData == nullptr) return;
    const int level = userData->level;
    userData->AddExperience(amount);
    if (userData->level > level) {
        showTripleXCharges();
        levelUp_.cancel();
        levelUp_ = startRoutine(ShowLevelUp(userData->level));
    }
}

ButtonInfo* VegasDudur::leaderboardButton() {
    return buttonInfo.size() > kLeaderboardButton ? &buttonInfo[kLeaderboardButton] : nullptr;
}

platform::Routine VegasDudur::BlinkWinBet() {
    while (userData != nullptr && userData->winDoubleBet && leaderboardButton() != nullptr) {
        ButtonInfo& button = *leaderboardButton();
        if (winBetButtonLight) {
            showSprite(button.sprite, winBetButtonUpLight);
            button.buttonUp = winBetButtonUpLight;
            winBetButtonLight = false;
        } else {
            showSprite(button.sprite, winBetButtonUp);
            button.buttonUp = winBetButtonUp;
            winBetButtonLight = true;
        }
        co_await platform::seconds(0.3f);
    }
}

void VegasDudur::setDefaultButtonLeaderBoard() {
    if (ButtonInfo* leaderboard = leaderboardButton(); leaderboard != nullptr && tempButtonUp) {
        leaderboard->buttonUp = tempButtonUp;
        leaderboard->buttonDown = tempButtonDown;
        showSprite(leaderboard->sprite, tempButtonUp);
    }
    if (userData != nullptr) userData->winDoubleBet = false;
}

platform::Routine VegasDudur::ShowBigWin(float payout) {
    platform::setText(bigWinText, "0");
    showBigWinTier(0);
    if (userData != nullptr) userData->oldCoins = userData->coins - payout;
    show(bigWin, true);
    show(levelUpBanner, false);  // the two share the space over the marquee
    if (cueAudio && fanfare)
        if (auto* player = cueAudio->get<platform::SoundPlayer>()) player->playOnce(fanfare, 0.9f);
    co_await platform::seconds(payout / 500.0f + 1.9f);
    show(bigWin, false);
}

platform::Routine VegasDudur::CheckForAnimatedIcons(int r, int s) {
    SlotInfo* slot = &reelInfo[static_cast<std::size_t>(r)].slotOrder[static_cast<std::size_t>(s)];
    if (!slot->canAnimate || slot->ID < 0 || slot->ID >= static_cast<int>(iconInfo.size())) co_return;
    const IconInfo icon = iconInfo[static_cast<std::size_t>(slot->ID)];
    if (icon.spriteAnimation.empty()) co_return;
    const NodeRef symbol = slot->sprite;
    for (const auto& frame : icon.spriteAnimation) {
        if (frame && symbol) showSprite(symbol, frame);
        if (!spinning) co_await platform::seconds(icon.animatedFramesPerSecond);
    }
    // The strip is rebuilt by every spin; only a still-standing position is put back.
    if (!spinning && symbol) {
        showSprite(symbol, icon.spriteAnimation.front());
        reelInfo[static_cast<std::size_t>(r)].slotOrder[static_cast<std::size_t>(s)].canAnimate = false;
    }
}

void VegasDudur::showWinningEffects() {
    if (userData == nullptr) return;
    if (bigWin && bigWin->isActive()) {
        const float counted = userData->fluxCoins - userData->oldCoins;
        platform::setText(bigWinText, platform::fixedNoDecimals(counted));
        showBigWinTier(counted);
    }
    if (!displayWinningEffects) return;
    if (coinShower) {
        if (auto* emitter = coinShower->get<platform::ParticleEmitter>()) {
            const bool counting = userData->fluxCoins != userData->coins;
            if (counting && !emitter->emitting) emitter->emitting = true;
            else if (!counting && emitter->emitting) emitter->emitting = false;
        }
    }
    // The winning lines blink: shown below 0.75 s of each second, hidden above.
    effectsTimer += frameTime();
    if (effectsTimer >= 1.0f) effectsTimer = 0;
    for (auto& line : linesInfo.lineInfo)
        if (line.winner) show(line.lineParent, effectsTimer < 0.75f);
}

}  // namespace dudur
