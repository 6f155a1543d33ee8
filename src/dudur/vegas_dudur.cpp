#include "dudur/vegas_dudur.h"

#include <algorithm>
#include <cmath>

#include "dudur/key_bindings.h"
#include "platform/audio/sound_player.h"
#include "platform/core/application.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/display.h"
#include "platform/store/store.h"
#include "profile/user_data.h"

namespace dudur {
namespace {

using platform::Node;
using platform::NodeRef;

void showSprite(const NodeRef& node, const platform::Sprite& sprite) {
    if (!node) return;
    if (auto* renderer = node->get<platform::SpriteView>()) renderer->sprite = sprite;
}

}  // namespace

const char* functionName(ButtonInfo::FunctionType type) {
    static constexpr const char* names[] = {"Spin",   "DecreaseLines", "IncreaseLines", "DecreaseBet",
                                            "IncreaseBet", "PayTable",  "MaxBet",        "Settings",
                                            "Lobby",  "Boost",         "CollectBonus"};
    return names[static_cast<int>(type)];
}

// [SECTION] paytable

void Paytable::started() {
    Show();
    win = {1000, 800, 80, 60, 40, 30, 20, 10, 5, 2, 10};
    SetScore();
    Hide();
}

void Paytable::Show() {
    SetScore();
    VegasDudur::show(paytableBack, true);
}

void Paytable::Hide() { VegasDudur::show(paytableBack, false); }

void Paytable::SetScore() {
    if (Node* slot = world().find("SlotCamera"))
        if (auto* controller = slot->get<VegasDudur>()) totalBet = controller->GetTotalBet();
}

// [SECTION] set-up

VegasDudur::VegasDudur() {
    defineOperation("DecreaseLines", [this] { DecreaseLines(); });
    defineOperation("IncreaseLines", [this] { IncreaseLines(); });
    defineOperation("DecreaseBet", [this] { DecreaseBet(); });
    defineOperation("IncreaseBet", [this] { IncreaseBet(); });
    defineOperation("MaxBet", [this] { MaxBet(); });
    defineOperation("PayTable", [this] { laterIssue("PayTable"); });
    defineOperation("Boost", [this] { laterIssue("Boost"); });
    defineOperation("CollectBonus", [this] { laterIssue("CollectBonus"); });
    defineOperation("ShowCollectBonus", [this] { laterIssue("ShowCollectBonus"); });
    defineOperation("Mute", [this] { Mute(); });
    defineOperation("MenuOn", [this] { show(MenuPanel, true); });
    defineOperation("MenuQuit", [this] { show(MenuPanel, false); });
    defineOperation("InfoOn", [this] { show(InfoPanel, true); });
    defineOperation("InfoQuit", [this] { show(InfoPanel, false); });
    defineOperation("YesQuit", [this] { services().application->requestQuit(); });
    defineOperation("NoQuit", [this] { show(QuitPanel, false); });
    defineOperation("CloseInternetPanel", [this] { show(NoInternetPanel, false); });
    defineOperation("GetCoin", [this] { laterIssue("GetCoin"); });
    defineOperation("watchnow", [this] { laterIssue("watchnow"); });
    defineOperation("rateuson", [this] { laterIssue("rateuson"); });
    defineOperation("BonusSpinWin", [this] { BonusSpinWin(); });
}

void VegasDudur::laterIssue(const std::string& operation) {
    platform::log::line("VegasDudur: " + operation + " is not available yet");
}

void VegasDudur::show(const NodeRef& node, bool isShown) {
    if (node) node->setActive(isShown);
}

bool VegasDudur::shown(const NodeRef& node) { return node && node->isActive(); }

platform::SoundPlayer* VegasDudur::ownAudio() const { return node().get<platform::SoundPlayer>(); }

int VegasDudur::stripLength(int reel) const { return iconsPerReel + reel * iconsPerReelDifference; }

float VegasDudur::betPerLine() const {
    if (betAmounts.empty()) return 0;
    const int step = userData != nullptr ? static_cast<int>(userData->currentBet) : 0;
    return betAmounts[static_cast<std::size_t>(std::clamp(step, 0, static_cast<int>(betAmounts.size()) - 1))];
}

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
    betAmounts = {1, 2, 3};

