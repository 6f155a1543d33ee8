// zorvella-sim: plays the machine's spins through the game's own rules and prints a par sheet.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "asset_path.h"
#include "dice_sim.h"
#include "double_up_sim.h"
#include "dudur/machine/machine_name.h"
#include "handoff/bonus_games.h"
#include "lobby_machines.h"
#include "memory_sim.h"
#include "option_reader.h"
#include "platform/core/data_file.h"
#include "platform/core/log.h"
#include "profile/saved_keys.h"
#include "race_sim.h"
#include "random_speed.h"
#include "sessions.h"
#include "sim_core.h"
#include "wheel_sim.h"

namespace {

namespace fs = std::filesystem;
using namespace dudur;

// refuse and readOptions are both handed this text, so an option added to the table in parse has
// to be described here too. The literals join into one string, so each piece carries its own line
// break.
constexpr const char* kUsage =
    "usage: zorvella-sim [--machine NAME|FILE] [--mode faithful|outcome] [--spins N] [--seed S]\n"
    "                    [--threads T] [--lines L] [--bet-step B] [--boost none|double|triple]\n"
    "                    [--more-bonus] [--pick-visits N] [--profile] [--json]\n"
    "       zorvella-sim --game memory [--board FILE] [--visits N] [--seed S] [--strategy random|in-order] "
    "[--json]\n"
    "       zorvella-sim --game wheel [--setup FILE] [--visits N] [--seed S] [--turn free|paid] [--json]\n"
    "       zorvella-sim --game race [--races N] [--horse 0-5] [--fps F] [--seed S] [--threads T]\n"
    "                    [--race-file FILE] [--json]\n"
    "       zorvella-sim --game dice [--throws N] [--seed S] [--threads T] [--json]\n"
    "       zorvella-sim --game doubleup [--visits N] [--seed S] [--max-wins K] [--json]\n"
    "       zorvella-sim --sessions N [--spins-per-session K] [--seconds-per-spin S]\n"
    "                    [--dice-throws D] [--seed S] [--threads T] [--machine NAME|FILE [--lines L]]\n"
    "                    [--bet-step B] [--more-bonus] [--json]\n"
    "  NAME is a machine of the lobby; the sessions without --machine follow a new player through\n"
    "  the lobby's machines as the level opens them.\n";

// What parse makes of the arguments. The same options.seed, threads, lines, betStep and moreBonus
// serve both kinds of run: main copies them into the session options when sessions holds a value.
struct CommandLine {
    sim::Options options;
    std::string machine;                   // --machine: a lobby machine's name or a machine file
    // Zero is accepted by --pick-visits. The total work grows with the number of bet steps, since
    // pickBonusSheet plays this many visits at each one.
    std::uint64_t pickVisits = 1'000'000;  // at each bet
    bool json = false;
    bool profile = false;                         // where a spin's time goes, after the run
    std::optional<sim::SessionOptions> sessions;  // whole player sessions instead of the par sheet
    std::uint64_t diceThrows = 4000;              // the sessions' pool of real dice throws
};

// The pick bonus at every bet step, simulated through the game's rules and computed exactly.
struct PickBonusSheet {
    // exact.visitPay has one entry per bet step and decides how many steps are simulated.
    sim::ExactPickBonus exact;
    // Parallel to exact.visitPay: entry i of both belongs to kBetAmounts[i]. The printers index
    // the two together by the size of this one.
    std::vector<sim::VisitFigures> visits;  // per bet step
};

// Needs the machine with the options already applied, because simulateVisits receives a machine, a
// bet, a count and a seed but no options. main passes the result of effectiveMachine for that
// reason. line is the exact line result that exactPickBonus builds on.
PickBonusSheet pickBonusSheet(const MachineDefinition& machine, const CommandLine& cl,
                              const sim::Exact& line) {
    PickBonusSheet sheet{sim::exactPickBonus(machine, cl.options, line), {}};
    // Each step derives its own seed from --seed and the step number, so a step's visits do not
    // depend on how many visits the steps before it played.
    for (std::size_t step = 0; step < sheet.exact.visitPay.size(); ++step)
        sheet.visits.push_back(sim::simulateVisits(machine, kBetAmounts[step], cl.pickVisits,
                                                   sim::threadSeed(cl.options.seed, static_cast<int>(step))));
    return sheet;
}

// Fills a CommandLine from the arguments. The option table points at the fields of cl and at the
// local optionals, so nothing in them is settled until readOptions has run; the checks that
// combine several options therefore come after it.
CommandLine parse(int argc, char** argv) {
    using platform::choiceOption;
    using platform::wholeNumberOption;
    CommandLine cl;
    cl.options.spins = 10'000'000;
    // hardware_concurrency may return 0 when the count is unknown, and the max turns that into one
    // thread. --threads replaces the value, within 1 to 1024.
    cl.options.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Optionals, because a given value must be told apart from a missing one: the mere presence of
    // one of these options selects the sessions, even when its value equals the default.
    std::optional<std::uint64_t> sessions, spinsPerSession, secondsPerSpin, diceThrows;
    // The two numbers of a wholeNumberOption are the lowest and highest value it takes. --bet-step
    // is an index into kBetAmounts counted from 0, so it ends at kMaxBet - 1, and 0 is the first
    // bet amount rather than no bet.
    const std::vector<platform::CommandOption> table = {
        platform::switchOption("--json", cl.json),
        platform::switchOption("--profile", cl.profile),
        platform::switchOption("--more-bonus", cl.options.moreBonus),
        platform::textOption("--machine", cl.machine),
        choiceOption("--mode", cl.options.mode,
                     {{"faithful", sim::Mode::faithful}, {"outcome", sim::Mode::outcome}}),
        wholeNumberOption("--pick-visits", cl.pickVisits, 0ULL, 1'000'000'000ULL),
        wholeNumberOption("--spins", cl.options.spins, 1ULL, 1'000'000'000'000ULL),
        wholeNumberOption("--seed", cl.options.seed, 0ULL, UINT64_MAX),
        wholeNumberOption("--threads", cl.options.threads, 1ULL, 1024ULL),
        wholeNumberOption("--lines", cl.options.lines, 1ULL, 1000ULL),
        wholeNumberOption("--bet-step", cl.options.betStep, 0ULL, static_cast<std::uint64_t>(kMaxBet - 1)),
        wholeNumberOption("--sessions", sessions, 1ULL, 100'000'000ULL),
        wholeNumberOption("--spins-per-session", spinsPerSession, 1ULL, 10'000'000ULL),
        wholeNumberOption("--seconds-per-spin", secondsPerSpin, 1ULL, 3600ULL),
        wholeNumberOption("--dice-throws", diceThrows, 1ULL, 10'000'000ULL),
        choiceOption(
            "--boost", cl.options.boost,
            {{"none", sim::Boost::none}, {"double", sim::Boost::doubled}, {"triple", sim::Boost::tripled}}),
    };
    sim_files::readOptions(argc, argv, table, kUsage);
    // Any of the sessions' options asks for whole sessions instead of the par sheet.
    if (sessions || spinsPerSession || secondsPerSpin || diceThrows) {
        // emplace starts from the defaults of SessionOptions, and value_or then leaves each
        // default in place where its option was not given. With --dice-throws 500 alone, for
        // example, the session count, the spins and the seconds keep their defaults and just the
        // dice pool changes.
        sim::SessionOptions& asked = cl.sessions.emplace();
        asked.sessions = sessions.value_or(asked.sessions);
        asked.spinsPerSession = spinsPerSession.value_or(asked.spinsPerSession);
        if (secondsPerSpin) asked.secondsPerSpin = static_cast<double>(*secondsPerSpin);
        // The dice pool lives in CommandLine rather than in SessionOptions, because it is used
        // while the scene games are loaded, before the sessions are run.
        cl.diceThrows = diceThrows.value_or(cl.diceThrows);
    }
    // Checked after the block above, since any one of the four session options can have set
    // cl.sessions, not just --sessions itself.
    if (cl.profile && cl.sessions)
        sim_files::refuse("--profile: times the par sheet's spins, not --sessions", kUsage);
    return cl;
}

// Reads the lobby anew on each call and ends the program when that fails. The list it returns has
// at least one machine, which readLobbyMachines guarantees.
std::vector<sim::LobbyMachine> lobbyMachines(const char* argv0) {
    std::string error;
    auto lobby = sim::readLobbyMachines(
        [&](const std::string& relative) { return sim_files::findAsset(relative, argv0); }, error);
    // The dereference below relies on refuse not returning. The same holds for the other refuse
    // calls in this file that are followed by a use of the value they checked.
    if (!lobby) sim_files::refuse(error, kUsage);
    return *lobby;
}

// The file of --machine, else of the lobby's first machine.
std::string machineFile(const CommandLine& cl, const char* argv0) {
    // front() is valid because a lobby without machines has already been refused. The file name is
    // copied out before the temporary list goes away.
    if (cl.machine.empty()) return lobbyMachines(argv0).front().file;
    if (!isMachineName(cl.machine)) return cl.machine;  // a file: no need of the lobby
    std::string error;
    // The value is known to be shaped like a machine name here, so this either finds it in the
    // lobby or fails with the list of names. It is never taken for a file, so a machine file
    // called just "abc" has to be given as a path, such as "./abc".
    const auto file = sim::machineFileFor(cl.machine, lobbyMachines(argv0), error);
    if (!file) sim_files::refuse(error, kUsage);
    return *file;
}

// Loads a machine or ends the program with status 1. It prints nothing itself, so the log must
// still be echoing when it is called; main switches the echo off only after the route has been
// loaded.
MachineDefinition mustLoad(const std::string& file) {
    std::string error;
    auto machine = loadMachineFile(file, error);
    if (!machine) std::exit(1);  // loadMachineFile has logged why
    // Moves the definition out of the local result, which is not used again, instead of copying
    // it.
    return std::move(*machine);
}

// The machines the sessions play: --machine alone, else the lobby's in its order.
std::vector<sim::RouteMachine> sessionRoute(const CommandLine& cl, const char* argv0) {
    // The order matters: the entries become the route in the order they are pushed. Every machine
    // is loaded before the first session is played, so a bad machine file ends the program early.
    std::vector<sim::RouteMachine> route;
    if (!cl.machine.empty()) {
        const std::string file = machineFile(cl, argv0);
        // A machine given by name keeps that name; one given as a file is called by the file name
        // without folder and extension, so "data/lion.txt" becomes "lion". Its unlock level is set
        // to 0 whatever the lobby says about it, because a route of one machine has nothing to
        // unlock.
        route.push_back(
            {isMachineName(cl.machine) ? cl.machine : fs::path(file).stem().string(), mustLoad(file), 0});
        return route;
    }
    for (const sim::LobbyMachine& entry : lobbyMachines(argv0))
        route.push_back({entry.name, mustLoad(entry.file), entry.levelToUnlock});
    return route;
}

// The names stand in the order of the Frequency values, which must stay 0 to 3 in this order for
// the output to be right.
const char* frequencyName(Frequency f) {
    static constexpr const char* names[] = {"MostCommon", "Common", "LessCommon", "Rare"};
    // The mask keeps the index inside the four names: a value of 5 would give 5 & 3 = 1, the
    // second name, instead of a read past the array.
    return names[static_cast<int>(f) & 3];
}

// Gives back the words that --boost takes, so the printed value can be used again on the command
// line. Any value other than the two boosts reads as "none".
const char* boostName(sim::Boost b) {
    return b == sim::Boost::doubled ? "double" : b == sim::Boost::tripled ? "triple" : "none";
}

// The share of all played lines that a count makes up. A spin plays every chosen line, so 1,000
// spins on 20 lines are 20,000 lines, and a count of 500 gives 0.025. Without any lines the share
// is 0 rather than a division by zero.
double lineShare(const sim::Report& report, std::uint64_t count) {
    const double lines = static_cast<double>(report.tally.spins) * report.options.lines;
    return lines > 0 ? static_cast<double>(count) / lines : 0;
}

// Times are left in seconds and limit_share is a fraction, while printProfile shows the same times
// in nanoseconds.
platform::DataBuilder profileJson(const sim::SpinProfile& p) {
    return platform::DataBuilder::object()
        .set("spins_per_part", p.spinsPerPart)
        .set("rounds", sim::SpinProfile::kRounds)
        .set("draws_per_spin", p.drawsPerSpin)
        .set("random_source_seconds_per_spin", p.randomSource)
        .set("drawing_seconds_per_spin", p.drawing)
        .set("evaluation_seconds_per_spin", p.evaluation)
        .set("counting_seconds_per_spin", p.counting)
        .set("spin_seconds", p.spin())
        .set("limit_share", p.limitShare());
}

// Prints the timings as a block that closes the par sheet. Each part is also set against the whole
// spin, to show which one is worth speeding up.
void printProfile(const sim::SpinProfile& p) {
    std::printf(
        "\n  where a spin's time goes, on one thread (the fastest of %d rounds of %llu spins a part,\n"
        "  the parts in turn):\n",
        sim::SpinProfile::kRounds, static_cast<unsigned long long>(p.spinsPerPart));
    // Seconds become nanoseconds and a percentage of the spin: a part of 0.000000025 s in a spin
    // of 0.0000001 s prints as 25.00 ns and 25.0%. A spin time of 0 gives 0% instead of a division
    // by zero.
    const auto line = [&](const char* what, double seconds) {
        std::printf("  %-44s %8.2f ns %6.1f%% of the spin\n", what, 1e9 * seconds,
                    p.spin() > 0 ? 100 * seconds / p.spin() : 0);
    };
    line("drawing (the blank rolls and faces, as cells)", p.drawing);
    line("line evaluation", p.evaluation);
    line("counting (the tally, faces and bonus turns)", p.counting);
    line("the whole spin", p.spin());
    // The share is printed as a fraction here, so 0.40 means 40%. The label is built as a
    // temporary string, which lives until printf has returned, so its c_str() stays valid for the
    // call.
    std::printf("  %-44s %8.2f ns: the spin reaches %.2f of this limit\n",
                ("the random source alone, " + platform::generalNumber(p.drawsPerSpin) + " draws").c_str(),
                1e9 * p.randomSource, p.limitShare());
}

// The par sheet as data. Simulated figures stand at the top level and their computed counterparts
// under "exact". Shares and returns are plain fractions, where printSheet multiplies by 100: a
// return of 95% is 0.95 here. Readers of the output depend on the key names, so renaming one
// breaks them.
void printJson(const MachineDefinition& machine, const sim::Report& report, const sim::Exact& exact,
               const sim::ExactSpin& spin, const PickBonusSheet& pick, double rngRate,
               const std::optional<sim::SpinProfile>& profile) {
    using platform::DataBuilder;
    DataBuilder out = DataBuilder::object();
    const auto& t = report.tally;
    out.set("mode", report.options.mode == sim::Mode::faithful ? "faithful" : "outcome");
    out.set("seed", report.options.seed);
    out.set("spins", t.spins);
    out.set("lines", report.options.lines);
    out.set("bet_per_line", report.betPerLine);
    out.set("boost", boostName(report.options.boost));
    out.set("more_bonus", report.options.moreBonus);
    out.set("staked", report.staked());
    out.set("won", t.won);
    out.set("rtp", report.rtp());
    const auto ci = report.rtpCi95();
    out.set("rtp_ci95", DataBuilder::array().append(ci.first).append(ci.second));
    out.set("hit_frequency", report.share(t.hits));
    out.set("big_win_frequency", report.share(t.bigWins));
    out.set("return_sd", report.returnSd());
    out.set("screens_without_paying_symbol", report.share(t.screensWithoutPayingSymbol));
    out.set("bonus_trigger_frequency", report.share(t.bonusTriggers));
    out.set("long_spin_frequency", report.share(t.longSpins));
    // prizeCounts[i] counts the lines that paid prizeValues[i]. The two run in parallel, and the
    // prize itself becomes the key.
    DataBuilder prizes = DataBuilder::object();
    for (size_t i = 0; i < report.prizeValues.size(); ++i)
        prizes.set(platform::generalNumber(report.prizeValues[i]), t.prizeCounts[i]);
    out.set("line_prize_counts", prizes);
    DataBuilder symbols = DataBuilder::array();
    // Every spin shows kFacePositions faces, so this is the number of faces seen in the whole run,
    // and the symbol frequencies below are shares of it rather than of the spins.
    const double faces = static_cast<double>(t.spins) * kFacePositions;
    for (size_t i = 0; i < machine.symbols.size(); ++i)
        symbols.append(DataBuilder::object()
                           .set("index", i)
                           .set("name", machine.symbols[i].name)
                           .set("class", frequencyName(machine.symbols[i].frequency))
                           .set("frequency", faces > 0 ? static_cast<double>(t.symbolCounts[i]) / faces : 0));
    out.set("symbols", symbols);
    out.set("bonus_symbol", report.bonusSymbol);
    DataBuilder stripLengths = DataBuilder::array();
    for (const int length : report.stripLengths) stripLengths.append(length);
    out.set("strip_lengths", stripLengths);
    out.set("blank_stop_probability", report.blankStopProbability());
    // Keyed by the bet per line.
    DataBuilder visitPay = DataBuilder::object(), exactVisitPay = DataBuilder::object();
    // pickBonusSheet adds one simulated entry for each exact one, so a single index serves both
    // lists, and kBetAmounts as well.
    for (std::size_t step = 0; step < pick.visits.size(); ++step) {
        const std::string bet = platform::generalNumber(kBetAmounts[step]);
        visitPay.set(bet, pick.visits[step].meanPay);
        exactVisitPay.set(bet, pick.exact.visitPay[step]);
    }
    out.set("pick_bonus_expected_pay", visitPay);
    out.set("pick_bonus_visits_per_bet", pick.visits.empty() ? 0 : pick.visits.front().visits);
    out.set("bonus_offers", t.offers);
    out.set("pick_bonuses", t.pickBonuses);
    out.set("pick_bonus_won", t.pickWon);
    out.set("rtp_with_pick_bonus", report.rtpWithPickBonus());
    // The line return at every bet step in use, keyed by the bet per line: the 12000 rule pays
    // more at some bets.
    DataBuilder rtpByBet = DataBuilder::object();
    // The clamp gives at least one step and keeps the index inside the bet amounts, whatever
    // maxBet the machine file holds. With a maxBet of 3 the steps are 0, 1 and 2. Only the bet
    // step differs between the calls: lines, boost and the rest stay those of the run.
    for (int step = 0; step < std::clamp(machine.maxBet, 1, kMaxBet); ++step) {
        sim::Options atBet = report.options;
        atBet.betStep = step;
        rtpByBet.set(platform::generalNumber(kBetAmounts[static_cast<size_t>(step)]),
                     sim::exactLine(machine, atBet).rtp);
    }
    // pick_bonuses_per_spin divides the bonus turns by the length of the rotation, because the
    // pick bonus is one game of it. With 0.02 turns a spin and a rotation of five games, that
    // would be 0.004 pick bonuses a spin.
    out.set("exact", DataBuilder::object()
                         .set("rtp", exact.rtp)
                         .set("rtp_by_bet", rtpByBet)
                         .set("line_hit_probability", exact.lineHit)
                         .set("line_big_win_probability", exact.lineBigWin)
                         .set("bonus_trigger_probability", exact.bonusTrigger)
                         .set("long_spin_probability", exact.longSpin)
                         .set("blank_stop_probability", exact.blankStop)
                         .set("bonus_turns_per_spin", pick.exact.turnsPerSpin)
                         .set("pick_bonuses_per_spin", pick.exact.turnsPerSpin / handoff::rotationLength())
                         .set("pick_bonus_expected_pay", exactVisitPay)
                         .set("rtp_with_pick_bonus", pick.exact.rtpWithPickBonus)
                         .set("spin_hit_probability", spin.hit)
                         .set("spin_big_win_probability", spin.bigWin)
                         .set("return_sd", spin.returnSd)
                         .set("screen_without_paying_symbol_probability", spin.screenWithoutPayingSymbol));
    // From here on the figures are timings, which differ from run to run even with the same seed
    // and options; leave them out when two outputs are compared.
    out.set("seconds", report.seconds);
    out.set("spins_per_second", report.spinsPerSecond());
    out.set("threads", report.options.threads);
    out.set("rng_draws_per_second", rngRate);
    out.set("rng_draws_per_spin", report.drawsPerSpin);
    out.set("rng_limit_spins_per_second", report.limit(rngRate));
    out.set("rng_limit_share", report.limitShare(rngRate));
    // The key is missing without --profile, rather than present and empty.
    if (profile) out.set("profile", profileJson(*profile));
    std::puts(out.text(2).c_str());
}

// Turns a probability into odds rounded to a whole number: 0.004 gives 1 / 0.004 = 250, printed as
// "1 in 250". The test keeps 0 from being divided by; for a simulated share, "never" means that
// the event did not come up in this run.
std::string oneIn(double p) {
    return p > 0 ? "1 in " + platform::generalNumber(std::round(1.0 / p)) : "never";
}

// The par sheet as text, with the simulated and the exact value side by side so that a difference
// between the rules as played and as computed shows up. Both columns must describe the same
// options for that, which main sees to by computing from report->options.
void printSheet(const std::string& path, const MachineDefinition& machine, const sim::Report& report,
                const sim::Exact& exact, const sim::ExactSpin& spin, const PickBonusSheet& pick,
                double rngRate, const std::optional<sim::SpinProfile>& profile) {
    const auto& t = report.tally;
    const auto ci = report.rtpCi95();
    std::printf("Par sheet  %s\n", path.c_str());
    std::printf("  mode %s, %llu spins, seed %llu, %d thread(s)\n",
                report.options.mode == sim::Mode::faithful ? "faithful" : "outcome",
                static_cast<unsigned long long>(t.spins),
                static_cast<unsigned long long>(report.options.seed), report.options.threads);
    // bonusSymbol is an index into machine.symbols, so machine has to be the one the report was
    // made from.
    std::printf("  %d line(s) x bet %s per line, boost %s%s; strips %d / %d / %d; bonus symbol %d (%s)\n\n",
                report.options.lines, platform::generalNumber(report.betPerLine).c_str(),
                boostName(report.options.boost), report.options.moreBonus ? ", more bonus" : "",
                report.stripLengths[0], report.stripLengths[1], report.stripLengths[2], report.bonusSymbol,
                machine.symbols[static_cast<size_t>(report.bonusSymbol)].name.c_str());
    std::printf("  %-26s %12s   %s\n", "", "simulated", "exact");
    // The interval belongs to the simulated return. The exact value should fall inside it in about
    // 95 of 100 runs, so a single miss is no proof of a mistake, but repeated misses with other
    // seeds are a sign of one.
    std::printf("  %-26s %11.4f%%   %.4f%%   (95%% CI %.4f%% .. %.4f%%)\n", "line-win RTP",
                100 * report.rtp(), 100 * exact.rtp, 100 * ci.first, 100 * ci.second);
    std::printf("  %-26s %11.4f%%   %.4f%%   (a line: %.4f%%)\n", "a win (spins)", 100 * report.share(t.hits),
                100 * spin.hit, 100 * exact.lineHit);
    const std::string bigWin = "big win (> " + platform::generalNumber(kBigWinBets) + " x bet)";
    std::printf("  %-26s %12s   %s   (a line: %s)\n", bigWin.c_str(), oneIn(report.share(t.bigWins)).c_str(),
                oneIn(spin.bigWin).c_str(), oneIn(exact.lineBigWin).c_str());
    std::printf("  %-26s %12.4f   %.4f\n", "return's sd per coin", report.returnSd(), spin.returnSd);
    std::printf("  %-26s %11.4f%%   %.4f%%\n\n", "no paying symbol on screen",
                100 * report.share(t.screensWithoutPayingSymbol), 100 * spin.screenWithoutPayingSymbol);
    std::printf("  %-26s %12s   %s\n", "bonus trigger", oneIn(report.share(t.bonusTriggers)).c_str(),
                oneIn(exact.bonusTrigger).c_str());
    std::printf("  %-26s %12s   %s\n", "long spin", oneIn(report.share(t.longSpins)).c_str(),
                oneIn(exact.longSpin).c_str());
    std::printf("  %-26s %12.5f   %.5f\n", "blank stop probability", report.blankStopProbability(),
                exact.blankStop);
    // A bonus turn comes from an offer or from the bonus symbols, so the two counts are added
    // before they are set against the exact turns per spin.
    std::printf("  %-26s %12s   %s\n", "bonus turn (offer + symbols)",
                oneIn(report.share(t.offers + t.bonusTriggers)).c_str(),
                oneIn(pick.exact.turnsPerSpin).c_str());
    std::printf("  %-26s %12s   %s\n", "pick bonus", oneIn(report.share(t.pickBonuses)).c_str(),
                oneIn(pick.exact.turnsPerSpin / handoff::rotationLength()).c_str());
    std::printf("  %-26s %11.4f%%   %.4f%%\n\n", "RTP with the pick bonus", 100 * report.rtpWithPickBonus(),
                100 * pick.exact.rtpWithPickBonus);
    std::printf("  %-26s %12s   %s   (%llu visits a bet, 95%% CI)\n", "pick bonus visit pays", "simulated",
                "exact",
                static_cast<unsigned long long>(pick.visits.empty() ? 0 : pick.visits.front().visits));
    // The +/- figure is the simulation's own uncertainty at this bet, so the exact pay should
    // mostly lie within that distance of the simulated mean. More --pick-visits narrow it.
    for (std::size_t step = 0; step < pick.visits.size(); ++step) {
        const std::string bet = "  at bet " + platform::generalNumber(kBetAmounts[step]) + " per line";
        std::printf("  %-26s %12.3f   %.3f   (+/- %.3f)\n", bet.c_str(), pick.visits[step].meanPay,
                    pick.exact.visitPay[step], pick.visits[step].ci95);
    }
    std::printf("\n");

    std::printf("  %-5s %-12s %-11s %12s %12s\n", "index", "symbol", "class", "observed", "law");
    // The observed column divides by the faces shown, not by the spins, which makes it comparable
    // with symbolShare in the last column.
    const double faces = static_cast<double>(t.spins) * kFacePositions;
    for (size_t i = 0; i < machine.symbols.size(); ++i)
        std::printf("  %-5zu %-12s %-11s %11.4f%% %11.4f%%\n", i, machine.symbols[i].name.c_str(),
                    frequencyName(machine.symbols[i].frequency),
                    faces > 0 ? 100.0 * static_cast<double>(t.symbolCounts[i]) / faces : 0,
                    100 * exact.symbolShare[i]);

    std::printf("\n  %-10s %14s %14s %14s\n", "line prize", "lines", "observed", "exact");
    for (size_t i = 0; i < report.prizeValues.size(); ++i) {
        // Looks up the exact probability of this prize by its value, since exact.prizes need not
        // have the order of prizeValues. The comparison is for equality, so both sides must have
        // arrived at the identical number. A prize without a match keeps 0 and prints as 0% in the
        // exact column.
        double p = 0;
        for (const auto& [value, probability] : exact.prizes)
            if (value == report.prizeValues[i]) p = probability;
        std::printf("  %-10s %14llu %13.6f%% %13.6f%%\n",
                    platform::generalNumber(report.prizeValues[i]).c_str(),
                    static_cast<unsigned long long>(t.prizeCounts[i]),
                    100 * lineShare(report, t.prizeCounts[i]), 100 * p);
    }
    std::printf("\n  %.3f s, %.0f spins/s on %d thread(s); platform::Random %.0f draws/s on one thread\n",
                report.seconds, report.spinsPerSecond(), report.options.threads, rngRate);
    std::printf("  %.1f draws a spin: at most %.0f spins/s a thread, %.0f%% of it reached\n",
                report.drawsPerSpin, report.limit(rngRate), 100 * report.limitShare(rngRate));
    if (profile) printProfile(*profile);
}

}  // namespace

// A machine's spins to reach it: "-" where no session got there.
std::string spinsToReach(const sim::RouteTally& machine, double p) {
    // The list has entries only for sessions that reached the machine, so it can be empty for a
    // late one, and "-" is returned before a percentile is asked for. The percentiles describe
    // just the sessions that got there and have to be read together with the reached share.
    return machine.spinsToReach.empty() ? "-"
                                        : platform::generalNumber(static_cast<float>(
                                              std::round(sim::percentileOf(machine.spinsToReach, p))));
}

// Prints the sessions as JSON or as text from the same report. The JSON branch returns early, so a
// figure added to one form has to be added to the other by hand.
void printSessions(const sim::SessionReport& r, bool json) {
    const auto& o = r.options;
    const double sessions = static_cast<double>(o.sessions);
    // Coins as a share of everything staked in all sessions, or 0 when nothing was staked. Lines,
    // bonus games and gifts are all divided by this one stake, so their shares can be added: 0.70,
    // 0.15 and 0.05 make 0.90.
    const auto ofStake = [&](double coins) { return r.staked > 0 ? coins / r.staked : 0; };
    if (json) {
        using platform::DataBuilder;
        DataBuilder out = DataBuilder::object();
        out.set("sessions", o.sessions);
        out.set("spins_per_session", o.spinsPerSession);
        out.set("seed", o.seed);
        out.set("lines", o.lines);
        out.set("bet_per_line", r.betPerLine);
        out.set("start_balance", r.startBalance);
        out.set("seconds_per_spin", o.secondsPerSpin);
        out.set("dice_throws", r.diceThrows);
        out.set("ran_out_within_50", r.sessionShare(r.ranOutWithin50));
        out.set("ran_out_within_100", r.sessionShare(r.ranOutWithin100));
        out.set("ran_out_within_500", r.sessionShare(r.ranOutWithin500));
        out.set("ended_below_stake", r.sessionShare(r.endedBelowStake));
        out.set("balance_p10", r.percentile(0.1));
        out.set("balance_median", r.percentile(0.5));
        out.set("balance_p90", r.percentile(0.9));
        out.set("win_share", r.share(r.wins));
        out.set("big_win_share", r.share(r.bigWins));
        out.set("bonus_share", r.share(r.bonusTurns));
        out.set("screens_without_paying_symbol", r.share(r.screensWithoutPayingSymbol));
        out.set("gifts_per_session", static_cast<double>(r.gifts) / sessions);
        out.set("free_bonuses_per_session", static_cast<double>(r.freeBonuses) / sessions);
        out.set("return_lines", ofStake(r.lineWon));
        out.set("return_bonuses", ofStake(r.bonusWon));
        out.set("return_gifts", ofStake(r.giftWon));
        DataBuilder games = DataBuilder::object();
        // Games are numbered from 1 up to and including the rotation's length. The same number
        // selects the tally and the game's description, so the two always belong together.
        for (int g = 1; g <= handoff::rotationLength(); ++g) {
            const sim::GameTally& t = r.game(g);
            games.set(handoff::gameAt(g)->simulator.key, DataBuilder::object()
                                                             .set("visits", t.visits)
                                                             .set("visit_share", r.share(t.visits))
                                                             .set("mean_returned", t.meanReturned())
                                                             .set("mean_credited", t.meanCredited())
                                                             .set("return", ofStake(t.credited)));
        }
        out.set("games", games);
        DataBuilder route = DataBuilder::array();
        // spinsToReach has one entry for each session that got to the machine, so its size over
        // the number of sessions is the reached share: 250 entries in 1,000 sessions give 0.25.
        // return_lines is measured against the machine's own stake and is 0 where nothing was
        // staked on it.
        for (const sim::RouteTally& m : r.route) {
            DataBuilder machine = DataBuilder::object()
                                      .set("machine", m.name)
                                      .set("level_to_unlock", m.levelToUnlock)
                                      .set("lines", m.lines)
                                      .set("reached", r.sessionShare(m.spinsToReach.size()))
                                      .set("spins_to_reach_p10", sim::percentileOf(m.spinsToReach, 0.1))
                                      .set("spins_to_reach_median", sim::percentileOf(m.spinsToReach, 0.5))
                                      .set("spins_to_reach_p90", sim::percentileOf(m.spinsToReach, 0.9))
                                      .set("spins", m.spins)
                                      .set("return_lines", m.staked > 0 ? m.lineWon / m.staked : 0);
            // The key is left out where there is no exact figure; the text form prints "never" in
            // that case.
            if (m.exactSpinsToReach) machine.set("exact_spins_to_reach", *m.exactSpinsToReach);
            route.append(machine);
        }
        out.set("route", route);
        std::puts(out.text(2).c_str());
        return;
    }
    std::string names;
    for (const sim::RouteTally& m : r.route) names += (names.empty() ? "" : " > ") + m.name;
    std::printf("Sessions  %s\n", names.c_str());
    // --lines is shown just for a route of one machine. On a longer route the number differs by
    // machine, and the table at the end lists it for each.
    const std::string lines = r.route.size() == 1 ? std::to_string(o.lines) + " line(s)" : "every line";
    std::printf("  %llu sessions of %llu spin requests from %s coins, seed %llu; %s at bet %s per line%s\n",
                static_cast<unsigned long long>(o.sessions), static_cast<unsigned long long>(o.spinsPerSession),
                platform::generalNumber(r.startBalance).c_str(), static_cast<unsigned long long>(o.seed),
                lines.c_str(), platform::generalNumber(r.betPerLine).c_str(), o.moreBonus ? ", more bonus" : "");
    // The free bonus runs on time, so its period is converted to spins: a period of 3,600 s at 6 s
    // a spin would be 600 spins. llround gives the nearest whole spin for display.
    std::printf(
        "  a spin every %s s (a free bonus every %s spins); a dice visit draws one of %llu real throws\n\n",
        platform::generalNumber(static_cast<float>(o.secondsPerSpin)).c_str(),
        platform::generalNumber(
            static_cast<float>(std::llround(profile::UserData::kFreeBonusPeriod / o.secondsPerSpin)))
            .c_str(),
        static_cast<unsigned long long>(r.diceThrows));
    std::printf("  %-40s %7.2f%% / %.2f%% / %.2f%%\n", "ran out (needed the gift) within 50/100/500",
                100 * r.sessionShare(r.ranOutWithin50), 100 * r.sessionShare(r.ranOutWithin100),
                100 * r.sessionShare(r.ranOutWithin500));
    std::printf("  %-40s %7.2f%%\n", "ended unable to pay the stake (no gift)",
                100 * r.sessionShare(r.endedBelowStake));
    std::printf("  %-40s %.0f / %.0f / %.0f\n", "balance after the session: p10/median/p90",
                r.percentile(0.1), r.percentile(0.5), r.percentile(0.9));
    std::printf("  %-40s %7.2f%% of spins\n", "a win", 100 * r.share(r.wins));
    std::printf("  %-40s %s spins\n", "a big win", oneIn(r.share(r.bigWins)).c_str());
    std::printf("  %-40s %s spins\n", "a bonus game", oneIn(r.share(r.bonusTurns)).c_str());
    std::printf("  %-40s %7.2f%% of stops\n", "no paying symbol on the screen",
                100 * r.share(r.screensWithoutPayingSymbol));
    std::printf("  %-40s %.3f gifts, %.3f free bonuses\n", "a session takes",
                static_cast<double>(r.gifts) / sessions, static_cast<double>(r.freeBonuses) / sessions);
    std::printf("  %-40s lines %.2f%% + bonus games %.2f%% + gifts %.2f%% of the stake\n\n", "return",
                100 * ofStake(r.lineWon), 100 * ofStake(r.bonusWon), 100 * ofStake(r.giftWon));
    std::printf("  %-12s %18s %14s %14s %12s\n", "bonus game", "a visit", "returned", "credited",
                "of the stake");
    for (int g = 1; g <= handoff::rotationLength(); ++g) {
        const sim::GameTally& t = r.game(g);
        std::printf("  %-12s %18s %14.2f %14.2f %11.2f%%\n", handoff::gameAt(g)->simulator.label,
                    (oneIn(r.share(t.visits)) + " spins").c_str(), t.meanReturned(), t.meanCredited(),
                    100 * ofStake(t.credited));
    }
    std::printf("\n  %-14s %6s %6s %28s %10s %10s %12s\n", "machine", "level", "lines",
                "spins to reach: p10/median/p90", "exact", "reached", "line return");
    // The exact column is a computed figure to hold against the simulated percentiles, while the
    // line return is what the simulated spins on this machine gave back of their own stake.
    for (const sim::RouteTally& m : r.route) {
        const std::string spins =
            spinsToReach(m, 0.1) + " / " + spinsToReach(m, 0.5) + " / " + spinsToReach(m, 0.9);
        const std::string exact =
            m.exactSpinsToReach ? platform::generalNumber(static_cast<float>(*m.exactSpinsToReach)) : "never";
        std::printf("  %-14s %6d %6d %28s %10s %9.2f%% %11.2f%%\n", m.name.c_str(), m.levelToUnlock, m.lines,
                    spins.c_str(), exact.c_str(), 100 * r.sessionShare(m.spinsToReach.size()),
                    m.staked > 0 ? 100 * m.lineWon / m.staked : 0);
    }
}

int main(int argc, char** argv) {
    // --game is looked for before anything else, because each game reads the arguments with its
    // own options. Only without it do the arguments reach parse, whose table belongs to the par
    // sheet and the sessions.
    const std::string game = sim_files::gameOption(argc, argv);
    if (game == "memory") return memory::sim::run(argc, argv);
    if (game == "wheel")
        return wheel::sim::wheelMain(argc, argv, [&](const std::string& given) {
            return given.empty() ? sim_files::findAsset(wheel::sim::kSetupFile, argv[0]) : given;
        });
    if (game == "race") return race::sim::raceMain(argc, argv, ZORVELLA_SOURCE_ASSETS);
    if (game == "dice") return sim::runDiceSim(argc, argv);
    if (game == "doubleup") return cards::sim::doubleUpMain(argc, argv);
    // A name that matched none of the games above stops here, so a misspelled game is not answered
    // with a par sheet.
    if (!game.empty())
        sim_files::refuse("--game: expected memory, wheel, race, dice or doubleup, got \"" + game + "\"",
                          kUsage);
    const CommandLine cl = parse(argc, argv);
    std::string error;
    // The sessions form a run of their own and return from this block; the par sheet below is not
    // computed for them.
    if (cl.sessions) {
        const std::vector<sim::RouteMachine> route = sessionRoute(cl, argv[0]);
        // cl is const, so the options are copied and completed here with the settings both kinds
        // of run share. --spins, --mode, --boost and --pick-visits are not passed on and have no
        // effect on sessions.
        sim::SessionOptions options = *cl.sessions;
        options.seed = cl.options.seed;
        options.threads = cl.options.threads;
        options.lines = cl.options.lines;
        options.betStep = cl.options.betStep;
        options.moreBonus = cl.options.moreBonus;
        // As for --game dice: the dice scene's own lines (a sound it cannot load in a build without
        // the generated sounds) are no concern of a throw counted here.
        platform::log::setEcho(false);
        // The games are prepared once and then shared by all sessions, with the same seed and
        // threads as the sessions themselves. The dice throws are counted at this point, so a
        // large --dice-throws costs its time before the first session starts.
        const auto games = sim::loadSceneGames(
            [&](const std::string& relative) { return sim_files::findAsset(relative, argv[0]); },
            cl.diceThrows, options.seed, options.threads, error);
        // Reported without the usage text, unlike the refusals around it.
        if (!games) {
            std::fprintf(stderr, "zorvella-sim: %s\n", error.c_str());
            return 1;
        }
        // Sessions start with the coins that a player's first run is given, so a change of that
        // value in the saved keys changes these results as well.
        const float start = static_cast<float>(*profile::key::coins.firstRun);
        const auto report = sim::runSessions(route, *games, options, start, error);
        if (!report) sim_files::refuse(error, kUsage);
        printSessions(*report, cl.json);
        return 0;
    }

    const std::string path = machineFile(cl, argv[0]);
    const MachineDefinition machine = mustLoad(path);
    // Everything the sheet compares or times hangs on this run: the exact figures take their
    // options from its report, and the speed test takes its length. It therefore has to come
    // first.
    const auto report = sim::run(machine, cl.options, error);
    if (!report) sim_files::refuse(error, kUsage);
    const sim::Exact exact = sim::exactLine(machine, report->options);
    const sim::ExactSpin spin = sim::exactSpin(machine, report->options);
    // A slice of the run's own length, so that a short run is not dominated by it.
    const double rngRate = sim_files::rngDrawsPerSecond(std::min(0.2, report->seconds / 20));
    // The options are applied to the machine here because the simulated visits see nothing but the
    // machine. The unchanged machine still goes to the printers, for its symbols and bets.
    const PickBonusSheet pick = pickBonusSheet(sim::effectiveMachine(machine, cl.options), cl, exact);
    std::optional<sim::SpinProfile> profile;
    // Extra spins are played for the profile after the run, so its cost does not enter the seconds
    // and spins per second in the report.
    if (cl.profile) profile = sim::profileSpins(machine, cl.options, error);  // options run has taken
    if (cl.json)
        printJson(machine, *report, exact, spin, pick, rngRate, profile);
    else
        printSheet(path, machine, *report, exact, spin, pick, rngRate, profile);
    return 0;
}
