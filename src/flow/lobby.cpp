/*
 * Runs the lobby's two ways into a machine: a paged strip of icons gated by the stored level, and
 * a loading bar that opens the machine scene when full. Lobby redraws the strip on each gui pass
 * and also creates the player's profile, while LobbyX advances the bar frame by frame.
 */
#include "flow/lobby.h"

#include <algorithm>

#include "dudur/zurudu_roz_scene.h"
#include "platform/core/services.h"
#include "platform/store/store.h"
#include "profile/user_data.h"

namespace flow {

using platform::GuiRect;

int Lobby::storedLevel() const { return services().store->getInt("Level", 0); }

void Lobby::started() { startRoutine(createProfile()); }

platform::Routine Lobby::createProfile() {
    co_await platform::seconds(0.1f);
    // A profile node that already exists is kept, so no second one is made.
    if (world().find(profile::UserData::kObjectName) == nullptr && userData)
        world().createFrom(userData, node().position(), node().localRotation);
}

void Lobby::gui() {
    platform::Gui& gui = *services().gui;
    gui.beginCanvas(kScreen, menuSkin);
    if (!slotData.empty()) {
        const float bx = buttonSize.x, by = buttonSize.y;
        // Five cells and six gaps of 5: with 44-pixel buttons, 5 × 44 + 30 = 250.
        const float stripWidth = bx * 5 + 30;
        gui.beginGroup({kScreen.x / 2 - stripWidth / 2, 90, stripWidth, by + 10}, true);
        // A page moves by exactly five cells, here 245 = 5 × 49, so the sixth entry lands at 5 ×
        // 49 + 5 - 245 = 5, where the first one stood.
        const float pageOffset = pageNumber * (stripWidth - 5);
        const int level = storedLevel();
        for (std::size_t i = 0; i < slotData.size(); ++i) {
            const GuiRect cell{static_cast<float>(i) * (bx + 5) + 5 - pageOffset, 5, bx, by};
            drawEntry(gui, slotData[i], cell, level);
        }
        gui.endGroup();
        // The button call comes first so that the arrow is drawn even on the first page, where the
        // press does nothing.
        if (gui.button({75, 90, 40, by + 10}, "<") && pageNumber > 0) pageNumber -= 1;
        if (gui.button({kScreen.x - 115, 90, 40, by + 10}, ">") && pageNumber < kLastPage) pageNumber += 1;
    }
    gui.endCanvas();
}

void Lobby::drawEntry(platform::Gui& gui, const LevelInfo& entry, GuiRect cell, int level) {
    const bool placeholder = entry.Icon.name == kComingSoonIcon;
    const bool opens = level >= entry.levelToUnlock && !placeholder;
    // The icon is drawn before opens is tested, so locked and placeholder entries still show. A
    // level equal to levelToUnlock is enough.
    if (entry.Icon && gui.imageButton(cell, entry.Icon.art) && opens) world().loadScene(entry.sceneName);
    if (level < entry.levelToUnlock && !placeholder) {
        // Drawn after the icon to lie on top of it. The 5 is the cell's own top, as set in gui.
        gui.image({cell.x + lockOffset.x, 5 + lockOffset.y, lockSize.x, lockSize.y}, lockTexture);
        if (gui.pointerInside(cell)) {
            platform::GuiLabelStyle style;
            style.align = platform::GuiAlign::Center;
            style.fontSize = kHoverFontSize;
            style.outline = menuSkin.buttonPressed;
            gui.label({cell.x, cell.y, cell.w, cell.h / 2}, "Level " + std::to_string(entry.levelToUnlock),
                      style);
        }
    }
}

void LobbyX::started() { loading = true; }

void LobbyX::perFrame() {
    if (!loading) return;
    // From 0 at 20 a second this takes 5 seconds. The frame that reaches 100 still shows the full
    // bar; the next one loads the scene.
    if (currentAmount < 100)
        currentAmount += speed * frameTime();
    else
        LodingScreen();
    // The last step can overshoot 100, and the clamp keeps the fill inside its frame.
    if (LoadingBar) LoadingBar->localScale.x = std::clamp(currentAmount / 100, 0.0f, 1.0f);
}

void LobbyX::LodingScreen() { world().loadScene(dudur::kSceneName); }

}  // namespace flow