    if (world().find(profile::UserData::kObjectName) == nullptr && prefabUserData)
        world().createFrom(prefabUserData, node().position(), node().localRotation);
    if (Node* player = world().findTagged(profile::UserData::kTag)) userData = player->get<profile::UserData>();
    if (userData != nullptr) {
        // A stored bet step outside this machine's steps is brought into range.
        const float top = static_cast<float>(std::max(1, maxBet) - 1);
        if (userData->currentBet > top) {
            platform::log::line("bet step " + platform::generalNumber(userData->currentBet) + " is above this machine's top step; using " +
                                platform::generalNumber(top));
            userData->currentBet = top;
        }
    }

    paytable = node().get<Paytable>();
    show(scatterObject, false);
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
    betAmounts = {1, 2, 3};
    UpdateText();
}

void VegasDudur::started() {
    if (doubleWinIdicator)
        if (auto* renderer = doubleWinIdicator->get<platform::SpriteView>()) renderer->color.a = 0.6f;
    if (userData != nullptr) {
        if (!userData->objCoinInfo) userData->objCoinInfo = world().find("CoinInfo");
        if (!userData->objExpInfo) userData->objExpInfo = world().find("ExpInfo");
        if (!userData->objLevelInfo) userData->objLevelInfo = world().find("LevelInfo");
        userData->coinText = world().find("CoinText");
        userData->expText = world().find("ExpText");
        userData->levelText = world().find("LevelText");
        userData->expBar = world().find("ExpBar");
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
    slotCamera = world().find("SlotCamera");
    services().display->keepScreenOn = true;
    UpdateText();
    if (slotCamera)
        if (auto* camera = slotCamera->get<platform::Camera>()) camera->aspect = 0.5859375f;
}

// [SECTION] reels

void VegasDudur::GenerateNewReels() {
    StorePreviousFaceIcons();
    RemovePreviousReels();
    UpdateAmountOfReels();
    UpdateIconsPerReel();
    PopulateFaceIcons();
}

void VegasDudur::StorePreviousFaceIcons() {
    prevFaceIcons.resize(static_cast<std::size_t>(3 * numOfReels), 0);
    if (iconsSet) prevFaceIcons = faceIcons;
}

void VegasDudur::RemovePreviousReels() {
    for (auto& reel : reelInfo) {
        for (auto& slot : reel.slotOrder)
            if (slot.sprite) world().destroy(*slot.sprite);
        if (reel.reel) world().destroy(*reel.reel);
    }
}

void VegasDudur::UpdateAmountOfReels() {
    reelInfo.assign(static_cast<std::size_t>(numOfReels), ReelInfo{});
    for (int r = 0; r < numOfReels; ++r) {
        Node& reel = world().create("Reel " + std::to_string(r));
        reel.setParent(&node(), true);
        reel.add<platform::SoundPlayer>();
        reelInfo[static_cast<std::size_t>(r)].reel = &reel;
    }
}

void VegasDudur::UpdateIconsPerReel() {
    std::vector<Frequency> frequencies;
    frequencies.reserve(iconInfo.size());
    for (const auto& icon : iconInfo) frequencies.push_back(icon.frequency);
    const SymbolDrawer drawer(frequencies);
    std::array<int, kFacePositions> previous{};
    for (std::size_t i = 0; i < previous.size() && i < prevFaceIcons.size(); ++i) previous[i] = prevFaceIcons[i];
    std::vector<int> ids;
    platform::Random& random = *services().machineRandom;
    for (int r = 0; r < numOfReels; ++r) {
        ReelInfo& reel = reelInfo[static_cast<std::size_t>(r)];
        const int length = stripLength(r);
        blankReel[static_cast<std::size_t>(r)] = drawReel(random, drawer, r, length, iconsSet, previous, ids);
        reel.slotOrder.assign(static_cast<std::size_t>(length), SlotInfo{});
        const float reelY = reel.reel->position().y;
        for (int i = 0; i < length; ++i) {
            SlotInfo& slot = reel.slotOrder[static_cast<std::size_t>(i)];
            Node& symbol = world().create("Slot " + std::to_string(i));
            symbol.localScale = {iconSize, iconSize, 1};
            auto& renderer = symbol.add<platform::SpriteView>();
            renderer.drawOrder = 2;
            slot.sprite = &symbol;
            // A table too small to draw from leaves empty nodes at the world origin.
            if (ids[static_cast<std::size_t>(i)] != kNoSymbol) {
                slot.ID = ids[static_cast<std::size_t>(i)];
                renderer.sprite = iconInfo[static_cast<std::size_t>(slot.ID)].sprite;
                slot.size = glm::vec2(renderer.bounds().size());
                const float x = reelOffset + static_cast<float>(r + 1) * (slot.size.x + reelSpace) - 2.5f * slot.size.x;
                symbol.setPosition({x, reelY + static_cast<float>(i) * slot.size.y, 0});
            }
            symbol.setParent(reel.reel.get(), true);
        }
        const float height = reel.slotOrder.empty() ? 0.0f : reel.slotOrder[0].size.y;
        RepositionReel(r, -height);
        reel.targetPosition = (2.0f - static_cast<float>(r * iconsPerReelDifference) - static_cast<float>(iconsPerReel)) *
                                  height +
                              reelOffsetY - 2.0f * blankReel[static_cast<std::size_t>(r)] * static_cast<float>(blankOffset);
    }
    prevIconCount = iconsPerReel;
}

void VegasDudur::PopulateFaceIcons() {
    faceIcons.assign(static_cast<std::size_t>(3 * numOfReels), 0);
    faceSprites.assign(static_cast<std::size_t>(3 * numOfReels), 0);
    for (int r = 0; r < numOfReels; ++r) {
        const auto& strip = reelInfo[static_cast<std::size_t>(r)].slotOrder;
        const int length = static_cast<int>(strip.size());
        for (int k = 0; k < 3; ++k) {
            const int position = length - 1 - k;
            if (position < 0) continue;
            faceIcons[static_cast<std::size_t>(3 * r + k)] = strip[static_cast<std::size_t>(position)].ID;
            faceSprites[static_cast<std::size_t>(3 * r + k)] = position;
        }
    }
}

void VegasDudur::RepositionReel(int ID, float yPos) {
    Node* reel = reelInfo[static_cast<std::size_t>(ID)].reel.get();
    if (reel == nullptr) return;
    glm::vec3 p = reel->position();
    p.y = yPos;
    reel->setPosition(p);
}

// [SECTION] spin cycle

platform::Routine VegasDudur::Spin(float Deduction) {
    profile::UserData* user = userData;
    if (user != nullptr) ++user->counterBonus;
    if (user != nullptr && user->coins < 10) show(isOutofMoney, true);
    if (user != nullptr && user->winDoubleBet) setDefaultButtonLeaderBoard();
    if (user != nullptr && !user->tripleWinPayout && !user->doubleWinPayout && user->doubleWinEnabled) {
        ++user->counterDoubleWin;
        if (user->counterDoubleWin >= user->nextDoubleWinPopup) {
            show(DoubleWinPanel, true);
            user->counterDoubleWin = 0;
            co_return;
        }
    }
    slowSpeed = false;
    if (spinning || user == nullptr || user->inBonusGame || user->scatterSpinning || Deduction > user->coins) co_return;

    effectsTimer = 0;
    totalPayout = 0;
    displayWinningEffects = false;
    if (coinShower)
        if (auto* emitter = coinShower->get<platform::ParticleEmitter>()) emitter->emitting = false;
    DarkenButtons();
    show(bigWin, false);
    UpdateText();
    if (!spinsAudio.empty() && !audioInfo.empty()) {
        spinsAudioCounter = services().random->rangeInt(0, static_cast<int>(spinsAudio.size()) - 1);
        audioInfo[0].audioClip = spinsAudio[static_cast<std::size_t>(spinsAudioCounter)];
        if (audioInfo[0].audioClip)
            if (auto* own = ownAudio()) own->playOnce(audioInfo[0].audioClip, audioInfo[0].audioVolume);
    }
    spinning = true;
    co_await platform::seconds(0.4f);

    {
        // The stake, its experience and the win this outcome fixes are one commit: a kill during the
        // spin neither refunds the stake nor loses the win, which the next start pays.
        const platform::StoreBatch stake(*services().store);
        user->coins -= Deduction;
        services().store->setFloat("Coins", user->coins);
        user->fluxCoins = user->coins;
        user->UpdateUserInfo();
        AddExperience(betPerLine() * static_cast<float>(lineCount));
        GenerateNewReels();
        CalculatePayout();
        user->setPendingWin(lineWinTotal());
    }
    for (auto& reel : reelInfo) {
        reel.spinning = true;
        if (auto* source = reel.reel->get<platform::SoundPlayer>(); source != nullptr && audioInfo.size() > 1)
            source->volume = audioInfo[1].audioVolume;
    }
}

void VegasDudur::moveReels() {
    if (spinning) {
        curSpinSpeed = slowSpeed ? 15.0f : 60.0f;
        for (int key = 0; key < numOfReels; ++key) {
            ReelInfo& reel = reelInfo[static_cast<std::size_t>(key)];
            Node* reelNode = reel.reel.get();
            if (reelNode == nullptr || !reel.spinning) continue;
            const float stop = reel.targetPosition - static_cast<float>(reboundAmount);
            glm::vec3 p = reelNode->position();
            const float step = curSpinSpeed * frameTime();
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
            const float t = std::min(1.0f, static_cast<float>(reboundSpeed) * frameTime());
            p.y = p.y + (reel.targetPosition - p.y) * t;
            reelNode->setPosition(p);
        }
    }
}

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
        if (v == static_cast<float>(bonusIconID) && tempBonusCounter >= key) {
            if (bonusSymbolAudio)
                if (auto* source = bonusSymbolAudio->get<platform::SoundPlayer>()) source->play();
            ++tempBonusCounter;
        }
    }
    if (key != numOfReels - 1) return;

    curSpinSpeed = 0;
    spinning = false;
    if (auto* own = ownAudio()) own->stop();
    tempBonusCounter = 0;

    const float amount = lineWinTotal();
    for (auto& line : linesInfo.lineInfo) {
        if (line.winningValue == 0 && userData != nullptr && userData->counterBonus >= userData->nextBonus)
            show(BonusSpinPanel, true);
        if (!line.winner) continue;
        for (int j = 0; j < kNumReels; ++j) {
            const int w = line.winningIconIDs[static_cast<std::size_t>(j)];
            if (w == kNoHighlight) continue;
            const int r = payoutOrder == PayoutOrder::fromLeft ? j : numOfReels - 1 - j;
            auto& strip = reelInfo[static_cast<std::size_t>(r)].slotOrder;
            const int position = static_cast<int>(strip.size()) - 1 - w;
            if (position >= 0) strip[static_cast<std::size_t>(position)].canAnimate = true;
        }
    }
    if (tempBonusState > 0) laterIssue("CallBonus");
    if (betPerLine() > 0 && amount / betPerLine() > 39) displayWinningEffects = true;
    if (amount > 0) {
        {
            const platform::StoreBatch credit(*services().store);
            AddCoins(amount, true);
            if (userData != nullptr) userData->setPendingWin(0);
        }
        if (userData != nullptr) userData->winDoubleBet = true;
        if (buttonInfo.size() > 5) {
            ButtonInfo& leaderboard = buttonInfo[5];
            tempButtonUp = leaderboard.buttonUp;
            tempButtonDown = leaderboard.buttonDown;
            leaderboard.buttonDown = winBetButtonDown;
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
    if (userData != nullptr && userData->scattersLeft == 0) {
        if (shown(BonusSpinPanel)) DarkenButtons();
        else LightenButtons();
    }
    if (displayWinningEffects) startRoutine(ShowBigWin(amount));
    for (int r = 0; r < numOfReels; ++r) {
        const int length = static_cast<int>(reelInfo[static_cast<std::size_t>(r)].slotOrder.size());
        for (int s = 1; s <= 3; ++s)
            if (length - s >= 0) startRoutine(CheckForAnimatedIcons(r, length - s));
    }
    UpdateText();
}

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
    context.doubleWinPayout = userData != nullptr && userData->doubleWinPayout;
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
        if (line.winner) line.winningIconIDs = results[i].winningIconIDs;
    }
    tempBonusState = summary.tempBonusState;
    longSpin = summary.longSpin;
}

