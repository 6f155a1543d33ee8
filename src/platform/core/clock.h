#pragma once
// The wall clock is separate from game time and injectable: tests set dates and jump them.
#include <chrono>

namespace platform {

using TimePoint = std::chrono::system_clock::time_point;

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual TimePoint now() const = 0;
};

class SystemWallClock final : public WallClock {
public:
    TimePoint now() const override { return std::chrono::system_clock::now(); }
};

class ManualWallClock final : public WallClock {
public:
    explicit ManualWallClock(TimePoint start) : now_(start) {}
    TimePoint now() const override { return now_; }
    void set(TimePoint t) { now_ = t; }
    void advance(std::chrono::duration<double> d) {
        now_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(d);
    }

private:
    TimePoint now_;
};

}  // namespace platform
