/*
 * Runs the leaderboard scene: a player without a stored name gets a form, one with a name has the
 * score submitted at once and sees the own row. The state gs chooses between the two panels, and
 * the board below is drawn in both. Saving a name is spread over GUI passes: saveScore starts a
 * lookup, and a later pass of drawEnterScore reads its result and submits if the name is free. The
 * leaderboard client does the requests, and its lookUpLoaded tells the drawing code when results
 * can be read.
 */
#include "leaderboard/leader_board_sample.h"

#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/store/store.h"

namespace leaderboard {
namespace {

using platform::Color;
using platform::Gui;
using platform::GuiAlign;
using platform::GuiLabelStyle;
using platform::GuiRect;

// The canvas's stack: the panel at the top holds the name form or the player's own row, the
// board below always starts at the same height, so its stripes in the background art fit.
constexpr float kLeft = 5;
constexpr float kRankWidth = 40, kNameWidth = 190, kScoreWidth = 110;
constexpr float kPanelTop = 58;
// The player's own row, inside the background's panel (12 to 338 across, its inner line at 16).
constexpr GuiRect kOwnRow{20, kPanelTop + 34, 310, 28};
constexpr float kLineHeight = 24;
// The header row is 22 high, so it ends at 186, 4 above the first board row.
constexpr float kHeaderTop = 164;
constexpr float kRowTop = 190;
constexpr float kRowHeight = 20;

const Color kYellow = Color::rgb(0xffe14a);
const Color kBlack = Color::rgb(0x000000);
const Color kWarning = Color::rgb(0xff7ac8);
const Color kGold = Color::rgb(0xffd45a);

GuiLabelStyle centred(Color color = Color{0, 0, 0, 0}) {
    GuiLabelStyle style;
    style.align = GuiAlign::Center;
    style.wrap = false;
    style.color = color;
    return style;
}

// rank | name | score across the span, in the board's proportions: the board's own rows span
// exactly the three widths.
void row(Gui& gui, GuiRect span, const std::string& rank, const std::string& name, const std::string& points,
         const GuiLabelStyle& style) {
    // Scales the three columns to fit the span. The board's rows are 340 wide, which gives a unit
    // of 1; the player's own row is 306 inside, which gives 0.9 and columns of 36, 171 and 99.
    const float unit = span.w / (kRankWidth + kNameWidth + kScoreWidth);
    const float rankWidth = kRankWidth * unit, nameWidth = kNameWidth * unit;
    gui.label({span.x, span.y, rankWidth, span.h}, rank, style);
    gui.label({span.x + rankWidth, span.y, nameWidth, span.h}, name, style);
    gui.label({span.x + rankWidth + nameWidth, span.y, kScoreWidth * unit, span.h}, points, style);
}

GuiRect boardRow(float top, float height) {
    return {kLeft, top, kRankWidth + kNameWidth + kScoreWidth, height};
}

}  // namespace

// Without a client dl stays null, and gui then draws nothing; perFrame still lets the player leave
// by key.
void LeaderBoardSample::started() {
    if (platform::Node* client = world().find("LeaderboardClient"))
        dl = client->get<platform::LeaderboardClient>();
    if (dl == nullptr) {
        platform::log::warning("LeaderBoardSample: the scene has no leaderboard client");
        return;
    }
    gs = gameState::enterscore;
    platform::KeyValueStore& store = *services().store;
    if (store.hasKey(kPlayerNameKey)) {
        playerName = store.getString(kPlayerNameKey);
        // An empty stored name is treated like a missing one, so gs stays at enterscore and the
        // form is shown.
        if (playerName.empty())
            platform::log::warning("LeaderBoardSample: the stored player name is empty; asking again");
    }
    if (!playerName.empty()) {
        gs = gameState::leaderboard;
        // The amount is read before the submission because gui, which also refreshes it, may not
        // have run yet. Score copies it as a whole number, so 12.7 coins become 12.
        totalScore = score.getCoins();
        dl->submit(playerName, totalScore);
    } else {
        // Nothing can be submitted without a name, but the board is still fetched so that it shows
        // below the form.
        dl->fetchBoard();
    }
}

void LeaderBoardSample::perFrame() {
    const platform::Input& input = *services().input;
    if (input.keyPressed(platform::Key::Escape) || input.keyPressed(platform::Key::SystemBack))
        world().loadScene(handoff::DefData::mainScene);
}

void LeaderBoardSample::gui() {
    if (dl == nullptr) return;
    Gui& gui = *services().gui;
    gui.beginCanvas({native_width, native_height}, skin);
    gui.image({0, 0, native_width, native_height}, backGroundImage);
    GuiLabelStyle title = centred(kGold);
    title.fontSize = 24;
    title.outline = Color::rgb(0x1a0b2a);
    gui.label({0, 12, native_width, 34}, "LEADERBOARD", title);

    // Score and board are read again in each pass, so a result that arrives later appears without
    // further signalling.
    totalScore = score.getCoins();
    scoreList = dl->board();
    // The form can switch gs to leaderboard while it is drawn. The next test then sees the new
    // state in the same pass.
    if (gs == gameState::enterscore) drawEnterScore(gui);
    if (gs == gameState::leaderboard && dl->lookUpLoaded()) drawOwnPosition(gui);
    drawBoard(gui);

    if (gui.button({320, 2, 28, 20}, "X")) world().loadScene(handoff::DefData::mainScene);
    gui.endCanvas();
}

void LeaderBoardSample::drawEnterScore(Gui& gui) {
    gui.label({0, kPanelTop, native_width, kLineHeight}, "Total Score: " + std::to_string(totalScore),
              centred());
    const float formTop = kPanelTop + kLineHeight + 6;
    if (currentScore.error) {
        gui.label({0, formTop, native_width, kLineHeight}, "Please check internet connection",
                  centred(kWarning));
        // The player may try again once the connection is back.
    }
    // Label, field 100, gap 40, button 80, gap 30 across the canvas.
    const float fieldLeft = native_width - 30 - 80 - 40 - 100;
    // The warning takes a line of its own, so the form moves down from 88 to 116 while an error
    // stands.
    const float top = currentScore.error ? formTop + kLineHeight + 4 : formTop;
    gui.label({kLeft, top, fieldLeft - kLeft, kLineHeight}, "Your Name: ", centred());
    gui.textField({fieldLeft, top, 100, kLineHeight}, playerName, kMaxNameBytes);
    if (gui.button({fieldLeft + 100 + 40, top, 80, kLineHeight}, "Save Score")) saveScore();
    // isButtonSave marks a lookup whose result is still to be handled. This is tested in the same
    // pass as the button press, so lookUp must make lookUpLoaded false before it returns, or an
    // older result would be taken for the new name.
    if (isButtonSave && dl->lookUpLoaded()) {
        currentScore = dl->lookedUp();
        if (!currentScore.error) {
            // A result without a player name means that the board has no such entry, so the name
            // is free to take. It is stored too, and the next visit to this scene skips the form.
            if (currentScore.playerName.empty()) {
                dl->submit(playerName, totalScore);
                services().store->setString(kPlayerNameKey, playerName);
                gs = gameState::leaderboard;
            } else {
                exist = true;
            }
        }
        // Cleared after a failed lookup or a taken name as well, so that the next press can send a
        // new one.
        isButtonSave = false;
    }
    // The message stays over the following passes until saveScore accepts another name to look up.
    if (exist)
        gui.label({0, top + kLineHeight + 6, native_width, kLineHeight}, "Player name alredy exist",
                  centred(kWarning));
}

// Checks the name in its board form and starts the lookup; the submission itself waits for the
// answer in drawEnterScore. Each early return leaves the pending flag and the last message
// unchanged.
void LeaderBoardSample::saveScore() {
    if (playerName.empty()) return;
    // The name is looked up as the submission will write it, or a free-looking name would
    // replace the entry it becomes.
    const std::string submitted = platform::LeaderboardClient::boardName(playerName);
    if (submitted.empty()) {
        platform::log::warning(
            "LeaderBoardSample: the name \"" + playerName +
            "\" is nothing but \"/\" and \"|\", which the board leaves out; nothing is saved");
        return;
    }
    // The service would refuse it; the form keeps to the same rule and sends nothing.
    if (!platform::isBoardName(submitted)) {
        platform::log::warning("LeaderBoardSample: the board cannot keep that name; nothing is sent");
        return;
    }
    // Pressing again while a lookup is pending sends no second request.
    if (!isButtonSave) dl->lookUp(submitted);
    isButtonSave = true;
    if (dl->publicCode().empty()) platform::log::warning("You forgot to set the publicCode variable");
    if (dl->privateCode().empty()) platform::log::warning("You forgot to set the privateCode variable");
    exist = false;
}

// Called once the lookup has loaded, in the leaderboard state. It copies the result into
// currentScore, the same field the form uses for its error message.
void LeaderBoardSample::drawOwnPosition(Gui& gui) {
    currentScore = dl->lookedUp();
    if (currentScore.error) {
        gui.label({0, kPanelTop, native_width, kLineHeight}, "", centred());
        gui.label({0, kPanelTop + kLineHeight + 6, native_width, kLineHeight},
                  "Please check internet connection", centred(kWarning));
        return;
    }
    if (playerName.empty()) return;
    gui.label({0, kPanelTop, native_width, kLineHeight}, "Your position", centred());
    gui.box(kOwnRow);
    // Two units are taken off on each side to keep the text clear of the box's edges.
    const GuiRect inside{kOwnRow.x + 2, kOwnRow.y, kOwnRow.w - 4, kOwnRow.h};
    row(gui, inside, std::to_string(currentScore.position), currentScore.playerName,
        std::to_string(currentScore.score), centred(kYellow));
}

void LeaderBoardSample::drawBoard(Gui& gui) {
    // The form's name lookup uses the same flag, so the board gives way to the loading text while
    // lookUpLoaded is false.
    if (!dl->lookUpLoaded()) {
        gui.label({0, kRowTop, native_width, kRowHeight}, "(loading...)", centred());
        return;
    }
    GuiLabelStyle header = centred(kBlack);
    header.fontSize = 10;  // "RANK" fits its 40 units
    row(gui, boardRow(kHeaderTop, 22), "RANK", "NAME", "SCORE", header);
    // The rank shown is the place in the list, so the order of scoreList decides it. Rows are 20
    // apart: the third, with i = 2, starts at 230. Entries past kRowsShown are left out.
    for (std::size_t i = 0; i < scoreList.size() && i < kRowsShown; ++i) {
        const LeaderboardEntry& entry = scoreList[i];
        row(gui, boardRow(kRowTop + kRowHeight * static_cast<float>(i), kRowHeight), std::to_string(i + 1),
            entry.playerName, std::to_string(entry.score), centred());
    }
}

}  // namespace leaderboard
