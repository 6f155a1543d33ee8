/*
 * Runs the horse race many times over and reports how often the backed horse took each place and
 * what that paid. raceMain either backs one named horse on one stream of random numbers, or has
 * simulateField back each horse in turn on several threads; both go through playRaces, which fills
 * one RaceSheet. The field's sheets are then pooled into one, so the printing code below reads a
 * single sheet in either case and adds the comparison between horses when there is a field. The
 * random source is timed last, to express the cost of a race in raw draws.
 */
#include "race_sim.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "option_reader.h"
#include "platform/core/data_file.h"
#include "platform/core/format.h"
#include "platform/core/random.h"
#include "random_speed.h"

namespace race::sim {
namespace {

constexpr const char* kUsage =
    "usage: zorvella-sim --game race [--races N] [--horse 0-5] [--fps F] [--seed S] [--threads T]\n"
    "                                [--race-file FILE] [--json]\n"
    "  Backs each horse in turn for N races (1000000) unless --horse names one; F frames a second (60).\n";

// The option wins over the environment, and the environment over the source tree. The path is not
// tested here: a wrong one shows up when raceMain loads it.
std::string findRaceFile(const std::string& given, const std::string& sourceAssets) {
    if (!given.empty()) return given;
    // A variable that is set but empty counts as unset; otherwise the file would be looked for in
    // the root directory.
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
        // Only neighbouring places are merged, so the list relies on prizes that are equal
        // standing next to each other. Shares of 0.17 and 0.17 at the same prize become one entry
        // of 0.34.
        if (!prizes.empty() && prizes.back().first == prize)
            prizes.back().second += share;
        else
            prizes.emplace_back(prize, share);
    }
    if (sheet.unfinished > 0) prizes.emplace_back(0.0f, sheet.share(sheet.unfinished));
    return prizes;
}

// The caller owns the random source, and each race carries on where the one before left it, so the
// result depends on the source's state on entry. A negative backed means a fresh horse for each
// race.
RaceSheet playRaces(const race::RaceSetup& setup, std::uint64_t races, int backed, platform::Random& random,
                    std::int64_t frameMicros) {
    RaceSheet sheet;
    sheet.backed = backed;
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t i = 0; i < races; ++i) {
        // A named horse costs no draw here, so the two ways of backing use the stream differently
        // even from the same seed.
        const int horse = backed >= 0 ? backed : random.rangeInt(0, race::kHorses - 1);
        const int place = race::runRace(setup, horse, random, frameMicros);
        // Counted before the place is looked at, so races the horse does not finish still weigh in
        // the shares and the mean prize.
        ++sheet.races;
        // This has to come before the indexing below, which takes a place from 1 to kHorses.
        if (place == race::kUnplaced) {
            ++sheet.unfinished;
            continue;
        }
        ++sheet.places[static_cast<std::size_t>(place - 1)];
        sheet.totalPrize += visitPrize(place);
    }
    sheet.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return sheet;
}

}  // namespace

float visitPrize(int place) {
    // Answered first, so the multiplier is looked up only for a horse that has a place.
    if (place == race::kUnplaced) return 0;
    return race::kDefaultStake * static_cast<float>(race::CheckMiltiplier(place, false));
}

// Adds counts and totals rather than shares or means, so each race weighs the same in the sum,
// however many races either sheet holds.
RaceSheet& RaceSheet::operator+=(const RaceSheet& other) {
    races += other.races;
    for (std::size_t p = 0; p < places.size(); ++p) places[p] += other.places[p];
    unfinished += other.unfinished;
    totalPrize += other.totalPrize;
    return *this;
}

double FieldSheet::firstShare(int horse) const {
    const RaceSheet& sheet = byHorse[static_cast<std::size_t>(horse)];
    return sheet.share(sheet.places[0]);
}

// Takes the number of races from the first horse and so relies on every horse having run equally
// many, as simulateField arranges. With six horses and 1,000,000 races each, it is the root of
// 0.1389 / 1,000,000, about 0.00037.
double FieldSheet::fairShareError() const {
    constexpr double p = 1.0 / race::kHorses;
    const auto races = static_cast<double>(byHorse[0].races);
    return races > 0 ? std::sqrt(p * (1 - p) / races) : 0;
}

// Each horse has races of its own, so no shared total ties the counts together, and each squared
// gap is divided by the full binomial variance, 1 - p included. For six horses and 600 races each,
// 110 first places are 10 above the expected 100; the variance is 83.3, so that horse adds 1.2.
double FieldSheet::firstPlaceChiSquare() const {
    constexpr double p = 1.0 / race::kHorses;
    double sum = 0;
    for (const RaceSheet& sheet : byHorse) {
        const auto races = static_cast<double>(sheet.races);
        // A sheet with no races would give 0 / 0, and the NaN would spoil the whole sum.
        if (races == 0) continue;
        const double gap = static_cast<double>(sheet.places[0]) - races * p;
        sum += gap * gap / (races * p * (1 - p));
    }
    return sum;
}

