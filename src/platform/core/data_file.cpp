/*
 * Wraps the JSON library behind opaque types, for reading and for writing. On the way in, text
 * becomes a tree owned by a DataDocument, DataValue points into that tree without copying, and
 * DataReader checks each value before it writes to the caller's variable. A refusal is stored as
 * text in the reader and passed up as false or an empty optional, so callers can stop at once and
 * ask for the error later. On the way out, each DataBuilder owns a tree of its own, which is moved
 * into its parent when it is set or appended.
 */
#include "platform/core/data_file.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/core/format.h"
#include "platform/core/log.h"

namespace platform {
namespace {

using json = nlohmann::json;

// Collects syntax errors with their position; the DOM parser alone only says "discarded".
class SyntaxErrorProbe : public nlohmann::json_sax<json> {
public:
    std::string message;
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
    // The exception's text carries the position. The other events return true to keep the parse
    // going; false here ends it.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        message = ex.what();
        return false;
    }
};

// Lets one message builder serve both kinds of number: the floats 0 and 1.5 give "expected 0 to
// 1.5", with no trailing zeros.
template <typename Number>
std::string written(Number value) {
    if constexpr (std::is_integral_v<Number>)
        return std::to_string(value);
    else
        return generalNumber(value);
}

template <typename Number>
std::string range(Number min, Number max) {
    return "expected " + written(min) + " to " + written(max);
}

}  // namespace

// [SECTION] values and documents

struct DataDocument::Tree {
    json value;
};

// The one place that turns the untyped pointer of a DataValue back into json. The cast holds only
// because view() is given json nodes; a node of the builder's ordered_json is another type and
// must not pass through here. It stays outside the unnamed namespace because the header names it
// as a friend.
struct DataAccess {
    static const json& node(DataValue value) { return *static_cast<const json*>(value.node_); }
    static DataValue view(const json& value) { return DataValue(&value); }
    static json& root(DataDocument& document) { return document.tree_->value; }
};

namespace {

const json& node(DataValue value) { return DataAccess::node(value); }
DataValue view(const json& value) { return DataAccess::view(value); }

}  // namespace

DataDocument::DataDocument() : tree_(std::make_unique<Tree>()) {}
// Defined here, where Tree is complete, as unique_ptr needs in order to delete it.
DataDocument::~DataDocument() = default;
// Before a parse the tree holds a JSON null, so the view is neither an object nor a string.
DataValue DataDocument::root() const { return view(tree_->value); }

bool DataValue::isObject() const { return node(*this).is_object(); }
bool DataValue::isString() const { return node(*this).is_string(); }
std::size_t DataValue::size() const {
    const json& value = node(*this);
    // The library counts a lone number or string as size 1, so the kind is tested first.
    return value.is_array() || value.is_object() ? value.size() : 0;
}
// The library does not check the index, so the caller must keep i below size().
DataValue DataValue::operator[](std::size_t i) const { return view(node(*this)[i]); }
// A key whose value is null is found like any other; only an absent key, or a value that is not an
// object, gives nothing.
std::optional<DataValue> DataValue::find(std::string_view key) const {
    const json& value = node(*this);
    if (!value.is_object()) return std::nullopt;
    const auto it = value.find(key);
    if (it == value.end()) return std::nullopt;
    return view(*it);
}
std::string DataValue::text() const {
    const json& value = node(*this);
    return value.is_string() ? value.get<std::string>() : std::string();
}

// [SECTION] checked reads

bool DataReader::parse(const std::string& text, DataDocument& out) {
    // The tree is replaced even when the parse fails, so views taken from out earlier must not be
    // used again.
    json& root = DataAccess::root(out);
    root = json::parse(text, nullptr, false);
    if (!root.is_discarded()) return true;
    // The text is parsed a second time only after a failure, so a good file pays for one pass.
    SyntaxErrorProbe probe;
    json::sax_parse(text, &probe);
    error_ = file_ + ": not valid JSON" + (probe.message.empty() ? "" : " (" + probe.message + ")");
    return false;
}

// The returned view points into out, which must outlive it.
std::optional<DataValue> DataReader::parseObject(const std::string& text, DataDocument& out) {
    if (!parse(text, out)) return std::nullopt;
    const DataValue root = out.root();
    if (!root.isObject()) {
        fail("(top level)", "expected an object");
        return std::nullopt;
    }
    return root;
}

// Returns false whatever happens, so that a check can refuse and leave in one statement. A later
// call does not replace the first message, which is the one nearest the cause.
bool DataReader::fail(const std::string& path, const std::string& what) {
    if (error_.empty()) error_ = file_ + ": " + path + ": " + what;
    return false;
}

