#pragma once
// Small behaviours that scenes attach to their objects for effects and housekeeping: blinking
// and colour-cycling lights, random looks, pickups, self-destroying objects, a draw-order fix,
// click sounds, back buttons and outlined text. None knows the game's rules; each acts on its own
// object (and, where said, its children or the scene shown).
#include <array>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/render/components.h"

namespace behaviours {

// Switches the object's light off and on, time seconds each, for ever; off first.
class StrobeLight : public platform::Behaviour {
public:
    float time = 0.5f;
    void started() override;

private:
    platform::Routine Flicker();
};

// Sets the object's light every frame from its fields, and draws sliders that edit them:
// developer controls, for a scene made to tune lights, never a player's screen.
class LightControl : public platform::Behaviour {
public:
    float light_intensity = 0.5f;
    float light_color = 0.5f;  // 0 to 5 around the colour wheel, red to magenta
    float light_spotangle = 30.0f;
    void perFrame() override;
    void gui() override;
};

// The light's colour for a point on the 0 to 5 wheel (alpha 1).
platform::Color wheelColour(float c);

// Gives the object's sprite a random look when the scene starts.
class RandomLook : public platform::Behaviour {
public:
    bool randommaterial = false, randomtexture = false, randomcolor = false;
    std::vector<platform::Sprite> materials;
    std::vector<std::string> textures;  // art paths
    std::vector<platform::Color> colors;
    void started() override;
};

// Makes the object's collider a trigger and destroys the object once a character walks into
// it; anything else passes through unnoticed.
class Pickup : public platform::Behaviour {
public:
    void started() override;
    void enteredBy(platform::Node& other) override;
};

// Destroys the object delay seconds after the scene starts.
class DelayDestroy : public platform::Behaviour {
public:
    float delay = 0;
    void started() override;

private:
    platform::Routine destroyLater();
};

// Destroys the object once its particles and its children's have all gone.
class DestroyParticle : public platform::Behaviour {
public:
    void perFrame() override;
};

// Draws the object's renderer at order 16.
class ChangeSortingOrder : public platform::Behaviour {
public:
    static constexpr int kOrder = 16;
    void started() override;
};

// OnAnimEnd, called by name at the end of a clip, hides the object.
class AnimExit : public platform::Behaviour {
public:
    void created() override;
    void OnAnimEnd();
};

// Plays SoundSource's sound when the object's button is clicked or tapped.
class ButtonClick : public platform::Behaviour {
public:
    platform::NodeRef SoundSource;
    void started() override;
};

// The back button of a scene: its operation "Back" loads the scene named by LevelName.
class LoadLevelButton : public platform::Behaviour {
public:
    std::string LevelName;
    void created() override;
    void Back();
};

// Destroys the object timeOut seconds after it is created; DestroyNow can be called by name.
class TimedObjectDestructor : public platform::Behaviour {
public:
    float timeOut = 1.0f;
    bool detachChildren = false;
    void created() override;
    void DestroyNow();

private:
    platform::Routine destroyLater();
};

// Outlines the object's text with eight copies behind it, pixelSize screen pixels around.
class TextOutline : public platform::Behaviour {
public:
    static constexpr int kCopies = 8;
    float pixelSize = 1.0f;
    platform::Color outlineColor = platform::Color::rgb(0x000000);
    bool resolutionDependant = false;
    int doubleResolution = 1024;
    void started() override;
    void afterFrame() override;

    // The copy's offset in screen pixels (y up) on a screen of this size.
    glm::vec2 offsetOf(int copy, glm::ivec2 screen) const;

private:
    platform::TextView* text_ = nullptr;
    std::vector<platform::NodeRef> copies_;
};

}  // namespace behaviours
