/*
 * Reads JSON values with checks and turns a refusal into one message that names the file and the
 * field. The named reads find a key, build its path with join and pass the value to intValue,
 * floatValue or stringValue, which check it before writing the output. Refusals of fields go
 * through fail, which keeps the first message and returns false, so callers can stop at once and
 * read error(). Unknown keys are only logged and refuse nothing.
 */
#include "dudur/machine/data_reader.h"

#include <cstdint>
#include <type_traits>

#include "platform/core/format.h"
#include "platform/core/log.h"

namespace dudur {
namespace {

using json = nlohmann::json;

// Collects syntax errors with their position; the DOM parser alone only says "discarded".
class SyntaxErrorProbe : public nlohmann::json_sax<json> {
public:
    // Stays empty until parse_error is called.
    std::string message;
    // Every value handler returns true because false would end the parse before it reaches the
    // error.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        message = ex.what();
        return false;
    }
};

// std::to_string would write a float such as 0.5 with padding zeros, so floats take another path,
// chosen at compile time.
template <typename Number>
std::string written(Number value) {
    if constexpr (std::is_integral_v<Number>)
        return std::to_string(value);
    else
        return platform::generalNumber(value);
}

template <typename Number>
std::string range(Number min, Number max) {
    return "expected " + written(min) + " to " + written(max);
}

}  // namespace

bool DataReader::parse(const std::string& text, json& out) {
    // With exceptions off, bad text yields a discarded value instead of a throw. Only then is the
    // text parsed a second time, to learn where it broke.
    out = json::parse(text, nullptr, false);
    if (!out.is_discarded()) return true;
    SyntaxErrorProbe probe;
    json::sax_parse(text, &probe);
    error_ = file_ + ": not valid JSON" + (probe.message.empty() ? "" : " (" + probe.message + ")");
    return false;
}

// Later refusals do not replace the first. The result is false in either case, which lets a check
// end with return fail(...).
bool DataReader::fail(const std::string& path, const std::string& what) {
    if (error_.empty()) error_ = file_ + ": " + path + ": " + what;
    return false;
}

// A root field has an empty path and gets no leading dot; "reels[2]" and "stops" give
// "reels[2].stops".
std::string DataReader::join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string DataReader::index(const std::string& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

// The object must really be a JSON object, since key() throws on array elements; readObjects
// checks this before calling.
void DataReader::warnUnknown(const json& object, const std::string& path,
                             std::initializer_list<std::string_view> known) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool found = false;
        for (auto name : known) found |= it.key() == name;
        if (!found) platform::log::line(file_ + ": " + join(path, it.key()) + ": unknown field, ignored");
    }
}

// The pointer refers into object and lasts only as long as that does. A key holding null counts as
// present and is left to the kind check that follows.
const DataReader::json* DataReader::require(const json& object, const std::string& path, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) {
        fail(join(path, key), "missing");
        return nullptr;
    }
    return &*it;
}

bool DataReader::requireString(const json& object, const std::string& path, const char* key,
                               std::string& out) {
    const json* value = require(object, path, key);
    return value != nullptr && stringValue(*value, join(path, key), out);
}

// Null means refused, so a missing optional array returns a shared empty one instead, even when
// min is above zero. An array that is present must meet the count whether or not it is required.
const DataReader::json* DataReader::array(const json& object, const std::string& path, const char* key,
                                          std::size_t min, std::size_t max, bool required) {
    static const json empty = json::array();
    const auto it = object.find(key);
    if (it == object.end() && !required) return &empty;
    const std::string at = join(path, key);
    const std::string count = min == max ? std::to_string(min) : written(min) + " to " + written(max);
    const std::string expected = "expected an array of " + count + " entries";
    if (it == object.end()) {
        fail(at, "missing, " + expected);
        return nullptr;
    }
    if (!it->is_array() || it->size() < min || it->size() > max) {
        // The size is quoted only for arrays, as size() gives 1 for a plain number or string and
        // would mislead.
        fail(at, expected + (it->is_array() ? ", got " + std::to_string(it->size()) : ""));
        return nullptr;
    }
    return &*it;
}

bool DataReader::intValue(const json& value, const std::string& at, int& out, int min, int max) {
    // A number written with a fraction or exponent, such as 3.0, is a float to the parser and is
    // refused here.
    if (!value.is_number_integer()) return fail(at, "expected a whole number");
    // Checked before the signed read, where a huge unsigned value would wrap: 18446744073709551615
    // would become -1 and could pass the range.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(max))
        return fail(at, range(min, max) + ", got " + value.dump());
    const auto number = value.get<std::int64_t>();
    if (number < min || number > max) return fail(at, range(min, max) + ", got " + value.dump());
    out = static_cast<int>(number);
    return true;
}

bool DataReader::floatValue(const json& value, const std::string& at, float& out, float min, float max) {
    if (!value.is_number()) return fail(at, "expected a number");
    const double number = value.get<double>();
    // The negated form also refuses NaN, for which both comparisons are false. Comparing as
    // double, before narrowing, keeps 1.00000001 from rounding to 1 and slipping under a maximum
    // of 1.
    if (!(number >= min && number <= max)) return fail(at, range(min, max) + ", got " + value.dump());
    out = static_cast<float>(number);
    return true;
}

bool DataReader::stringValue(const json& value, const std::string& at, std::string& out) {
    if (!value.is_string()) return fail(at, "expected a string");
    out = value.get<std::string>();
    return true;
}

// A missing key succeeds and leaves out at the caller's default; a key that is present, even as
// null, must pass the full check.
bool DataReader::readInt(const json& object, const std::string& path, const char* key, int& out, int min,
                         int max) {
    const auto it = object.find(key);
    return it == object.end() || intValue(*it, join(path, key), out, min, max);
}

bool DataReader::readFloat(const json& object, const std::string& path, const char* key, float& out,
                           float min, float max) {
    const auto it = object.find(key);
    return it == object.end() || floatValue(*it, join(path, key), out, min, max);
}

bool DataReader::readBool(const json& object, const std::string& path, const char* key, bool& out) {
    const auto it = object.find(key);
    if (it == object.end()) return true;
    // Numbers and strings are not converted: 1 and "true" are both refused.
    if (!it->is_boolean()) return fail(join(path, key), "expected true or false");
    out = it->get<bool>();
    return true;
}

bool DataReader::readString(const json& object, const std::string& path, const char* key, std::string& out) {
    const auto it = object.find(key);
    return it == object.end() || stringValue(*it, join(path, key), out);
}

// Gives enumValue's refusal its list of accepted names, in the order that also fixes their enum
// values.
std::string DataReader::listOf(std::initializer_list<const char*> names) {
    std::string list;
    for (const char* name : names) list += (list.empty() ? "" : ", ") + std::string(name);
    return list;
}

}  // namespace dudur
