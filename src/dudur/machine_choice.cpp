/*
 * Keeps the chosen machine's name in the store under one key, written and returned as it stands.
 */
#include "dudur/machine_choice.h"

#include "platform/store/store.h"

namespace dudur {

void chooseMachine(platform::KeyValueStore& store, std::string_view name) {
    store.setString(kChosenMachineKey, std::string(name));
}

std::string chosenMachine(const platform::KeyValueStore& store) { return store.getString(kChosenMachineKey); }

}  // namespace dudur
