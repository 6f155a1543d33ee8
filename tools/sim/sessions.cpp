#include "sessions.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "dudur/machine/bonus_rotation.h"
#include "dudur/machine/economy.h"
#include "profile/user_data.h"

namespace dudur::sim {
namespace {

// The streams of a session: its spins, and its bonus boards (as the spin runs keep them apart).
constexpr std::uint64_t kSessionStream = 0x73657373696f6e73ULL;
constexpr std::uint64_t kPickStream = 0x7069636b626f6e75ULL;
constexpr double kFreeBonusSeconds = profile::UserData::kFreeBonusPeriod;

struct Shared {
    const MachineDefinition& machine;
    const SessionOptions& options;
    const SymbolDrawer& drawer;
    const LineTable& table;
    std::vector<LineFaces> lineFaces;
    float startBalance = 0;
    float betPerLine = 1;
    std::uint64_t spinsPerFreeBonus = 0;
};

void playSession(const Shared& s, std::uint64_t session, SessionReport& out) {
    const std::uint64_t seed =
        threadSeed(s.options.seed ^ kSessionStream, static_cast<int>(session % 0x7fffffff)) + session;
    OutcomeSpinner spinner(s.drawer, seed);
    platform::Random pickRandom(seed ^ kPickStream);
    std::vector<float> arrangement = s.machine.pickBonusFactors;
    std::vector<std::uint64_t> lineCounts(s.lineFaces.size() * s.table.prizeValues().size());
    const float stake = static_cast<float>(s.lineFaces.size()) * s.betPerLine;
    float coins = s.startBalance;
    int game = kFreshInstallBonusGame;
    int attempts = 0;
    bool ranOut = false;

    auto bonusTurn = [&] {
        ++out.bonusTurns;
        game = nextBonusGame(game);
        float pay = 0;
        if (game == kPickBonusGame) {
            ++out.pickBonuses;
            pay = pickBonusVisit(arrangement, kPicksPerBonus, s.betPerLine, pickRandom);
        } else {
            ++out.otherGames;
            pay = static_cast<float>(s.options.otherGamePay) * s.betPerLine;
        }
        coins += pay;
        out.bonusWon += pay;
    };

    Faces faces{};
    Blanks blanks{};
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
        spinner.spin(faces, blanks);
        bool hit = false;
        std::fill(lineCounts.begin(), lineCounts.end(), 0);
        const PayoutSummary summary = s.table.pay(faces, blanks, s.lineFaces, lineCounts.data(), hit);
        coins += summary.total;
        out.lineWon += summary.total;
        out.wins += hit ? 1 : 0;
        out.bigWins += isBigWin(summary.total, s.betPerLine) ? 1 : 0;
        bool paying = false;
        for (const int face : faces) paying |= isPayingSymbol(s.machine, face);
        out.screensWithoutPayingSymbol += paying ? 0 : 1;
        // As the stop runs them: the triggered game first, then the offer.
        if (summary.tempBonusState > 0) bonusTurn();
        if (attempts >= kSpinsPerBonusOffer && someLineLost(s.machine, s.table, faces, blanks, s.lineFaces)) {
            attempts = 0;
            bonusTurn();
        }
    }
    out.finalBalances.push_back(coins);
}

void add(SessionReport& into, const SessionReport& part) {
    into.spins += part.spins;
    into.wins += part.wins;
    into.bigWins += part.bigWins;
    into.bonusTurns += part.bonusTurns;
    into.pickBonuses += part.pickBonuses;
    into.otherGames += part.otherGames;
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

std::optional<SessionReport> runSessions(const MachineDefinition& machine, const SessionOptions& options,
                                         float startBalance, std::string& error) {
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
    const MachineDefinition effective = effectiveMachine(machine, spinOptions);
    const PayContext context = payContext(effective, spinOptions);
    const std::vector<Frequency> law = frequencies(effective);
    const SymbolDrawer drawer(law);
    const LineTable table(effective, context);
    SessionReport report;
    report.options = options;
    report.options.lines = lines;
    if (report.options.otherGamePay == 0)
        report.options.otherGamePay = expectedVisitPay(effective.pickBonusFactors, kPicksPerBonus, 1.0f);
    report.startBalance = startBalance;
    report.betPerLine = context.betPerLine;
    const SessionOptions& resolved = report.options;
    Shared job{effective,
               resolved,
               drawer,
               table,
               {},
               startBalance,
               context.betPerLine,
               static_cast<std::uint64_t>(std::llround(kFreeBonusSeconds / options.secondsPerSpin))};
    for (int i = 0; i < lines; ++i)
        job.lineFaces.push_back(effective.paylines[static_cast<std::size_t>(i)].faceIndices());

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
