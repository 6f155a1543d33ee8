/*
 * Plays whole player sessions along a route of machines and merges them into one report.
 * loadSceneGames prepares the data the scene games need. runSessions then checks the route and
 * options, builds a Seat for each machine and turns the bonus rotation into function pointers
 * before it starts a thread. The workers share that job read-only. Each calls playSession for its
 * own session numbers and writes to a partial report of its own. Once they have joined, add folds
 * the parts together in thread order, and the sample lists are sorted last because percentileOf
 * needs sorted input.
 */
#include "sessions.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <thread>

#include "dice_sim.h"
#include "dudur/machine/bonus_rotation.h"
#include "dudur/machine/economy.h"
#include "handoff/bonus_games.h"
#include "handoff/handoff.h"
#include "memory_sim.h"
#include "platform/core/text_file.h"
#include "profile/saved_keys.h"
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
// Mixed into the caller's seed once, when loadSceneGames throws the dice pool. Every session then
// draws from that one pool.
constexpr std::uint64_t kDiceStream = 0x64696365706f6f6cULL;
constexpr double kFreeBonusSeconds = profile::UserData::kFreeBonusPeriod;

// What a visit of a game of its own scene hands back to the machine, through the game's rules.
struct VisitScratch {
    // One object lives through a whole session in playSession, so no two threads work on the same
    // vectors.
    std::vector<int> cards, turned;  // the memory game's
};
using SceneVisit = float (*)(const SceneGames&, platform::Random&, VisitScratch&);

// The simulator's entries of the games of their own scenes, by the keys their rows give.
struct SimulatorVisit {
    const char* key;
    SceneVisit play;
};
// The lambdas capture nothing, which is what lets them convert to the plain function pointer of
// SceneVisit.
constexpr SimulatorVisit kSceneVisits[] = {
    {"wheel",
     [](const SceneGames& g, platform::Random& random, VisitScratch&) {
         // The amount is passed on as the rules give it. The player's balance comes into play
         // later, when bonusTurn hands it to creditFor.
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
         // rangeInt includes both ends, hence the size minus 1. The pool must not be empty, which
         // runSessions checks before any session starts.
         return static_cast<float>(g.diceScores[static_cast<std::size_t>(
             random.rangeInt(0, static_cast<int>(g.diceScores.size()) - 1))]);
     }},
    {"race",
     [](const SceneGames& g, platform::Random& random, VisitScratch&) {
         // The horse, 0 to kHorses - 1, is drawn before the race runs, and both use the same
         // random stream.
         return race::sim::visitPrize(race::runRace(g.race, random.rangeInt(0, race::kHorses - 1), random));
     }},
};

