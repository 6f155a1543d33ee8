/*
 * Runs timed coroutines against a clock that moves once per frame. An awaiter's await_suspend
 * stores in the routine's promise what it waits for, a deadline or a predicate, plus the current
 * frame; resumeDue reads these back and resumes what is due. beginFrame must set the time and
 * frame before resumeDue runs. Stopping a routine only marks its entry, and sweep destroys marked
 * frames once no routine or pass is on the stack.
 */
#include "platform/core/routine.h"

#include <cmath>
#include <exception>

#include "platform/core/log.h"

namespace platform {

void Routine::promise_type::unhandled_exception() noexcept {
    log::warning("routine: unhandled exception, stopping the game");
    std::terminate();
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        // The frame held so far is destroyed first, and other is emptied below so that exactly one
        // Routine destroys the moved frame.
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

void WaitSeconds::await_suspend(Routine::Handle handle) const noexcept {
    auto& promise = handle.promise();
    // A negative wait counts as zero. With the clock at 1,000,000, a wait of 0.4 s sets the
    // deadline 1,400,000.
    const double micros = std::max(0.0, static_cast<double>(seconds)) * 1e6;
    promise.resumeAtMicros = promise.scheduler->nowMicros() + static_cast<std::int64_t>(std::llround(micros));
    promise.suspendedFrame = promise.scheduler->frame();
    // resumeDue prefers a predicate to the deadline, so one left from an earlier wait must go.
    promise.predicate = nullptr;
}

void WaitNextFrame::await_suspend(Routine::Handle handle) const noexcept {
    auto& promise = handle.promise();
    promise.resumeAtMicros = 0;
    promise.suspendedFrame = promise.scheduler->frame();
    promise.predicate = nullptr;
}

void WaitUntil::await_suspend(Routine::Handle handle) {
    auto& promise = handle.promise();
    promise.resumeAtMicros = 0;
    promise.suspendedFrame = promise.scheduler->frame();
    promise.predicate = std::move(predicate);
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& entry : entries_) entry.handle.destroy();
}

bool RoutineHandle::running() const { return scheduler_ != nullptr && scheduler_->isRunning(id_); }

void RoutineHandle::cancel() const {
    if (scheduler_ != nullptr) scheduler_->stop(id_);
}

void RoutineHandle::await_suspend(Routine::Handle handle) const {
    // The lambda holds a copy of the handle, since the predicate outlives this call inside the
    // promise.
    WaitUntil{[awaited = *this] { return !awaited.running(); }}.await_suspend(handle);
}

RoutineHandle RoutineScheduler::start(Routine routine, const Behaviour* owner) {
    // From here the entry owns the frame; the emptied Routine no longer destroys it.
    Routine::Handle handle = routine.release();
    if (!handle) return {};
    handle.promise().scheduler = this;
    handle.promise().suspendedFrame = frame_;
    // Ids start at 1 and are not reused, so a handle to a swept routine finds no entry and reads
    // as ended.
    const std::uint64_t id = ++lastId_;
    entries_.push_back(Entry{handle, owner, id});
    resume(entries_.size() - 1);
    sweep();
    return RoutineHandle(this, id);
}

void RoutineScheduler::resume(std::size_t index) {
    Routine::Handle handle = entries_[index].handle;
    entries_[index].running = true;
    // While depth_ is above zero sweep returns at once, so index stays valid and a routine that
    // stops itself is not destroyed in the middle of its step.
    ++depth_;
    handle.resume();
    --depth_;
    // The vector may have grown while the routine ran; index still names the same entry.
    entries_[index].running = false;
    if (handle.done()) entries_[index].stopped = true;
}

void RoutineScheduler::stopAllOf(const Behaviour* owner) {
    for (auto& entry : entries_)
        if (entry.owner == owner) entry.stopped = true;
    sweep();
}

bool RoutineScheduler::isRunning(std::uint64_t id) const {
    for (const auto& entry : entries_)
        if (entry.id == id) return !entry.stopped;
    return false;
}

void RoutineScheduler::stop(std::uint64_t id) {
    for (auto& entry : entries_)
        if (entry.id == id) entry.stopped = true;
    sweep();
}

std::size_t RoutineScheduler::runningCountOf(const Behaviour* owner) const {
    std::size_t count = 0;
    for (const auto& entry : entries_)
        if (entry.owner == owner && !entry.stopped) ++count;
    return count;
}

void RoutineScheduler::beginFrame(std::int64_t nowMicros, std::uint64_t frame) {
    now_ = nowMicros;
    frame_ = frame;
}

void RoutineScheduler::resumeDue() {
    // Routines started during this pass are not resumed again in it.
    const std::size_t count = entries_.size();
    ++depth_;
    for (std::size_t i = 0; i < count; ++i) {
        if (entries_[i].stopped || entries_[i].running) continue;
        auto& promise = entries_[i].handle.promise();
        // A routine that suspended in this frame waits for a later one, even when its wait was
        // zero seconds.
        if (promise.suspendedFrame >= frame_) continue;
        bool due;
        if (promise.predicate) due = promise.predicate();
        else due = promise.resumeAtMicros <= now_;
        if (entries_[i].stopped) continue;  // the predicate may stop routines
        if (due) resume(i);
    }
    --depth_;
    sweep();
}

void RoutineScheduler::sweep() {
    if (depth_ > 0) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].stopped) {
            entries_[i].handle.destroy();
        } else {
            // Survivors move down in start order: with A, B, C and B stopped, C lands at index 1.
            entries_[kept++] = entries_[i];
        }
    }
    entries_.resize(kept);
}

}  // namespace platform