// [SECTION] paylines

platform::Node* VegasDudur::lineSegment(int line, int reel) const {
    Node* parent = linesInfo.lineInfo[static_cast<std::size_t>(line)].lineParent.get();
    if (parent == nullptr || reel < 0 || reel >= static_cast<int>(parent->children().size())) return nullptr;
    return parent->children()[static_cast<std::size_t>(reel)];
}

void VegasDudur::GenerateLineInfo() {
    for (int r = 0; r < numOfReels; ++r) {
        const auto& strip = reelInfo[static_cast<std::size_t>(r)].slotOrder;
        const int length = static_cast<int>(strip.size());
        // The lines follow the rows, so a reel resting on a blank stop lends them its rows'
        // heights, not its own lowered ones, for the whole scene.
        const float blankDrop =
            2.0f * blankReel[static_cast<std::size_t>(r)] * static_cast<float>(blankOffset);
        for (int m = 0; m < 3; ++m) {
            const int position = length - 1 - m;
            if (position < 0 || !strip[static_cast<std::size_t>(position)].sprite) continue;
            const SlotInfo& slot = strip[static_cast<std::size_t>(position)];
            linePositions[static_cast<std::size_t>(3 * r + m)] =
                slot.sprite->position() + glm::vec3(0.5f * slot.size.x, blankDrop, -0.5f);
        }
    }
    for (int i = 0; i < static_cast<int>(linesInfo.lineInfo.size()); ++i) {
        LineInfo& line = linesInfo.lineInfo[static_cast<std::size_t>(i)];
        if (!line.lineParent) continue;
        show(line.lineParent, false);
        if (auto* renderer = line.lineParent->get<platform::LineView>()) {
            renderer->material = std::make_shared<platform::SharedColor>();
            renderer->material->color = line.thisColor;
        }
        line.lineNumbers = {static_cast<int>(line.LineNumbers.firstReel), static_cast<int>(line.LineNumbers.secondReel) + 3,
                            static_cast<int>(line.LineNumbers.thirdReel) + 6};
        if (line.lineBoxPosition.x > 0) ReverseLineVisuals(i);
        else LineVisuals(i);
    }
}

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
        if (segment == nullptr) continue;
        segment->material = before->material;
        segment->points = {anchor(r), r + 1 < numOfReels ? anchor(r + 1) : anchor(r) + glm::vec3(5, 0, 0)};
        segment->startWidth = segment->endWidth = linesInfo.lineWidth;
        before = segment;
    }
}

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
        segment->points = {anchor(r), r > 0 ? anchor(r - 1) : anchor(0) - glm::vec3(static_cast<float>(numOfReels), 0, 0)};
        segment->startWidth = segment->endWidth = linesInfo.lineWidth;
        before = segment;
    }
}

