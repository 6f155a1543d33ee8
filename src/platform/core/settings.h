#pragma once
// The build's settings (config/settings.json): service addresses, identifiers, links,
// the product name. Secrets among them are never logged.
#include <map>
#include <string>
#include <vector>

namespace platform {

class Settings {
public:
    // Reads a flat JSON object of strings; a missing or malformed file logs one line and
    // leaves the built-in defaults.
    static Settings load(const std::string& path);
    std::string get(const std::string& key, const std::string& fallback = {}) const;
    void set(const std::string& key, std::string value) { values_[key] = std::move(value); }
    // "key=value" pairs for the log, with secrets shown as ***.
    std::string describe() const;
    // The values of the secret settings, for whatever must keep them out of its own lines.
    std::vector<std::string> secretValues() const;
    // A declared secret, or a name like a key, token, password or other credential.
    static bool isSecret(const std::string& key);

private:
    std::map<std::string, std::string> values_;
};

}  // namespace platform
