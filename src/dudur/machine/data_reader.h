#pragma once
// Checked reads of the slot machine's data files (the machine file and the scene file).
// Every read checks the kind and the range of the value; the first refusal is kept as
// "file: field.path: what was expected", so a typo in the JSON points at itself.
#include <cstddef>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "dudur/machine/machine.h"

namespace dudur {

class DataReader {
public:
    using json = nlohmann::json;

    explicit DataReader(std::string fileName) : file_(std::move(fileName)) {}

    // Parses without exceptions; a syntax error is refused with its position.
    bool parse(const std::string& text, json& out);

    bool fail(const std::string& path, const std::string& what);
    const std::string& error() const { return error_; }

    static std::string join(const std::string& path, std::string_view key);
    static std::string index(const std::string& path, std::size_t i);

    // Names a key the reader does not know; a misspelt optional field would otherwise pass silently.
    void warnUnknown(const json& object, const std::string& path,
                     std::initializer_list<std::string_view> known);

    // Fields that must be present; refused when missing.
    const json* require(const json& object, const std::string& path, const char* key);
    bool requireString(const json& object, const std::string& path, const char* key, std::string& out);
    template <typename Enum>
    bool requireEnum(const json& object, const std::string& path, const char* key,
                     std::initializer_list<const char*> names, Enum& out) {
        const json* value = require(object, path, key);
        return value != nullptr && enumValue(*value, join(path, key), names, out);
    }
    // An array of min to max entries; a missing optional one reads as empty.
    const json* array(const json& object, const std::string& path, const char* key, std::size_t min,
                      std::size_t max, bool required);

    // A top-level array of min to max objects: each entry's unknown keys are named, then
    // read(reader, entry, at, out[i]) reads it.
    template <typename Spec, typename Read>
    bool readObjects(const json& root, const char* key, std::size_t min, std::size_t max, bool required,
                     std::initializer_list<std::string_view> known, std::vector<Spec>& out, Read read) {
        const json* entries = array(root, "", key, min, max, required);
        if (entries == nullptr) return false;
        out.resize(entries->size());
        for (std::size_t i = 0; i < entries->size(); ++i) {
            const json& entry = (*entries)[i];
            const std::string at = index(key, i);
            if (!entry.is_object()) return fail(at, "expected an object");
            warnUnknown(entry, at, known);
            if (!read(*this, entry, at, out[i])) return false;
        }
        return true;
    }

    // Values at a known place.
    bool intValue(const json& value, const std::string& at, int& out, int min, int max);
    bool floatValue(const json& value, const std::string& at, float& out, float min, float max);
    bool stringValue(const json& value, const std::string& at, std::string& out);
    template <typename Enum>
    bool enumValue(const json& value, const std::string& at, std::initializer_list<const char*> names,
                   Enum& out) {
        const int found = value.is_string() ? indexOfName(value.get<std::string>(), names) : -1;
        if (found < 0) return fail(at, "expected one of " + listOf(names));
        out = static_cast<Enum>(found);
        return true;
    }

    // Optional fields: a missing one leaves out as it was.
    bool readInt(const json& object, const std::string& path, const char* key, int& out, int min, int max);
    bool readFloat(const json& object, const std::string& path, const char* key, float& out, float min,
                   float max);
    bool readBool(const json& object, const std::string& path, const char* key, bool& out);
    bool readString(const json& object, const std::string& path, const char* key, std::string& out);
    template <typename Enum>
    bool readEnum(const json& object, const std::string& path, const char* key,
                  std::initializer_list<const char*> names, Enum& out) {
        const auto it = object.find(key);
        return it == object.end() || enumValue(*it, join(path, key), names, out);
    }

private:
    static std::string listOf(std::initializer_list<const char*> names);

    std::string file_;
    std::string error_;
};

}  // namespace dudur