void VegasDudur::SetVisuals() {
    displayWinningEffects = false;
    for (int n = 1; n <= static_cast<int>(linesInfo.lineInfo.size()); ++n)
        show(linesInfo.lineInfo[static_cast<std::size_t>(n - 1)].lineParent, n <= lineCount);
}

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

// [SECTION] controls and displays

bool VegasDudur::inputOpen() const {
    if (userData != nullptr && userData->inBonusGame) return false;
    return !shown(BonusSpinPanel) && !shown(QuitPanel) && !shown(DoubleWinPanel) && !shown(boostPanel) &&
           !shown(isOutofMoney);
}

void VegasDudur::handlePointer() {
    const platform::Input& input = *services().input;
    if (input.pointerPressed()) {
        mouseButtonDown = true;
        if (inputOpen()) Click(input.pointerPosition());
        if (userData != nullptr && userData->inBonusGame && picks > 0 && !userData->inExternalBonusGame)
            laterIssue("ClickBonus");
    }
    if (input.pointerReleased()) {
        mouseButtonDown = false;
        ButtonsUp();
    }
}

void VegasDudur::Click(glm::vec2 screen) {
    Node* cameraNode = slotCamera ? slotCamera.get() : &node();
    auto* camera = cameraNode->get<platform::Camera>();
    if (camera == nullptr) return;
    const auto hit = platform::raycast(world(), camera->rayThrough(screen, *services().display), 100.0f);
    if (!hit) return;
    for (std::size_t i = 0; i < buttonInfo.size(); ++i) {
        ButtonInfo& button = buttonInfo[i];
        if (!button.sprite || button.sprite.get() != hit->node) continue;
        showSprite(button.sprite, button.buttonDown);
        if (button.functionType != ButtonInfo::FunctionType::Spin) {
            call(functionName(button.functionType));
        } else if (userData != nullptr && userData->scattersLeft == 0) {
            startRoutine(Spin(static_cast<float>(lineCount) * betPerLine()));
        }
    }
}

