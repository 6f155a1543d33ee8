#pragma once
// The two ways the game writes numbers.
#include <charconv>
#include <cmath>
#include <string>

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

}  // namespace platform
