/*
 * Loads string settings from a JSON file over built-in defaults and hands them out by key.
 * Problems in the file are logged and never stop the load: a bad file leaves the defaults, a bad
 * entry is skipped. isSecret decides by a setting's name alone, and both describe and secretValues
 * rely on it.
 */
#include "platform/core/settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/core/assets.h"
#include "platform/core/log.h"

namespace platform {

Settings Settings::load(const std::string& path) {
    Settings settings;
    // Set before the file is read, so each early return still has it and a string in the file can
    // override it.
    settings.values_ = {{"productName", "Zorvella"}};
    std::string text, error;
    if (!readTextFile(path, text, error)) {
        log::warning("settings: " + error + "; using built-in defaults");
        return settings;
    }
    // With exceptions turned off, a syntax error comes back as a discarded value, tested next.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        log::warning("settings: " + path + ": not a JSON object; using built-in defaults");
        return settings;
    }
    for (const auto& [key, value] : json.items()) {
        if (value.is_string()) settings.values_[key] = value.get<std::string>();
        else
            log::warning("settings: " + path + ": " + key + ": expected a string; ignored");
    }
    return settings;
}

std::string Settings::get(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    // The fallback covers only a missing key; a key set to an empty string returns that empty
    // string.
    return it == values_.end() ? fallback : it->second;
}

bool Settings::isSecret(const std::string& key) {
    // Declared secrets, then any name that reads like one ("apiToken", "ADMIN_PASSWORD").
    static constexpr std::array<std::string_view, 6> kDeclared = {
        "leaderboardPrivateCode", "mediationKey",    "videoNetworkKey",
        "networkAppId",           "networkBannerId", "networkInterstitialId"};
    // Patterns must be lower case without punctuation, as the name is folded that way before the
    // search. They match anywhere, so "keyboardLayout" counts as secret too, while "networkAppId"
    // contains none of them and needs its place in kDeclared.
    static constexpr std::array<std::string_view, 8> kPatterns = {
        "key", "token", "secret", "password", "passwd", "private", "credential", "auth"};
    if (std::find(kDeclared.begin(), kDeclared.end(), key) != kDeclared.end()) return true;
    std::string name;
    for (char c : key)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return std::any_of(kPatterns.begin(), kPatterns.end(),
                       [&name](std::string_view pattern) { return name.find(pattern) != std::string::npos; });
}

std::vector<std::string> Settings::secretValues() const {
    std::vector<std::string> secrets;
    for (const auto& [key, value] : values_)
        if (isSecret(key) && !value.empty()) secrets.push_back(value);
    return secrets;
}

std::string Settings::describe() const {
    // Wordings (the consent text) would fill the log's line; their start is enough to tell them.
    constexpr std::size_t kShown = 80;
    std::string out;
    for (const auto& [key, value] : values_) {
        if (!out.empty()) out += ", ";
        std::string shown = value;
        // Without a newline find gives npos and min picks kShown: 200 plain bytes show as 80 and
        // "... (200 bytes)". "Hello\nworld" shows as "Hello... (11 bytes)".
        if (shown.size() > kShown || shown.find('\n') != std::string::npos)
            shown = shown.substr(0, std::min(kShown, shown.find('\n'))) + "... (" +
                    std::to_string(value.size()) + " bytes)";
        out += key + "=" + (isSecret(key) ? "***" : shown);
    }
    return out;
}

}  // namespace platform
