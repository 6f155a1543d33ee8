/*
 * Drives the machine's music, clicks, volume sliders and sound switch through the audio device,
 * which itself holds the volumes and the pause. GrabSlider only notes a slider; perFrame moves it
 * with the pointer and saves its volume once, when the drag ends, while Mute saves at once. The
 * scene must be attached before start, which reads its sliders.
 */
#include "dudur/machine_sound.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "dudur/vegas_dudur.h"
#include "platform/audio/sound_player.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/render/display.h"
#include "profile/sound_settings.h"
#include "profile/user_data.h"

namespace dudur {

void MachineSound::start() {
    for (const VolumeSlider& slider : scene_.volumeSliders) showVolume(slider);
}

void MachineSound::ClickSound() {
    if (!scene_.clickAudio) return;
    if (auto* player = scene_.clickAudio->get<platform::SoundPlayer>()) player->playOnce(player->clip);
}

void MachineSound::GrabSlider(platform::SoundGroup group) {
    // The pointer aims into scene_'s own array, so it holds as long as this object does.
    for (VolumeSlider& slider : scene_.volumeSliders)
        if (slider.group == group) dragging_ = &slider;
}

void MachineSound::Mute() {
    platform::AudioDevice* audio = machine_.services().audio;
    audio->setPaused(!audio->paused());
    profile::saveMuted(*machine_.services().store, audio->paused());
}

void MachineSound::showVolume(const VolumeSlider& slider) {
    if (!slider.track || !slider.fill || !slider.knob) return;
    const float volume = machine_.services().audio->groupVolume(slider.group);
    slider.fill->localScale.x = volume;
    glm::vec3 knob = slider.knob->position();
    // The fill's position is the slider's zero end: at width 2 and volume 0.25 the knob stands 0.5
    // to its right.
    knob.x = slider.fill->position().x + volume * slider.width;
    slider.knob->setPosition(knob);
    platform::setText(slider.value, std::to_string(static_cast<int>(std::lround(volume * 100))) + "%");
}

void MachineSound::perFrame() {
    const platform::Services& services = machine_.services();
    // The machine's music plays while the machine is played; a bonus game brings its own.
    if (platform::SoundPlayer* music =
            scene_.machineMusic ? scene_.machineMusic->get<platform::SoundPlayer>() : nullptr) {
        const bool wanted = machine_.userData == nullptr || !machine_.userData->inBonusGame;
        if (wanted && !music->isPlaying())
            music->play();
        else if (!wanted && music->isPlaying())
            music->stop();
    }
    if (dragging_ != nullptr) {
        const platform::Input& input = *services.input;
        platform::AudioDevice& audio = *services.audio;
        // Closing the menu ends a drag just as letting go does; the volume saved is the one the
        // last dragged frame set.
        if (!input.pointerHeld() || !machine_.panels.shown(PanelId::MenuPanel)) {
            profile::saveVolume(*services.store, dragging_->group, audio.groupVolume(dragging_->group));
            dragging_ = nullptr;
        } else {
            const platform::Node* cameraNode =
                machine_.slotCamera ? machine_.slotCamera.get() : &machine_.node();
            if (const auto* camera = cameraNode->get<platform::Camera>()) {
                const float x = camera->rayThrough(input.pointerPosition(), *services.display).origin.x;
                // The inverse of showVolume: with the fill at x 1 and a width of 4, a pointer at x
                // 2 gives 0.25, and one beyond either end gives 0 or 1.
                const float volume =
                    std::clamp((x - dragging_->fill->position().x) / dragging_->width, 0.0f, 1.0f);
                audio.setGroupVolume(dragging_->group, volume);
                showVolume(*dragging_);
            }
        }
    }
    const bool muted = services.audio->paused();
    // Compared first, so an unchanged word is not set again every frame.
    if (platform::textOf(scene_.OnOffText) != (muted ? "OFF" : "ON"))
        platform::setText(scene_.OnOffText, muted ? "OFF" : "ON");
    VegasDudur::showSprite(scene_.ONOFF, scene_.OnOff[muted ? 1 : 0]);
}

}  // namespace dudur
