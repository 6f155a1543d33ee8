/*
 * Links a behaviour to its world's services, clock and routines, and runs its operations by name
 * from a per-object table.
 */
#include "platform/core/behaviour.h"

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace platform {

Services& Behaviour::services() const { return world().services(); }

float Behaviour::frameTime() const { return world().frameTime(); }

RoutineHandle Behaviour::startRoutine(Routine routine) {
    if (node().destroyed()) return {};
    // Passing this as the owner is what lets stopAllRoutines() find the routine again.
    return world().routines().start(std::move(routine), this);
}

void Behaviour::stopAllRoutines() { world().routines().stopAllOf(this); }

bool Behaviour::call(std::string_view name) {
    auto it = operations_.find(name);
    if (it == operations_.end()) return false;
    // Copy first: the operation may replace the table's entry while it runs.
    auto operation = it->second;
    operation();
    return true;
}

bool Behaviour::hasOperation(std::string_view name) const { return operations_.find(name) != operations_.end(); }

// Defining a name again replaces the earlier operation.
void Behaviour::defineOperation(std::string name, std::function<void()> operation) {
    operations_[std::move(name)] = std::move(operation);
}

}  // namespace platform
