// The spin cycle: the stake, the outcome fixed before the reels move, the reels' motion and
// stops, and the payout when the last reel stops.
#include "dudur/vegas_dudur.h"

#include <algorithm>

#include "platform/audio/sound_player.h"
#include "platform/core/random.h"
#include "platform/core/services.h"
#include "platform/store/store.h"
#include "profile/user_data.h"

namespace dudur {

using platform::Node;

// Runs one spin as a routine: bookkeeping and offers first, then the checks that can refuse, then
// the charge and the outcome, and last the release of the reels. By the time moveReels moves
// anything, the result is already fixed and saved; StopReel only presents and credits it.
platform::Routine VegasDudur::Spin(float Deduction) {
    profile::UserData* user = userData;
    if (user != nullptr) ++user->counterBonus;
    if (user != nullptr && user->coins < kOutOfMoneyBelow) panels.show(PanelId::isOutofMoney, true);
    // Puts the leaderboard button's saved faces back and clears winDoubleBet, which also ends
    // BlinkWinBet's loop at its next check.
    if (user != nullptr && user->winDoubleBet) setDefaultButtonLeaderBoard();
    // Calls are counted towards the offer only while neither multiplier is active. With
    // nextDoubleWinPopup at 5, the fifth counted call opens the panel, resets the count and ends
    // here, before a stake is taken.
    if (user != nullptr && !user->tripleWinPayout && !user->doubleWinPayout && user->doubleWinEnabled) {
        ++user->counterDoubleWin;
        if (user->counterDoubleWin >= user->nextDoubleWinPopup) {
            panels.show(PanelId::DoubleWinPanel, true);
            user->counterDoubleWin = 0;
            co_return;
        }
    }
    slowSpeed = false;
    if (!machineIdle()) co_return;
    // A balance equal to the stake is enough. The refusal comes before the clean-up below, so the
    // last win's ticker and effects stay on screen.
    if (Deduction > user->coins) {
        refuseStake();
        co_return;
    }

    // The ticker reads the lines and faces in place, so it has to stop before the new outcome
    // overwrites them.
    winTicker.stop();
    effectsTimer = 0;
    totalPayout = 0;
    stopWinEffects();
    DarkenButtons();
    show(bigWin, false);
    UpdateText();
    if (!spinsAudio.empty() && !audioInfo.empty()) {
        spinsAudioCounter = services().random->rangeInt(0, static_cast<int>(spinsAudio.size()) - 1);
        // The chosen clip replaces the one in slot 0, whose volume is kept and applies to
        // whichever spin sound is drawn.
        audioInfo[0].audioClip = spinsAudio[static_cast<std::size_t>(spinsAudioCounter)];
        if (audioInfo[0].audioClip)
            if (auto* own = ownAudio()) own->playOnce(audioInfo[0].audioClip, audioInfo[0].audioVolume);
    }
    // Raised before the wait, while the reels' own flags are raised only after the commit.
    // moveReels needs both, so nothing moves during the wait.
    spinning = true;
    co_await platform::seconds(autospin.spinStartWait());

    {
        // The stake, its experience and the win this outcome fixes are one commit: a kill during the
        // spin neither refunds the stake nor loses the win, which the next start pays.
        const platform::StoreBatch stake(*services().store);
        user->coins -= Deduction;
        user->saveCoins();
        // showWinningEffects takes a difference between fluxCoins and coins as a count in
        // progress. Setting them equal makes the stake come off at once and gives the next win its
        // starting point.
        user->fluxCoins = user->coins;
        user->UpdateUserInfo();
        AddExperience(betPerLine() * static_cast<float>(lineCount));
        GenerateNewReels();
        // Reads faceIcons and blankReel, so the new reels have to be generated first. The line
        // below then records the sum of the winning values this call writes, which is zero for a
        // losing spin.
        CalculatePayout();
        user->setPendingWin(lineWinTotal());
    }
    for (auto& reel : reelInfo) {
        reel.spinning = true;
        if (auto* source = reel.reel->get<platform::SoundPlayer>(); source != nullptr && audioInfo.size() > 1)
            source->volume = audioInfo[1].audioVolume;
    }
}

// Moves each spinning reel down to a point reboundAmount below its target, then lets stopped reels
// ease back up. The second loop is outside the spinning test because the last reel clears that
// flag on landing and still has its rebound to do.
void VegasDudur::moveReels() {
    if (spinning) {
        // After a long spin's second reel has stopped, the base speed falls from 60 to 15, so the
        // remaining reel turns at a slower pace.
        curSpinSpeed = autospin.reelSpeed(slowSpeed ? 15.0f : 60.0f);
        for (int key = 0; key < numOfReels; ++key) {
            ReelInfo& reel = reelInfo[static_cast<std::size_t>(key)];
            Node* reelNode = reel.reel.get();
            if (reelNode == nullptr || !reel.spinning) continue;
            const float stop = reel.targetPosition - static_cast<float>(reboundAmount);
            glm::vec3 p = reelNode->position();
            const float step = curSpinSpeed * frameTime();
            // The last step is cut to land exactly on the stop, which is what makes the float
            // comparison below reliable. With 0.3 left and a step of 0.5, the reel lands on the
            // stop and does not pass it.
            p.y = p.y - stop > step ? p.y - step : stop;
            reelNode->setPosition(p);
            if (p.y == stop && reel.spinning) {
                StopReel(key);
                if (key == 2) {
                    startRoutine(HideAnimacijaBonusSpin());
                } else if (key == 1 && longSpin) {
                    slowSpeed = true;
                    show(animacijaBonusSpin, true);
                }
            }
        }
    }
    for (auto& reel : reelInfo) {
        Node* reelNode = reel.reel.get();
        if (reelNode == nullptr || reel.spinning) continue;
        glm::vec3 p = reelNode->position();
        if (p.y < reel.targetPosition) {
            // Each frame covers a share of the gap that is left: with t at 0.25, a gap of 10
            // shrinks to 7.5 and then 5.625. The cap at 1 keeps a long frame from carrying the
            // reel past its target.
            const float t = std::min(1.0f, static_cast<float>(reboundSpeed) * frameTime());
            p.y = p.y + (reel.targetPosition - p.y) * t;
            reelNode->setPosition(p);
        }
    }
}

// Called by moveReels when a reel lands. Each reel plays its stop sound and checks for bonus
// symbols; the last one also settles the spin, in the order credit, buttons, effects, ticker and
// symbol animation.
void VegasDudur::StopReel(int key) {
    ReelInfo& reel = reelInfo[static_cast<std::size_t>(key)];
    reel.spinning = false;
    // The reel's source took the stop slot's volume when the reels started.
    if (audioInfo.size() >= 2 && audioInfo[1].audioClip)
        if (auto* source = reel.reel->get<platform::SoundPlayer>()) source->playOnce(audioInfo[1].audioClip);

    for (int i = 0; i < lineCount && i < static_cast<int>(linesInfo.lineInfo.size()); ++i) {
        const LineInfo& line = linesInfo.lineInfo[static_cast<std::size_t>(i)];
        if (line.lineNumbers.size() <= static_cast<std::size_t>(key)) continue;
        const float v = static_cast<float>(faceIcons[static_cast<std::size_t>(line.lineNumbers[static_cast<std::size_t>(key)])]) +
                        blankReel[static_cast<std::size_t>(key)];
        // The symbol on reel 0 can sound at once, on reel 1 only after one counted hit and on reel
        // 2 only after two. A blank stop's offset is part of the compared value.
        if (v == static_cast<float>(bonusIconID) && tempBonusCounter >= key) {
            if (bonusSymbolAudio)
                if (auto* source = bonusSymbolAudio->get<platform::SoundPlayer>()) source->play();
            ++tempBonusCounter;
        }
    }
    // The highest index triggers the settlement, not a count of stopped reels, so that reel has to
    // be the last to land.
    if (key != numOfReels - 1) return;

    curSpinSpeed = 0;
    spinning = false;
    if (auto* own = ownAudio()) own->stop();
    tempBonusCounter = 0;

    const float amount = lineWinTotal();
    for (auto& line : linesInfo.lineInfo) {
        if (line.winningValue == 0 && userData != nullptr && userData->counterBonus >= userData->nextBonus)
            panels.show(PanelId::BonusSpinPanel, true);
        if (line.winner) markWinningPositions(line);
    }
    if (tempBonusState > 0) CallBonus();
    if (isBigWin(amount, betPerLine())) displayWinningEffects = true;
    if (amount > 0) {
        {
            // Credit and clearing of the pending win share one commit. Split apart, a kill between
            // them could pay the win twice or lose it. A losing spin needs no clearing, since Spin
            // already stored zero.
            const platform::StoreBatch credit(*services().store);
            AddCoins(amount, true);
            if (userData != nullptr) userData->setPendingWin(0);
        }
        if (userData != nullptr) userData->winDoubleBet = true;
        if (ButtonInfo* leaderboard = leaderboardButton()) {
            // The faces are saved before BlinkWinBet starts, because the blinking overwrites
            // buttonUp; setDefaultButtonLeaderBoard restores them from here.
            tempButtonUp = leaderboard->buttonUp;
            tempButtonDown = leaderboard->buttonDown;
            leaderboard->buttonDown = winBetButtonDown;
        }
        startRoutine(BlinkWinBet());
    } else if (userData != nullptr) {
        userData->winDoubleBet = false;
    }
    if (tempScatter > 0 && userData != nullptr) {
        scatterTimer = 2;
        userData->scattersLeft += tempScatter;
        tempScatter = 0;
        if (tempBonusState == 0 && specialAudio && audioInfo.size() > 2) {
            if (auto* source = specialAudio->get<platform::SoundPlayer>()) {
                if (source->isPlaying()) source->stop();
                source->playOnce(audioInfo[2].audioClip, audioInfo[2].audioVolume);
            }
        }
    }
    // Tested after the new scatters are added, so a spin that has just won some leaves the buttons
    // as Spin darkened them.
    if (userData != nullptr && userData->scattersLeft == 0) {
        if (panels.shown(PanelId::BonusSpinPanel))
            DarkenButtons();
        else
            LightenButtons();
    }
    // ShowBigWin plays its own fanfare, so the jingle is kept for wins without the big effects.
    if (displayWinningEffects)
        startRoutine(ShowBigWin(amount));
    else if (amount > 0)
        playWinJingle();
    if (amount > 0) winTicker.start(lastPayContext);
    for (int r = 0; r < numOfReels; ++r) {
        const int length = static_cast<int>(reelInfo[static_cast<std::size_t>(r)].slotOrder.size());
        // Covers the last three places of the strip, for example 29, 28 and 27 of 30. Places that
        // markWinningPositions did not flag end their routine at once.
        for (int s = 1; s <= 3; ++s)
            if (length - s >= 0) startRoutine(CheckForAnimatedIcons(r, length - s));
    }
    UpdateText();
}

// Turns a line's highlights into strip places. The index j runs in paying order, so with three
// reels and an order other than fromLeft, j = 0 means reel 2. Rows count back from the strip's
// end: on a strip of 30, w = 2 marks place 27.
void VegasDudur::markWinningPositions(const LineInfo& line) {
    for (int j = 0; j < kNumReels; ++j) {
        const int w = line.winningIconIDs[static_cast<std::size_t>(j)];
        if (w == kNoHighlight) continue;
        const int r = payoutOrder == PayoutOrder::fromLeft ? j : numOfReels - 1 - j;
        auto& strip = reelInfo[static_cast<std::size_t>(r)].slotOrder;
        const int position = static_cast<int>(strip.size()) - 1 - w;
        if (position >= 0) strip[static_cast<std::size_t>(position)].canAnimate = true;
    }
}

void VegasDudur::stopSpinSound() {
    if (auto* own = ownAudio(); own != nullptr && own->isPlaying()) own->stop();
}

// Spin stores this sum as the pending win and StopReel credits it. The two agree only as long as
// nothing rewrites the lines while the reels turn.
float VegasDudur::lineWinTotal() const {
    float amount = 0;
    for (const auto& line : linesInfo.lineInfo)
        if (line.winningValue > 0) amount += line.winningValue;
    return amount;
}

platform::Routine VegasDudur::HideAnimacijaBonusSpin() {
    co_await platform::seconds(1.0f);
    show(animacijaBonusSpin, false);
}

// Hands the lines, faces and multipliers to calculatePayout and copies the results back. Specs are
// built in the order of lineInfo, so results[i] belongs to line i.
void VegasDudur::CalculatePayout() {
    std::vector<PaylineSpec> specs;
    specs.reserve(linesInfo.lineInfo.size());
    for (const auto& line : linesInfo.lineInfo) {
        PaylineSpec spec;
        spec.rows = {line.LineNumbers.firstReel, line.LineNumbers.secondReel, line.LineNumbers.thirdReel};
        specs.push_back(spec);
    }
    PayContext context;
    context.betPerLine = betPerLine();
    // A triple win suspends the double win: the two never multiply together.
    context.doubleWinPayout = userData != nullptr && userData->doubleWinPayout && !userData->tripleWinPayout;
    context.tripleWinPayout = userData != nullptr && userData->tripleWinPayout;
    context.bonusIconId = bonusIconID;
    std::array<int, kFacePositions> faces{};
    for (std::size_t i = 0; i < faces.size() && i < faceIcons.size(); ++i) faces[i] = faceIcons[i];
    std::vector<LineResult> results;
    const PayoutSummary summary = calculatePayout(faces, blankReel, specs, lineCount, context, results);
    for (std::size_t i = 0; i < linesInfo.lineInfo.size(); ++i) {
        LineInfo& line = linesInfo.lineInfo[i];
        show(line.lineParent, false);
        line.winningValue = results[i].winningValue;
        line.winner = results[i].winner;
        line.prizeRow = results[i].prizeRow;
        // A losing line keeps the highlights of an earlier win, so winner has to be checked before
        // they are read, as StopReel does.
        if (line.winner) line.winningIconIDs = results[i].winningIconIDs;
    }
    // Kept so that the banner's tiers and the ticker use the bet and multipliers this spin was
    // paid with, even if the player changes the bet afterwards.
    lastPayContext = context;
    tempBonusState = summary.tempBonusState;
    longSpin = summary.longSpin;
}

}  // namespace dudur
