// Win presentation: the credit, the symbols' animation, the blinking leaderboard button, the
// big-win banner and its tiers, the coin shower and the winning lines; and the celebration of a
// new level and the refusal of a stake the balance cannot pay. None of it changes what a spin pays.
#include <algorithm>

#include "dudur/vegas_dudur.h"
#include "platform/audio/sound_player.h"
#include "platform/core/format.h"
#include "profile/user_data.h"

namespace dudur {

using platform::Color;
using platform::Node;
using platform::NodeRef;

namespace {

constexpr float kLevelUpSeconds = 2.4f;

// A sprite's colour wins over a text's, and a node with neither gives white. The node must not be
// null.
Color colourOf(const Node* node) {
    if (const auto* sprite = node->get<platform::SpriteView>()) return sprite->color;
    if (const auto* text = node->get<platform::TextView>()) return text->color;
    return Color::white();
}

// A missing source, clip or player makes this silent, so callers can pass cues that were not set
// up.
void playCue(const NodeRef& source, const platform::SoundClip& clip, float volume) {
    if (!source || !clip) return;
    if (auto* player = source->get<platform::SoundPlayer>()) player->playOnce(clip, volume);
}

}  // namespace

// The sum also goes into totalPayout, which Spin sets back to zero, and it does so even without
// user data.
void VegasDudur::AddCoins(float amount, bool increment) {
    if (userData != nullptr) userData->AddCoins(amount, increment, static_cast<int>(userData->currentBet));
    totalPayout += amount;
}

// Detects a new level by comparing the level before and after. A gain of several levels in one
// call shows one banner, with the final level. The running celebration is cancelled first, so that
// two routines do not scale and hide the same banner.
void VegasDudur::AddExperience(float amount) {
    if (userData == nullptr) return;
    const int level = userData->level;
    userData->AddExperience(amount);
    if (userData->level > level) {
        boosts.showTripleXCharges();
        levelUp_.cancel();
        levelUp_ = startRoutine(ShowLevelUp(userData->level));
    }
}

// Points into buttonInfo, so the result must not be held across a change to that vector.
// BlinkWinBet fetches it again on each turn for this reason.
ButtonInfo* VegasDudur::leaderboardButton() {
    return buttonInfo.size() > kLeaderboardButton ? &buttonInfo[kLeaderboardButton] : nullptr;
}

// Swaps the lit and plain faces every 0.3 s until winDoubleBet is cleared. The flag is read before
// each repaint, so the faces restored by setDefaultButtonLeaderBoard are not painted over.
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
    // An empty tempButtonUp means no faces were saved yet; the button is then left as it is and
    // only the flag is cleared.
    if (ButtonInfo* leaderboard = leaderboardButton(); leaderboard != nullptr && tempButtonUp) {
        leaderboard->buttonUp = tempButtonUp;
        leaderboard->buttonDown = tempButtonDown;
        showSprite(leaderboard->sprite, tempButtonUp);
    }
    if (userData != nullptr) userData->winDoubleBet = false;
}

void VegasDudur::playWinJingle() { playCue(cues_.source, cues_.winJingle, 0.8f); }

// Opens the banner and sets the base for its count; showWinningEffects does the counting. The win
// has to be credited first, as StopReel does, or the base is wrong.
platform::Routine VegasDudur::ShowBigWin(float payout) {
    platform::setText(bigWinText, "0");
    showBigWinTier(0);
    // The banner shows fluxCoins minus oldCoins. If a win of 250 brings the balance to 1250,
    // oldCoins is 1000, and a fluxCoins of 1100 reads as 100.
    if (userData != nullptr) userData->oldCoins = userData->coins - payout;
    show(bigWin, true);
    show(cues_.levelUpBanner, false);  // the two share the space over the marquee
    playCue(cues_.source, cues_.fanfare, 0.9f);
    // Larger wins stay up longer: a payout of 500 gives 2.9 s and one of 2000 gives 5.9 s.
    co_await platform::seconds(payout / 500.0f + 1.9f);
    show(bigWin, false);
}

void VegasDudur::showBigWinTier(float counted) {
    // The rows have to follow the order of WinTier from Big upwards, because the tier's distance
    // from Big is the index.
    static constexpr struct {
        const char* words;
        std::uint32_t colour;
        const char* ribbon;
    } kTiers[] = {{"BIG WIN", 0xffd45a, "fx/bigwin.svg"},
                  {"MEGA WIN", 0xfff1a8, "fx/megawin.svg"},
                  {"EPIC WIN", 0xffffff, "fx/epicwin.svg"}};
    // The banner opens at BIG and climbs as the count passes each tier, in bets of the paid spin.
    const WinTier tier = std::max(WinTier::Big, winTier(counted, lastPayContext.betPerLine));
    const auto& shownTier = kTiers[static_cast<int>(tier) - static_cast<int>(WinTier::Big)];
    // This runs on each update of the count, so the words serve as the key: text, colour and
    // ribbon are replaced together, and only when the tier changes.
    if (platform::textOf(cues_.bigWinWords) != shownTier.words) {
        platform::setText(cues_.bigWinWords, shownTier.words);
        tint(cues_.bigWinWords, Color::rgb(shownTier.colour));
        if (auto* banner = bigWin ? bigWin->get<platform::SpriteView>() : nullptr)
            banner->sprite.art = shownTier.ribbon;
    }
}

