/*
 * Plays a chosen number of wheel visits through the wheel's own rules and prints how often each
 * credit came up beside its exact probability. The command line names a setup, which is read and
 * parsed before anything is drawn; the simulation fills a sheet from one seeded generator, and the
 * report sets that sheet against the law computed from the same setup. The sheet carries its paid
 * flag along, so the observed and exact columns always describe the same kind of turn.
 */
#include "wheel_sim.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "option_reader.h"
#include "platform/core/data_file.h"
#include "platform/core/format.h"
#include "platform/core/random.h"
#include "platform/core/text_file.h"
#include "wheel/rules/wheel_rules.h"

namespace wheel::sim {
namespace {

constexpr const char* kUsage =
    "usage: zorvella-sim --game wheel [--setup FILE] [--visits N] [--seed S] [--turn free|paid] [--json]\n";

// The rows come from the exact law, so a credit that was never drawn still gets a row, with an
// observed share of 0.
void print(const std::string& path, const SpinWheelSetup& setup, const WheelSheet& sheet, bool json) {
    const std::map<int, double> law = exactLaw(setup, sheet.paid);
    const double exact = exactMean(setup, sheet.paid);
    const auto share = [&](int credit) {
        const auto found = sheet.counts.find(credit);
        const std::uint64_t count = found == sheet.counts.end() ? 0 : found->second;
        // With no visits the share is 0 instead of 0 / 0, which would print as NaN.
        return sheet.visits > 0 ? static_cast<double>(count) / static_cast<double>(sheet.visits) : 0.0;
    };
    if (json) {
        using platform::DataBuilder;
        DataBuilder prizes = DataBuilder::array();
        for (const auto& [credit, probability] : law)
            prizes.append(DataBuilder::object()
                              .set("credit", credit)
                              .set("observed", share(credit))
                              .set("exact", probability));
        DataBuilder out = DataBuilder::object();
        out.set("game", "wheel").set("turn", sheet.paid ? "paid" : "free").set("visits", sheet.visits);
        out.set("prizes", prizes)
            .set("mean", sheet.mean)
            .set("mean_ci95", sheet.ci95)
            .set("exact_mean", exact);
        std::puts(out.text(2).c_str());
        return;
    }
    std::printf("Wheel of fortune  %s\n", path.c_str());
    std::printf("  %llu visits, one %s turn each (price %d scene coins)\n\n",
                static_cast<unsigned long long>(sheet.visits), sheet.paid ? "paid" : "free",
                setup.spinTurnCost);
    std::printf("  %-18s %12s %12s\n", "credited to player", "observed", "exact");
    for (const auto& [credit, probability] : law)
        std::printf("  %18d %11.4f%% %11.4f%%\n", credit, 100 * share(credit), 100 * probability);
    std::printf("\n  mean per visit      %10.3f   exact %.3f   (+/- %.3f, 95%%)\n", sheet.mean, exact,
                sheet.ci95);
}

}  // namespace

bool paidTurnFirst(const SpinWheelSetup& setup) {
    return turnTypeOf(setup.freeTurn, setup.paidTurn) != TurnType::FreeOnly;
}

// Only running sums are kept, so memory grows with the number of distinct credits and not with the
// visits. Credits of 10 and 30 give sum 40 and squares 1000: mean 20, variance (1000 - 2 * 400) /
// 1 = 200, ci95 1.96 * sqrt(200 / 2) = 19.6.
WheelSheet simulateWheel(const SpinWheelSetup& setup, std::uint64_t visits, std::uint64_t seed, bool paid) {
    WheelSheet sheet;
    sheet.visits = visits;
    sheet.paid = paid;
    platform::Random random(seed);
    double sum = 0, squares = 0;
    for (std::uint64_t i = 0; i < visits; ++i) {
        const SpinDraw draw = drawSpin(random);
        const int credit = turnCredit(setup, draw.slice, paid);
        ++sheet.counts[credit];
        sum += credit;
        // The cast comes before the multiplication because an int product could overflow: 50,000
        // squared is already past 32 bits.
        squares += static_cast<double>(credit) * credit;
    }
    if (visits == 0) return sheet;
    const auto n = static_cast<double>(visits);
    sheet.mean = sum / n;
    const double variance = visits > 1 ? (squares - n * sheet.mean * sheet.mean) / (n - 1) : 0;
    // Rounding can push the variance of equal credits slightly below zero; the clamp keeps the
    // square root from returning NaN.
    sheet.ci95 = 1.96 * std::sqrt(std::max(variance, 0.0) / n);
    return sheet;
}

int wheelMain(int argc, char** argv, const std::function<std::string(const std::string&)>& locate) {
    std::string given;
    std::uint64_t visits = 1'000'000, seed = 1;
    std::optional<bool> paidTurn;  // without it, the turn the wheel offers first
    bool json = false;
    sim_files::readOptions(argc, argv,
                           {
                               sim_files::playsOnly("wheel"),
                               platform::textOption("--setup", given),
                               platform::wholeNumberOption("--visits", visits, 0ULL, 1'000'000'000'000ULL),
                               platform::wholeNumberOption("--seed", seed, 0ULL, UINT64_MAX),
                               platform::choiceOption("--turn", paidTurn, {{"free", false}, {"paid", true}}),
                               platform::switchOption("--json", json),
                           },
                           kUsage);
    const std::string path = locate(given);
    std::string text, error;
    std::optional<SpinWheelSetup> setup;
    // Reading and parsing report through the same error string, and a failure in either leaves
    // setup empty, so one check below covers both.
    if (platform::readTextFile(path, text, error)) setup = parseSpinWheelSetup(text, path, error);
    if (!setup) {
        std::fprintf(stderr, "zorvella-sim: %s\n", error.c_str());
        return 1;
    }
    // The default is computed even when --turn was given, so setup must already be known to hold a
    // value here.
    const bool paid = paidTurn.value_or(paidTurnFirst(*setup));
    print(path, *setup, simulateWheel(*setup, visits, seed, paid), json);
    return 0;
}

}  // namespace wheel::sim
