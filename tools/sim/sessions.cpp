#include "sessions.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <thread>

#include "dice_sim.h"
#include "dudur/machine/bonus_rotation.h"
#include "dudur/machine/economy.h"
#include "handoff/bonus_games.h"
#include "handoff/handoff.h"
#include "memory_sim.h"
#include "platform/core/text_file.h"
#include "profile/user_data.h"
#include "race/rules/race_data.h"
#include "race_sim.h"
#include "wheel/rules/wheel_rules.h"
#include "wheel_sim.h"

namespace dudur::sim {
namespace {

// The streams of a session: its spins, and its bonus boards (as the spin runs keep them apart).
constexpr std::uint64_t kSessionStream = 0x73657373696f6e73ULL;
constexpr std::uint64_t kPickStream = 0x7069636b626f6e75ULL;
constexpr std::uint64_t kSceneGameStream = 0x7363656e6567616dULL;
constexpr std::uint64_t kDiceStream = 0x64696365706f6f6cULL;
constexpr double kFreeBonusSeconds = profile::UserData::kFreeBonusPeriod;

// What a visit of a game of its own scene hands back to the machine, through the game's rules.
struct VisitScratch {
    std::vector<int> cards, turned;  // the memory game's
};
using SceneVisit = float (*)(const SceneGames&, platform::Random&, VisitScratch&);

// The simulator's entries of the games of their own scenes, by the keys their rows give.
struct SimulatorVisit {
    const char* key;
    SceneVisit play;
};
constexpr SimulatorVisit kSceneVisits[] = {
    {"wheel",
     [](const SceneGames& g, platform::Random& random, VisitScratch&) {
         return static_cast<float>(wheel::turnCredit(g.wheel, wheel::drawSpin(random).slice, g.wheelPaid));
     }},
    {"memory",
     [](const SceneGames& g, platform::Random& random, VisitScratch& scratch) {
         return static_cast<float>(memory::sim::playVisit(g.memory, memory::sim::Strategy::random, random,
                                                          scratch.cards, scratch.turned)
                                       .prize);
     }},
    {"dice",
     [](const SceneGames& g, platform::Random& random, VisitScratch&) {
         return static_cast<float>(g.diceScores[static_cast<std::size_t>(
             random.rangeInt(0, static_cast<int>(g.diceScores.size()) - 1))]);
     }},
    {"race",
     [](const SceneGames& g, platform::Random& random, VisitScratch&) {
         return race::sim::visitPrize(race::runRace(g.race, random.rangeInt(0, race::kHorses - 1), random));
     }},
};

// How each place of the rotation is played: a scene game's entry, or none for the pick bonus on
// the machine's own board. False, with the error, for a game the simulator has no entry for.
bool sceneVisitsOfTheRotation(std::vector<SceneVisit>& visits, std::string& error) {
    for (int place = 1; place <= handoff::rotationLength(); ++place) {
        const handoff::BonusGame& game = *handoff::gameAt(place);
        if (game.credited == handoff::Credited::onItsBoard) {
            visits.push_back(nullptr);
            continue;
        }
        const auto entry = std::ranges::find_if(kSceneVisits, [&](const SimulatorVisit& visit) {
            return game.simulator.key != nullptr && std::string_view(visit.key) == game.simulator.key;
        });
        if (entry == std::end(kSceneVisits)) {
            error = std::string("the simulator has no entry for ") + game.name;
            return false;
        }
        visits.push_back(entry->play);
    }
    return true;
}

struct Shared {
    const MachineDefinition& machine;
    const SceneGames& games;
    const SessionOptions& options;
    const SymbolDrawer& drawer;
    const LineTable& table;
    ActiveLines lines;
    std::vector<SceneVisit> visits;  // by the rotation's place
    float startBalance = 0;
    float betPerLine = 1;
    std::uint64_t spinsPerFreeBonus = 0;
};

void playSession(const Shared& s, std::uint64_t session, SessionReport& out) {
    const std::uint64_t seed =
        threadSeed(s.options.seed ^ kSessionStream, static_cast<int>(session % 0x7fffffff)) + session;
    OutcomeSpinner spinner(s.drawer, seed);
    platform::Random pickRandom(seed ^ kPickStream);
    // The games of their own scenes draw apart from the spins and the pick boards.
    platform::Random sceneRandom(seed ^ kSceneGameStream);
    VisitScratch scratch;
    std::vector<float> arrangement = s.machine.pickBonusFactors;
    std::vector<std::uint64_t> lineCounts(s.lines.size() * s.table.prizeValues().size());
    const float stake = static_cast<float>(s.lines.size()) * s.betPerLine;
    float coins = s.startBalance;
    int game = kFreshInstallBonusGame;
    int attempts = 0;
    bool ranOut = false;

    auto bonusTurn = [&] {
        ++out.bonusTurns;
        game = nextBonusGame(game);
        const std::size_t place = static_cast<std::size_t>(game - 1);
        GameTally& tally = out.games[place];
        ++tally.visits;
        float credit = 0;
        if (const SceneVisit play = s.visits[place]) {
            const float returned = play(s.games, sceneRandom, scratch);
            credit = handoff::creditFor(returned, handoff::gameAt(game)->mayDebit, coins).amount;
            tally.returned += returned;
        } else {
            credit = pickBonusVisit(arrangement, kPicksPerBonus, s.betPerLine, pickRandom);
            tally.returned += credit;
        }
        tally.credited += credit;
        coins += credit;
        out.bonusWon += credit;
    };

    LineTable::Spin spin;
    for (std::uint64_t n = 1; n <= s.options.spinsPerSession; ++n) {
        // The free bonus, due every three hours of play at the stated pace.
        if (s.spinsPerFreeBonus > 0 && n % s.spinsPerFreeBonus == 0) {
            ++out.freeBonuses;
            bonusTurn();
        }
        ++attempts;
        if (coins < kOutOfMoneyBelow) {
            if (!ranOut) {
                ranOut = true;
                out.ranOutWithin50 += n <= 50 ? 1 : 0;
                out.ranOutWithin100 += n <= 100 ? 1 : 0;
                out.ranOutWithin500 += n <= 500 ? 1 : 0;
            }
            ++out.gifts;
            coins += kGiftCoins;
            out.giftWon += kGiftCoins;
        }
        if (coins < stake) continue;  // refused; the player asks again
        coins -= stake;
        out.staked += stake;
        ++out.spins;
        bool paying = false;
        spinner.spin(s.table, spin, [&](size_t, int symbol) { paying |= isPayingSymbol(s.machine, symbol); });
        std::fill(lineCounts.begin(), lineCounts.end(), 0);
        const PayoutSummary summary = s.table.pay(spin, s.lines, lineCounts.data());
        coins += summary.total;
        out.lineWon += summary.total;
        out.wins += summary.total > 0 ? 1 : 0;
        out.bigWins += isBigWin(summary.total, s.betPerLine) ? 1 : 0;
        out.screensWithoutPayingSymbol += paying ? 0 : 1;
        // As the stop runs them: the triggered game first, then the offer.
        if (summary.tempBonusState > 0) bonusTurn();
        if (attempts >= kSpinsPerBonusOffer && someLineLost(s.machine, s.table, spin, s.lines)) {
            attempts = 0;
            bonusTurn();
        }
    }
    out.endedBelowStake += coins < stake ? 1 : 0;
    out.finalBalances.push_back(coins);
}

void add(SessionReport& into, const SessionReport& part) {
    into.spins += part.spins;
    into.wins += part.wins;
    into.bigWins += part.bigWins;
    into.bonusTurns += part.bonusTurns;
    for (std::size_t g = 0; g < into.games.size(); ++g) {
        into.games[g].visits += part.games[g].visits;
        into.games[g].returned += part.games[g].returned;
        into.games[g].credited += part.games[g].credited;
    }
    into.freeBonuses += part.freeBonuses;
    into.gifts += part.gifts;
    into.screensWithoutPayingSymbol += part.screensWithoutPayingSymbol;
    into.lineWon += part.lineWon;
    into.bonusWon += part.bonusWon;
    into.giftWon += part.giftWon;
    into.staked += part.staked;
    into.ranOutWithin50 += part.ranOutWithin50;
    into.ranOutWithin100 += part.ranOutWithin100;
    into.ranOutWithin500 += part.ranOutWithin500;
    into.endedBelowStake += part.endedBelowStake;
    into.finalBalances.insert(into.finalBalances.end(), part.finalBalances.begin(), part.finalBalances.end());
}

}  // namespace

bool isPayingSymbol(const MachineDefinition& machine, int symbol) {
    // By role: the symbol table's first entries are the cherry, three bars, two sevens and two wilds.
    return symbol >= 0 && symbol <= 7 && static_cast<std::size_t>(symbol) < machine.symbols.size();
}

double SessionReport::percentile(double p) const {
    if (finalBalances.empty()) return 0;
    const double at = std::clamp(p, 0.0, 1.0) * static_cast<double>(finalBalances.size() - 1);
    const auto low = static_cast<std::size_t>(std::floor(at));
    const std::size_t high = std::min(low + 1, finalBalances.size() - 1);
    return finalBalances[low] + (finalBalances[high] - finalBalances[low]) * (at - static_cast<double>(low));
}

std::optional<SceneGames> loadSceneGames(const std::function<std::string(const std::string&)>& locate,
                                         std::uint64_t diceThrows, std::uint64_t seed, int threads,
                                         std::string& error) {
    SceneGames games;
    const std::string wheelPath = locate(wheel::sim::kSetupFile);
    std::string text;
    std::optional<wheel::SpinWheelSetup> wheelSetup;
    if (platform::readTextFile(wheelPath, text, error))
        wheelSetup = wheel::parseSpinWheelSetup(text, wheelPath, error);
    if (!wheelSetup) return std::nullopt;
    games.wheel = *wheelSetup;
    games.wheelPaid = wheel::sim::paidTurnFirst(games.wheel);
    auto board = memory::loadBoard(locate(memory::kBoardFile), error);
    if (!board) return std::nullopt;
    games.memory = std::move(*board);
    const auto raceData = race::loadRaceData(locate(race::kDataFile), error);
    if (!raceData) return std::nullopt;
    games.race = raceData->setup();
    for (const auto& [score, throws] : simulateDice(diceThrows, seed ^ kDiceStream, threads).scores)
        games.diceScores.insert(games.diceScores.end(), throws, score);
    return games;
}

std::optional<SessionReport> runSessions(const MachineDefinition& machine, const SceneGames& games,
                                         const SessionOptions& options, float startBalance,
                                         std::string& error) {
    Options spinOptions;
    spinOptions.lines = options.lines;
    spinOptions.betStep = options.betStep;
    spinOptions.moreBonus = options.moreBonus;
    const int lines = options.lines == 0 ? static_cast<int>(machine.paylines.size()) : options.lines;
    if (lines < 1 || lines > static_cast<int>(machine.paylines.size())) {
        error = "--lines: expected 1 to " + std::to_string(machine.paylines.size());
        return std::nullopt;
    }
    if (machine.symbols.size() > LineTable::kMaxSymbols) {
        error = "the machine has more symbols than the simulator's table holds";
        return std::nullopt;
    }
    if (!(options.secondsPerSpin > 0)) {
        error = "--seconds-per-spin: expected a positive number of seconds";
        return std::nullopt;
    }
    if (games.diceScores.empty()) {
        error = "the dice pool holds no throws";
        return std::nullopt;
    }
    const MachineDefinition effective = effectiveMachine(machine, spinOptions);
    const PayContext context = payContext(effective, spinOptions);
    const std::vector<Frequency> law = frequencies(effective);
    const SymbolDrawer drawer(law);
    const LineTable table(effective, context);
    SessionReport report;
    report.options = options;
    report.options.lines = lines;
    report.startBalance = startBalance;
    report.diceThrows = games.diceScores.size();
    report.betPerLine = context.betPerLine;
    const SessionOptions& resolved = report.options;
    Shared job{effective,
               games,
               resolved,
               drawer,
               table,
               ActiveLines(effective, lines),
               {},
               startBalance,
               context.betPerLine,
               static_cast<std::uint64_t>(std::llround(kFreeBonusSeconds / options.secondsPerSpin))};
    if (!sceneVisitsOfTheRotation(job.visits, error)) return std::nullopt;

    const int threads = std::max(1, options.threads);
    std::vector<SessionReport> parts(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (std::uint64_t n = static_cast<std::uint64_t>(t); n < resolved.sessions;
                 n += static_cast<std::uint64_t>(threads))
                playSession(job, n, parts[static_cast<std::size_t>(t)]);
        });
    for (auto& w : workers) w.join();
    for (const SessionReport& part : parts) add(report, part);
    std::sort(report.finalBalances.begin(), report.finalBalances.end());
    return report;
}

}  // namespace dudur::sim