// How each place of the rotation is played: a scene game's entry, or none for the pick bonus on
// the machine's own board. False, with the error, for a game the simulator has no entry for.
bool sceneVisitsOfTheRotation(std::vector<SceneVisit>& visits, std::string& error) {
    // Places count from 1 but the vector from 0, so place 1 lands in visits[0]. bonusTurn
    // subtracts 1 to match.
    for (int place = 1; place <= handoff::rotationLength(); ++place) {
        const handoff::BonusGame& game = *handoff::gameAt(place);
        if (game.credited == handoff::Credited::onItsBoard) {
            // The null entry keeps later places at their right index and tells bonusTurn to play
            // the pick board instead.
            visits.push_back(nullptr);
            continue;
        }
        const auto entry = std::ranges::find_if(kSceneVisits, [&](const SimulatorVisit& visit) {
            // The null test must come first, since a string_view cannot be compared with a null
            // key. A game without a key matches nothing and ends in the error below.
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

// A machine of the route made ready for its spins.
struct Seat {
    // A reference into the caller's route, so the route must outlive the seat. It does, because
    // runSessions joins its workers before it returns.
    const RouteMachine& entry;
    MachineDefinition machine;  // as the options make it (the more-bonus boost)
    SymbolDrawer drawer;
    LineTable table;
    ActiveLines lines;
    float stake;

    // Members are built in the order they are declared, and drawer, table and lines all read
    // machine, so machine has to stay above them. The stake is the whole spin's price: 9 lines at
    // 2 coins a line cost 18.
    Seat(const RouteMachine& route, const Options& options, int lineCount)
        : entry(route),
          machine(effectiveMachine(route.machine, options)),
          drawer(frequencies(machine)),
          table(machine, payContext(machine, options)),
          lines(machine, lineCount),
          stake(static_cast<float>(lineCount) * payContext(machine, options).betPerLine) {}
};

// What the workers have in common. playSession takes it const, so no locking is needed; anything
// that changes during play belongs in playSession's locals or in the worker's own report.
struct Shared {
    const SceneGames& games;
    const SessionOptions& options;
    std::vector<std::unique_ptr<Seat>> seats;  // the route's machines, in its order
    std::vector<SceneVisit> visits;            // by the rotation's place
    float startBalance = 0;
    float betPerLine = 1;
    // 0 turns the free bonus off. It comes out as 0 when the pace is so slow that the rounded
    // number of spins in a period is 0.
    std::uint64_t spinsPerFreeBonus = 0;
};

// The profile's standing on its level ladder, from a fresh install's.
struct Standing {
    int level = static_cast<int>(*profile::key::level.firstRun);
    float experience = static_cast<float>(*profile::key::experience.firstRun);
    float lastLevelExperience = static_cast<float>(*profile::key::lastLevelExperience.firstRun);
    float experienceToLevel = static_cast<float>(*profile::key::experienceToLevel.firstRun);

    // playSession takes false to mean that no new level was reached and skips its look at the
    // route.
    bool gain(float amount) {
        return profile::climbLevel(amount, level, experience, lastLevelExperience, experienceToLevel);
    }
};

// A session starts on the route's first machine; each spin's stake is experience, and the player
// moves on as soon as the level opens the next machine (to the last one it opens).
void playSession(const Shared& s, std::uint64_t session, SessionReport& out) {
    // The seed depends on the session's number and not on the worker, so a session plays alike on
    // any thread. The remainder keeps the cast to int in range. Adding the session number
    // separates those with equal remainders: 0 and 0x7fffffff both call threadSeed with 0, yet end
    // up 0x7fffffff apart.
    const std::uint64_t seed =
        threadSeed(s.options.seed ^ kSessionStream, static_cast<int>(session % 0x7fffffff)) + session;
    // Each machine draws from a stream of its own, the first from the session's.
    std::vector<OutcomeSpinner> spinners;
    // Copies, because a visit rearranges the board it is given while the seats are shared by all
    // the workers.
    std::vector<std::vector<float>> boards;  // each machine's pick board, as its scene keeps it
    for (std::size_t m = 0; m < s.seats.size(); ++m) {
        spinners.emplace_back(s.seats[m]->drawer, threadSeed(seed, static_cast<int>(m)));
        boards.push_back(s.seats[m]->machine.pickBonusFactors);
    }
    platform::Random pickRandom(seed ^ kPickStream);
    // The games of their own scenes draw apart from the spins and the pick boards.
    platform::Random sceneRandom(seed ^ kSceneGameStream);
    VisitScratch scratch;
    std::vector<std::uint64_t> lineCounts;
    float coins = s.startBalance;
    // nextBonusGame steps on before a game is played, so the first turn goes to the game after
    // this one.
    int game = kFreshInstallBonusGame;
    int attempts = 0;
    bool ranOut = false;
    Standing standing;
    std::size_t at = 0;  // the machine played
    std::uint64_t paidSpins = 0;

    // Plays the next turn of the rotation and books it. The free bonus, a triggered game and the
    // accepted offer all come through here, so they move one common rotation. It reads the machine
    // index by reference, so a pick bonus uses the board of the machine played at that moment.
    auto bonusTurn = [&] {
        ++out.bonusTurns;
        game = nextBonusGame(game);
        const std::size_t place = static_cast<std::size_t>(game - 1);
        GameTally& tally = out.games[place];
        ++tally.visits;
        float credit = 0;
        if (const SceneVisit play = s.visits[place]) {
            const float returned = play(s.games, sceneRandom, scratch);
            // The rules' amount and the credited amount are tallied apart, since creditFor takes
            // the current balance into account for a game that may debit. The credit can then be
            // negative, and bonusWon sums it with its sign.
            credit = handoff::creditFor(returned, handoff::gameAt(game)->mayDebit, coins).amount;
            tally.returned += returned;
        } else {
            credit = pickBonusVisit(boards[at], kPicksPerBonus, s.betPerLine, pickRandom);
            tally.returned += credit;
        }
        tally.credited += credit;
        coins += credit;
        out.bonusWon += credit;
    };

    // Each session starts on the first machine, so it is reached after 0 spins. out.route must
    // already hold one entry per machine, which runSessions sees to.
    out.route[0].spinsToReach.push_back(0);
    LineTable::Spin spin;
    // n counts spin requests, refused ones included. It stands for elapsed time, while paidSpins
    // counts the spins that were really played.
    for (std::uint64_t n = 1; n <= s.options.spinsPerSession; ++n) {
        // Fixed for the whole turn of the loop: the machine can change only at the bottom, so the
        // stake, the draw, the pay and the offer all belong to the same machine.
        const Seat& seat = *s.seats[at];
        // The free bonus, due every three hours of play at the stated pace.
        if (s.spinsPerFreeBonus > 0 && n % s.spinsPerFreeBonus == 0) {
            // n starts at 1, so nothing is due at the outset. A three-hour period at 5 seconds a
            // spin gives 2160 requests, so a default session of 500 ends before its first free
            // bonus.
            ++out.freeBonuses;
            bonusTurn();
        }
        // Counted before the balance is checked, so refused requests also bring the next bonus
        // offer nearer.
        ++attempts;
        if (coins < kOutOfMoneyBelow) {
            // Only the first time counts for the shares of sessions, though each gift is counted
            // below. A first shortage at request 70 adds to the figures for 100 and 500 but not to
            // the one for 50.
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
        // A player with too much for the gift and too little for the stake comes round here
        // repeatedly. The request count still moves on, so a free bonus can bring the balance back
        // up to the stake.
        if (coins < seat.stake) continue;  // refused; the player asks again
        coins -= seat.stake;
        out.staked += seat.stake;
        ++out.spins;
        ++paidSpins;
        bool paying = false;
        spinners[at].spin(seat.table, spin, [&](size_t, int symbol) { paying |= isPayingSymbol(symbol); });
        // pay needs a counter for each line and prize value. The counts are not used here, but the
        // size has to be set anew as machines differ in lines and prizes.
        lineCounts.assign(seat.lines.size() * seat.table.prizeValues().size(), 0);
        const PayoutSummary summary = seat.table.pay(spin, seat.lines, lineCounts.data());
        coins += summary.total;
        out.lineWon += summary.total;
        out.wins += summary.total > 0 ? 1 : 0;
        out.bigWins += isBigWin(summary.total, s.betPerLine) ? 1 : 0;
        out.screensWithoutPayingSymbol += paying ? 0 : 1;
        RouteTally& played = out.route[at];
        ++played.spins;
        played.lineWon += summary.total;
        played.staked += seat.stake;
        // As the stop runs them: the triggered game first, then the offer.
        if (summary.tempBonusState > 0) bonusTurn();
        // When every line has won, attempts stays at or above the threshold, so the offer is tried
        // again after the next paid spin rather than after a full new wait.
        if (attempts >= kSpinsPerBonusOffer && someLineLost(seat.machine, seat.table, spin, seat.lines)) {
            attempts = 0;
            bonusTurn();
        }
        if (!standing.gain(seat.stake)) continue;
        // One gain may open several machines at once. Each of those passed is marked as reached at
        // the same paid spin, and play goes on at the last of them.
        while (at + 1 < s.seats.size() && standing.level >= s.seats[at + 1]->entry.levelToUnlock) {
            ++at;
            out.route[at].spinsToReach.push_back(static_cast<float>(paidSpins));
        }
    }
    out.endedBelowStake += coins < s.seats[at]->stake ? 1 : 0;
    out.finalBalances.push_back(coins);
}

// Sums one worker's part into the report. Both must have the same games and route entries, as they
// are matched by index. Names, options and the starting balance are left alone, and the lists are
// only appended, so they come out unsorted.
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
    for (std::size_t m = 0; m < into.route.size(); ++m) {
        RouteTally& machine = into.route[m];
        const RouteTally& played = part.route[m];
        machine.spinsToReach.insert(machine.spinsToReach.end(), played.spinsToReach.begin(),
                                    played.spinsToReach.end());
        machine.spins += played.spins;
        machine.lineWon += played.lineWon;
        machine.staked += played.staked;
    }
}

}  // namespace

double percentileOf(const std::vector<float>& sorted, double p) {
    if (sorted.empty()) return 0;
    // The position falls between two neighbours and the result is interpolated. For 10, 20, 30,
    // 40, 50 and p = 0.3 it is 0.3 * 4 = 1.2, giving 20 + 10 * 0.2 = 22. At p = 1 the upper
    // neighbour is held to the last value.
    const double at = std::clamp(p, 0.0, 1.0) * static_cast<double>(sorted.size() - 1);
    const auto low = static_cast<std::size_t>(std::floor(at));
    const std::size_t high = std::min(low + 1, sorted.size() - 1);
    return sorted[low] + (sorted[high] - sorted[low]) * (at - static_cast<double>(low));
}

std::vector<std::optional<std::uint64_t>> exactSpinsToReach(const std::vector<RouteMachine>& route,
                                                            float betPerLine) {
    // A level further off is out of reach: a billion spins is 150 years of play at one every 5 s.
    constexpr double kMostSpins = 1e9;
    std::vector<std::optional<std::uint64_t>> reached(route.size());
    if (route.empty()) return reached;
    // The first machine counts as reached whatever its levelToUnlock, just as playSession starts
    // there without a check.
    reached[0] = 0;
    Standing standing;
    std::uint64_t spins = 0;
    std::size_t at = 0;
    // A level at a time: the spins of the machine played that the level takes, staked at once.
    while (at + 1 < route.size()) {
        // Every payline is staked. That fits runSessions, which allows a chosen number of lines
        // only on a route of one machine, where this loop does not run.
        const float stake = static_cast<float>(route[at].machine.paylines.size()) * betPerLine;
        // Without a stake no level is ever gained, and the division below would have a zero
        // divisor. The machines ahead stay without a figure.
        if (!(stake > 0)) break;
        // Rounded up to whole spins: 70 experience short at a stake of 9 takes 8 spins, which
        // bring 72. At least one spin is taken, so the count moves on each time round.
        const double levelSpins = std::max(
            1.0, std::ceil(static_cast<double>(standing.experienceToLevel - standing.experience) / stake));
        // Tested as a double before the cast to an integer, and negated so that a value that is
        // not a number also ends the loop.
        if (!(static_cast<double>(spins) + levelSpins < kMostSpins)) break;
        spins += static_cast<std::uint64_t>(levelSpins);
        standing.gain(static_cast<float>(levelSpins) * stake);
        while (at + 1 < route.size() && standing.level >= route[at + 1].levelToUnlock) reached[++at] = spins;
    }
    return reached;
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
    // Covers both failures, an unreadable file and a rejected setup, since each leaves wheelSetup
    // empty. Whichever step failed is expected to have filled error.
    if (!wheelSetup) return std::nullopt;
    games.wheel = *wheelSetup;
    // Settled once here, so each wheel visit of every session is the same kind of turn.
    games.wheelPaid = wheel::sim::paidTurnFirst(games.wheel);
    auto board = memory::loadBoard(locate(memory::kBoardFile), error);
    if (!board) return std::nullopt;
    games.memory = std::move(*board);
    const auto raceData = race::loadRaceData(locate(race::kDataFile), error);
    if (!raceData) return std::nullopt;
    games.race = raceData->setup();
    // Each score goes in as many times as it was thrown, so a uniform draw from the pool follows
    // the throws: a score thrown 3 times in 1000 comes up with chance 0.003.
    for (const auto& [score, throws] : simulateDice(diceThrows, seed ^ kDiceStream, threads).scores)
        games.diceScores.insert(games.diceScores.end(), throws, score);
    return games;
}

std::optional<SessionReport> runSessions(const std::vector<RouteMachine>& route, const SceneGames& games,
                                         const SessionOptions& options, float startBalance,
                                         std::string& error) {
    if (route.empty()) {
        error = "no machine to play";
        return std::nullopt;
    }
    if (route.size() > 1 && options.lines != 0) {
        error =
            "--lines: a new player plays every line of each machine; give --machine to play one at L lines";
        return std::nullopt;
    }
    for (const RouteMachine& entry : route) {
        const auto paylines = static_cast<int>(entry.machine.paylines.size());
        if (paylines < 1 || options.lines > paylines) {
            error = "--lines: expected 1 to " + std::to_string(paylines) + " for " + entry.name;
            return std::nullopt;
        }
        if (entry.machine.symbols.size() > LineTable::kMaxSymbols) {
            error = entry.name + " has more symbols than the simulator's table holds";
            return std::nullopt;
        }
    }
    // The negated test also refuses a value that is not a number, which is needed because the pace
    // divides the free bonus period below.
    if (!(options.secondsPerSpin > 0)) {
        error = "--seconds-per-spin: expected a positive number of seconds";
        return std::nullopt;
    }
    if (games.diceScores.empty()) {
        error = "the dice pool holds no throws";
        return std::nullopt;
    }
    Options spinOptions;
    spinOptions.betStep = options.betStep;
    spinOptions.moreBonus = options.moreBonus;
    SessionReport report;
    report.options = options;
    report.startBalance = startBalance;
    report.diceThrows = games.diceScores.size();
    // payContext takes the bet from the bet step alone, so the first machine's figure holds for
    // the whole route.
    report.betPerLine = payContext(route.front().machine, spinOptions).betPerLine;
    // A reference into the report and not a copy, so the job also sees the line count resolved
    // further down. The report must stay in place while the workers run.
    const SessionOptions& resolved = report.options;
    Shared job{games,
               resolved,
               {},
               {},
               startBalance,
               report.betPerLine,
               static_cast<std::uint64_t>(std::llround(kFreeBonusSeconds / options.secondsPerSpin))};
    const auto reached = exactSpinsToReach(route, report.betPerLine);
    for (std::size_t m = 0; m < route.size(); ++m) {
        const int lines =
            options.lines != 0 ? options.lines : static_cast<int>(route[m].machine.paylines.size());
        job.seats.push_back(std::make_unique<Seat>(route[m], spinOptions, lines));
        report.route.push_back({route[m].name, route[m].levelToUnlock, lines, reached[m], {}, 0, 0, 0});
    }
    report.options.lines = report.route.front().lines;
    if (!sceneVisitsOfTheRotation(job.visits, error)) return std::nullopt;

    const int threads = std::max(1, options.threads);
    std::vector<SessionReport> parts(static_cast<std::size_t>(threads));
    // playSession writes to out.route by machine index, so each part needs all the entries
    // beforehand. Their lists are still empty at this point, so merging duplicates nothing.
    for (SessionReport& part : parts) part.route = report.route;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // Sessions are dealt in turn: with 4 threads, worker 1 plays 1, 5, 9 and so on. No two
            // workers share a number, and a worker beyond the last session plays none.
            for (std::uint64_t n = static_cast<std::uint64_t>(t); n < resolved.sessions;
                 n += static_cast<std::uint64_t>(threads))
                playSession(job, n, parts[static_cast<std::size_t>(t)]);
        });
    for (auto& w : workers) w.join();
    for (const SessionReport& part : parts) add(report, part);
    // The merged order depends on how the sessions were dealt, so sorting also makes these lists
    // the same at any thread count.
    std::sort(report.finalBalances.begin(), report.finalBalances.end());
    for (RouteTally& machine : report.route) std::ranges::sort(machine.spinsToReach);
    return report;
}

}  // namespace dudur::sim
