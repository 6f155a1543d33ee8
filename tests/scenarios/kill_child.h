#pragma once
// A game played in a child process up to a moment and killed there, as a phone's system may.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/log.h"
#include "scenarios/scenario.h"
#include "support/killed_child.h"

namespace scenario {

// Plays a game on dataDir in a child process up to a moment, where play returns what it saw; the
// child is killed there and its report comes back (nothing when the child sent none).
template <typename Report, typename Play>
std::optional<Report> reportThenKill(const std::string& dataDir, std::uint64_t seed, Play play) {
    return reportThenKilled<Report>([&] {
        platform::log::setEcho(false);
        auto engine = startGame(dataDir, seed);
        return play(*engine);
    });
}

}  // namespace scenario
