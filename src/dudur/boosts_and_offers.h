#pragma once
// Boosts and offers: the boost panel, the double-win offer, the triple-X boost, the more-bonus
// boost, the out-of-money gift, the free bonus and the rate prompt; and the frame's work of their
// timers and indicators. The boost state lives in the profile, which counts the win boosts down.
#include <array>
#include <functional>

#include "dudur/panels.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/render/components.h"

namespace dudur {

class VegasDudur;
struct ButtonInfo;
struct IconInfo;

class BoostsAndOffers {
public:
    static constexpr float kMoreBonusSeconds = 120;
    static constexpr const char* kTripleXAttention = "attention";  // the clip of animatorTripleX

    struct Scene {
        // The machine's triple-X button (TripleX) carries its picture (TripleButtonImage) and its
        // attention animation (animatorTripleX); TripleXButton is the triple-X panel's button.
        platform::NodeRef TripleX, TripleXButton, TripleButtonImage, animatorTripleX;
        platform::NodeRef TripleTimerText, TripleBrText;
        std::array<platform::Sprite, 2> TriplexTimer;  // 0 idle, 1 running
        platform::NodeRef bonusTimerObject, doubleWinIdicator, tripleWinIdicator;
        // Each running boost's badge (doubleWinIdicator, tripleWinIdicator, bonusTimerObject) shows
        // its picture and its time left: doubleWinTimerText, TripleTimerText and bonusTimerText.
        platform::NodeRef bonusTimerText, doubleWinTimerText;
        // The badges shown line up side by side, centred on the row's middle, a pitch apart.
        glm::vec3 badgeRow{0.0f};
        float badgePitch = 0;
        // The boost panel's double-win offer, which waits while a triple win runs.
        platform::NodeRef boostDoubleWinButton;
        platform::Sprite collectBonusButtonUpLight;
    };

    explicit BoostsAndOffers(VegasDudur& machine) : machine_(machine) {}
    void attach(const Scene& scene) { scene_ = scene; }
    const Scene& scene() const { return scene_; }

    // The boosts restored when the scene starts; their timers and indicators each frame.
    void start();
    void perFrame();

    void Boost();
    void Doublepayout();
    void Morebonus();
    void quitboostpanel();
    void watchnow();
    void notnow();
    void dontofferagain();
    void GetCoin();
    void TriplePayoutOn();
    void TriplePayoutQuit();
    void TriplexButton();
    void ResetTripleTimer();
    void SetMoreBonus();
    void SetBonusFrequency();
    void ReSetMoreBonus();
    // Seconds as "mm:ss", truncated; a time at or below 0 shows 00:00. Both timer texts are world
    // texts here, so one operation serves the triple-win timer too.
    static void setDisplayedTimer(const platform::NodeRef& object, float timer);
    void CollectBonus();
    platform::Routine ShowCollectBonus();
    // The profile asks for the blink when the bonus becomes due, and the scene's start when it is
    // due already; one blink is enough.
    void startCollectBonusBlink();
    void rateuson();
    void rateusoff();
    void PrivacyPolicy();
    // The charges held, on the triple-X panel, whose button looks dimmed while there are none.
    void showTripleXCharges();

    // Which picture the collect button shows next: its lit one when set.
    bool collectBonusButtonLight() const { return collectBonusButtonLight_; }

private:
    void rewardThenVideo(PanelId offer, const std::function<void()>& reward);
    IconInfo* bonusIcon();
    ButtonInfo* collectBonusButton();
    void showTripleXRunning(bool running);
    void lineUpBadges();
    void openLink(const char* setting);

    VegasDudur& machine_;
    Scene scene_;
    bool collectBonusButtonLight_ = true;
    platform::RoutineHandle collectBonusBlink_;
};

}  // namespace dudur
