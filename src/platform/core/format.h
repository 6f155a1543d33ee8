#pragma once
// The two ways the game writes numbers, and the one way it reads them from options and scripts.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform {

// The C library's conversions, giving what to_chars and from_chars give for floating-point
// numbers: the browser build's C++ library (libc++ 14) has those for integers only.
namespace portable {

template <class Number>
std::string shortestDecimals(Number value) {
    char buffer[64];
    for (int precision = 1;; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(value));
        if (precision >= std::numeric_limits<Number>::max_digits10 || !std::isfinite(value) ||
            static_cast<Number>(std::strtod(buffer, nullptr)) == value)
            return buffer;
    }
}

inline std::string wholeDecimals(double value) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
}

// The whole text as a number, refused as from_chars refuses it: no spaces, no '+', no hex.
inline bool readDecimals(std::string_view text, double& out) {
    if (text.empty() || text.front() == '+' || text.find_first_of(" \t\n\r\f\vxX") != std::string_view::npos)
        return false;
    const std::string whole(text);
    char* end = nullptr;
    const double value = std::strtod(whole.c_str(), &end);
    if (end != whole.c_str() + whole.size()) return false;
    out = value;
    return true;
}

}  // namespace portable

// General number format: whole values without a decimal point (3, 15), others with the
// shortest decimals that read back the same (7.5).
template <class Number>
std::string generalNumber(Number value) {
    const bool whole = std::isfinite(value) && value == std::floor(value) && std::fabs(value) < Number(1e15);
#if defined(__cpp_lib_to_chars)
    char buffer[64];
    const auto result =
        whole ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0)
              : std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
#else
    return whole ? portable::wholeDecimals(static_cast<double>(value)) : portable::shortestDecimals(value);
#endif
}

// Fixed point with no decimals, rounded: the balance and counters ("f0").
inline std::string fixedNoDecimals(float value) {
#if defined(__cpp_lib_to_chars)
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::round(value), std::chars_format::fixed, 0);
    return std::string(buffer, result.ptr);
#else
    return portable::wholeDecimals(static_cast<double>(std::round(value)));
#endif
}

// Reads the whole text as a number from min to max: no spaces, no leading '+', no hex, and
// nothing that is not finite; out is left as it was when the text is refused.
template <class Number>
bool readNumber(std::string_view text, Number min, Number max, Number& out) {
    Number value{};
#if !defined(__cpp_lib_to_chars)
    if constexpr (std::is_floating_point_v<Number>) {
        double read = 0;
        if (!portable::readDecimals(text, read)) return false;
        value = static_cast<Number>(read);
    } else
#endif
    {
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        if (ec != std::errc() || ptr != end) return false;
    }
    // NaN and the infinities fail the range test.
    if (!(value >= min && value <= max)) return false;
    out = value;
    return true;
}

}  // namespace platform
