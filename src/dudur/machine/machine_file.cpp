// Reading an authored machine file. Every check names the file and the field path, so a
// typo in the JSON points at itself instead of surfacing as odd reels later.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>

#include "dudur/machine/machine.h"
#include "platform/core/log.h"

namespace dudur {
namespace {

using nlohmann::json;

constexpr int kMinSymbols = 9;  // index 7 must be drawable
constexpr int kMaxStripLength = 1000;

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
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        message = ex.what();
        return false;
    }
};

class Reader {
public:
    explicit Reader(const std::string& fileName) : file_(fileName) {}

    bool fail(const std::string& path, const std::string& what) {
        if (error_.empty()) error_ = file_ + ": " + path + ": " + what;
        return false;
    }
    const std::string& error() const { return error_; }

    // Names a key the reader does not know; a misspelt optional field would otherwise pass silently.
    void warnUnknown(const json& object, const std::string& path,
                     std::initializer_list<std::string_view> known) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool found = false;
            for (auto name : known) found |= it.key() == name;
            if (!found) platform::log::line(file_ + ": " + join(path, it.key()) + ": unknown field, ignored");
        }
    }

    static std::string join(const std::string& path, std::string_view key) {
        return path.empty() ? std::string(key) : path + "." + std::string(key);
    }

    bool readInt(const json& object, const std::string& path, const char* key, int& out, int min, int max) {
        const auto it = object.find(key);
        if (it == object.end()) return true;
        const std::string at = join(path, key);
        if (!it->is_number_integer()) return fail(at, "expected a whole number");
        if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(max))
            return fail(at, range(min, max) + ", got " + it->dump());
        const auto value = it->get<std::int64_t>();
        if (value < min || value > max) return fail(at, range(min, max) + ", got " + std::to_string(value));
        out = static_cast<int>(value);
        return true;
    }

    bool readFloat(const json& object, const std::string& path, const char* key, float& out) {
        const auto it = object.find(key);
        if (it == object.end()) return true;
        return floatValue(*it, join(path, key), out);
    }

    bool floatValue(const json& value, const std::string& at, float& out) {
        if (!value.is_number()) return fail(at, "expected a number");
        const double d = value.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 1e30)
            return fail(at, "expected a finite number, got " + value.dump());
        out = static_cast<float>(d);
        return true;
    }

    bool readString(const json& object, const std::string& path, const char* key, std::string& out) {
        const auto it = object.find(key);
        if (it == object.end()) return true;
        if (!it->is_string()) return fail(join(path, key), "expected a string");
        out = it->get<std::string>();
        return true;
    }

    template <typename Enum>
    bool enumValue(const json& value, const std::string& at, std::initializer_list<const char*> names,
                   Enum& out) {
        if (value.is_string()) {
            if (const int index = indexOfName(value.get<std::string>(), names); index >= 0) {
                out = static_cast<Enum>(index);
                return true;
            }
        }
        std::string list;
        for (const char* name : names) list += (list.empty() ? "" : ", ") + std::string(name);
        return fail(at, "expected one of " + list);
    }

    template <typename Enum>
    bool readEnum(const json& object, const std::string& path, const char* key,
                  std::initializer_list<const char*> names, Enum& out) {
        const auto it = object.find(key);
        if (it == object.end()) return true;
        return enumValue(*it, join(path, key), names, out);
    }

private:
    static std::string range(int min, int max) {
        return "expected " + std::to_string(min) + " to " + std::to_string(max);
    }

    std::string file_;
    std::string error_;
};

