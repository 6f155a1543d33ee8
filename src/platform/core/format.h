#pragma once
// The two ways the game writes numbers, and the one way it reads them from options and scripts.
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace platform {

// General number format: whole values without a decimal point (3, 15), others with the
// shortest decimals that read back the same (7.5).
template <class Number>
std::string generalNumber(Number value) {
    char buffer[64];
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < Number(1e15)) {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
        return std::string(buffer, result.ptr);
    }
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Fixed point with no decimals, rounded: the balance and counters ("f0").
inline std::string fixedNoDecimals(float value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::round(value), std::chars_format::fixed, 0);
    return std::string(buffer, result.ptr);
}

// Reads the whole text as a number from min to max: no spaces, no leading '+', no hex, and
// nothing that is not finite; out is left as it was when the text is refused.
template <class Number>
bool readNumber(std::string_view text, Number min, Number max, Number& out) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // NaN and the infinities fail the range test.
    if (ec != std::errc() || ptr != end || !(value >= min && value <= max)) return false;
    out = value;
    return true;
}

}  // namespace platform
