/*
 * Shuffles the chests' prizes, converts their factors to coins and works out average pay.
 * chestValues supplies the coin amounts that owedByBoard settles for an unfinished board, while
 * expectedVisitPay starts from the factors and applies the bet itself.
 */
#include "dudur/machine/pick_bonus.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace dudur {

void RandomArrangement(std::span<float> values, platform::Random& random) {
    // The test precedes the decrement, so zero or one value ends the loop without a draw; three
    // values give n = 2, then 1.
    for (std::size_t n = values.size(); n-- > 1;) {
        const auto j = static_cast<std::size_t>(random.rangeInt(0, static_cast<int>(n) - 1));
        std::swap(values[n], values[j]);
    }
}

std::vector<float> chestValues(std::span<const float> factors, float betPerLine) {
    std::vector<float> values;
    values.reserve(factors.size());
    for (const float factor : factors) values.push_back(factor * betPerLine);
    return values;
}

float owedByBoard(float picked, int picksLeft, std::span<const float> closedValues) {
    if (picksLeft <= 0 || closedValues.empty()) return picked;
    const double closed = std::accumulate(closedValues.begin(), closedValues.end(), 0.0);
    // Picks beyond the closed chests earn nothing. With 10 picked, two picks left and 5, 10, 10
    // closed, 16.67 rounds up to 17 and 27 is owed.
    const int stillPickable = std::min(picksLeft, static_cast<int>(closedValues.size()));
    // Rounded up to a whole coin: the player never gets less than the average.
    return picked +
           static_cast<float>(std::ceil(closed / static_cast<double>(closedValues.size()) * stillPickable));
}

double expectedVisitPay(std::span<const float> factors, int picks, float betPerLine) {
    if (factors.empty()) return 0;
    const double sum = std::accumulate(factors.begin(), factors.end(), 0.0);
    const int picked = std::clamp(picks, 0, static_cast<int>(factors.size()));
    return sum / static_cast<double>(factors.size()) * picked * betPerLine;
}

}  // namespace dudur