void VegasDudur::ButtonsUp() {
    for (auto& button : buttonInfo) showSprite(button.sprite, button.buttonUp);
}

void VegasDudur::DarkenButtons() {
    // Buttons dim while they cannot be used; the name says so even where the colour was white.
    const platform::Color dim{0.55f, 0.55f, 0.6f, 1.0f};
    for (auto& button : buttonInfo) {
        if (!button.sprite) continue;
        using F = ButtonInfo::FunctionType;
        if (button.functionType == F::PayTable || button.functionType == F::Settings || button.functionType == F::Lobby) continue;
        if (auto* renderer = button.sprite->get<platform::SpriteView>(); renderer != nullptr && !(renderer->color == dim))
            renderer->color = dim;
    }
}

void VegasDudur::LightenButtons() {
    for (auto& button : buttonInfo) {
        if (!button.sprite) continue;
        if (auto* renderer = button.sprite->get<platform::SpriteView>();
            renderer != nullptr && !(renderer->color == platform::Color::white()))
            renderer->color = platform::Color::white();
    }
}

void VegasDudur::IncreaseLines() {
    if (spinning || userData == nullptr || userData->inBonusGame || userData->scatterSpinning) return;
    const int n = static_cast<int>(linesInfo.lineInfo.size());
    lineCount = lineCount >= n ? 1 : lineCount + 1;
    UpdateText();
    SetVisuals();
}

