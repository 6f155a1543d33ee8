#pragma once
// Plays the dice game the machine has left for: one tap on the table, the dice come to rest,
// COLLECT.
#include <string>

#include "dice/app_demo.h"
#include "dice/dice.h"
#include "handoff/handoff.h"
#include "platform/ads/house_ads.h"
#include "platform/ui/text_box.h"
#include "scenarios/scenario.h"

namespace scenario {

inline const glm::vec2 kDiceTable{240, 400};
inline const glm::vec2 kDiceCollect{dice::AppDemo::kCollectRect.x + dice::AppDemo::kCollectRect.w / 2,
                                    dice::AppDemo::kCollectRect.y + dice::AppDemo::kCollectRect.h / 2};

inline dice::AppDemo& diceGame(platform::Engine& engine) {
    return *engine.world().find("AppDemo")->get<dice::AppDemo>();
}

// The words of one of the dice table's text boxes.
inline std::string diceWords(platform::Engine& engine, const std::string& name) {
    return engine.world().find(name)->get<platform::UiTextBox>()->text;
}

// Plays until the dice scene runs; false when it did not open within the seconds.
inline bool untilDiceScene(platform::Engine& engine, double seconds = 6) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
        if (engine.world().sceneName() == handoff::scene::kDice &&
            engine.world().find("AppDemo") != nullptr && diceGame(engine).wasStarted())
            return true;
        engine.step();
    }
    return false;
}

// An interstitial that came before the visit covers the table until the player closes it.
inline void closeHouseAd(platform::Engine& engine) {
    for (int i = 0; i < 60 * 10 && engine.houseAds().fullScreen() != platform::HouseAds::FullScreen::None;
         ++i) {
        const platform::PixelRect close = engine.houseAds().closeButton();
        engine.click(engine.display().toReference(
            {static_cast<float>(close.x) + close.w * 0.5f, static_cast<float>(close.y) + close.h * 0.5f}));
        engine.step();
    }
}

// Taps the table and plays until the dice rest; false when they were not thrown or did not rest.
inline bool throwDice(platform::Engine& engine) {
    engine.stepSeconds(0.1);
    closeHouseAd(engine);
    engine.click(kDiceTable);
    engine.step();
    if (!diceGame(engine).diceRolledFlag) return false;
    for (int i = 0; i < 60 * 15 && dice::Dice::rolling; ++i) engine.step();
    engine.step();
    return !dice::Dice::rolling;
}

// Collects and plays until the machine has started again; false when it did not come back.
inline bool collectDice(platform::Engine& engine) {
    engine.click(kDiceCollect);
    for (int i = 0; i < 60 * 3; ++i) {
        engine.step();
        if (engine.world().sceneName() == handoff::DefData::mainScene && engine.world().find("SlotCamera") &&
            machine(engine).wasStarted())
            return true;
    }
    return false;
}

// The whole visit; the score shown on the dice table, or -1 when the visit did not go through.
inline int playDiceVisit(platform::Engine& engine) {
    if (!untilDiceScene(engine) || !throwDice(engine)) return -1;
    const int shown = std::stoi(diceWords(engine, "scoreText"));
    return collectDice(engine) ? shown : -1;
}

}  // namespace scenario
