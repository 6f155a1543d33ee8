#pragma once
// zorvella-sim --game wheel: visits of the wheel of fortune played through the wheel's own rules
// (wheel/wheel_rules.h), beside the law its configuration gives exactly.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "wheel/rules/spin_wheel_setup.h"

namespace wheel::sim {

// The authored configuration, under the assets folder.
inline constexpr const char* kSetupFile = "wheel/FortuneWheelSetup.json";

// One visit is one turn of the kind the scene offers first: paid unless only free turns are on.
struct WheelSheet {
    std::uint64_t visits = 0;
    bool paid = false;
    std::map<int, std::uint64_t> counts;  // what the slot machine credits -> visits
    double mean = 0;
    double ci95 = 0;  // half-width of the mean's 95 % interval
};

// Whether a visit's turn is paid: the scene offers the paid turn first unless only free turns are on.
bool paidTurnFirst(const SpinWheelSetup& setup);

WheelSheet simulateWheel(const SpinWheelSetup& setup, std::uint64_t visits, std::uint64_t seed, bool paid);

// The command line after "--game wheel"; locate turns a --setup argument (empty: none) into the
// configuration's path.
int wheelMain(int argc, char** argv, const std::function<std::string(const std::string&)>& locate);

}  // namespace wheel::sim
