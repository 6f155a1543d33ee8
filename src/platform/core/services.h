#pragma once
// Everything the game reaches of the platform, handed to every world in one record.
namespace platform {

class Random;
class WallClock;
class Input;
class AudioDevice;
class KeyValueStore;
class Notifications;
class Assets;
class Display;
class Application;
class Settings;

struct Services {
    Random* random = nullptr;         // general draws (cosmetic effects, sound choice)
    Random* machineRandom = nullptr;  // the slot machine's outcome draws only, so a seed replays spins
    WallClock* wallClock = nullptr;
    Input* input = nullptr;
    AudioDevice* audio = nullptr;
    KeyValueStore* store = nullptr;
    Notifications* notifications = nullptr;
    Assets* assets = nullptr;
    Display* display = nullptr;
    Application* application = nullptr;
    const Settings* settings = nullptr;
};

}  // namespace platform
