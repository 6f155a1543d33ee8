/*
 * Builds the ticker's plate, the glow behind a line's number box, the level-up banner and the
 * sound cues, all hidden or silent until used. The ticker's nodes go to the controller's
 * WinTicker, while the banner and sounds go into the cues that the win presentation reads. Nothing
 * here runs again after the scene is built.
 */
#include "dudur/win_ticker_scene.h"

#include "platform/audio/sound_player.h"
#include "platform/core/assets.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "scenekit/kit.h"

namespace dudur {

using platform::Color;
using platform::Node;
using platform::Sprite;
using scenekit::kCream;
using scenekit::kGold;
using enum scenekit::DrawOrder;

void buildWinExplained(scenekit::Kit& kit, VegasDudur& controller, const MachineLook& look,
                       VegasDudur::Cues& cues) {
    platform::World& world = kit.world();
    const scenekit::ScreenLayout& layout = kit.layout();

    // The ticker lies on the marquee's screen, over the title, in the cabinet's own layers.
    constexpr int kTicker = Labels + 1;
    Node& plate = kit.sprite("WinTicker", "ui/ticker_plate.svg", {74, 132, 322, 82}, kTicker);
    WinTicker::Scene ticker;
    ticker.plate = &plate;
    ticker.frame =
        &kit.sprite("WinTicker Frame", "ui/ticker_frame.svg", {74, 132, 322, 82}, kTicker + 1, &plate);
    ticker.badge = &kit.sprite("WinTicker Badge", "ui/line_box.svg", {84, 140, 26, 36}, kTicker + 1, &plate);
    ticker.number =
        &kit.text("WinTicker Line", "", ticker.badge->position(), 0.3f, Color::white(), kTicker + 2, &plate);
    // The symbols are 40 wide and 42 apart, which leaves a gap of 2 between them.
    constexpr float kSymbolX[kNumReels] = {118, 160, 202};
    for (std::size_t j = 0; j < kNumReels; ++j)
        ticker.symbols[j] = &kit.sprite("WinTicker Symbol " + std::to_string(j), "symbols/blank.svg",
                                        {kSymbolX[j], 137, 40, 40}, kTicker + 2, &plate);
    // A box of no width puts the anchor at x = 386, and right alignment makes longer amounts grow
    // to the left, inside the plate's edge at 396.
    ticker.amount = &kit.text("WinTicker Amount", "", layout.centre({386, 140, 0, 36}), 0.5f, kGold,
                              kTicker + 2, &plate, platform::TextAlign::Right);
    ticker.words = &kit.text("WinTicker Words", "", layout.centre({84, 184, 302, 22}), 0.25f, kCream,
                             kTicker + 2, &plate);
    // The other ticker parts are children of the plate, so this one switch hides and shows them
    // together.
    plate.setActive(false);

    // Kept outside the plate because it moves to the number box of the named line. WinTicker
    // therefore hides it separately, and its starting position does not matter.
    Node& glow = kit.sprite("LineBoxGlow", "fx/box_glow.svg", {0, 0, 60, 74}, Lines);
    glow.setActive(false);
    ticker.lineBoxGlow = &glow;
    // attach copies the struct, so each reference has to be filled in before this call.
    controller.winTicker.attach(ticker);

    // Where the big win's banner goes, for the short while a new level is celebrated.
    Node& levelUp = kit.sprite("LevelUp", "fx/level_up.svg", {65, 112, 340, 124}, Banner);
    kit.text("LevelUp Words", "LEVEL UP!", levelUp.position() + glm::vec3(0.44f, 0.28f, 0), 0.5f, kGold,
             BannerText, &levelUp);
    cues.levelUpText = &kit.text("LevelUp Level", "", levelUp.position() + glm::vec3(0.44f, -0.4f, 0), 0.27f,
                                 Color::white(), BannerText, &levelUp);
    levelUp.setActive(false);
    cues.levelUpBanner = &levelUp;

    const platform::Services& services = world.services();
    auto clip = [&](const std::string& file) { return services.audio->load(services.assets->sound(file)); };
    Node& source = world.create("CueAudio");
    // The cues share this one player, which playCue looks up on the source node.
    source.add<platform::SoundPlayer>();
    cues.source = &source;
    cues.fanfare = clip(look.bigWinFanfare);
    // A machine without a jingle leaves the clip unset, and playCue then plays nothing.
    if (!look.winJingle.empty()) cues.winJingle = clip(look.winJingle);
    cues.refusalSound = clip("refusal.wav");
    cues.levelUpSound = clip("level_up.wav");
}

}  // namespace dudur
