// Boosts and offers: the boost panel, the double-win offer, the triple-X boost, the more-bonus
// boost, the out-of-money gift, the free bonus and the rate prompt; and the frame's work of their
// timers and indicators. The boost state lives in the profile, which counts the win boosts down.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "dudur/vegas_dudur.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/settings.h"
#include "platform/net/http.h"
#include "platform/os/links.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"
#include "profile/user_data.h"
#include "scenekit/kit.h"

namespace dudur {
namespace {

using platform::NodeRef;

bool isFrequency(int value) {
    return value >= static_cast<int>(Frequency::MostCommon) && value <= static_cast<int>(Frequency::Rare);
}

void setInteractable(const NodeRef& node, bool interactable) {
    if (!node) return;
    if (auto* button = node->get<platform::UiButton>()) button->interactable = interactable;
}

}  // namespace

void VegasDudur::defineBoostOperations() {
    constexpr std::pair<const char*, void (VegasDudur::*)()> kOperations[] = {
        {"Doublepayout", &VegasDudur::Doublepayout},
        {"Morebonus", &VegasDudur::Morebonus},
        {"quitboostpanel", &VegasDudur::quitboostpanel},
        {"watchnow", &VegasDudur::watchnow},
        {"notnow", &VegasDudur::notnow},
        {"dontofferagain", &VegasDudur::dontofferagain},
        {"GetCoin", &VegasDudur::GetCoin},
        {"TriplePayoutOn", &VegasDudur::TriplePayoutOn},
        {"TriplePayoutQuit", &VegasDudur::TriplePayoutQuit},
        {"TriplexButton", &VegasDudur::TriplexButton},
        {"rateuson", &VegasDudur::rateuson},
        {"rateusoff", &VegasDudur::rateusoff},
        {"PrivacyPolicy", &VegasDudur::PrivacyPolicy},
        {"CloseInternetPanel", &VegasDudur::CloseInternetPanel},
    };
    for (const auto& entry : kOperations)
        defineOperation(entry.first, [this, operation = entry.second] { (this->*operation)(); });
    defineOperation("ShowCollectBonus", [this] { startCollectBonusBlink(); });
}

// [SECTION] scene start and frame

void VegasDudur::startBoosts() {
    if (userData == nullptr) return;
    profile::UserData& user = *userData;
    show(bonusTimerObject, user.isMoreBonus);
    if (user.isMoreBonus) {
        // The symbol table was loaded afresh with its authored classes; the boost's must be one of them.
        if (const IconInfo* chest = bonusIcon(); chest != nullptr && !isFrequency(user.tempBonusFrequency)) {
            platform::log::warning(
                "saved TempBonusFrequency " + std::to_string(user.tempBonusFrequency) +
                " is not a frequency class; the more-bonus boost ends on the authored one");
            user.tempBonusFrequency = static_cast<int>(chest->frequency);
        }
        SetBonusFrequency();
        setDisplayedTimer(bonusTimerText, user.moreBonusTimer);
    }
    showTripleXCharges();
    show(TripleTimerText, user.IsTripleX);
    showTripleXRunning(user.IsTripleX);
    if (user.freeBonusActive) startCollectBonusBlink();
    if (user.review) show(RateUsPanel, true);
}

void VegasDudur::boostsPerFrame() {
    if (userData == nullptr) return;
    profile::UserData& user = *userData;
    // Frame time of this scene only: the time spent in another scene does not count.
    if (user.isMoreBonus) {
        user.moreBonusTimer = std::max(0.0f, user.moreBonusTimer - frameTime());
        setDisplayedTimer(bonusTimerText, user.moreBonusTimer);
        if (user.moreBonusTimer <= 0) ReSetMoreBonus();
    }
    if (user.IsTripleX) {
        setDisplayedTimer(TripleTimerText, user.tripleWinPayoutTimer);
        if (user.tripleWinPayoutTimer <= 0) {
            ResetTripleTimer();
        } else {
            setInteractable(TripleX, false);
            setInteractable(TripleXButton, false);
        }
    }
    show(tripleWinIdicator, user.tripleWinPayout);
    // Suspended, not ended: the double win keeps its time and resumes when the triple win ends.
    if (user.tripleWinPayout && user.doubleWinPayout) user.ResetDoubleWinPayout();
    show(doubleWinIdicator, user.doubleWinPayout);
    if (user.doubleWinPayout) setDisplayedTimer(doubleWinTimerText, user.doubleWinPayoutTimer);
    // The boost panel's double win waits for a triple win to end; it looks so.
    if (boostDoubleWinButton) scenekit::showDimmed(*boostDoubleWinButton, user.tripleWinPayout);
}

void VegasDudur::setDisplayedTimer(const NodeRef& object, float timer) {
    // Truncated seconds, so the minutes and seconds are those of the whole seconds left.
    const long long whole = timer > 0 ? static_cast<long long>(std::min(timer, 1e12f)) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", whole / 60, whole % 60);
    platform::setText(object, text);
}

// [SECTION] video offers

void VegasDudur::rewardThenVideo(const NodeRef& offer, const std::function<void()>& reward) {
    show(offer, false);
    if (userData == nullptr) return;
    if (!services().network->reachable()) {
        show(NoInternetPanel, true);
        return;
    }
    // Granted before the video: what becomes of the video does not change it.
    reward();
    VideoAds();
}

void VegasDudur::Boost() {
    if (userData != nullptr) show(boostPanel, true);
}

void VegasDudur::Doublepayout() {
    // A triple win suspends the double win, so the offer waits, open, until it ends.
    if (userData != nullptr && userData->tripleWinPayout && services().network->reachable()) return;
    rewardThenVideo(boostPanel, [this] { userData->SetDoubleWinPayout(); });
}

void VegasDudur::Morebonus() {
    rewardThenVideo(boostPanel, [this] { SetMoreBonus(); });
}

void VegasDudur::quitboostpanel() { show(boostPanel, false); }

void VegasDudur::watchnow() {
    rewardThenVideo(DoubleWinPanel, [this] { userData->SetDoubleWinPayout(); });
}

void VegasDudur::notnow() { show(DoubleWinPanel, false); }

void VegasDudur::dontofferagain() {
    show(DoubleWinPanel, false);
    if (userData != nullptr) userData->doubleWinEnabled = false;  // for this run only
}

// The gift needs no connection: a player out of coins gets them even when no video can come.
void VegasDudur::GetCoin() {
    show(isOutofMoney, false);
    if (userData == nullptr) return;
    userData->AddCoins(kGiftCoins, false, 1);
    VideoAds();
}

void VegasDudur::CloseInternetPanel() { show(NoInternetPanel, false); }

// [SECTION] triple-X boost

void VegasDudur::TriplePayoutOn() { show(TriplePayoutPanel, true); }

void VegasDudur::TriplePayoutQuit() { show(TriplePayoutPanel, false); }

void VegasDudur::TriplexButton() {
    if (userData == nullptr || userData->tripleWinPayout) return;  // its buttons wait while it runs
    profile::UserData& user = *userData;
    if (user.TripleXBr <= 0) {
        user.TripleXBr = 0;
    } else {
        // The charge, the boost and the double win it suspends are one commit.
        const platform::StoreBatch spent(*services().store);
        --user.TripleXBr;
        user.SetTripleWinPayout();
        user.IsTripleX = true;
        if (user.doubleWinPayout) user.ResetDoubleWinPayout();
        user.saveBoosts();
        showTripleXRunning(true);
        show(TriplePayoutPanel, false);
        show(TripleTimerText, true);
        setDisplayedTimer(TripleTimerText, user.tripleWinPayoutTimer);
    }
    showTripleXCharges();
}

// Only the look: a tap without charges still reaches TriplexButton, which changes nothing.
void VegasDudur::showTripleXCharges() {
    if (userData == nullptr) return;
    platform::setText(TripleBrText, std::to_string(userData->TripleXBr));
    if (TripleXButton) scenekit::showDimmed(*TripleXButton, userData->TripleXBr <= 0);
}

void VegasDudur::ResetTripleTimer() {
    show(TripleTimerText, false);
    showTripleXRunning(false);
    setInteractable(TripleX, true);
    setInteractable(TripleXButton, true);
}

void VegasDudur::showTripleXRunning(bool running) {
    auto* animation = animatorTripleX ? animatorTripleX->get<platform::FrameAnimation>() : nullptr;
    if (running || animation == nullptr) {
        if (animation != nullptr) animation->stop();
        showSprite(TripleButtonImage, TriplexTimer[running ? 1 : 0]);
    } else if (!animation->isPlaying()) {
        animation->play(kTripleXAttention);
    }
}

// [SECTION] more-bonus boost

IconInfo* VegasDudur::bonusIcon() {
    if (bonusIconID < 0 || static_cast<std::size_t>(bonusIconID) >= iconInfo.size()) return nullptr;
    // A table without a bonus symbol has nothing to boost.
    IconInfo& icon = iconInfo[static_cast<std::size_t>(bonusIconID)];
    return icon.iconType == IconType::Bonus ? &icon : nullptr;
}

void VegasDudur::SetMoreBonus() {
    IconInfo* chest = bonusIcon();
    if (chest == nullptr || userData == nullptr) return;
    // A second start keeps the class saved by the first, which is the authored one.
    if (!userData->isMoreBonus) userData->tempBonusFrequency = static_cast<int>(chest->frequency);
    SetBonusFrequency();
    userData->isMoreBonus = true;
    show(bonusTimerObject, true);
    userData->moreBonusTimer = kMoreBonusSeconds;
    userData->saveBoosts();
    setDisplayedTimer(bonusTimerText, userData->moreBonusTimer);
}

void VegasDudur::SetBonusFrequency() {
    if (IconInfo* chest = bonusIcon()) chest->frequency = Frequency::MostCommon;
}

void VegasDudur::ReSetMoreBonus() {
    if (userData == nullptr) return;
    if (IconInfo* chest = bonusIcon(); chest != nullptr && isFrequency(userData->tempBonusFrequency))
        chest->frequency = static_cast<Frequency>(userData->tempBonusFrequency);
    userData->isMoreBonus = false;
    show(bonusTimerObject, false);
    userData->saveBoosts();
}

// [SECTION] free bonus

ButtonInfo* VegasDudur::collectBonusButton() {
    return buttonInfo.size() > kCollectBonusButton ? &buttonInfo[kCollectBonusButton] : nullptr;
}

// The profile asks for the blink when the bonus becomes due, and the scene's start when it is due
// already; one blink is enough.
void VegasDudur::startCollectBonusBlink() {
    if (!collectBonusBlink_.running()) collectBonusBlink_ = startRoutine(ShowCollectBonus());
}

platform::Routine VegasDudur::ShowCollectBonus() {
    if (ButtonInfo* collect = collectBonusButton()) show(collect->sprite, true);
    while (userData != nullptr && userData->freeBonusActive) {
        if (ButtonInfo* collect = collectBonusButton())
            showSprite(collect->sprite,
                       collectBonusButtonLight ? collectBonusButtonUpLight : collect->buttonUp);
        collectBonusButtonLight = !collectBonusButtonLight;
        co_await platform::seconds(0.3f);
    }
}

void VegasDudur::CollectBonus() {
    // A hidden button cannot be pressed; the flag guards a call by name as well.
    if (!machineIdle() || !userData->freeBonusActive) return;
    {
        // The collection and the rotation's step to the game it starts are one commit: a kill
        // neither gives the free bonus again nor loses it without starting its game.
        const platform::StoreBatch collected(*services().store);
        userData->setLastFreeBonus();
        userData->freeBonusActive = false;
        userData->saveFreeBonusActive();
        tempBonusState = 3;
        CallBonus();
    }
    if (ButtonInfo* collect = collectBonusButton()) show(collect->sprite, false);
}

// [SECTION] rate prompt and links

void VegasDudur::rateuson() {
    if (userData == nullptr) return;
    userData->review = false;
    show(RateUsPanel, false);
    // Ten on, the start counter never meets the prompt's number again.
    userData->counterrateUs += 10;
    userData->rateusactive = true;
    userData->saveRateUsCounter();
    openLink("storeWebLink");  // the desktop has no store application: the store's web page
}

void VegasDudur::rateusoff() {
    if (userData != nullptr) userData->review = false;
    show(RateUsPanel, false);
}

void VegasDudur::PrivacyPolicy() { openLink("privacyPolicyLink"); }

void VegasDudur::openLink(const char* setting) {
    const std::string url = services().settings->get(setting);
    if (!services().links->open(url))
        platform::log::warning(std::string("VegasDudur: the link of the setting ") + setting + " (\"" + url +
                               "\") was not opened");
}

}  // namespace dudur
