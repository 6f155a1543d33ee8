// Sound: the machine's music, the click of its buttons, and the menu's volume sliders. The
// switch and the volumes are the device's and are remembered (profile/sound_settings.h).
#include <algorithm>
#include <cmath>

#include "dudur/vegas_dudur.h"
#include "platform/audio/sound_player.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/render/display.h"
#include "profile/sound_settings.h"
#include "profile/user_data.h"

namespace dudur {

void VegasDudur::startSound() {
    for (const VolumeSlider& slider : volumeSliders) showVolume(slider);
}

void VegasDudur::ClickSound() {
    if (!clickAudio) return;
    if (auto* player = clickAudio->get<platform::SoundPlayer>()) player->playOnce(player->clip);
}

void VegasDudur::GrabSlider(platform::SoundGroup group) {
    for (VolumeSlider& slider : volumeSliders)
        if (slider.group == group) dragging_ = &slider;
}

void VegasDudur::showVolume(const VolumeSlider& slider) {
    if (!slider.track || !slider.fill || !slider.knob) return;
    const float volume = services().audio->groupVolume(slider.group);
    slider.fill->localScale.x = volume;
    glm::vec3 knob = slider.knob->position();
    knob.x = slider.fill->position().x + volume * slider.width;
    slider.knob->setPosition(knob);
    platform::setText(slider.value, std::to_string(static_cast<int>(std::lround(volume * 100))) + "%");
}

void VegasDudur::soundPerFrame() {
    // The machine's music plays while the machine is played; a bonus game brings its own.
    if (platform::SoundPlayer* music = machineMusic ? machineMusic->get<platform::SoundPlayer>() : nullptr) {
        const bool wanted = userData == nullptr || !userData->inBonusGame;
        if (wanted && !music->isPlaying())
            music->play();
        else if (!wanted && music->isPlaying())
            music->stop();
    }
    if (dragging_ == nullptr) return;
    const platform::Input& input = *services().input;
    platform::AudioDevice& audio = *services().audio;
    if (!input.pointerHeld() || !shown(MenuPanel)) {
        profile::saveVolume(*services().store, dragging_->group, audio.groupVolume(dragging_->group));
        dragging_ = nullptr;
        return;
    }
    const platform::Node* cameraNode = slotCamera ? slotCamera.get() : &node();
    const auto* camera = cameraNode->get<platform::Camera>();
    if (camera == nullptr) return;
    const float x = camera->rayThrough(input.pointerPosition(), *services().display).origin.x;
    const float volume = std::clamp((x - dragging_->fill->position().x) / dragging_->width, 0.0f, 1.0f);
    audio.setGroupVolume(dragging_->group, volume);
    showVolume(*dragging_);
}

}  // namespace dudur
