#include "dudur/boosts_and_offers.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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

// [SECTION] scene start and frame

void BoostsAndOffers::start() {
    if (machine_.userData == nullptr) return;
    profile::UserData& user = *machine_.userData;
    VegasDudur::show(scene_.bonusTimerObject, user.isMoreBonus);
    if (user.isMoreBonus) {
        // The symbol table was loaded afresh with its authored classes, and it may be another
        // machine's than the one the boost began on: the boost ends on this machine's own class.
        if (const IconInfo* chest = bonusIcon(); chest != nullptr) {
            if (!isFrequency(user.tempBonusFrequency))
                platform::log::warning("saved TempBonusFrequency " + std::to_string(user.tempBonusFrequency) +
                                       " is not a frequency class; the more-bonus boost ends on the authored one");
            user.tempBonusFrequency = static_cast<int>(chest->frequency);
        }
        SetBonusFrequency();
        setDisplayedTimer(scene_.bonusTimerText, user.moreBonusTimer);
    }
    showTripleXCharges();
    VegasDudur::show(scene_.TripleTimerText, user.IsTripleX);
    showTripleXRunning(user.IsTripleX);
    if (user.freeBonusActive) startCollectBonusBlink();
    if (user.review) machine_.panels.show(PanelId::RateUsPanel, true);
}

void BoostsAndOffers::perFrame() {
    if (machine_.userData == nullptr) return;
    profile::UserData& user = *machine_.userData;
    // Frame time of this scene only: the time spent in another scene does not count.
    if (user.isMoreBonus) {
        user.moreBonusTimer = std::max(0.0f, user.moreBonusTimer - machine_.frameTime());
        setDisplayedTimer(scene_.bonusTimerText, user.moreBonusTimer);
        if (user.moreBonusTimer <= 0) ReSetMoreBonus();
    }
    if (user.IsTripleX) {
        setDisplayedTimer(scene_.TripleTimerText, user.tripleWinPayoutTimer);
        if (user.tripleWinPayoutTimer <= 0) {
            ResetTripleTimer();
        } else {
            setInteractable(scene_.TripleX, false);
            setInteractable(scene_.TripleXButton, false);
        }
    }
    VegasDudur::show(scene_.tripleWinIdicator, user.tripleWinPayout);
    // Suspended, not ended: the double win keeps its time and resumes when the triple win ends.
    if (user.tripleWinPayout && user.doubleWinPayout) user.ResetDoubleWinPayout();
    VegasDudur::show(scene_.doubleWinIdicator, user.doubleWinPayout);
    if (user.doubleWinPayout) setDisplayedTimer(scene_.doubleWinTimerText, user.doubleWinPayoutTimer);
    lineUpBadges();
    // The boost panel's double win waits for a triple win to end; it looks so.
    if (scene_.boostDoubleWinButton) scenekit::showDimmed(*scene_.boostDoubleWinButton, user.tripleWinPayout);
}

void BoostsAndOffers::lineUpBadges() {
    std::vector<platform::Node*> running;
    for (const NodeRef* badge :
         {&scene_.doubleWinIdicator, &scene_.tripleWinIdicator, &scene_.bonusTimerObject})
        if (VegasDudur::shown(*badge)) running.push_back(badge->get());
    const float pitch = scene_.badgePitch;
    float x = -pitch * 0.5f * (static_cast<float>(running.size()) - 1);
    for (platform::Node* badge : running) {
        badge->setPosition(scene_.badgeRow + glm::vec3(x, 0, 0));
        x += pitch;
    }
}

void BoostsAndOffers::setDisplayedTimer(const NodeRef& object, float timer) {
    // Truncated seconds, so the minutes and seconds are those of the whole seconds left.
    const long long whole = timer > 0 ? static_cast<long long>(std::min(timer, 1e12f)) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", whole / 60, whole % 60);
    platform::setText(object, text);
}

// [SECTION] video offers

void BoostsAndOffers::rewardThenVideo(PanelId offer, const std::function<void()>& reward) {
    machine_.panels.show(offer, false);
    if (machine_.userData == nullptr) return;
    if (!machine_.services().network->reachable()) {
        machine_.panels.show(PanelId::NoInternetPanel, true);
        return;
    }
    // Granted before the video: what becomes of the video does not change it.
    reward();
    machine_.VideoAds();
}

