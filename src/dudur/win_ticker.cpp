/*
 * Cycles through the paying lines of a finished spin, showing for each its number, amount, symbols
 * and a sentence on why it paid. A routine collects the paying lines once and then repaints the
 * plate at a fixed interval until it is cancelled. Lines, faces and blanks are read from the
 * machine at each repaint, so the ticker has to be stopped before a new outcome replaces them. The
 * bet and multipliers are a copy taken at the start.
 */
#include "dudur/win_ticker.h"

#include <algorithm>

#include "dudur/machine/win_words.h"
#include "dudur/vegas_dudur.h"
#include "platform/core/format.h"

namespace dudur {

using platform::Color;

void WinTicker::start(const PayContext& context) {
    // Cancels an earlier round before the context changes, so that one routine at a time writes to
    // the plate.
    stop();
    context_ = context;
    routine_ = machine_.startRoutine(TickWins());
}

void WinTicker::stop() {
    routine_.cancel();
    // Set before showLineBoxes, here as in showLine, so that line() already gives the new state
    // when the boxes are redrawn.
    line_ = -1;
    VegasDudur::show(scene_.plate, false);
    VegasDudur::show(scene_.lineBoxGlow, false);
    machine_.showLineBoxes();
}

platform::Routine WinTicker::TickWins() {
    const std::vector<LineInfo>& lines = machine_.paylines();
    // Holds indices into the lines, limited to those in play. If none paid, the plate stays
    // hidden.
    std::vector<int> paying;
    for (int i = 0; i < machine_.activeLines() && i < static_cast<int>(lines.size()); ++i)
        if (lines[static_cast<std::size_t>(i)].winningValue > 0) paying.push_back(i);
    if (paying.empty()) co_return;
    VegasDudur::show(scene_.plate, true);
    // Round and round until the next spin stops it: a player may look up at any time.
    for (;;) {
        for (const int line : paying) {
            showLine(line);
            co_await platform::seconds(kTickerSeconds);
        }
    }
}

void WinTicker::showLine(int index) {
    const std::vector<LineInfo>& lines = machine_.paylines();
    const std::vector<IconInfo>& symbols = machine_.symbols();
    const std::vector<int>& faces = machine_.faces();
    const std::array<float, kNumReels>& blanks = machine_.blankStops();
    const LineInfo& line = lines[static_cast<std::size_t>(index)];
    line_ = index;
    VegasDudur::tint(scene_.frame, line.thisColor);
    VegasDudur::tint(scene_.badge, line.thisColor);
    platform::setText(scene_.number, std::to_string(index + 1));
    platform::setText(scene_.amount, platform::generalNumber(line.winningValue));

    LineValues values{};
    for (std::size_t j = 0; j < kNumReels && j < line.lineNumbers.size(); ++j) {
        const auto face = static_cast<std::size_t>(line.lineNumbers[j]);
        // A position outside the faces gives no symbol. A negative one becomes a huge index in the
        // cast and ends up here too.
        const int symbol = face < faces.size() ? faces[face] : kNoSymbol;
        values[j] = static_cast<float>(symbol) + blanks[j];
        // The symbols that did not pay stay faint; a reel on a blank stop shows nothing.
        const platform::NodeRef& picture = scene_.symbols[j];
        const bool onBlank = blanks[j] != 0 || symbol < 0 || symbol >= static_cast<int>(symbols.size());
        VegasDudur::show(picture, !onBlank);
        if (onBlank) continue;
        if (auto* view = picture->get<platform::SpriteView>())
            view->sprite.art = symbols[static_cast<std::size_t>(symbol)].sprite.art;
        VegasDudur::tint(picture,
                         line.winningIconIDs[j] == kNoHighlight ? Color{1, 1, 1, 0.3f} : Color::white());
    }
    std::vector<std::string> names;
    for (const IconInfo& icon : symbols) names.push_back(icon.Name);
    const std::string words = describeLineWin(values, line.prizeRow, context_, names);
    platform::setText(scene_.words, words);
    // The longest accounts (two stand-ins and multipliers) take a smaller size to stay on the plate.
    if (auto* text = scene_.words ? scene_.words->get<platform::TextView>() : nullptr) {
        // Counts characters, not bytes, by skipping UTF-8 continuation bytes, so a two-byte sign
        // such as × counts once. A text of 40 characters gets size 0.21.
        const auto letters =
            std::count_if(words.begin(), words.end(), [](char c) { return (c & 0xc0) != 0x80; });
        text->characterSize = letters > 44 ? 0.18f : letters > 34 ? 0.21f : 0.25f;
    }

    machine_.showLineBoxes();
    const platform::NodeRef& glow = scene_.lineBoxGlow;
    if (glow && line.lineBox) {
        glow->setPosition(line.lineBox->position());
        VegasDudur::tint(glow, line.thisColor);
        VegasDudur::show(glow, true);
    }
}

}  // namespace dudur