// Paths grow as the reader goes down: index("rows", 2) gives "rows[2]", and joining "size" to that
// gives "rows[2].size". An empty path is the top level and adds no dot.
std::string DataReader::join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string DataReader::index(const std::string& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

// The value must be an object, since the entries of an array have no keys to ask for. An unknown
// key is only logged; the read goes on and no error is set.
void DataReader::warnUnknown(DataValue object, const std::string& path,
                             std::initializer_list<std::string_view> known) {
    const json& value = node(object);
    for (auto it = value.begin(); it != value.end(); ++it) {
        bool found = false;
        for (auto name : known) found |= it.key() == name;
        if (!found) log::warning(file_ + ": " + join(path, it.key()) + ": unknown field, ignored");
    }
}

std::optional<DataValue> DataReader::require(DataValue object, const std::string& path, const char* key) {
    const auto value = object.find(key);
    if (!value) fail(join(path, key), "missing");
    return value;
}

bool DataReader::requireString(DataValue object, const std::string& path, const char* key, std::string& out) {
    const auto value = require(object, path, key);
    return value && stringValue(*value, join(path, key), out);
}

std::optional<DataValue> DataReader::array(DataValue object, const std::string& path, const char* key,
                                           std::size_t min, std::size_t max, bool required) {
    // Static, so that the view handed out for a missing optional array stays valid with no
    // document behind it. The minimum is not applied to it, though an array that is present must
    // meet it.
    static const json empty = json::array();
    const auto value = object.find(key);
    if (!value && !required) return view(empty);
    const std::string at = join(path, key);
    // Limits 3 and 3 read "an array of 3 entries"; 1 and 4 read "an array of 1 to 4 entries",
    // followed by ", got 6" when six were found.
    const std::string count = min == max ? std::to_string(min) : written(min) + " to " + written(max);
    const std::string expected = "expected an array of " + count + " entries";
    if (!value) {
        fail(at, "missing, " + expected);
        return std::nullopt;
    }
    const json& entries = node(*value);
    if (!entries.is_array() || entries.size() < min || entries.size() > max) {
        fail(at, expected + (entries.is_array() ? ", got " + std::to_string(entries.size()) : ""));
        return std::nullopt;
    }
    return value;
}

bool DataReader::intValue(DataValue read, const std::string& at, int& out, int min, int max) {
    const json& value = node(read);
    // The library keeps 3.0 as a floating-point number, so it is refused here although its value
    // is whole.
    if (!value.is_number_integer()) return fail(at, "expected a whole number");
    // Must come before the signed read, where a huge value would wrap: with a range of -5 to 5,
    // 18446744073709551615 would turn into -1 and pass.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(max))
        return fail(at, range(min, max) + ", got " + value.dump());
    const auto number = value.get<std::int64_t>();
    if (number < min || number > max) return fail(at, range(min, max) + ", got " + value.dump());
    // Both limits are ints, so a number that got this far fits.
    out = static_cast<int>(number);
    return true;
}

bool DataReader::floatValue(DataValue read, const std::string& at, float& out, float min, float max) {
    const json& value = node(read);
    // Whole numbers pass too, so a file may write 2 for 2.0.
    if (!value.is_number()) return fail(at, "expected a number");
    const double number = value.get<double>();
    // Compared as a double and narrowed only once accepted. Put as a negation, the test would
    // refuse a NaN as well, for which both comparisons are false.
    if (!(number >= min && number <= max)) return fail(at, range(min, max) + ", got " + value.dump());
    out = static_cast<float>(number);
    return true;
}

bool DataReader::stringValue(DataValue value, const std::string& at, std::string& out) {
    if (!value.isString()) return fail(at, "expected a string");
    out = value.text();
    return true;
}

bool DataReader::readInt(DataValue object, const std::string& path, const char* key, int& out, int min,
                         int max) {
    const auto value = object.find(key);
    // A missing field counts as success, so the caller's default stands; one that is present must
    // pass the full check.
    return !value || intValue(*value, join(path, key), out, min, max);
}

bool DataReader::readFloat(DataValue object, const std::string& path, const char* key, float& out, float min,
                           float max) {
    const auto value = object.find(key);
    return !value || floatValue(*value, join(path, key), out, min, max);
}

bool DataReader::readBool(DataValue object, const std::string& path, const char* key, bool& out) {
    const auto value = object.find(key);
    if (!value) return true;
    // Only the JSON words true and false pass; 0, 1 and "true" are refused.
    if (!node(*value).is_boolean()) return fail(join(path, key), "expected true or false");
    out = node(*value).get<bool>();
    return true;
}

bool DataReader::readString(DataValue object, const std::string& path, const char* key, std::string& out) {
    const auto value = object.find(key);
    return !value || stringValue(*value, join(path, key), out);
}

// Judged from the written path alone, without looking at the disk. Whole parts are compared, so
// "a..b" passes, while "art/../x" is refused even though it leads back inside.
bool DataReader::isInsideFolder(const std::string& file) {
    const std::filesystem::path name(file);
    return !name.empty() && name.is_relative() &&
           std::none_of(name.begin(), name.end(), [](const auto& part) { return part == ".."; });
}

bool DataReader::readFileName(DataValue object, const std::string& path, const char* key, std::string& out) {
    const auto value = object.find(key);
    if (!value) return true;
    // Read into a local first, so a refused name leaves out unchanged.
    std::string name;
    if (!stringValue(*value, join(path, key), name)) return false;
    if (!isInsideFolder(name))
        return fail(join(path, key), "expected a file name under the assets folder, got \"" + name + "\"");
    out = std::move(name);
    return true;
}

// The position found becomes the enum's value in enumValue, so names must follow the order of the
// enumerators, counted from 0: with "low", "high", the text "high" gives 1. -1 means no match.
int DataReader::indexOfName(std::string_view text, std::initializer_list<const char*> names) {
    int index = 0;
    for (const char* name : names) {
        if (text == name) return index;
        ++index;
    }
    return -1;
}

std::string DataReader::listOf(std::initializer_list<const char*> names) {
    std::string list;
    for (const char* name : names) list += (list.empty() ? "" : ", ") + std::string(name);
    return list;
}

// [SECTION] output

struct DataBuilder::Tree {
    // The ordered kind keeps keys as they were inserted; plain json would sort them.
    nlohmann::ordered_json value;
};

DataBuilder::DataBuilder(std::unique_ptr<Tree> tree) : tree_(std::move(tree)) {}
// Copies the whole tree, so the two builders can change apart. The source must still own a tree,
// which one that has been moved from does not.
DataBuilder::DataBuilder(const DataBuilder& other) : tree_(std::make_unique<Tree>(*other.tree_)) {}
DataBuilder::DataBuilder(DataBuilder&& other) noexcept = default;
// Taking the argument by value lets one operator serve copy and move, and makes assigning a
// builder to itself harmless.
DataBuilder& DataBuilder::operator=(DataBuilder other) noexcept {
    tree_ = std::move(other.tree_);
    return *this;
}
DataBuilder::~DataBuilder() = default;

// Starts as an explicit object, so that one with no keys prints {} and not null.
DataBuilder DataBuilder::object() {
    return DataBuilder(std::make_unique<Tree>(Tree{nlohmann::ordered_json::object()}));
}
DataBuilder DataBuilder::array() {
    return DataBuilder(std::make_unique<Tree>(Tree{nlohmann::ordered_json::array()}));
}
// These overloads fix the kind of number stored, which shows in the output: the integer 3 prints
// as 3, the double 3 as 3.0.
DataBuilder DataBuilder::of(bool value) { return DataBuilder(std::make_unique<Tree>(Tree{value})); }
DataBuilder DataBuilder::of(std::int64_t value) { return DataBuilder(std::make_unique<Tree>(Tree{value})); }
DataBuilder DataBuilder::of(std::uint64_t value) { return DataBuilder(std::make_unique<Tree>(Tree{value})); }
DataBuilder DataBuilder::of(double value) { return DataBuilder(std::make_unique<Tree>(Tree{value})); }
DataBuilder DataBuilder::of(std::string_view value) {
    // The characters are copied, so the caller's text may go away afterwards.
    return DataBuilder(std::make_unique<Tree>(Tree{std::string(value)}));
}

// Setting a key again replaces its value but keeps its first place in the order. value is this
// call's own copy, so its tree can be moved out. Needs a builder made by object().
DataBuilder& DataBuilder::setBuilt(std::string_view key, DataBuilder value) {
    tree_->value[std::string(key)] = std::move(value.tree_->value);
    return *this;
}

// Needs a builder made by array(); the library throws when asked to push a lone value onto an
// object.
DataBuilder& DataBuilder::appendBuilt(DataBuilder value) {
    tree_->value.push_back(std::move(value.tree_->value));
    return *this;
}

// A negative indent puts everything on one line, while 0 still breaks lines. The library throws on
// strings that are not valid UTF-8.
std::string DataBuilder::text(int indentSpaces) const { return tree_->value.dump(indentSpaces); }

}  // namespace platform