RaceSheet FieldSheet::pooled() const {
    RaceSheet all;
    for (const RaceSheet& sheet : byHorse) all += sheet;
    // The horses' own times overlap when threads run side by side, so the field's wall time is
    // used in place of their sum. backed keeps its default of -1.
    all.seconds = seconds;
    return all;
}

// The seed starts the race stream directly, whereas simulateField uses it to draw one seed per
// horse. Backing a single horse therefore does not replay that horse's races from the field.
RaceSheet simulateRaces(const race::RaceData& data, std::uint64_t races, int backed, std::uint64_t seed,
                        std::int64_t frameMicros) {
    platform::Random random(seed);
    return playRaces(data.setup(), races, backed, random, frameMicros);
}

FieldSheet simulateField(const race::RaceSetup& setup, std::uint64_t racesPerHorse, std::uint64_t seed,
                         std::int64_t frameMicros, int threads) {
    FieldSheet field;
    std::array<std::uint64_t, race::kHorses> horseSeeds{};
    platform::Random seeds(seed);
    // The seeds are drawn in horse order before a thread starts, so which thread takes which horse
    // cannot change its stream.
    for (std::uint64_t& horseSeed : horseSeeds) horseSeed = seeds.next64();
    const auto start = std::chrono::steady_clock::now();
    std::atomic<int> nextHorse{0};
    // Each thread takes the next horse not yet raced and fills that horse's sheet alone.
    auto work = [&] {
        // The atomic increment hands out each index once. A thread stops at its first index past
        // the last horse, so the counter ends above kHorses.
        for (int horse = nextHorse++; horse < race::kHorses; horse = nextHorse++) {
            platform::Random random(horseSeeds[static_cast<std::size_t>(horse)]);
            // Threads write to different elements, so no lock is needed. setup is shared by them
            // all, so runRace must not change it or keep unguarded state between calls.
            field.byHorse[static_cast<std::size_t>(horse)] =
                playRaces(setup, racesPerHorse, horse, random, frameMicros);
        }
    };
    std::vector<std::thread> workers;
    // Starts at 1 because the calling thread works too: with six horses, 8 threads asked for means
    // 5 started, and 0 or 1 means none.
    for (int t = 1; t < std::clamp(threads, 1, race::kHorses); ++t) workers.emplace_back(work);
    work();
    // The sheets may be read only after the joins, and a thread still joinable when the vector is
    // destroyed would terminate the program.
    for (std::thread& worker : workers) worker.join();
    field.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return field;
}

