/*
 * Shows the machines as a paged strip of buttons, with the player's coins and level below, and
 * runs a timed bar that opens the slot machine without a click. Each GUI pass redraws the strip
 * from slotData and cards, two lists paired by index, so cards must come from the same entries in
 * the same order. A click on an entry that is neither locked, a placeholder nor unreadable goes
 * through open, which saves the machine choice and then loads the entry's scene. LobbyX shares no
 * state with Lobby; it counts up by frame time and changes the scene once full.
 */
#include "flow/lobby.h"

#include <algorithm>

#include "dudur/machine/machine.h"
#include "dudur/machine_choice.h"
#include "dudur/zurudu_roz_scene.h"
#include "platform/core/assets.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/store/store.h"
#include "profile/user_data.h"

namespace flow {

using platform::GuiRect;

int Lobby::storedLevel() const { return services().store->getInt("Level", 0); }

void Lobby::started() { startRoutine(createProfile()); }

// Waits a tenth of a second, then creates the profile object unless the world already holds one,
// so a lobby entered with a live profile makes no second. Until it exists, drawWallet takes the
// coins from the store.
platform::Routine Lobby::createProfile() {
    co_await platform::seconds(0.1f);
    if (world().find(profile::UserData::kObjectName) == nullptr && userData)
        world().createFrom(userData, node().position(), node().localRotation);
}

std::vector<MachineCard> readMachineCards(const std::vector<LevelInfo>& entries, const platform::Assets& assets) {
    std::vector<MachineCard> cards;
    for (const LevelInfo& entry : entries) {
        MachineCard card;
        if (!entry.machine.empty()) {
            std::string error;
            card.machine = dudur::readMachineFile(assets.path(dudur::machineFileOf(entry.machine)), error);
            card.title = card.machine ? card.machine->look.title : entry.machine;
            card.cannotOpen = !card.machine;
            if (card.cannotOpen)
                platform::log::warning("Lobby: the machine " + entry.machine + " cannot open: " + error);
        }
        // An entry without a machine gets a card too, with an empty title and cannotOpen false.
        // Skipping it would shift the later cards against their entries.
        cards.push_back(std::move(card));
    }
    return cards;
}

// Returns a pointer into cards, valid only while that vector is left unchanged. With machines A
// (unreadable), B and C, a choice of C gives C, while a choice of A gives B, the first that can be
// read.
const MachineCard* machineToOpen(const std::vector<LevelInfo>& entries, const std::vector<MachineCard>& cards,
                                 const std::string& chosen) {
    const MachineCard* first = nullptr;
    for (std::size_t i = 0; i < entries.size() && i < cards.size(); ++i) {
        if (!cards[i].machine) continue;
        if (entries[i].machine == chosen) return &cards[i];
        if (first == nullptr) first = &cards[i];
    }
    return first;
}

void Lobby::gui() {
    platform::Gui& gui = *services().gui;
    gui.beginCanvas(kScreen, menuSkin);
    const int level = storedLevel();
    drawWallet(gui, level);
    if (!slotData.empty()) {
        const float bx = buttonSize.x, by = buttonSize.y;
        const float stripWidth = bx * 5 + 30;
        gui.beginGroup({kScreen.x / 2 - stripWidth / 2, 90, stripWidth, by + 10}, true);
        // A page moves the strip by five cells and their gaps. With buttons 44 wide the strip is
        // 250 and a page 245, so on page 1 entry 5 lands at 5 * 49 + 5 - 245 = 5, where entry 0
        // stood on page 0.
        const float pageOffset = pageNumber * (stripWidth - 5);
        for (std::size_t i = 0; i < slotData.size(); ++i) {
            const GuiRect cell{static_cast<float>(i) * (bx + 5) + 5 - pageOffset, 5, bx, by};
            drawEntry(gui, i, cell, level);
        }
        gui.endGroup();
        // The button is called before the limit is tested, so both arrows are drawn on the end
        // pages too, where a press changes nothing. Pages run from 0 to kLastPage.
        if (gui.button({75, 90, 40, by + 10}, "<") && pageNumber > 0) pageNumber -= 1;
        if (gui.button({kScreen.x - 115, 90, 40, by + 10}, ">") && pageNumber < kLastPage) pageNumber += 1;
    }
    gui.endCanvas();
}

// The balance and the level the player brings to the machines, under the strip.
void Lobby::drawWallet(platform::Gui& gui, int level) {
    const auto* profile = world().find(profile::UserData::kObjectName);
    const auto* user = profile != nullptr ? profile->get<profile::UserData>() : nullptr;
    const float coins = user != nullptr ? user->coins : services().store->getFloat("Coins", 0);
    platform::GuiLabelStyle style;
    style.align = platform::GuiAlign::Center;
    style.wrap = false;
    style.fontSize = 30;
    gui.image({120, 272, 264, 62}, "ui/coin_panel.svg");
    gui.label({186, 272, 186, 62}, platform::fixedNoDecimals(coins), style);
    gui.image({408, 272, 180, 62}, "ui/level_panel.svg");
    style.fontSize = 26;
    gui.label({466, 272, 116, 62}, "LEVEL " + std::to_string(std::max(level, 1)), style);
}

void Lobby::drawEntry(platform::Gui& gui, std::size_t i, GuiRect cell, int level) {
    const LevelInfo& entry = slotData[i];
    // An index past the end of cards gets an empty card, so the entry is drawn without a title
    // instead of reading out of range.
    const MachineCard card = i < cards.size() ? cards[i] : MachineCard{};
    const bool placeholder = entry.Icon.name == kComingSoonIcon;
    // A store without a level reads as 0, so entries with levelToUnlock 0 are open from the start.
    // A placeholder is not treated as locked and so shows no lock, but opens leaves it out as
    // well.
    const bool locked = level < entry.levelToUnlock && !placeholder;
    const bool opens = !locked && !placeholder && !card.cannotOpen;
    // The button is drawn for locked and unreadable entries too, and opens decides whether the
    // click counts. An entry without art gets no button and cannot be opened.
    if (entry.Icon && gui.imageButton(cell, entry.Icon.art) && opens) open(entry);

    platform::GuiLabelStyle name;
    name.align = platform::GuiAlign::Center;
    name.fontSize = kCardFontSize;
    name.outline = menuSkin.buttonPressed;
    const std::string title = placeholder ? "COMING SOON" : card.title;
    gui.label({cell.x + 2, cell.y + cell.h * 0.73f, cell.w - 4, cell.h * 0.27f}, title, name);
    if (card.cannotOpen) {
        platform::GuiLabelStyle broken = name;
        broken.color = platform::Color::rgb(0xff5a5a);
        gui.label({cell.x, cell.y + cell.h * 0.2f, cell.w, cell.h * 0.3f}, "CANNOT OPEN", broken);
    }
    if (!locked) return;
    // The 5 is the top of the cell as gui lays it out, so the lock and the level text under it
    // must move along if that changes.
    gui.image({cell.x + lockOffset.x, 5 + lockOffset.y, lockSize.x, lockSize.y}, lockTexture);
    const std::string levelText = "Level " + std::to_string(entry.levelToUnlock);
    platform::GuiLabelStyle hover;
    hover.align = platform::GuiAlign::Center;
    hover.fontSize = kHoverFontSize;
    hover.outline = menuSkin.buttonPressed;
    if (gui.pointerInside(cell)) {
        gui.label({cell.x, cell.y, cell.w, cell.h / 2}, levelText, hover);
    } else {
        // Also without a pointer to hover, as on a phone, the level a machine waits for is in view.
        hover.fontSize = kCardFontSize;
        hover.color = menuSkin.border;
        gui.label({cell.x, 5 + lockOffset.y + lockSize.y + 2, cell.w, kCardFontSize * 1.4f}, levelText, hover);
    }
}

void Lobby::open(const LevelInfo& entry) {
    // The choice is stored before the scene is loaded, so that it is in place for the scene that
    // opens. An entry without a machine leaves the saved choice as it was.
    if (!entry.machine.empty()) dudur::chooseMachine(*services().store, entry.machine);
    world().loadScene(entry.sceneName);
}

void LobbyX::started() { loading = true; }

void LobbyX::perFrame() {
    if (!loading) return;
    // The test comes before the addition, so the frame that reaches 100 still draws a full bar and
    // a later one loads the scene. At 20 percent a second from 0 that takes about five seconds.
    if (currentAmount < 100)
        currentAmount += speed * frameTime();
    else
        LodingScreen();
    // The last step can carry the amount past 100, and the clamp keeps the bar from growing beyond
    // its full width.
    if (LoadingBar) LoadingBar->localScale.x = std::clamp(currentAmount / 100, 0.0f, 1.0f);
}

void LobbyX::LodingScreen() { world().loadScene(dudur::kSceneName); }

}  // namespace flow
