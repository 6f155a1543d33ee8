/*
 * Runs many horse races on one thread and reports how often the backed horse takes each place and
 * what a visit pays at the default stake. raceMain reads the options, finds and loads the race
 * data, and hands it to simulateRaces, which gathers the counts, the prize total and the time into
 * one RaceSheet. The JSON and the text are both written from that sheet. The seed fixes the races
 * but not the timings.
 */
#include "race_sim.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "option_reader.h"
#include "platform/core/data_file.h"
#include "platform/core/format.h"
#include "platform/core/random.h"

namespace race::sim {
namespace {

constexpr const char* kUsage =
    "usage: zorvella-sim --game race [--races N] [--horse 0-5] [--seed S] [--race-file FILE] [--json]\n";

// A path from the command line wins, then ZORVELLA_ASSETS, then sourceAssets. An empty variable
// counts as unset, since it would otherwise give a path at the root of the file system. The file
// is not opened here, so a wrong path shows up only when raceMain loads it.
std::string findRaceFile(const std::string& given, const std::string& sourceAssets) {
    if (!given.empty()) return given;
    if (const char* assets = std::getenv("ZORVELLA_ASSETS"); assets != nullptr && *assets != '\0')
        return std::string(assets) + "/" + race::kDataFile;
    return sourceAssets + "/" + race::kDataFile;
}

// The share of visits that paid each prize, largest first; places that pay alike are one prize.
std::vector<std::pair<float, double>> prizeDistribution(const RaceSheet& sheet) {
    std::vector<std::pair<float, double>> prizes;
    for (int place = 1; place <= race::kHorses; ++place) {
        const float prize = visitPrize(place);
        const double share = sheet.share(sheet.places[static_cast<std::size_t>(place - 1)]);
        // Looks only at the last entry, so places that pay alike are merged only when they are
        // neighbours. Were the first three places to pay 60, 20 and 20 with shares 0.2, 0.1 and
        // 0.3, the list would hold 60 with 0.2 and 20 with 0.4.
        if (!prizes.empty() && prizes.back().first == prize)
            prizes.back().second += share;
        else
            prizes.emplace_back(prize, share);
    }
    if (sheet.unfinished > 0) prizes.emplace_back(0.0f, sheet.share(sheet.unfinished));
    return prizes;
}

}  // namespace

float visitPrize(int place) {
    // Tested first, so that CheckMiltiplier is asked only about a horse that placed.
    if (place == race::kUnplaced) return 0;
    return race::kDefaultStake * static_cast<float>(race::CheckMiltiplier(place, false));
}

RaceSheet simulateRaces(const race::RaceData& data, std::uint64_t races, int backed, std::uint64_t seed) {
    RaceSheet sheet;
    sheet.backed = backed;
    const race::RaceSetup setup = data.setup();
    platform::Random random(seed);
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t i = 0; i < races; ++i) {
        // A negative backed draws a new horse for each race, from the same generator that runs the
        // race, so one seed need not give the same races once a horse is fixed.
        const int horse = backed >= 0 ? backed : random.rangeInt(0, race::kHorses - 1);
        const int place = race::runRace(setup, horse, random);
        ++sheet.races;
        // Such a race has no place to index by and pays nothing, but it stays in races, which
        // therefore equals the sum of places plus unfinished.
        if (place == race::kUnplaced) {
            ++sheet.unfinished;
            continue;
        }
        ++sheet.places[static_cast<std::size_t>(place - 1)];
        sheet.totalPrize += visitPrize(place);
    }
    // The clock is steady, so a change of system time cannot distort the figure; it spans the loop
    // alone, not the loading.
    sheet.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return sheet;
}

