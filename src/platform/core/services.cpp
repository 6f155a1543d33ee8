#include "platform/core/services.h"

#include "platform/audio/audio.h"
#include "platform/core/application.h"
#include "platform/core/assets.h"
#include "platform/core/clock.h"
#include "platform/core/random.h"
#include "platform/core/settings.h"
#include "platform/input/input.h"
#include "platform/os/notifications.h"
#include "platform/render/display.h"
#include "platform/store/store.h"

namespace platform {
namespace {

class NoNotifications final : public Notifications {
public:
    void schedule(const LocalNotification&) override {}
    void cancel(int) override {}
};

// Nothing outside the world to quit or to make full screen.
class NoApplication final : public Application {
public:
    void requestQuit() override { quitRequested_ = true; }
    bool quitRequested() const override { return quitRequested_; }
    void toggleFullScreen() override {}

private:
    bool quitRequested_ = false;
};

}  // namespace

struct Services::DoNothing {
    Random random{1};
    Random machineRandom{2};
    SystemWallClock wallClock;
    Input input;
    std::unique_ptr<AudioDevice> audio = makeSilentAudio();
    std::unique_ptr<KeyValueStore> store = makeMemoryStore();
    NoNotifications notifications;
    Assets assets = Assets::locate();
    Display display;
    NoApplication application;
    Settings settings;
};

Services::Services() : doNothing_(std::make_unique<DoNothing>()) {
    random = &doNothing_->random;
    machineRandom = &doNothing_->machineRandom;
    wallClock = &doNothing_->wallClock;
    input = &doNothing_->input;
    audio = doNothing_->audio.get();
    store = doNothing_->store.get();
    notifications = &doNothing_->notifications;
    assets = &doNothing_->assets;
    display = &doNothing_->display;
    application = &doNothing_->application;
    settings = &doNothing_->settings;
}

Services::~Services() = default;

}  // namespace platform