void BoostsAndOffers::Boost() {
    if (machine_.userData != nullptr) machine_.panels.show(PanelId::boostPanel, true);
}

void BoostsAndOffers::Doublepayout() {
    // A triple win suspends the double win, so the offer waits, open, until it ends.
    if (machine_.userData != nullptr && machine_.userData->tripleWinPayout &&
        machine_.services().network->reachable())
        return;
    rewardThenVideo(PanelId::boostPanel, [this] { machine_.userData->SetDoubleWinPayout(); });
}

void BoostsAndOffers::Morebonus() {
    rewardThenVideo(PanelId::boostPanel, [this] { SetMoreBonus(); });
}

void BoostsAndOffers::quitboostpanel() { machine_.panels.show(PanelId::boostPanel, false); }

void BoostsAndOffers::watchnow() {
    rewardThenVideo(PanelId::DoubleWinPanel, [this] { machine_.userData->SetDoubleWinPayout(); });
}

void BoostsAndOffers::notnow() { machine_.panels.show(PanelId::DoubleWinPanel, false); }

void BoostsAndOffers::dontofferagain() {
    machine_.panels.show(PanelId::DoubleWinPanel, false);
    if (machine_.userData != nullptr) machine_.userData->doubleWinEnabled = false;  // for this run only
}

// The gift needs no connection: a player out of coins gets them even when no video can come.
void BoostsAndOffers::GetCoin() {
    machine_.panels.show(PanelId::isOutofMoney, false);
    if (machine_.userData == nullptr) return;
    machine_.userData->AddCoins(kGiftCoins, false, 1);
    machine_.VideoAds();
}

// [SECTION] triple-X boost

void BoostsAndOffers::TriplePayoutOn() { machine_.panels.show(PanelId::TriplePayoutPanel, true); }

void BoostsAndOffers::TriplePayoutQuit() { machine_.panels.show(PanelId::TriplePayoutPanel, false); }

void BoostsAndOffers::TriplexButton() {
    profile::UserData* userData = machine_.userData;
    if (userData == nullptr || userData->tripleWinPayout) return;  // its buttons wait while it runs
    profile::UserData& user = *userData;
    if (user.TripleXBr <= 0) {
        user.TripleXBr = 0;
    } else {
        // The charge, the boost and the double win it suspends are one commit.
        const platform::StoreBatch spent(*machine_.services().store);
        --user.TripleXBr;
        user.SetTripleWinPayout();
        user.IsTripleX = true;
        if (user.doubleWinPayout) user.ResetDoubleWinPayout();
        user.saveBoosts();
        showTripleXRunning(true);
        machine_.panels.show(PanelId::TriplePayoutPanel, false);
        VegasDudur::show(scene_.TripleTimerText, true);
        setDisplayedTimer(scene_.TripleTimerText, user.tripleWinPayoutTimer);
    }
    showTripleXCharges();
}

// Only the look: a tap without charges still reaches TriplexButton, which changes nothing.
void BoostsAndOffers::showTripleXCharges() {
    if (machine_.userData == nullptr) return;
    platform::setText(scene_.TripleBrText, std::to_string(machine_.userData->TripleXBr));
    if (scene_.TripleXButton) scenekit::showDimmed(*scene_.TripleXButton, machine_.userData->TripleXBr <= 0);
}

void BoostsAndOffers::ResetTripleTimer() {
    VegasDudur::show(scene_.TripleTimerText, false);
    showTripleXRunning(false);
    setInteractable(scene_.TripleX, true);
    setInteractable(scene_.TripleXButton, true);
}

void BoostsAndOffers::showTripleXRunning(bool running) {
    auto* animation =
        scene_.animatorTripleX ? scene_.animatorTripleX->get<platform::FrameAnimation>() : nullptr;
    if (running || animation == nullptr) {
        if (animation != nullptr) animation->stop();
        VegasDudur::showSprite(scene_.TripleButtonImage, scene_.TriplexTimer[running ? 1 : 0]);
    } else if (!animation->isPlaying()) {
        animation->play(kTripleXAttention);
    }
}

// [SECTION] more-bonus boost

IconInfo* BoostsAndOffers::bonusIcon() {
    std::vector<IconInfo>& symbols = machine_.iconInfo;
    const int id = machine_.bonusIconID;
    if (id < 0 || static_cast<std::size_t>(id) >= symbols.size()) return nullptr;
    // A table without a bonus symbol has nothing to boost.
    IconInfo& icon = symbols[static_cast<std::size_t>(id)];
    return icon.iconType == IconType::Bonus ? &icon : nullptr;
}

