/*
 * Records the notifications a game schedules instead of showing them. schedule and cancel change a
 * map keyed by id, and write() then puts the whole map into one JSON file, so the file mirrors
 * what is still scheduled. The map starts empty and the file is not read back, so the first write
 * of a run replaces what an earlier run left.
 */
#include "platform/os/notifications.h"

#include <chrono>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/core/clock.h"
#include "platform/core/log.h"

namespace platform {
namespace {

class RecordedNotifications final : public Notifications {
public:
    RecordedNotifications(std::string dataDir, const WallClock& clock) : dataDir_(std::move(dataDir)), clock_(clock) {}

    void schedule(const LocalNotification& n) override {
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(clock_.now().time_since_epoch()).count();
        // Scheduling an id again replaces its entry. The first time is in whole seconds: a delay
        // of 90500 ms adds 90, while delayMillis keeps the exact value.
        scheduled_[n.id] = nlohmann::json{{"id", n.id},
                                          {"firstAtUnixSeconds", now + n.delayMillis / 1000},
                                          {"delayMillis", n.delayMillis},
                                          {"repeatMillis", n.repeatMillis},
                                          {"title", n.title},
                                          {"text", n.text},
                                          {"ticker", n.ticker},
                                          {"color", n.colorRgb},
                                          {"sound", n.sound},
                                          {"vibrate", n.vibrate},
                                          {"lights", n.lights},
                                          {"largeIcon", n.largeIcon},
                                          {"smallIcon", n.smallIcon}};
        log::line("notification " + std::to_string(n.id) + " scheduled in " + std::to_string(n.delayMillis / 1000) +
                  " s, every " + std::to_string(n.repeatMillis / 1000) + " s: " + n.title + ": " + n.text);
        write();
    }

    void cancel(int id) override {
        // An unknown id changes nothing, so the file is left alone.
        if (scheduled_.erase(id) > 0) write();
    }

private:
    void write() const {
        if (dataDir_.empty()) return;
        nlohmann::json all = nlohmann::json::array();
        // The map is ordered by id, so the array comes out in id order whatever the order of
        // scheduling.
        for (const auto& [id, entry] : scheduled_) all.push_back(entry);
        std::ofstream out(dataDir_ + "/notifications.json", std::ios::trunc);
        if (!out) {
            log::warning("notification: cannot write " + dataDir_ + "/notifications.json");
            return;
        }
        out << all.dump(2) << '\n';
    }

    std::string dataDir_;
    // Held by reference: the clock must outlive this object.
    const WallClock& clock_;
    std::map<int, nlohmann::json> scheduled_;
};

}  // namespace

std::unique_ptr<Notifications> makeRecordedNotifications(const std::string& dataDir, const WallClock& clock) {
    return std::make_unique<RecordedNotifications>(dataDir, clock);
}

}  // namespace platform
