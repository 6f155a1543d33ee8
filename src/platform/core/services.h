#pragma once
// Everything the game reaches of the platform, handed to every world in one record. No
// field is ever null: a new record points each at a do-nothing service of its own (silent
// audio, a store in memory, no notifications, no network, no ads, a fixed seed, the system's clock),
// and the engine replaces them with the real ones.
#include <memory>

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
class HttpClient;
class NetworkStatus;
class LinkOpener;
class Gui;
class MediationSdk;
class BannerNetworkSdk;
class VideoNetworkSdk;

struct Services {
    Services();
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    Random* random;         // general draws (cosmetic effects, sound choice)
    Random* machineRandom;  // the slot machine's outcome draws only, so a seed replays spins
    WallClock* wallClock;
    Input* input;
    AudioDevice* audio;
    KeyValueStore* store;
    Notifications* notifications;
    Assets* assets;
    Display* display;
    Application* application;
    const Settings* settings;
    HttpClient* http;        // GET requests, answered on the game thread
    NetworkStatus* network;  // whether a connection exists at all
    LinkOpener* links;       // web pages and the store's page, in the system's browser
    Gui* gui;                // the immediate-mode GUI, for Behaviour::gui
    // The advertising SDKs (platform/ads/ad_sdks.h).
    MediationSdk* mediation;
    BannerNetworkSdk* bannerNetwork;
    VideoNetworkSdk* videoNetwork;

private:
    struct DoNothing;
    std::unique_ptr<DoNothing> doNothing_;
};

}  // namespace platform
