/*
 * Decides whether a text is an http or https address with a host, and percent-encodes text that
 * goes into one. The two are separate steps: isWebAddress judges a whole address, while
 * escapeUrlPart takes a single piece, since it would also encode the "/" and ":" of a full one.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "platform/net/http.h"

namespace platform {

bool isWebAddress(std::string_view url) {
    static constexpr std::array<std::string_view, 2> kSchemes = {"http://", "https://"};
    const auto startsWith = [url](std::string_view scheme) {
        return url.size() > scheme.size() &&
               std::equal(scheme.begin(), scheme.end(), url.begin(),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    // Spaces and control characters have no place in an address (and would break a log line).
    if (std::any_of(url.begin(), url.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; }))
        return false;
    const auto scheme = std::find_if(kSchemes.begin(), kSchemes.end(), startsWith);
    if (scheme == kSchemes.end()) return false;
    // The host is what comes before the first "/", "?" or "#"; it must not be empty.
    const std::string_view rest = url.substr(scheme->size());
    return !rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#';
}

std::string escapeUrlPart(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Unsigned, so bytes from 0x80 up give table indexes 0 to 15, not negative ones. A space,
        // 0x20, becomes "%20".
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(c);
            continue;
        }
        out.push_back('%');
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0xf]);
    }
    return out;
}

}  // namespace platform
