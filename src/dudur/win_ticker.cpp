// Every win explained: the ticker that names each paying line in turn, the celebration of a new
// level, and the refusal of a stake the balance cannot pay. None of it changes what a spin pays.
#include <algorithm>

#include "dudur/machine/win_words.h"
#include "dudur/vegas_dudur.h"
#include "platform/audio/sound_player.h"
#include "platform/core/format.h"
#include "profile/user_data.h"

namespace dudur {

using platform::Color;
using platform::Node;

namespace {

void tint(const platform::NodeRef& node, Color color) {
    if (!node) return;
    if (auto* sprite = node->get<platform::SpriteView>()) sprite->color = color;
    if (auto* text = node->get<platform::TextView>()) text->color = color;
}

// A number box beside the one the ticker names keeps its colour, darkened.
Color dimmed(Color c) { return Color{c.r * 0.4f, c.g * 0.4f, c.b * 0.4f, c.a}; }

Color colourOf(const Node* node) {
    if (const auto* sprite = node->get<platform::SpriteView>()) return sprite->color;
    if (const auto* text = node->get<platform::TextView>()) return text->color;
    return Color::white();
}

void playCue(const platform::NodeRef& source, const platform::SoundClip& clip, float volume) {
    if (!source || !clip) return;
    if (auto* player = source->get<platform::SoundPlayer>()) player->playOnce(clip, volume);
}

}  // namespace

// [SECTION] win ticker

void VegasDudur::startTicker() {
    stopTicker();
    ticker_ = startRoutine(TickWins());
}

void VegasDudur::stopTicker() {
    ticker_.cancel();
    tickerLine = -1;
    show(winTicker.plate, false);
    show(lineBoxGlow, false);
    for (const LineInfo& line : linesInfo.lineInfo) tint(line.lineBox, line.thisColor);
}

platform::Routine VegasDudur::TickWins() {
    std::vector<int> paying;
    for (int i = 0; i < lineCount && i < static_cast<int>(linesInfo.lineInfo.size()); ++i)
        if (linesInfo.lineInfo[static_cast<std::size_t>(i)].winningValue > 0) paying.push_back(i);
    if (paying.empty()) co_return;
    show(winTicker.plate, true);
    // Round and round until the next spin stops it: a player may look up at any time.
    for (;;) {
        for (const int line : paying) {
            showTickerLine(line);
            co_await platform::seconds(kTickerSeconds);
        }
    }
}

void VegasDudur::showTickerLine(int index) {
    const LineInfo& line = linesInfo.lineInfo[static_cast<std::size_t>(index)];
    tickerLine = index;
    tint(winTicker.frame, line.thisColor);
    tint(winTicker.badge, line.thisColor);
    platform::setText(winTicker.number, std::to_string(index + 1));
    platform::setText(winTicker.amount, platform::generalNumber(line.winningValue));

    LineValues values{};
    for (std::size_t j = 0; j < kNumReels && j < line.lineNumbers.size(); ++j) {
        const auto face = static_cast<std::size_t>(line.lineNumbers[j]);
        const int symbol = face < faceIcons.size() ? faceIcons[face] : kNoSymbol;
        values[j] = static_cast<float>(symbol) + blankReel[j];
        // The symbols that did not pay stay faint; a reel on a blank stop shows nothing.
        const platform::NodeRef& picture = winTicker.symbols[j];
        const bool onBlank = blankReel[j] != 0 || symbol < 0 || symbol >= static_cast<int>(iconInfo.size());
        show(picture, !onBlank);
        if (onBlank) continue;
        if (auto* view = picture->get<platform::SpriteView>())
            view->sprite.art = iconInfo[static_cast<std::size_t>(symbol)].sprite.art;
        tint(picture, line.winningIconIDs[j] == kNoHighlight ? Color{1, 1, 1, 0.3f} : Color::white());
    }
    std::vector<std::string> names;
    for (const IconInfo& icon : iconInfo) names.push_back(icon.Name);
    const std::string words = describeLineWin(values, line.prizeRow, lastPayContext, names);
    platform::setText(winTicker.words, words);
    // The longest accounts (two stand-ins and multipliers) take a smaller size to stay on the plate.
    if (auto* text = winTicker.words ? winTicker.words->get<platform::TextView>() : nullptr) {
        const auto letters =
            std::count_if(words.begin(), words.end(), [](char c) { return (c & 0xc0) != 0x80; });
        text->characterSize = letters > 44 ? 0.18f : letters > 34 ? 0.21f : 0.25f;
    }

    for (const LineInfo& other : linesInfo.lineInfo)
        tint(other.lineBox, &other == &line ? line.thisColor : dimmed(other.thisColor));
    if (lineBoxGlow && line.lineBox) {
        lineBoxGlow->setPosition(line.lineBox->position());
        tint(lineBoxGlow, line.thisColor);
        show(lineBoxGlow, true);
    }
}

// [SECTION] big-win tiers

void VegasDudur::showBigWinTier(float counted) {
    static constexpr struct {
        const char* words;
        std::uint32_t colour;
        const char* ribbon;
    } kTiers[] = {{"BIG WIN", 0xffd45a, "fx/bigwin.svg"},
                  {"MEGA WIN", 0xfff1a8, "fx/megawin.svg"},
                  {"EPIC WIN", 0xffffff, "fx/epicwin.svg"}};
    // The banner opens at BIG and climbs as the count passes each tier, in bets of the paid spin.
    const WinTier tier = std::max(WinTier::Big, winTier(counted, lastPayContext.betPerLine));
    const auto& shown = kTiers[static_cast<int>(tier) - static_cast<int>(WinTier::Big)];
    if (platform::textOf(bigWinWords) != shown.words) {
        platform::setText(bigWinWords, shown.words);
        tint(bigWinWords, Color::rgb(shown.colour));
        if (auto* banner = bigWin ? bigWin->get<platform::SpriteView>() : nullptr)
            banner->sprite.art = shown.ribbon;
    }
}

// [SECTION] level-up

platform::Routine VegasDudur::ShowLevelUp(int level) {
    platform::setText(levelUpText, "LEVEL " + std::to_string(level) + " · +1 ×3 CHARGE");
    playCue(cueAudio, levelUpSound, 0.8f);
    show(levelUpBanner, true);
    // It springs up, overshoots a little and settles.
    constexpr float kScales[] = {0.3f, 0.55f, 0.8f, 1.0f, 1.12f, 1.06f, 1.0f};
    for (const float scale : kScales) {
        if (levelUpBanner) levelUpBanner->localScale = glm::vec3(scale, scale, 1);
        co_await platform::seconds(0.04f);
    }
    co_await platform::seconds(kLevelUpSeconds - 0.04f * static_cast<float>(std::size(kScales)));
    show(levelUpBanner, false);
}

// [SECTION] refused stake

Node* VegasDudur::totalBetPlate() const {
    for (const DisplayInfo& display : displayInfo)
        if (display.functionType == DisplayInfo::FunctionType::TotalBet && display.textObject)
            return display.textObject->parent();
    return nullptr;
}

void VegasDudur::refuseStake() {
    playCue(cueAudio, refusalSound, 0.7f);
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
    for (int flash = 0; flash < 3; ++flash) {
        for (const auto& [node, colour] : betPlateColours_) tint(node, red);
        co_await platform::seconds(0.14f);
        for (const auto& [node, colour] : betPlateColours_) tint(node, colour);
        co_await platform::seconds(0.1f);
    }
}

}  // namespace dudur