int raceMain(int argc, char** argv, const std::string& sourceAssets) {
    std::uint64_t races = 1'000'000, seed = 1;
    int backed = -1;
    bool json = false;
    std::string raceFile;
    sim_files::OptionReader in(argc, argv, kUsage);
    while (in.next()) {
        if (in.is("--game")) {
            if (in.value() != "race") in.refuse("--game: this runner plays only the race");
        } else if (in.is("--races")) {
            races = in.count(1, 10'000'000'000ULL);
        } else if (in.is("--horse")) {
            // The bounds keep backed a valid index into the horses and apart from -1, which asks
            // for a random horse.
            backed = static_cast<int>(in.count(0, race::kHorses - 1));
        } else if (in.is("--seed")) {
            seed = in.count(0, UINT64_MAX);
        } else if (in.is("--race-file")) {
            raceFile = in.value();
        } else if (in.is("--json")) {
            json = true;
        } else {
            in.unknown();
        }
    }
    const std::string path = findRaceFile(raceFile, sourceAssets);
    std::string error;
    const auto data = race::loadRaceData(path, error);
    if (!data) {
        std::fprintf(stderr, "zorvella-sim: %s\n", error.c_str());
        return 1;
    }
    const RaceSheet sheet = simulateRaces(*data, races, backed, seed);
    const std::string who =
        backed >= 0 ? data->horses[static_cast<std::size_t>(backed)].name : "a horse at random";
    // Returns before the text sheet starts, so this branch puts nothing but the JSON on standard
    // output.
    if (json) {
        using platform::DataBuilder;
        DataBuilder places = DataBuilder::array();
        // Kept in finishing order: the first entry is the share of first places.
        for (std::uint64_t n : sheet.places) places.append(sheet.share(n));
        DataBuilder prizes = DataBuilder::object();
        for (const auto& [prize, share] : prizeDistribution(sheet))
            prizes.set(platform::generalNumber(prize), share);
        DataBuilder out = DataBuilder::object();
        out.set("game", "race").set("races", sheet.races).set("seed", seed).set("backed", who);
        out.set("stake", race::kDefaultStake)
            .set("place_probability", places)
            .set("prize_probability", prizes);
        out.set("unfinished", sheet.unfinished).set("mean_prize", sheet.meanPrize());
        out.set("seconds", sheet.seconds).set("races_per_second", sheet.racesPerSecond());
        std::puts(out.text(2).c_str());
        return 0;
    }
    std::printf("Horse race  %s\n", path.c_str());
    std::printf("  %llu races, seed %llu, backing %s, stake %s, one thread\n\n",
                static_cast<unsigned long long>(sheet.races), static_cast<unsigned long long>(seed),
                who.c_str(), platform::generalNumber(race::kDefaultStake).c_str());
    std::printf("  %-7s %-10s %12s %12s\n", "place", "prize", "probability", "races");
    for (int place = 1; place <= race::kHorses; ++place) {
        const std::uint64_t n = sheet.places[static_cast<std::size_t>(place - 1)];
        const std::string name = race::resultLine(place, "");
        std::printf("  %-7s %-10s %11.4f%% %12llu\n", name.c_str(),
                    platform::generalNumber(visitPrize(place)).c_str(), 100 * sheet.share(n),
                    static_cast<unsigned long long>(n));
    }
    if (sheet.unfinished > 0)
        std::printf("  %-7s %-10s %11.4f%% %12llu\n", "none", "0", 100 * sheet.share(sheet.unfinished),
                    static_cast<unsigned long long>(sheet.unfinished));
    std::printf("\n  %-10s %12s\n", "prize", "probability");
    for (const auto& [prize, share] : prizeDistribution(sheet))
        std::printf("  %-10s %11.4f%%\n", platform::generalNumber(prize).c_str(), 100 * share);
    // The second figure is the return per coin staked: with a stake of 50, a mean of 40 coins
    // prints as 0.8000.
    std::printf("\n  mean prize per visit %.2f coins (%.4f x the stake)\n", sheet.meanPrize(),
                sheet.meanPrize() / race::kDefaultStake);
    std::printf("  %.3f s, %.0f races/s on one core\n", sheet.seconds, sheet.racesPerSecond());
    return 0;
}

}  // namespace race::sim
