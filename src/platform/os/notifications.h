#pragma once
// Local notifications of the operating system. On the desktop the schedule is recorded in
// the data folder and logged; a phone backend hands it to the system.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class WallClock;

struct LocalNotification {
    int id = 0;
    std::int64_t delayMillis = 0;
    std::int64_t repeatMillis = 0;
    std::string title;
    std::string text;
    std::string ticker;
    std::uint32_t colorRgb = 0xffffff;
    bool sound = true, vibrate = true, lights = true;
    std::string largeIcon;
    std::string smallIcon;
};

class Notifications {
public:
    virtual ~Notifications() = default;
    virtual void schedule(const LocalNotification& notification) = 0;
    virtual void cancel(int id) = 0;
};

// Keeps the schedule in <dataDir>/notifications.json (when dataDir is not empty) and logs it.
std::unique_ptr<Notifications> makeRecordedNotifications(const std::string& dataDir, const WallClock& clock);

}  // namespace platform
