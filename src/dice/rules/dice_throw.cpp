/*
 * Reads a dice description into a count and a die type, and draws the random push of a throw. The
 * description is put in lower case before it is split at its d, so "2D6" reads as "2d6".
 */
#include "dice/rules/dice_throw.h"

#include <cctype>
#include <charconv>

namespace dice {

std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

std::string lowerCase(std::string text) {
    // tolower is undefined for negative values other than EOF, so each character goes in as
    // unsigned.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<DiceRequest> parseDice(const std::string& dice) {
    const std::string d = lowerCase(dice);
    const std::size_t k = d.find('d');
    if (k == std::string::npos) return std::nullopt;
    if (k == 0) return DiceRequest{1, d};
    const std::vector<std::string> parts = splitAt(d, 'd');
    int count = 0;
    const std::string& first = parts[0];
    const auto [end, error] = std::from_chars(first.data(), first.data() + first.size(), count);
    // from_chars stops at the first non-digit without an error, so the end is checked too: "2xd6"
    // would otherwise count as 2.
    if (error != std::errc() || end != first.data() + first.size()) {
        platform::log::warning("Dice: the count in \"" + dice +
                               "\" is not a whole number; nothing is thrown");
        return std::nullopt;
    }
    if (count < 1) return std::nullopt;
    return DiceRequest{count, parts.size() >= 2 ? "d" + parts[1] : "d6"};
}

glm::vec3 throwForce(glm::vec3 s, platform::Random& random) {
    const float r1 = random.value01(), r2 = random.value01(), r3 = random.value01();
    const glm::vec3 target = s + glm::vec3(0.0f, 48.0f * r1 + 0.75f, -8.0f * r2 - 6.0f);
    // The factor is negative: for draws from 0 to 1 the push is 90 to 160 long and points away
    // from the target, as seen from the origin.
    return target / glm::length(target) * (-70.0f * r3 - 90.0f);
}

}  // namespace dice
