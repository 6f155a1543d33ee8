#pragma once
// A machine is named by its file in the assets' machines folder. Letters and digits only, so a
// name read from the store or a lobby entry cannot lead anywhere else.
#include <string>
#include <string_view>

namespace dudur {

bool isMachineName(std::string_view name);
std::string machineFileOf(std::string_view name);  // "machines/<name>.json"
// The name in a file of that form ("machines/CherryNights.json" → "CherryNights"), else empty.
std::string machineNameOf(std::string_view file);

}  // namespace dudur
