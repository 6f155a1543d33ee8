#pragma once
// Which machine the hub scene plays. The lobby saves the player's pick under a key of our own,
// committed with the tap; every start of the hub reads it, so the pick survives every scene
// change, kill and restart.
#include <string>
#include <string_view>

#include "dudur/machine/machine_name.h"

namespace platform {
class KeyValueStore;
}

namespace dudur {

inline constexpr const char* kChosenMachineKey = "ChosenMachine";

void chooseMachine(platform::KeyValueStore& store, std::string_view name);
// The saved pick; empty when none was made.
std::string chosenMachine(const platform::KeyValueStore& store);

}  // namespace dudur
