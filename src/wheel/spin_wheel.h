#pragma once
// The wheel of fortune: the controller SpinWheel with its idle light show, eased spin, selection
// by contact with the pointer and winner blink; the slices (ChunkSlice) and their pegs
// (PointCollider). The buttons, coin counter, skins and free-spin timer are UIManager's.
#include <array>
#include <memory>
#include <vector>

#include "platform/audio/sound_player.h"
#include "platform/core/behaviour.h"
#include "platform/physics2d/contacts.h"
#include "platform/render/components.h"
#include "wheel/rules/spin_wheel_setup.h"
#include "wheel/rules/wheel_rules.h"

namespace wheel {

class ChunkSlice;
class ThemeDropDown;
class UIManager;

class PointCollider : public platform::Component {
public:
    platform::NodeRef pointSprite;  // the peg's renderer; its own object's when not wired
    platform::SpriteView* renderer() const;
};

class SpinWheel : public platform::Behaviour {
public:
    static constexpr const char* kObjectName = "SpinWheel";

    // Scene data.
    const SpinWheelSetup* setup = nullptr;
    UIManager* ui = nullptr;
    ThemeDropDown* dropDown = nullptr;
    platform::NodeRef circleBorderSpRend, arrowBgSpRend;
    platform::SoundClip pointHitSound;
    platform::NodeRef buttoncollect, scoreimage, scoretext, starttext;
    platform::NodeRef noCoinsText;  // under the caption of a slice that pays no coins
    platform::NodeRef chunksParent;
    std::array<platform::Sprite, 2> pointSp;  // [0] unlit (the theme's), [1] lit
    std::array<platform::Sprite, 2> chunkSp;  // [0] normal (the theme's), [1] highlighted
    platform::Sprite circleBorderSp, arrowBgSp;
    EasingCurve animationCurve = EasingCurve::easeOut();
    // The contact shapes, in world units about the wheel's centre; the pointer sits over slice 0's
    // rest position, at the top.
    float sliceRadius = 3.6f, pegRadius = 3.45f, pegSize = 0.08f;
    glm::vec2 pointerTip{0.0f, 3.2f};
    float pointerHalfWidth = 0.06f, pointerLength = 0.7f;

    // State.
    bool spinning = false;
    float anglePerItem = 0;
    int randomTime = 1;
    float timer = 1;
    float vracanjetajmera = 0.5f;
    bool spinend = true;
    std::vector<platform::SoundPlayer*> audSource;
    std::vector<ChunkSlice*> chunkSlices;
    float wheelAngle = 0;  // degrees, as last turned (absolute: may exceed 360)
    int targetSlice = 0;   // the slice the running or last spin brings under the pointer

    int SelectedReward() const { return _selectReward; }
    void SelectedReward(int value);

    void created() override;
    void started() override;
    void fixedStep() override;
    void perFrame() override;

    void StartSpin();
    void RewardPlayer();
    void Collectbutton();
    void SetWheelTheme(int index);
    void OnThemeChanged(int themeID) { SetWheelTheme(themeID); }
    void HitStart(platform::SpriteView& sprite);
    void HitEnd(platform::SpriteView& sprite);
    void PlayHitClip();
    void WheelAnimation(bool playAnim);

private:
    void SetupWheel();
    void buildContacts();
    void setWheelAngle(float degrees);
    void touched(const platform::Touch& touch);
    platform::Routine SpinTheWheel(float time, float maxAngle);
    platform::Routine PlayLoopRoutine();

    int _selectReward = 0;
    platform::RoutineHandle idleShow_;
    std::unique_ptr<platform::ContactSpace> contacts_;
    platform::BodyId wheelBody_ = 0;
};

class ChunkSlice : public platform::Behaviour {
public:
    SpinWheel* wheel = nullptr;
    platform::NodeRef iconSpRend;
    RewardType rewardType = RewardType::Coin;
    platform::NodeRef valueText;
    std::vector<PointCollider*> pointCollider;
    int myIndex = 0;

    void created() override;
    void show(const platform::Sprite& sprite);
    bool shows(const platform::Sprite& sprite) const;
    void AnimatePoints(bool animate);

private:
    platform::SpriteView& spRend() const;
    platform::Routine AnimatePointsRoutine();
};

}  // namespace wheel