constexpr std::initializer_list<const char*> kIconTypes = {"Normal", "Bonus", "Scatter", "Wild"};
constexpr std::initializer_list<const char*> kFrequencies = {"MostCommon", "Common", "LessCommon", "Rare"};
constexpr std::initializer_list<const char*> kRows = {"Top", "Middle", "Bottom"};
constexpr std::initializer_list<const char*> kPayoutOrders = {"fromLeft", "fromRight"};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parseColor(const std::string& text, std::array<float, 4>& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    std::array<float, 4> color{0, 0, 0, 1};
    for (size_t c = 0; c * 2 + 1 < text.size(); ++c) {
        const int high = hexDigit(text[1 + 2 * c]);
        const int low = hexDigit(text[2 + 2 * c]);
        if (high < 0 || low < 0) return false;
        color[c] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    out = color;
    return true;
}

bool readSymbol(Reader& reader, const json& node, const std::string& at, SymbolSpec& symbol) {
    if (!node.is_object()) return reader.fail(at, "expected an object");
    reader.warnUnknown(node, at,
                       {"name", "iconType", "frequency", "sprite", "animation", "animatedFramesPerSecond",
                        "xTwo", "xThree", "xFour", "xFive"});
    if (!reader.readString(node, at, "name", symbol.name)) return false;
    if (!reader.readEnum(node, at, "iconType", kIconTypes, symbol.iconType)) return false;
    if (!reader.readEnum(node, at, "frequency", kFrequencies, symbol.frequency)) return false;
    if (!reader.readString(node, at, "sprite", symbol.sprite)) return false;
    if (const auto it = node.find("animation"); it != node.end()) {
        const std::string path = at + ".animation";
        if (!it->is_array()) return reader.fail(path, "expected an array of strings");
        for (size_t f = 0; f < it->size(); ++f) {
            if (!(*it)[f].is_string())
                return reader.fail(path + "[" + std::to_string(f) + "]", "expected a string");
            symbol.animation.push_back((*it)[f].get<std::string>());
        }
    }
    if (!reader.readFloat(node, at, "animatedFramesPerSecond", symbol.animatedFramesPerSecond)) return false;
    if (symbol.animatedFramesPerSecond <= 0)
        return reader.fail(at + ".animatedFramesPerSecond", "expected a positive number of seconds");
    return reader.readFloat(node, at, "xTwo", symbol.xTwo) &&
           reader.readFloat(node, at, "xThree", symbol.xThree) &&
           reader.readFloat(node, at, "xFour", symbol.xFour) &&
           reader.readFloat(node, at, "xFive", symbol.xFive);
}

bool readPayline(Reader& reader, const json& node, const std::string& at, PaylineSpec& line) {
    if (!node.is_object()) return reader.fail(at, "expected an object");
    reader.warnUnknown(node, at, {"rows", "color", "lineBoxPosition"});
    const auto rows = node.find("rows");
    if (rows == node.end()) return reader.fail(at + ".rows", "missing, expected 3 rows");
    if (!rows->is_array() || rows->size() != kNumReels)
        return reader.fail(at + ".rows", "expected an array of 3 rows (Top, Middle, Bottom)");
    for (size_t j = 0; j < kNumReels; ++j)
        if (!reader.enumValue((*rows)[j], at + ".rows[" + std::to_string(j) + "]", kRows, line.rows[j]))
            return false;

    if (const auto it = node.find("color"); it != node.end()) {
        if (!it->is_string() || !parseColor(it->get<std::string>(), line.color))
            return reader.fail(at + ".color", "expected \"#rrggbb\" or \"#rrggbbaa\"");
    }
    if (const auto it = node.find("lineBoxPosition"); it != node.end()) {
        const std::string path = at + ".lineBoxPosition";
        if (!it->is_array() || it->size() != 3) return reader.fail(path, "expected an array of 3 numbers");
        for (size_t c = 0; c < 3; ++c)
            if (!reader.floatValue((*it)[c], path + "[" + std::to_string(c) + "]", line.lineBoxPosition[c]))
                return false;
    }
    return true;
}

bool readMachine(Reader& reader, const json& root, MachineDefinition& machine) {
    if (!root.is_object()) return reader.fail("(top level)", "expected an object");
    reader.warnUnknown(root, "",
                       {"iconsPerReel", "iconsPerReelDifference", "iconSize", "reboundAmount", "reboundSpeed",
                        "maxBet", "payoutOrder", "tempScatter", "symbols", "paylines"});
    if (!reader.readInt(root, "", "iconsPerReel", machine.iconsPerReel, 3, kMaxStripLength)) return false;
    if (!reader.readInt(root, "", "iconsPerReelDifference", machine.iconsPerReelDifference, 0,
                        kMaxStripLength))
        return false;
    if (!reader.readFloat(root, "", "iconSize", machine.iconSize)) return false;
    if (machine.iconSize <= 0) return reader.fail("iconSize", "expected a positive number");
    if (!reader.readInt(root, "", "reboundAmount", machine.reboundAmount, 0, 100)) return false;
    if (!reader.readInt(root, "", "reboundSpeed", machine.reboundSpeed, 0, 1000)) return false;
    if (!reader.readInt(root, "", "maxBet", machine.maxBet, 1, 3)) return false;
    if (!reader.readEnum(root, "", "payoutOrder", kPayoutOrders, machine.payoutOrder)) return false;
    if (!reader.readInt(root, "", "tempScatter", machine.tempScatter, 0, 1000)) return false;

    const auto symbols = root.find("symbols");
    if (symbols == root.end()) return reader.fail("symbols", "missing, expected the symbol table");
    if (!symbols->is_array()) return reader.fail("symbols", "expected an array");
    if (symbols->size() < kMinSymbols)
        return reader.fail("symbols", "expected at least " + std::to_string(kMinSymbols) + " entries, got " +
                                          std::to_string(symbols->size()));
    machine.symbols.resize(symbols->size());
    for (size_t i = 0; i < symbols->size(); ++i)
        if (!readSymbol(reader, (*symbols)[i], "symbols[" + std::to_string(i) + "]", machine.symbols[i]))
            return false;

    const auto paylines = root.find("paylines");
    if (paylines == root.end()) return reader.fail("paylines", "missing, expected at least one payline");
    if (!paylines->is_array() || paylines->empty())
        return reader.fail("paylines", "expected an array of at least one payline");
    machine.paylines.resize(paylines->size());
    for (size_t i = 0; i < paylines->size(); ++i)
        if (!readPayline(reader, (*paylines)[i], "paylines[" + std::to_string(i) + "]", machine.paylines[i]))
            return false;
    return true;
}

}  // namespace

std::optional<MachineDefinition> parseMachine(const std::string& jsonText, const std::string& fileName,
                                              std::string& error) {
    error.clear();
    Reader reader(fileName);
    const json root = json::parse(jsonText, nullptr, false);
    if (root.is_discarded()) {
        SyntaxErrorProbe probe;
        json::sax_parse(jsonText, &probe);
        error = fileName + ": not valid JSON" + (probe.message.empty() ? "" : " (" + probe.message + ")");
        return std::nullopt;
    }
    MachineDefinition machine;
    if (!readMachine(reader, root, machine)) {
        error = reader.error();
        return std::nullopt;
    }
    return machine;
}

std::optional<MachineDefinition> loadMachineFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the machine file";
        platform::log::line(error);
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto machine = parseMachine(text.str(), std::filesystem::path(path).filename().string(), error);
    if (!machine) platform::log::line(error);
    return machine;
}

}  // namespace dudur
