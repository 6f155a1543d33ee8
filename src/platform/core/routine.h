#pragma once
// Timed routines as C++20 coroutines. A routine belongs to a behaviour; it waits on the
// scheduler's own time stream (integer microseconds read once per frame), so ten 0.1 s
// waits add up to exactly one second.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class Behaviour;
class RoutineScheduler;

class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        std::int64_t resumeAtMicros = 0;  // 0 with no predicate: resume on the next frame
        std::uint64_t suspendedFrame = 0;
        std::function<bool()> predicate;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    Handle release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    Handle handle_ = nullptr;
};

// co_await seconds(0.4f): resume on the first frame whose game time reaches the deadline.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept;
    void await_resume() const noexcept {}
};
// co_await nextFrame(): resume on the next frame.
struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept;
    void await_resume() const noexcept {}
};
// co_await until(pred): resume on the first later frame on which pred() holds.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle handle);
    void await_resume() const noexcept {}
};

inline WaitSeconds seconds(float s) { return WaitSeconds{s}; }
inline WaitNextFrame nextFrame() { return {}; }
inline WaitUntil until(std::function<bool()> predicate) { return WaitUntil{std::move(predicate)}; }

// One started routine: it can be cancelled on its own, and another routine can co_await
// it. The wait ends at once when the routine has already ended (finished or cancelled),
// else when the scheduler next looks after it ended: in the same frame for a waiter that
// started after it (routines resume in the order they started), else on the next frame.
// An empty handle names no routine.
class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(RoutineScheduler* scheduler, std::uint64_t id) : scheduler_(scheduler), id_(id) {}
    bool running() const;
    void cancel() const;

    bool await_ready() const { return !running(); }
    void await_suspend(Routine::Handle handle) const;
    void await_resume() const noexcept {}

private:
    RoutineScheduler* scheduler_ = nullptr;
    std::uint64_t id_ = 0;
};

// Runs the routines of one world in the order they started.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Runs the routine's first step at once; it then belongs to owner (may be null).
    RoutineHandle start(Routine routine, const Behaviour* owner);
    void stopAllOf(const Behaviour* owner);
    bool isRunning(std::uint64_t id) const;
    void stop(std::uint64_t id);
    // Advances the time stream for a new frame; then resumeDue resumes what is due.
    void beginFrame(std::int64_t nowMicros, std::uint64_t frame);
    void resumeDue();
    std::size_t runningCountOf(const Behaviour* owner) const;

    std::int64_t nowMicros() const { return now_; }
    std::uint64_t frame() const { return frame_; }

private:
    struct Entry {
        Routine::Handle handle;
        const Behaviour* owner;
        std::uint64_t id;
        bool stopped = false;
        bool running = false;
    };
    void resume(std::size_t index);
    void sweep();

    std::vector<Entry> entries_;
    std::int64_t now_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t lastId_ = 0;
    int depth_ = 0;  // > 0 while a routine runs, so removals wait
};

}  // namespace platform
