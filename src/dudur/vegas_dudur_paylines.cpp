// Paylines: their face positions and their drawings.
#include "dudur/vegas_dudur.h"

#include <memory>

#include "platform/core/world.h"

namespace dudur {

using platform::Color;
using platform::Node;

// Returns the line's child node for a reel, or null when the parent or that child is absent. The
// line index itself is not checked, so callers must pass one within lineInfo.
platform::Node* VegasDudur::lineSegment(int line, int reel) const {
    Node* parent = linesInfo.lineInfo[static_cast<std::size_t>(line)].lineParent.get();
    if (parent == nullptr || reel < 0 || reel >= static_cast<int>(parent->children().size())) return nullptr;
    return parent->children()[static_cast<std::size_t>(reel)];
}

// Needs the strips to exist already, since it reads the symbols' positions. All anchors are filled
// before the second loop, because the drawing methods called there look them up in linePositions.
void VegasDudur::GenerateLineInfo() {
    for (int r = 0; r < numOfReels; ++r) {
        const auto& strip = reelInfo[static_cast<std::size_t>(r)].slotOrder;
        const int length = static_cast<int>(strip.size());
        // The lines follow the rows, so a reel resting on a blank stop lends them its rows'
        // heights, not its own lowered ones, for the whole scene.
        const float blankDrop =
            2.0f * blankReel[static_cast<std::size_t>(r)] * static_cast<float>(blankOffset);
        // The face is the last three stops of a strip: with 20 stops, m = 0, 1, 2 reads 19, 18,
        // 17. Reel r stores them from index 3 * r, so reel 2 with m = 1 fills entry 7.
        for (int m = 0; m < 3; ++m) {
            const int position = length - 1 - m;
            if (position < 0 || !strip[static_cast<std::size_t>(position)].sprite) continue;
            const SlotInfo& slot = strip[static_cast<std::size_t>(position)];
            // The anchor lies half a symbol to the right of the symbol's position. blankDrop adds
            // back the amount that UpdateIconsPerReel takes off the target of a reel resting on a
            // blank.
            linePositions[static_cast<std::size_t>(3 * r + m)] =
                slot.sprite->position() + glm::vec3(0.5f * slot.size.x, blankDrop, -0.5f);
        }
    }
    for (int i = 0; i < static_cast<int>(linesInfo.lineInfo.size()); ++i) {
        LineInfo& line = linesInfo.lineInfo[static_cast<std::size_t>(i)];
        if (!line.lineParent) continue;
        show(line.lineParent, false);
        if (auto* renderer = line.lineParent->get<platform::LineView>()) {
            // Each line gets a material of its own, which the drawing methods hand on to its
            // segments, so one colour change reaches the whole line and no other.
            renderer->material = std::make_shared<platform::SharedColor>();
            renderer->material->color = line.thisColor;
        }
        // Turns the row chosen on each reel into an index of linePositions by adding 3 per reel:
        // rows 1, 0, 2 become 1, 3, 8.
        line.lineNumbers = {static_cast<int>(line.LineNumbers.firstReel), static_cast<int>(line.LineNumbers.secondReel) + 3,
                            static_cast<int>(line.LineNumbers.thirdReel) + 6};
        // A number box right of x = 0 has its line drawn from the last reel back to the first.
        if (line.lineBoxPosition.x > 0) ReverseLineVisuals(i);
        else LineVisuals(i);
    }
}

// Draws a line whose box is on the left: the parent's own view joins the box to the first anchor,
// and each segment runs on from its reel. lineNumbers and linePositions must be filled first, and
// lineParent must be set.
void VegasDudur::LineVisuals(int ID) {
    LineInfo& line = linesInfo.lineInfo[static_cast<std::size_t>(ID)];
    auto anchor = [&](int reel) { return linePositions[static_cast<std::size_t>(line.lineNumbers[static_cast<std::size_t>(reel)])]; };
    auto* own = line.lineParent->get<platform::LineView>();
    if (own == nullptr) return;
    own->points = {line.lineBoxPosition + glm::vec3(0.5f, 0, -0.5f), anchor(0)};
    own->startWidth = own->endWidth = linesInfo.lineWidth;
    platform::LineView* before = own;
    for (int r = 0; r < numOfReels; ++r) {
        Node* segmentNode = lineSegment(ID, r);
        auto* segment = segmentNode != nullptr ? segmentNode->get<platform::LineView>() : nullptr;
        // A reel without a segment leaves a gap, but before still points to the last view found,
        // so the shared material carries on past it.
        if (segment == nullptr) continue;
        segment->material = before->material;
        // With three reels, segment 0 joins anchors 0 and 1, segment 1 joins 1 and 2, and segment
        // 2 runs 5 units off to the right.
        segment->points = {anchor(r), r + 1 < numOfReels ? anchor(r + 1) : anchor(r) + glm::vec3(5, 0, 0)};
        segment->startWidth = segment->endWidth = linesInfo.lineWidth;
        before = segment;
    }
}

// The mirror of LineVisuals for a box on the right, with the same preconditions. The loop runs
// downwards so that the material passes from the connector to the last reel first.
void VegasDudur::ReverseLineVisuals(int ID) {
    LineInfo& line = linesInfo.lineInfo[static_cast<std::size_t>(ID)];
    auto anchor = [&](int reel) { return linePositions[static_cast<std::size_t>(line.lineNumbers[static_cast<std::size_t>(reel)])]; };
    auto* own = line.lineParent->get<platform::LineView>();
    if (own == nullptr) return;
    // The connector's far end is the scene's; it meets the last reel's anchor, as lines from the left do.
    own->points = {line.lineBoxPosition - glm::vec3(0.5f, 0, 0.5f), anchor(numOfReels - 1)};
    own->startWidth = own->endWidth = linesInfo.lineWidth;
    platform::LineView* before = own;
    for (int r = numOfReels - 1; r >= 0; --r) {
        Node* segmentNode = lineSegment(ID, r);
        auto* segment = segmentNode != nullptr ? segmentNode->get<platform::LineView>() : nullptr;
        if (segment == nullptr) continue;
        segment->material = before->material;
        // With three reels, segment 2 joins anchors 2 and 1, segment 1 joins 1 and 0, and segment
        // 0 runs 3 units off to the left.
        segment->points = {anchor(r), r > 0 ? anchor(r - 1) : anchor(0) - glm::vec3(static_cast<float>(numOfReels), 0, 0)};
        segment->startWidth = segment->endWidth = linesInfo.lineWidth;
        before = segment;
    }
}

// Called when the line count changes. The ticker must stop before showLineBoxes, which asks it for
// the line being named.
void VegasDudur::SetVisuals() {
    displayWinningEffects = false;
    winTicker.stop();  // it named the lines of the outcome before
    // n counts lines from 1, as lineCount does: a count of 3 shows indices 0 to 2 and hides the
    // rest.
    for (int n = 1; n <= static_cast<int>(linesInfo.lineInfo.size()); ++n)
        show(linesInfo.lineInfo[static_cast<std::size_t>(n - 1)].lineParent, n <= lineCount);
    showLineBoxes();
}

void VegasDudur::showLineBoxes() {
    // The drawings show only while the count changes, so the boxes alone say which lines play.
    const int named = winTicker.line();
    for (int i = 0; i < static_cast<int>(linesInfo.lineInfo.size()); ++i) {
        const LineInfo& line = linesInfo.lineInfo[static_cast<std::size_t>(i)];
        const Color c = line.thisColor;
        if (i >= lineCount) {
            // An idle box keeps a hint of its hue: a channel of 1 becomes 0.45 and a channel of 0
            // becomes 0.2, at reduced opacity.
            tint(line.lineBox, Color{0.2f + 0.25f * c.r, 0.2f + 0.25f * c.g, 0.2f + 0.25f * c.b, 0.55f});
            tint(line.lineBoxNumber, Color{1, 1, 1, 0.35f});
        } else {
            // While the ticker names a line, the other playing boxes drop to 40 percent, so 0.5
            // becomes 0.2. A negative value means no line is named, and every playing box keeps
            // its full colour.
            tint(line.lineBox, named >= 0 && named != i ? Color{c.r * 0.4f, c.g * 0.4f, c.b * 0.4f, c.a} : c);
            tint(line.lineBoxNumber, Color::white());
        }
    }
}

// Builds an empty line with one segment per reel, in the child order lineSegment relies on. The
// LineManager node is made on first use and kept, and the line stays inactive.
void VegasDudur::GenerateNewLine() {
    if (!lines) lines = &world().create("LineManager");
    Node& line = world().create("NewLine");
    line.add<platform::LineView>();
    for (int a = 0; a < numOfReels; ++a) {
        Node& segment = world().create("Segment " + std::to_string(a), &line);
        segment.add<platform::LineView>();
    }
    line.setParent(lines.get(), true);
    line.setActive(false);
    generatingLine = false;
}

}  // namespace dudur
