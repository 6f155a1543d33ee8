#pragma once
// Which machine the hub scene plays. The lobby saves the player's pick under a key of our own,
// committed with the tap; every start of the hub reads it, so the pick survives every scene
// change, kill and restart.
#include <string>
#include <string_view>

namespace platform {
class KeyValueStore;
}

namespace dudur {

inline constexpr const char* kChosenMachineKey = "ChosenMachine";

// A machine is named by its file in the assets' machines folder. Letters and digits only, so a
// stored name cannot lead anywhere else.
bool isMachineName(std::string_view name);
std::string machineFileOf(std::string_view name);  // "machines/<name>.json"
// The name in a file of that form ("machines/CherryNights.json" → "CherryNights"), else empty.
std::string machineNameOf(std::string_view file);

void chooseMachine(platform::KeyValueStore& store, std::string_view name);
// The saved pick; empty when none was made.
std::string chosenMachine(const platform::KeyValueStore& store);

}  // namespace dudur