// Plays one symbol's frames if its place was flagged. The caller has to pass indices within the
// strip. The slot pointer is used only before the first wait, since a new spin may rebuild the
// strip meanwhile.
platform::Routine VegasDudur::CheckForAnimatedIcons(int r, int s) {
    SlotInfo* slot = &reelInfo[static_cast<std::size_t>(r)].slotOrder[static_cast<std::size_t>(s)];
    if (!slot->canAnimate || slot->ID < 0 || slot->ID >= static_cast<int>(iconInfo.size())) co_return;
    // The icon is copied and the symbol's reference held, so the animation does not depend on the
    // slot while it is suspended.
    const IconInfo icon = iconInfo[static_cast<std::size_t>(slot->ID)];
    if (icon.spriteAnimation.empty()) co_return;
    const NodeRef symbol = slot->sprite;
    for (const auto& frame : icon.spriteAnimation) {
        if (frame && symbol) showSprite(symbol, frame);
        // The value is used as seconds per frame, despite its name: 0.1 holds a frame for a tenth
        // of a second. Once a new spin begins, the remaining frames run through without waiting
        // and the routine ends.
        if (!spinning) co_await platform::seconds(icon.animatedFramesPerSecond);
    }
    // The strip is rebuilt by every spin; only a still-standing position is put back.
    if (!spinning && symbol) {
        showSprite(symbol, icon.spriteAnimation.front());
        reelInfo[static_cast<std::size_t>(r)].slotOrder[static_cast<std::size_t>(s)].canAnimate = false;
    }
}

void VegasDudur::stopWinEffects() {
    displayWinningEffects = false;
    if (coinShower)
        if (auto* emitter = coinShower->get<platform::ParticleEmitter>()) emitter->emitting = false;
}

// Advances the win display by one frame. The banner's count comes before the displayWinningEffects
// test, so it follows the balance even when the shower and the blinking lines are off.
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
            // Coins fall only while the shown balance is still catching up. The emitter is
            // switched just when its state has to change.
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

// [SECTION] level-up

platform::Routine VegasDudur::ShowLevelUp(int level) {
    platform::setText(cues_.levelUpText, "LEVEL " + std::to_string(level) + " · +1 ×3 CHARGE");
    playCue(cues_.source, cues_.levelUpSound, 0.8f);
    show(cues_.levelUpBanner, true);
    // It springs up, overshoots a little and settles.
    constexpr float kScales[] = {0.3f, 0.55f, 0.8f, 1.0f, 1.12f, 1.06f, 1.0f};
    for (const float scale : kScales) {
        if (cues_.levelUpBanner) cues_.levelUpBanner->localScale = glm::vec3(scale, scale, 1);
        co_await platform::seconds(0.04f);
    }
    // The seven steps of the spring take 0.28 s, which leaves 2.12 s of the 2.4 s total for the
    // banner at rest.
    co_await platform::seconds(kLevelUpSeconds - 0.04f * static_cast<float>(std::size(kScales)));
    show(cues_.levelUpBanner, false);
}

// [SECTION] refused stake

Node* VegasDudur::totalBetPlate() const {
    for (const DisplayInfo& display : displayInfo)
        if (display.functionType == DisplayInfo::FunctionType::TotalBet && display.textObject)
            return display.textObject->parent();
    return nullptr;
}

// A repeated refusal restarts the flash, so two flashes never tint the plate in turn.
void VegasDudur::refuseStake() {
    playCue(cues_.source, cues_.refusalSound, 0.7f);
    betFlash_.cancel();
    betFlash_ = startRoutine(FlashTotalBet());
}

platform::Routine VegasDudur::FlashTotalBet() {
    Node* plate = totalBetPlate();
    if (plate == nullptr) co_return;
    // The plate and its words go red three times and then back to the colours they were built with.
    if (betPlateColours_.empty()) {
        betPlateColours_.push_back({plate, colourOf(plate)});
        for (Node* child : plate->children()) betPlateColours_.push_back({child, colourOf(child)});
    }
    const Color red = Color::rgb(0xff4a4a);
    // Three rounds of 0.14 s red and 0.1 s normal take 0.72 s in all.
    for (int flash = 0; flash < 3; ++flash) {
        for (const auto& [node, colour] : betPlateColours_) tint(node, red);
        co_await platform::seconds(0.14f);
        for (const auto& [node, colour] : betPlateColours_) tint(node, colour);
        co_await platform::seconds(0.1f);
    }
}

}  // namespace dudur
