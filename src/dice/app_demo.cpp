/*
 * Plays a dice throw from a single tap and hands the dice's value on as coins to the main scene.
 * perFrame waits for a tap inside the play area and throws; Dice holds the shared state of the
 * throw, and its rolling flag together with diceRolledFlag tells waiting, rolling and settled
 * apart. Once settled, afterFrame hands the score over and gui marks the dice, shows the total and
 * offers Collect. Nothing here clears diceRolledFlag after the throw, so a second tap does not
 * throw again.
 */
#include "dice/app_demo.h"

#include "dice/dice.h"
#include "platform/audio/sound_player.h"
#include "platform/core/random.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/components.h"
#include "platform/render/display.h"
#include "platform/ui/text_box.h"
#include "scenekit/kit.h"

namespace dice {

using platform::playSound;
using platform::show;

platform::PixelRect AppDemo::cameraPixels() const {
    const platform::Node* camera = world().find("Main Camera");
    if (camera == nullptr || camera->get<platform::Camera>() == nullptr) {
        const glm::ivec2 size = services().display->outputSize();
        return {0, 0, size.x, size.y};
    }
    return camera->get<platform::Camera>()->viewport(*services().display);
}

void AppDemo::started() {
    const platform::PixelRect screen = cameraPixels();
    // A margin of 30 pixels on each side: a 1000 × 800 view gives a 940 × 740 area. It is worked
    // out once, from the camera's size at the start.
    GameAreaRect = {30, 30, static_cast<float>(screen.w) - 60, static_cast<float>(screen.h) - 60};
    // Changes the table's own rigid world; Back sets Earth gravity again before leaving.
    if (table != nullptr) table->bodies->setGravity(kTableGravity);
}

void AppDemo::perFrame() {
    // Comes before the tap handling, so the frame that throws cannot also play the win sound.
    // Clearing the flag makes it play once per throw.
    if (canPlayWinAudio && !Dice::rolling && WinAudio) {
        canPlayWinAudio = false;
        playSound(WinAudio);
        show(TapHereText, false);
    }
    platform::Input& input = *services().input;
    if (!diceRolledFlag) {
        spawnPoint = world().find("spawnPoint");
        if (input.pointerPressed()) {
            const glm::vec2 p = GuiMousePosition();
            if (PointInRect(p, GameAreaRect) && !Dice::rolling && spawnPoint) {
                diceRolledFlag = true;
                canPlayWinAudio = true;
                throwFrom(spawnPoint->position(), DieType, *services().random);
                playSound(RollAudio);
            }
        }
    }
    // Back leaves at once before the throw and once the dice rest; while they roll it waits for
    // them, so the score taken is the one the dice show.
    const bool back = input.keyPressed(platform::Key::Escape) || input.keyPressed(platform::Key::SystemBack);
    if (back && !(diceRolledFlag && Dice::rolling)) Back();
}

// Hands the score over as soon as the dice rest, without waiting for Collect. handedOver_ holds
// back repeats, so setCoins is called here only when the total changes.
void AppDemo::afterFrame() {
    if (!diceRolledFlag || Dice::rolling) return;
    const int score = Dice::Value("");
    if (score == handedOver_) return;
    handedOver_ = score;
    memoryScore.setCoins(static_cast<float>(score));
}

glm::vec3 AppDemo::Force() {
    return throwForce(spawnPoint ? spawnPoint->position() : glm::vec3(0.0f), *services().random);
}

// Clear has to come before Roll, since afterwards it would remove the new dice as well. The
// spawnPoint parameter hides the member of that name.
void AppDemo::throwFrom(glm::vec3 spawnPoint, const std::string& material, platform::Random& random) {
    Dice::Clear();
    const glm::vec3 force = throwForce(spawnPoint, random);
    Dice::Roll(kTapThrow, material, spawnPoint, force);
}

// All four edges count as inside: with x = 30 and w = 940, both 30 and 970 pass.
bool AppDemo::PointInRect(glm::vec2 p, const platform::GuiRect& r) {
    return r.x <= p.x && p.x <= r.x + r.w && r.y <= p.y && p.y <= r.y + r.h;
}

glm::vec2 AppDemo::GuiMousePosition() {
    show(TapHereText, false);
    const platform::PixelRect camera = cameraPixels();
    const glm::vec2 pointer = services().input->pointerPosition();
    // The result is the pointer relative to the camera's corner; y is flipped to run up, then
    // flipped back on return. Pointer y 100, camera y 20 and height 800 give vy = 0.9 and a result
    // of 80. Sizes are at least 1, so an empty view does not divide by zero.
    const float w = static_cast<float>(std::max(1, camera.w)), h = static_cast<float>(std::max(1, camera.h));
    const float vx = (pointer.x - static_cast<float>(camera.x)) / w;
    const float vy = 1.0f - (pointer.y - static_cast<float>(camera.y)) / h;
    return {vx * w, (1.0f - vy) * h};
}

namespace {

void caption(platform::Gui& gui, const platform::GuiRect& rect, const std::string& text, float size,
             platform::Color color) {
    platform::GuiLabelStyle label;
    label.align = platform::GuiAlign::Center;
    label.wrap = false;
    label.fontSize = size;
    label.color = color;
    label.outline = platform::Color::rgb(0x1a0b2a);
    gui.label(rect, text, label);
}

}  // namespace

void AppDemo::markDice(platform::Gui& gui) const {
    const platform::Node* cameraNode = world().find("Main Camera");
    const auto* camera = cameraNode != nullptr ? cameraNode->get<platform::Camera>() : nullptr;
    if (camera == nullptr) return;
    const platform::Display& display = *services().display;
    for (const auto& record : Dice::allDice) {
        Die* die = record->live();
        if (die == nullptr || !die->node().activeInTree()) continue;
        // The badge's point rests just over the top of the die as it shows on the screen.
        const glm::mat4 toWorld = die->node().localToWorld();
        const glm::vec2 at = display.toReference(camera->toScreen(die->node().position(), display));
        // Screen y grows downwards, so the smallest corner y is the highest point. A centre at 300
        // with corners reaching 260 gives 260, however the die is turned.
        float top = at.y;
        for (const glm::vec3& corner : die->shape().corners)
            top = std::min(
                top,
                display.toReference(camera->toScreen(glm::vec3(toWorld * glm::vec4(corner, 1.0f)), display))
                    .y);
        const platform::GuiRect badge{at.x - kBadgeSize.x / 2, top - kBadgeGap - kBadgeSize.y, kBadgeSize.x,
                                      kBadgeSize.y};
        gui.image(badge, "dice/value_badge.svg");
        caption(gui, {badge.x, badge.y + 6, badge.w, badge.w - 12},
                record->value() == 0 ? "?" : std::to_string(record->value()), 26, scenekit::kCream);
    }
}

void AppDemo::gui() {
    platform::Gui& gui = *services().gui;
    const float W = native_width, H = native_height;
    gui.beginCanvas({W, H}, platform::GuiSkin{});
    auto styledBox = [&](const GuiBoxStyle& style, float y) {
        const platform::GuiRect rect{W / 8, y, W - 2 * W / 8, style.fixedHeight};
        if (!style.art.empty()) gui.image(rect, style.art);
        if (!style.caption.empty())
            caption(gui, {rect.x, rect.y + rect.h * 0.3f, rect.w, rect.h * 0.4f}, style.caption,
                    style.fixedHeight * 0.3f, platform::Color::rgb(0xfff1a8));
    };
    gui.image({30, 18, 420, 120}, "bonus/title_plate.svg");
    caption(gui, {30, 52, 420, 44}, "LUCKY DICE", 40, platform::Color::rgb(0xfff1a8));
    caption(gui, {0, 140, 480, 30}, "1000 COINS FOR EVERY PIP", 20, platform::Color::rgb(0xffd45a));

    if (!ScoreMultiplierTexture.empty())
        styledBox(MainGUISkin.unnamed, H - H / 8 - MainGUISkin.unnamed.fixedHeight);
    if (!Dice::rolling && !diceRolledFlag)
        styledBox(MainGUISkin.startBtn, H - H / 2 - MainGUISkin.startBtn.fixedHeight / 2);

    const bool settled = diceRolledFlag && !Dice::rolling;
    if (settled) {
        markDice(gui);
        gui.image(kScorePlateRect, "ui/display_plate.svg");
        // Drawing the button also reports its click. The method runs on after Back, so endCanvas
        // below still closes the canvas begun above.
        if (gui.imageButton(kCollectRect, "flow/gold_plate_up.svg")) Back();
        caption(gui, {kCollectRect.x, kCollectRect.y + 13, kCollectRect.w, 32}, "COLLECT", 26,
                platform::Color::white());
    }
    gui.endCanvas();

    if (settled) {
        std::string faces;
        // Builds a sum such as "3  +  5"; a die whose value is 0 appears as "?".
        for (const auto& die : Dice::allDice)
            faces += (faces.empty() ? "" : "  +  ") +
                     (die->value() == 0 ? std::string("?") : std::to_string(die->value()));
        if (diceText)
            if (auto* box = diceText->get<platform::UiTextBox>()) box->text = faces;
        if (scoreText)
            if (auto* box = scoreText->get<platform::UiTextBox>())
                box->text = std::to_string(Dice::Value(""));
        show(endText, true);
        show(scoreText, true);
        show(diceText, true);
        show(startText, false);
    }
}

void AppDemo::Back() {
    // Stores the total again, so leaving does not depend on afterFrame having run since the dice
    // came to rest.
    memoryScore.setCoins(static_cast<float>(Dice::Value("")));
    if (table != nullptr) table->bodies->setGravity(platform::RigidWorld::kEarthGravity);
    world().loadScene(handoff::DefData::mainScene);
}

}  // namespace dice