int raceMain(int argc, char** argv, const std::string& sourceAssets) {
    std::uint64_t races = 1'000'000, seed = 1, fps = 60;
    // Stands for no horse named. The option takes 0 and up, so this value cannot come from the
    // command line.
    int backed = -1;
    // hardware_concurrency may return 0 when the number is not known.
    int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    bool json = false;
    std::string raceFile;
    sim_files::readOptions(argc, argv,
                           {
                               sim_files::playsOnly("race"),
                               platform::wholeNumberOption("--races", races, 1ULL, 10'000'000'000ULL),
                               platform::wholeNumberOption("--horse", backed, 0ULL, race::kHorses - 1ULL),
                               platform::wholeNumberOption("--fps", fps, 1ULL, 1000ULL),
                               platform::wholeNumberOption("--seed", seed, 0ULL, UINT64_MAX),
                               platform::wholeNumberOption("--threads", threads, 1ULL, 1024ULL),
                               platform::textOption("--race-file", raceFile),
                               platform::switchOption("--json", json),
                           },
                           kUsage);
    const std::string path = findRaceFile(raceFile, sourceAssets);
    std::string error;
    const auto data = race::loadRaceData(path, error);
    if (!data) {
        std::fprintf(stderr, "zorvella-sim: %s\n", error.c_str());
        return 1;
    }
    // Rounded to whole microseconds, so 60 frames a second become 16,667. The option's range of 1
    // to 1000 keeps the step between 1,000,000 and 1,000, never 0.
    const auto frameMicros = static_cast<std::int64_t>(std::llround(1e6 / static_cast<double>(fps)));
    std::optional<FieldSheet> field;
    RaceSheet sheet;
    if (backed >= 0) {
        // A single horse is run on the calling thread whatever --threads says, and the speed
        // figures below must use the number that really ran.
        threads = 1;
        sheet = simulateRaces(*data, races, backed, seed, frameMicros);
    } else {
        // The same cap as in simulateField, repeated so that the printed count and the draws per
        // race match the threads in use.
        threads = std::min(threads, race::kHorses);
        field = simulateField(data->setup(), races, seed, frameMicros, threads);
        sheet = field->pooled();
    }
    const std::string who =
        backed >= 0 ? data->horses[static_cast<std::size_t>(backed)].name : "each horse in turn";
    // Timed right after the races, so that both see the same load on the machine.
    const double rngRate = sim_files::rngDrawsPerSecond(std::min(0.2, sheet.seconds / 20));
    // At 100,000,000 draws a second, 4 threads making 200,000 races a second come to 2,000 draws a
    // race.
    const double drawsPerRace = sim_files::drawsPerItem(rngRate, sheet.racesPerSecond(), threads);
    if (json) {
        using platform::DataBuilder;
        DataBuilder places = DataBuilder::array();
        for (std::uint64_t n : sheet.places) places.append(sheet.share(n));
        DataBuilder prizes = DataBuilder::object();
        for (const auto& [prize, share] : prizeDistribution(sheet))
            prizes.set(platform::generalNumber(prize), share);
        DataBuilder out = DataBuilder::object();
        // sheet.races is the pooled count here, so without --horse it is kHorses times the number
        // given to --races; each horse's own count is in the horses list.
        out.set("game", "race").set("races", sheet.races).set("seed", seed).set("backed", who);
        out.set("fps", fps).set("threads", threads);
        out.set("stake", race::kDefaultStake)
            .set("place_probability", places)
            .set("prize_probability", prizes);
        out.set("unfinished", sheet.unfinished).set("mean_prize", sheet.meanPrize());
        if (field) {
            DataBuilder horses = DataBuilder::array();
            for (int h = 0; h < race::kHorses; ++h) {
                DataBuilder horse = DataBuilder::object();
                horse.set("name", data->horses[static_cast<std::size_t>(h)].name)
                    .set("races", field->byHorse[static_cast<std::size_t>(h)].races)
                    .set("first_place", field->firstShare(h));
                horses.append(horse);
            }
            out.set("horses", horses);
            out.set("first_place_share_error", field->fairShareError())
                .set("first_place_chi_square", field->firstPlaceChiSquare());
        }
        out.set("seconds", sheet.seconds).set("races_per_second", sheet.racesPerSecond());
        out.set("rng_draws_per_second", rngRate).set("rng_draws_per_race", drawsPerRace);
        std::puts(out.text(2).c_str());
        // Leaves before the printed sheet, so standard output holds the JSON alone.
        return 0;
    }
    std::printf("Horse race  %s\n", path.c_str());
    // Shows the number asked for, which is per horse in a field; the pooled total is printed
    // further down.
    std::printf("  %llu races backing %s, seed %llu, %llu frames a second, stake %s\n\n",
                static_cast<unsigned long long>(races), who.c_str(), static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(fps), platform::generalNumber(race::kDefaultStake).c_str());
    if (field) {
        std::printf("  %-12s %12s\n", "horse", "first place");
        for (int h = 0; h < race::kHorses; ++h)
            std::printf("  %-12s %11.4f%%\n", data->horses[static_cast<std::size_t>(h)].name.c_str(),
                        100 * field->firstShare(h));
        std::printf("  a fair field gives each %.4f%% +- %.4f%% (one standard error)\n",
                    100.0 / race::kHorses, 100 * field->fairShareError());
        // At p = 0.001, about one fair field in a thousand still lands above the limit and is
        // called NOT fair, so another seed is worth trying before the rules are blamed.
        const double chiSquare = field->firstPlaceChiSquare();
        std::printf(
            "  first-place chi-square %.2f over the six (%s: below %.1f, p = 0.001 with 6 degrees of "
            "freedom)\n\n",
            chiSquare, chiSquare < kFairChiSquare ? "fair" : "NOT fair", kFairChiSquare);
        std::printf("  all %llu races together:\n", static_cast<unsigned long long>(sheet.races));
    }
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
    // Divided by the stake, the mean is what comes back per coin: 0.9500 would be 95 coins for
    // every 100 staked.
    std::printf("\n  mean prize per visit %.2f coins (%.4f x the stake)\n", sheet.meanPrize(),
                sheet.meanPrize() / race::kDefaultStake);
    std::printf("  %.3f s, %.0f races/s on %d thread%s; platform::Random %.0f draws/s on one thread\n",
                sheet.seconds, sheet.racesPerSecond(), threads, threads == 1 ? "" : "s", rngRate);
    std::printf("  a race takes a thread as long as %.0f raw draws\n", drawsPerRace);
    return 0;
}

}  // namespace race::sim