void VegasDudur::DecreaseLines() {
    if (spinning || userData == nullptr || userData->inBonusGame || userData->scatterSpinning) return;
    const int n = static_cast<int>(linesInfo.lineInfo.size());
    lineCount = lineCount < 2 ? n : lineCount - 1;
    UpdateText();
    SetVisuals();
}

void VegasDudur::IncreaseBet() {
    if (spinning || userData == nullptr || userData->inBonusGame || userData->scatterSpinning) return;
    userData->currentBet = userData->currentBet >= static_cast<float>(maxBet - 1) ? 0.0f : userData->currentBet + 1;
    userData->saveBetStep();
    UpdateText();
    if (paytable != nullptr) paytable->SetScore();
}

void VegasDudur::DecreaseBet() {
    if (spinning || userData == nullptr || userData->inBonusGame || userData->scatterSpinning) return;
    userData->currentBet = userData->currentBet <= 0 ? static_cast<float>(maxBet - 1) : userData->currentBet - 1;
    userData->saveBetStep();
    UpdateText();
}

void VegasDudur::MaxBet() {
    if (spinning || userData == nullptr || userData->inBonusGame || userData->scatterSpinning) return;
    const int n = static_cast<int>(linesInfo.lineInfo.size());
    lineCount = n;
    userData->currentBet = static_cast<float>(maxBet - 1);
    userData->saveBetStep();
    startRoutine(Spin(static_cast<float>(n) * betAmounts[static_cast<std::size_t>(maxBet - 1)]));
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
            platform::setText(display.textObject, totalPayout == 0 ? std::string() : platform::generalNumber(totalPayout));
            break;
        }
    }
}

