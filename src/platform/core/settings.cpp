#include "platform/core/settings.h"

#include <nlohmann/json.hpp>

#include "platform/core/assets.h"
#include "platform/core/log.h"

namespace platform {

Settings Settings::load(const std::string& path) {
    Settings settings;
    settings.values_ = {{"productName", "Zorvella"}};
    std::string text, error;
    if (!readTextFile(path, text, error)) {
        log::line("settings: " + error + "; using built-in defaults");
        return settings;
    }
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        log::line("settings: " + path + ": not a JSON object; using built-in defaults");
        return settings;
    }
    for (const auto& [key, value] : json.items()) {
        if (value.is_string()) settings.values_[key] = value.get<std::string>();
        else log::line("settings: " + path + ": " + key + ": expected a string; ignored");
    }
    return settings;
}

std::string Settings::get(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

bool Settings::isSecret(const std::string& key) {
    std::string lower;
    for (char c : key) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return lower.find("private") != std::string::npos || lower.find("key") != std::string::npos ||
           lower.find("secret") != std::string::npos;
}

std::string Settings::describe() const {
    std::string out;
    for (const auto& [key, value] : values_) {
        if (!out.empty()) out += ", ";
        out += key + "=" + (isSecret(key) ? "***" : value);
    }
    return out;
}

}  // namespace platform
