#pragma once
// The machine's sound: its music, the click of its buttons, the menu's volume sliders and the
// sound switch. The switch and the volumes are the device's and are remembered
// (profile/sound_settings.h).
#include <array>

#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/render/components.h"

namespace dudur {

class VegasDudur;

class MachineSound {
public:
    struct VolumeSlider {
        platform::SoundGroup group = platform::SoundGroup::Effects;
        platform::NodeRef track, fill, knob, value;
        float width = 1;  // world units
    };

    struct Scene {
        std::array<VolumeSlider, 2> volumeSliders;  // music, effects
        platform::NodeRef machineMusic, clickAudio;
        // The sound switch: its word, and its picture from OnOff (0 on, 1 off).
        platform::NodeRef OnOffText, ONOFF;
        std::array<platform::Sprite, 2> OnOff;
    };

    explicit MachineSound(VegasDudur& machine) : machine_(machine) {}
    void attach(const Scene& scene) { scene_ = scene; }
    const Scene& scene() const { return scene_; }

    // The sliders show the remembered volumes when the scene starts; each frame the music follows
    // the play, a grabbed slider follows the finger and the switch shows the pause.
    void start();
    void perFrame();

    void ClickSound();
    void GrabSlider(platform::SoundGroup group);
    // The sound switch: toggles the pause of all sound.
    void Mute();

private:
    void showVolume(const VolumeSlider& slider);

    VegasDudur& machine_;
    Scene scene_;
    VolumeSlider* dragging_ = nullptr;
};

}  // namespace dudur
