/*
 * Turns a machine's name into its asset path and back. machineFileOf joins whatever it is given;
 * machineNameOf alone applies isMachineName.
 */
#include "dudur/machine/machine_name.h"

#include <algorithm>

namespace dudur {
namespace {
constexpr std::string_view kFolder = "machines/", kExtension = ".json";
constexpr std::size_t kMaxName = 40;
}  // namespace

bool isMachineName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxName && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

std::string machineFileOf(std::string_view name) {
    return std::string(kFolder) + std::string(name) + std::string(kExtension);
}

std::string machineNameOf(std::string_view file) {
    if (!file.starts_with(kFolder) || !file.ends_with(kExtension)) return {};
    // The folder and the extension cannot overlap, so the length never wraps; "machines/.json"
    // leaves an empty name, which the test refuses.
    const std::string_view name = file.substr(kFolder.size(), file.size() - kFolder.size() - kExtension.size());
    return isMachineName(name) ? std::string(name) : std::string();
}

}  // namespace dudur
