#pragma once
// Data files (JSON): checked reads of authored files, and ordered output for tools. The
// parser stays behind this header, so game code names only these types.
//
// Every read checks the kind and the range of the value; the first refusal is kept as
// "file: field.path: what was expected", so a typo in the file points at itself.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

class DataDocument;

// A view of one value inside a parsed document; valid while the document lives.
class DataValue {
public:
    bool isObject() const;
    bool isString() const;
    // Entries of an array or keys of an object; 0 for anything else.
    std::size_t size() const;
    // The i-th entry of an array (i < size()).
    DataValue operator[](std::size_t i) const;
    std::optional<DataValue> find(std::string_view key) const;
    // The words of a string value; empty for anything else.
    std::string text() const;

private:
    friend struct DataAccess;
    explicit DataValue(const void* node) : node_(node) {}
    const void* node_;  // the parser's value, known only to data_file.cpp
};

// The parsed contents of one data file.
class DataDocument {
public:
    DataDocument();
    ~DataDocument();
    DataDocument(const DataDocument&) = delete;
    DataDocument& operator=(const DataDocument&) = delete;
    DataValue root() const;

private:
    friend struct DataAccess;
    struct Tree;
    std::unique_ptr<Tree> tree_;
};

class DataReader {
public:
    explicit DataReader(std::string fileName) : file_(std::move(fileName)) {}

    // Parses without exceptions; a syntax error is refused with its position.
    bool parse(const std::string& text, DataDocument& out);
    // Parses a file whose top level must be an object, and gives that object.
    std::optional<DataValue> parseObject(const std::string& text, DataDocument& out);

    bool fail(const std::string& path, const std::string& what);
    const std::string& error() const { return error_; }

    static std::string join(const std::string& path, std::string_view key);
    static std::string index(const std::string& path, std::size_t i);

    // Names a key the reader does not know; a misspelt optional field would otherwise pass silently.
    void warnUnknown(DataValue object, const std::string& path,
                     std::initializer_list<std::string_view> known);

    // Fields that must be present; refused when missing.
    std::optional<DataValue> require(DataValue object, const std::string& path, const char* key);
    bool requireString(DataValue object, const std::string& path, const char* key, std::string& out);
    template <typename Enum>
    bool requireEnum(DataValue object, const std::string& path, const char* key,
                     std::initializer_list<const char*> names, Enum& out) {
        const auto value = require(object, path, key);
        return value && enumValue(*value, join(path, key), names, out);
    }
    // An array of min to max entries; a missing optional one reads as empty.
    std::optional<DataValue> array(DataValue object, const std::string& path, const char* key,
                                   std::size_t min, std::size_t max, bool required);

    // A top-level array of min to max objects: each entry's unknown keys are named, then
    // read(reader, entry, at, out[i]) reads it.
    template <typename Spec, typename Read>
    bool readObjects(DataValue root, const char* key, std::size_t min, std::size_t max, bool required,
                     std::initializer_list<std::string_view> known, std::vector<Spec>& out, Read read) {
        const auto entries = array(root, "", key, min, max, required);
        if (!entries) return false;
        out.resize(entries->size());
        for (std::size_t i = 0; i < entries->size(); ++i) {
            const DataValue entry = (*entries)[i];
            const std::string at = index(key, i);
            if (!entry.isObject()) return fail(at, "expected an object");
            warnUnknown(entry, at, known);
            if (!read(*this, entry, at, out[i])) return false;
        }
        return true;
    }

    // Values at a known place.
    bool intValue(DataValue value, const std::string& at, int& out, int min, int max);
    bool floatValue(DataValue value, const std::string& at, float& out, float min, float max);
    bool stringValue(DataValue value, const std::string& at, std::string& out);
    template <typename Enum>
    bool enumValue(DataValue value, const std::string& at, std::initializer_list<const char*> names,
                   Enum& out) {
        const int found = value.isString() ? indexOfName(value.text(), names) : -1;
        if (found < 0) return fail(at, "expected one of " + listOf(names));
        out = static_cast<Enum>(found);
        return true;
    }

    // Optional fields: a missing one leaves out as it was.
    bool readInt(DataValue object, const std::string& path, const char* key, int& out, int min, int max);
    bool readFloat(DataValue object, const std::string& path, const char* key, float& out, float min,
                   float max);
    bool readBool(DataValue object, const std::string& path, const char* key, bool& out);
    bool readString(DataValue object, const std::string& path, const char* key, std::string& out);
    // A file of the assets: a relative path that stays inside its folder.
    bool readFileName(DataValue object, const std::string& path, const char* key, std::string& out);
    static bool isInsideFolder(const std::string& file);
    template <typename Enum>
    bool readEnum(DataValue object, const std::string& path, const char* key,
                  std::initializer_list<const char*> names, Enum& out) {
        const auto value = object.find(key);
        return !value || enumValue(*value, join(path, key), names, out);
    }

private:
    static int indexOfName(std::string_view text, std::initializer_list<const char*> names);
    static std::string listOf(std::initializer_list<const char*> names);

    std::string file_;
    std::string error_;
};

// Reads a data file's text whose top level is an object: its unknown keys are named, then
// read(reader, root, out) fills the result. Nothing, with error set to the first refusal, when
// the text or read refuses it.
template <typename Result, typename Read>
std::optional<Result> readDataObject(const std::string& text, const std::string& fileName,
                                     std::initializer_list<std::string_view> known, std::string& error,
                                     Read read) {
    DataReader reader(fileName);
    DataDocument document;
    if (const auto root = reader.parseObject(text, document)) {
        reader.warnUnknown(*root, "", known);
        Result out;
        if (read(reader, *root, out)) return out;
    }
    error = reader.error();
    return std::nullopt;
}

// An object or array being built for output; an object keeps its keys in the order set.
class DataBuilder {
public:
    static DataBuilder object();
    static DataBuilder array();
    DataBuilder(const DataBuilder& other);
    DataBuilder(DataBuilder&& other) noexcept;
    DataBuilder& operator=(DataBuilder other) noexcept;
    ~DataBuilder();

    // Numbers keep their kind (signed, unsigned, floating), as the output shows them.
    template <typename Value>
    DataBuilder& set(std::string_view key, const Value& value) {
        return setBuilt(key, built(value));
    }
    template <typename Value>
    DataBuilder& append(const Value& value) {
        return appendBuilt(built(value));
    }

    // Indented by indentSpaces a level.
    std::string text(int indentSpaces) const;

private:
    struct Tree;
    explicit DataBuilder(std::unique_ptr<Tree> tree);
    static DataBuilder of(bool value);
    static DataBuilder of(std::int64_t value);
    static DataBuilder of(std::uint64_t value);
    static DataBuilder of(double value);
    static DataBuilder of(std::string_view value);
    template <typename Value>
    static DataBuilder built(const Value& value) {
        if constexpr (std::is_same_v<Value, DataBuilder>)
            return value;
        else if constexpr (std::is_same_v<Value, bool>)
            return of(value);
        else if constexpr (std::is_integral_v<Value> && std::is_signed_v<Value>)
            return of(static_cast<std::int64_t>(value));
        else if constexpr (std::is_integral_v<Value>)
            return of(static_cast<std::uint64_t>(value));
        else if constexpr (std::is_floating_point_v<Value>)
            return of(static_cast<double>(value));
        else
            return of(std::string_view(value));
    }
    DataBuilder& setBuilt(std::string_view key, DataBuilder value);
    DataBuilder& appendBuilt(DataBuilder value);

    std::unique_ptr<Tree> tree_;
};

}  // namespace platform
