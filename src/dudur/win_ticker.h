#pragma once
// The ticker over the marquee: it names each paying line in turn, with its number box, the symbols
// that paid, the words for them and the amount, until the next spin. It changes nothing a spin pays.
#include <array>

#include "dudur/machine/machine.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace dudur {

class VegasDudur;

class WinTicker {
public:
    static constexpr float kTickerSeconds = 1.6f;

    struct Scene {
        platform::NodeRef plate;
        platform::NodeRef frame, badge;  // take the line's colour
        platform::NodeRef number, amount, words;
        std::array<platform::NodeRef, kNumReels> symbols;
        platform::NodeRef lineBoxGlow;  // behind the number box of the line the ticker names
    };

    explicit WinTicker(VegasDudur& machine) : machine_(machine) {}
    void attach(const Scene& scene) { scene_ = scene; }

    // Names the paying lines of the standing outcome, paid with this bet and these multipliers.
    void start(const PayContext& context);
    void stop();
    // The line it names; -1 while it is off.
    int line() const { return line_; }

private:
    platform::Routine TickWins();
    void showLine(int index);

    VegasDudur& machine_;
    Scene scene_;
    PayContext context_;
    int line_ = -1;
    platform::RoutineHandle routine_;
};

}  // namespace dudur