void BoostsAndOffers::SetMoreBonus() {
    IconInfo* chest = bonusIcon();
    profile::UserData* user = machine_.userData;
    if (chest == nullptr || user == nullptr) return;
    // A second start keeps the class saved by the first, which is the authored one.
    if (!user->isMoreBonus) user->tempBonusFrequency = static_cast<int>(chest->frequency);
    SetBonusFrequency();
    user->isMoreBonus = true;
    VegasDudur::show(scene_.bonusTimerObject, true);
    user->moreBonusTimer = kMoreBonusSeconds;
    user->saveBoosts();
    setDisplayedTimer(scene_.bonusTimerText, user->moreBonusTimer);
}

void BoostsAndOffers::SetBonusFrequency() {
    if (IconInfo* chest = bonusIcon()) chest->frequency = Frequency::MostCommon;
}

void BoostsAndOffers::ReSetMoreBonus() {
    profile::UserData* user = machine_.userData;
    if (user == nullptr) return;
    if (IconInfo* chest = bonusIcon(); chest != nullptr && isFrequency(user->tempBonusFrequency))
        chest->frequency = static_cast<Frequency>(user->tempBonusFrequency);
    user->isMoreBonus = false;
    VegasDudur::show(scene_.bonusTimerObject, false);
    user->saveBoosts();
}

// [SECTION] free bonus

ButtonInfo* BoostsAndOffers::collectBonusButton() {
    std::vector<ButtonInfo>& buttons = machine_.buttonInfo;
    return buttons.size() > kCollectBonusButton ? &buttons[kCollectBonusButton] : nullptr;
}

void BoostsAndOffers::startCollectBonusBlink() {
    if (!collectBonusBlink_.running()) collectBonusBlink_ = machine_.startRoutine(ShowCollectBonus());
}

platform::Routine BoostsAndOffers::ShowCollectBonus() {
    if (ButtonInfo* collect = collectBonusButton()) VegasDudur::show(collect->sprite, true);
    while (machine_.userData != nullptr && machine_.userData->freeBonusActive) {
        if (ButtonInfo* collect = collectBonusButton())
            VegasDudur::showSprite(collect->sprite, collectBonusButtonLight_
                                                        ? scene_.collectBonusButtonUpLight
                                                        : collect->buttonUp);
        collectBonusButtonLight_ = !collectBonusButtonLight_;
        co_await platform::seconds(0.3f);
    }
}

void BoostsAndOffers::CollectBonus() {
    profile::UserData* user = machine_.userData;
    // A hidden button cannot be pressed; the flag guards a call by name as well.
    if (!machine_.machineIdle() || !user->freeBonusActive) return;
    {
        // The collection and the rotation's step to the game it starts are one commit: a kill
        // neither gives the free bonus again nor loses it without starting its game.
        const platform::StoreBatch collected(*machine_.services().store);
        user->setLastFreeBonus();
        user->freeBonusActive = false;
        user->saveFreeBonusActive();
        machine_.tempBonusState = 3;
        machine_.CallBonus();
    }
    if (ButtonInfo* collect = collectBonusButton()) VegasDudur::show(collect->sprite, false);
}

// [SECTION] rate prompt and links

void BoostsAndOffers::rateuson() {
    profile::UserData* user = machine_.userData;
    if (user == nullptr) return;
    user->review = false;
    machine_.panels.show(PanelId::RateUsPanel, false);
    // Ten on, the start counter never meets the prompt's number again.
    user->counterrateUs += 10;
    user->rateusactive = true;
    user->saveRateUsCounter();
    openLink("storeWebLink");  // the desktop has no store application: the store's web page
}

void BoostsAndOffers::rateusoff() {
    if (machine_.userData != nullptr) machine_.userData->review = false;
    machine_.panels.show(PanelId::RateUsPanel, false);
}

void BoostsAndOffers::PrivacyPolicy() { openLink("privacyPolicyLink"); }

void BoostsAndOffers::openLink(const char* setting) {
    const std::string url = machine_.services().settings->get(setting);
    if (!machine_.services().links->open(url))
        platform::log::warning(std::string("VegasDudur: the link of the setting ") + setting + " (\"" + url +
                               "\") was not opened");
}

}  // namespace dudur
