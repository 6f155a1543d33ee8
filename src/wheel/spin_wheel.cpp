// The wheel of fortune.
// [SECTION] the wheel: setup and theme
// [SECTION] contacts with the pointer
// [SECTION] the spin and its reward
// [SECTION] lights: the idle show, the winner blink, the peg clicks
// [SECTION] the slices and their pegs
#include "wheel/spin_wheel.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "handoff/handoff.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "wheel/ui_manager.h"

namespace wheel {
namespace {

// Contact tags: slices are their index, pegs follow, the pointer's area is last.
constexpr std::uint32_t kPegTags = 100;
// Must stay above the last peg tag, kPegTags + kRewardCount * kPegsPerSlice - 1, as the slice
// indices must stay below kPegTags; touched() tells the three kinds apart by these ranges alone.
constexpr std::uint32_t kPointerTag = 1000;
// touched() indexes a slice's pointCollider with 0 to 2, so each slice needs three pegs wired.
// AnimatePointsRoutine also spells out three steps.
constexpr int kPegsPerSlice = 3;
// Lets up to five peg clicks overlap.
constexpr int kSoundPlayers = 5;
constexpr int kArcPoints = 7;  // with the centre, Box2D's most: 8 points

// Replaces only the art, so the view keeps its size. An unset node, a node with no SpriteView or
// an empty sprite changes nothing.
void setSprite(const platform::NodeRef& node, const platform::Sprite& sprite) {
    if (!node) return;
    if (auto* view = node->get<platform::SpriteView>(); view != nullptr && sprite)
        view->sprite.art = sprite.art;
}

// A point at this radius and angle, 0 degrees straight up (at the pointer), counter-clockwise.
glm::vec2 onCircle(float radius, float degrees) {
    // The 90 degrees move zero from the x axis to the top: radius 2 at 0 degrees gives (0, 2), at
    // 90 degrees (-2, 0).
    const float r = glm::radians(degrees + 90.0f);
    return {radius * std::cos(r), radius * std::sin(r)};
}

}  // namespace

// [SECTION] the wheel: setup and theme

void SpinWheel::SelectedReward(int value) { _selectReward = std::clamp(value, 0, kRewardCount - 1); }

void SpinWheel::created() {
    // The skins were loaded when the interface was created, just before.
    SetWheelTheme(static_cast<int>(setup->theme));
    // Comes after the theme, because it draws the border, arrow and slices with the sprites chosen
    // there.
    SetupWheel();
}

void SpinWheel::started() {
    if (dropDown != nullptr) dropDown->onValueChanged = [this](int themeID) { OnThemeChanged(themeID); };
}

// An index outside a skin list leaves that slot as it was. Only the [0] looks change with the
// theme; the lit and highlighted ones stay. The border and arrow are redrawn at once, while slices
// and pegs take the new art when they are next shown.
void SpinWheel::SetWheelTheme(int index) {
    const auto pick = [index](const std::vector<platform::Sprite>& skins, platform::Sprite& slot) {
        if (index >= 0 && static_cast<std::size_t>(index) < skins.size())
            slot = skins[static_cast<std::size_t>(index)];
    };
    pick(ui->chunkSp, chunkSp[0]);
    pick(ui->dotSp, pointSp[0]);
    pick(ui->circleBorderSp, circleBorderSp);
    pick(ui->arrowSp, arrowBgSp);
    setSprite(circleBorderSpRend, circleBorderSp);
    setSprite(arrowBgSpRend, arrowBgSp);
}

// The slices are gathered first, since the final WheelAnimation call walks chunkSlices to start
// their lights.
void SpinWheel::SetupWheel() {
    spinning = false;
    anglePerItem = 360.0f / static_cast<float>(kRewardCount);
    chunkSlices.clear();
    for (platform::Node* child : chunksParent->children())
        if (auto* slice = child->get<ChunkSlice>()) chunkSlices.push_back(slice);
    // Negative angles lay the slices out clockwise from the top. If there were 8 rewards,
    // anglePerItem would be 45 and slice 2 would sit at -90, on the right.
    for (int i = 0; i < kRewardCount && i < static_cast<int>(chunkSlices.size()); ++i)
        chunkSlices[static_cast<std::size_t>(i)]->node().localRotation =
            glm::angleAxis(glm::radians(-static_cast<float>(i) * anglePerItem), glm::vec3(0, 0, 1));
    setSprite(circleBorderSpRend, circleBorderSp);
    setSprite(arrowBgSpRend, arrowBgSp);
    audSource.clear();
    for (int i = 0; i < kSoundPlayers; ++i) audSource.push_back(&node().add<platform::SoundPlayer>());
    buildContacts();
    WheelAnimation(true);
}

// [SECTION] contacts with the pointer

// Each slice's area is its sector; each peg is a small solid disc on the rim; the pointer's area
// is a thin blade that reaches over the pegs into the slices, narrow enough to rest between two.
void SpinWheel::buildContacts() {
    contacts_ = platform::makeContactSpace();
    wheelBody_ = contacts_->addBody(platform::BodyKind::placed, {0, 0}, 0);
    const float half = anglePerItem * 0.5f;
    for (int i = 0; i < kRewardCount; ++i) {
        const float centre = -static_cast<float>(i) * anglePerItem;
        // The loop fills only the first seven points; the eighth keeps its zero value and is the
        // wheel's centre, which closes the sector.
        std::array<glm::vec2, kArcPoints + 1> sector{};
        for (int p = 0; p < kArcPoints; ++p)
            sector[static_cast<std::size_t>(p)] = onCircle(
                sliceRadius, centre - half + anglePerItem * static_cast<float>(p) / (kArcPoints - 1));
        contacts_->addPolygon(wheelBody_, sector, true, static_cast<std::uint32_t>(i));
        for (int j = 0; j < kPegsPerSlice; ++j) {
            // Pegs start on the slice's clockwise edge and leave out the other edge, where the
            // neighbour's first peg stands. With 45-degree slices, slice 0 has them at -22.5, -7.5
            // and 7.5, so a slice centred under the pointer rests between two pegs.
            const float at = centre - half + anglePerItem * static_cast<float>(j) / kPegsPerSlice;
            contacts_->addCircle(wheelBody_, onCircle(pegRadius, at), pegSize, false,
                                 kPegTags + static_cast<std::uint32_t>(i * kPegsPerSlice + j));
        }
    }
    const platform::BodyId pointer = contacts_->addBody(platform::BodyKind::loose, {0, 0}, 0);
    // With the default sizes the blade spans y 3.2 to 3.9, overlapping both the pegs around 3.45
    // and the slices, which reach 3.6.
    const std::array<glm::vec2, 4> blade{glm::vec2{-pointerHalfWidth, pointerTip.y},
                                         glm::vec2{pointerHalfWidth, pointerTip.y},
                                         glm::vec2{pointerHalfWidth, pointerTip.y + pointerLength},
                                         glm::vec2{-pointerHalfWidth, pointerTip.y + pointerLength}};
    contacts_->addPolygon(pointer, blade, true, kPointerTag);
}

// wheelAngle keeps the full turned angle. The drawn wheel and the contact body both pass it
// through restAngle, so what is seen and what touches agree.
void SpinWheel::setWheelAngle(float degrees) {
    wheelAngle = degrees;
    chunksParent->localRotation = glm::angleAxis(glm::radians(restAngle(degrees)), glm::vec3(0, 0, 1));
}

void SpinWheel::fixedStep() {
    // The body is placed before the step so that the touches belong to the wheel's current angle.
    contacts_->place(wheelBody_, {0, 0}, glm::radians(restAngle(wheelAngle)));
    contacts_->step(platform::World::kFixedStepSeconds);
    for (const platform::Touch& touch : contacts_->takeTouches())
        if (touch.involves(kPointerTag)) touched(touch);
}

void SpinWheel::touched(const platform::Touch& touch) {
    // The tag decides the case: a slice index, or a peg counted from kPegTags. Tag 107 is peg 7,
    // which is peg 1 of slice 2.
    const std::uint32_t tag = touch.other(kPointerTag);
    if (tag < kRewardCount) {
        ChunkSlice* slice = chunkSlices[tag];
        slice->show(chunkSp[touch.began ? 1 : 0]);
        // Only the start of a touch selects, so when the pointer leaves a slice the choice stays
        // with the last one entered.
        if (touch.began) SelectedReward(slice->myIndex);
        return;
    }
    // Unsigned, so a tag below kPegTags wraps to a huge number; the next line returns before peg
    // is used as an index.
    const std::uint32_t peg = tag - kPegTags;
    if (tag < kPegTags || peg >= static_cast<std::uint32_t>(kRewardCount * kPegsPerSlice)) return;
    PointCollider* collider = chunkSlices[peg / kPegsPerSlice]->pointCollider[peg % kPegsPerSlice];
    // A peg with no renderer neither changes its look nor clicks, because HitStart does both.
    if (platform::SpriteView* sprite = collider->renderer())
        touch.began ? HitStart(*sprite) : HitEnd(*sprite);
}

void SpinWheel::HitStart(platform::SpriteView& sprite) {
    PlayHitClip();
    sprite.sprite.art = pointSp[1].art;
}

void SpinWheel::HitEnd(platform::SpriteView& sprite) { sprite.sprite.art = pointSp[0].art; }

// [SECTION] the spin and its reward

void SpinWheel::StartSpin() {
    // A second routine would fight the first over wheelAngle.
    if (spinning) return;
    // The result is drawn before the wheel moves; the spin only carries the wheel to it.
    const SpinDraw draw = drawSpin(*services().random);
    randomTime = draw.randomTime;
    targetSlice = draw.slice;
    WheelAnimation(false);
    startRoutine(SpinTheWheel(spinSeconds(draw), targetAngle(setup->speed, draw)));
}

platform::Routine SpinWheel::SpinTheWheel(float time, float maxAngle) {
    spinning = true;
    float elapsed = 0;
    const float start = restAngle(wheelAngle);
    const float turn = maxAngle - start;
    while (elapsed < time) {
        setWheelAngle(start + turn * animationCurve(elapsed / time));
        elapsed += frameTime();
        co_await platform::nextFrame();
    }
    // Exactly the target, however the frames fell.
    setWheelAngle(maxAngle);
    WheelAnimation(false);
    RewardPlayer();
    spinning = false;
    platform::show(starttext, false);
    platform::show(scoreimage, true);
    platform::show(scoretext, true);
    platform::show(buttoncollect, true);
    spinend = false;
}

void SpinWheel::RewardPlayer() {
    // The wheel came to rest on the drawn slice; contacts that say otherwise are not paid.
    if (_selectReward != targetSlice) {
        platform::log::warning("SpinWheel: the pointer's contacts chose slice " + std::to_string(_selectReward) +
                            " but the wheel rests on slice " + std::to_string(targetSlice) +
                            "; paying slice " + std::to_string(targetSlice));
        SelectedReward(targetSlice);
    }
    platform::log::debug("You have won " + std::to_string(_selectReward));
    ui->SpinCompleted();
    const RewardItem& reward = setup->rewarItem[static_cast<std::size_t>(_selectReward)];
    if (paysCoins(reward)) {
        ui->ManipulateCoins(reward.rewardQuantity);
        // The buttons were set on the counter before the prize, which may cover another turn.
        ui->refreshSpinButtons();
    }
    platform::setText(scoretext, resultCaption(reward));
    platform::show(noCoinsText, !paysCoins(reward));
    ui->playWin();
}

void SpinWheel::Collectbutton() {
    // Leaving mid-spin would drop a turn already paid for.
    if (spinning) return;
    world().loadScene(handoff::DefData::mainScene);
}

// [SECTION] lights: the idle show, the winner blink, the peg clicks

void SpinWheel::perFrame() {
    // Counts down even while blinking is off, so after a spin longer than the time left the first
    // blink comes without delay.
    timer -= frameTime();
    if (timer > 0 || spinend) return;
    ChunkSlice* selected = chunkSlices[static_cast<std::size_t>(_selectReward)];
    // Swaps the two looks. A slice showing neither is left alone and the timer is not restarted,
    // so the check is repeated on the next frame.
    if (selected->shows(chunkSp[0]))
        selected->show(chunkSp[1]);
    else if (selected->shows(chunkSp[1]))
        selected->show(chunkSp[0]);
    else
        return;
    timer = vracanjetajmera;
}

void SpinWheel::PlayHitClip() {
    // Takes the first idle player; when all are busy the click is dropped rather than cutting one
    // off.
    for (platform::SoundPlayer* player : audSource) {
        if (player->isPlaying()) continue;
        player->clip = pointHitSound;
        player->play();
        return;
    }
}

void SpinWheel::WheelAnimation(bool playAnim) {
    for (ChunkSlice* slice : chunkSlices) {
        slice->AnimatePoints(playAnim);
        slice->show(chunkSp[0]);
    }
    // The spin is not stopped here: it calls this from its own last step, and StartSpin is
    // refused while it runs.
    idleShow_.cancel();
    // The old show is cancelled above first, so two never run over the same slices.
    if (playAnim) idleShow_ = startRoutine(PlayLoopRoutine());
}

// Never ends by itself; WheelAnimation cancels it through idleShow_. It needs at least one slice,
// as it indexes chunkSlices[0] directly.
platform::Routine SpinWheel::PlayLoopRoutine() {
    for (;;) {
        co_await platform::seconds(0.2f);
        // Highlights the odd slices. The chase below then lights each slice from 1 on for 0.1
        // seconds and leaves it normal, while slice 0 stays highlighted until the next round.
        for (ChunkSlice* slice : chunkSlices) slice->show(chunkSp[slice->myIndex % 2 == 0 ? 0 : 1]);
        chunkSlices[0]->show(chunkSp[0]);
        co_await platform::seconds(0.1f);
        chunkSlices[0]->show(chunkSp[1]);
        co_await platform::nextFrame();
        for (std::size_t i = 1; i < chunkSlices.size(); ++i) {
            chunkSlices[i]->show(chunkSp[1]);
            co_await platform::seconds(0.1f);
            chunkSlices[i]->show(chunkSp[0]);
            co_await platform::nextFrame();
        }
    }
}

// [SECTION] the slices and their pegs

platform::SpriteView* PointCollider::renderer() const {
    // May return null when the chosen node has no SpriteView, so callers check.
    const platform::Node* target = pointSprite ? pointSprite.get() : &node();
    return target->get<platform::SpriteView>();
}

void ChunkSlice::created() {
    const auto& siblings = node().parent()->children();
    // The index is the slice's place among all its parent's children, while SetupWheel collects
    // only those that are slices. The two agree as long as no other child comes before a slice.
    myIndex = static_cast<int>(std::find(siblings.begin(), siblings.end(), &node()) - siblings.begin());
    const RewardItem& reward =
        wheel->setup->rewarItem[static_cast<std::size_t>(std::min(myIndex, kRewardCount - 1))];
    rewardType = reward.rewardType;
    // The size {1, 1} has no effect, as setSprite copies only the art.
    setSprite(iconSpRend, platform::Sprite{reward.rewardSprite, {1, 1}});
    platform::setText(valueText, std::to_string(reward.rewardQuantity));
}

platform::SpriteView& ChunkSlice::spRend() const { return *node().get<platform::SpriteView>(); }

void ChunkSlice::show(const platform::Sprite& sprite) {
    if (sprite) spRend().sprite.art = sprite.art;
}

// Compares art alone, the one part show() changes.
bool ChunkSlice::shows(const platform::Sprite& sprite) const { return spRend().sprite.art == sprite.art; }

void ChunkSlice::AnimatePoints(bool animate) {
    // Stopping first keeps a repeated call from running two chases on the same pegs.
    stopAllRoutines();
    if (animate) {
        startRoutine(AnimatePointsRoutine());
        return;
    }
    // The chase may have been stopped with a peg lit, so all are set to unlit.
    for (PointCollider* peg : pointCollider)
        if (auto* sprite = peg->renderer()) sprite->sprite.art = wheel->pointSp[0].art;
}

platform::Routine ChunkSlice::AnimatePointsRoutine() {
    // Skips a peg index the slice does not have.
    auto light = [this](std::size_t peg, int look) {
        if (peg < pointCollider.size())
            if (auto* sprite = pointCollider[peg]->renderer()) sprite->sprite.art = wheel->pointSp[look].art;
    };
    // One peg is lit at a time, 0.1 seconds each, so a round takes about 0.3 seconds; peg 0 lights
    // again in the same step that puts peg 2 out.
    for (;;) {
        light(0, 1);
        co_await platform::seconds(0.1f);
        light(0, 0);
        light(1, 1);
        co_await platform::seconds(0.1f);
        light(1, 0);
        light(2, 1);
        co_await platform::seconds(0.1f);
        light(2, 0);
    }
}

}  // namespace wheel