void VegasDudur::Mute() {
    platform::AudioDevice* audio = services().audio;
    audio->setPaused(!audio->paused());
}

void VegasDudur::setDefaultButtonLeaderBoard() {
    if (buttonInfo.size() > 5 && tempButtonUp) {
        buttonInfo[5].buttonUp = tempButtonUp;
        buttonInfo[5].buttonDown = tempButtonDown;
        showSprite(buttonInfo[5].sprite, tempButtonUp);
    }
    if (userData != nullptr) userData->winDoubleBet = false;
}

void VegasDudur::handleBackKey() {
    if (!actionPressed(*services().input, KeyAction::Back)) return;
    if (shown(DoubleWinPanel)) show(DoubleWinPanel, false);
    else if (shown(RateUsPanel)) {
        show(RateUsPanel, false);
        if (userData != nullptr) userData->review = false;
    } else if (shown(boostPanel)) show(boostPanel, false);
    else if (shown(InfoPanel)) show(InfoPanel, false);
    else if (shown(MenuPanel)) show(MenuPanel, false);
    else if (shown(TriplePayoutPanel)) show(TriplePayoutPanel, false);
    else if (shown(isOutofMoney)) show(isOutofMoney, false);
    else if (shown(BonusSpinPanel)) BonusSpinWin();
    else if (userData == nullptr || !userData->inBonusGame) show(QuitPanel, !shown(QuitPanel));
}

void VegasDudur::BonusSpinWin() {
    tempBonusState = 3;
    laterIssue("CallBonus");
    show(BonusSpinPanel, false);
    if (userData != nullptr) userData->counterBonus = 0;
    LightenButtons();
}

// [SECTION] win presentation

void VegasDudur::AddCoins(float amount, bool increment) {
    if (userData != nullptr) userData->AddCoins(amount, increment, static_cast<int>(userData->currentBet));
    totalPayout += amount;
}

void VegasDudur::AddExperience(float amount) {
    if (userData != nullptr) userData->AddExperience(amount);
}

platform::Routine VegasDudur::ShowBigWin(float payout) {
    platform::setText(bigWinText, "0");
    if (userData != nullptr) userData->oldCoins = userData->coins - payout;
    show(bigWin, true);
    co_await platform::seconds(payout / 500.0f + 1.9f);
    show(bigWin, false);
}

platform::Routine VegasDudur::BlinkWinBet() {
    while (userData != nullptr && userData->winDoubleBet && buttonInfo.size() > 5) {
        ButtonInfo& button = buttonInfo[5];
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
    if (bigWin && bigWin->isActive()) platform::setText(bigWinText, platform::fixedNoDecimals(userData->fluxCoins - userData->oldCoins));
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

void VegasDudur::perFrame() {
    if (iconsPerReel != prevIconCount) GenerateNewReels();
    if (generatingLine) GenerateNewLine();
    moveReels();
    handlePointer();
    const platform::Input& input = *services().input;
    if (actionPressed(input, KeyAction::Spin) && inputOpen() && userData != nullptr && userData->scattersLeft == 0)
        startRoutine(Spin(static_cast<float>(lineCount) * betPerLine()));
    if (actionPressed(input, KeyAction::Mute)) Mute();
    if (actionPressed(input, KeyAction::FullScreen)) services().application->toggleFullScreen();
    handleBackKey();
    const bool muted = services().audio->paused();
    if (platform::textOf(OnOffText) != (muted ? "OFF" : "ON")) platform::setText(OnOffText, muted ? "OFF" : "ON");
    showSprite(ONOFF, OnOff[muted ? 1 : 0]);
    showWinningEffects();
}

}  // namespace dudur
