/*
 * Holds the table of bonus games and answers lookups in it by rotation place and by visit number.
 * The built-in rows are checked at compile time and copied into one process-wide vector on first
 * use. AddedBonusGame puts a row into that vector and takes it out again when it is destroyed,
 * applying the visit and flag checks at run time. The lookups work on the live vector, so they see
 * added games at once.
 */
#include "handoff/bonus_games.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/core/log.h"

namespace handoff {
namespace {

// The stored numbers (the rotation's places and the visits) are what saved games hold: a game keeps
// its numbers for good.
constexpr std::array kBuiltInGames{
    BonusGame{.name = "the pick bonus",
              .rotationPlace = 1,
              .credited = Credited::onItsBoard,
              .simulator = {"pick", "pick bonus"}},
    BonusGame{.name = "the wheel",
              .rotationPlace = 2,
              .visit = Visit::wheel,
              .scene = scene::kWheel,
              .record = RecordId::wheelScore,
              .flag = &SceneFlags::isWheelScene,
              .mayDebit = true,  // a paid turn
              .simulator = {"wheel", "wheel"}},
    BonusGame{.name = "the memory game",
              .rotationPlace = 3,
              .visit = Visit::memory,
              .scene = scene::kMemoryDefault,
              .sceneSetting = scene::kMemorySetting,
              .record = RecordId::memoryScore,
              .flag = &SceneFlags::isMemoryScene,
              .simulator = {"memory", "memory game"}},
    BonusGame{.name = "the dice game",
              .rotationPlace = 4,
              .visit = Visit::dice,
              .scene = scene::kDice,
              .record = RecordId::memoryScore,
              .flag = &SceneFlags::isMemoryScene,
              .simulator = {"dice", "dice"}},
    BonusGame{.name = "the horse race",
              .rotationPlace = 5,
              .visit = Visit::horseRace,
              .scene = scene::kHorseRace,
              .record = RecordId::betScore,
              .flag = &SceneFlags::isHorceRace,
              .simulator = {"race", "horse race"}},
    BonusGame{.name = "the double-up game",
              .visit = Visit::doubleUp,
              .scene = scene::kDoubleUp,
              .record = RecordId::betScore,
              .flag = &SceneFlags::isDoubleWinScene,
              .credited = Credited::inPlaceOfTheStake},
};

// Accepts places that count up by one from 1 in row order, passing over rows with place 0. Places
// 1, 2, 4 fail at the 4, because next is 3 by then.
constexpr bool placesRunFromOne(std::span<const BonusGame> games) {
    int next = 1;
    for (const BonusGame& game : games) {
        if (game.rotationPlace == 0) continue;
        if (game.rotationPlace != next) return false;
        ++next;
    }
    return true;
}

// Two rows with one visit number would make a stored visit ambiguous, as gameOf returns the first
// match. Visit::none may repeat, since it marks a game without a scene of its own.
constexpr bool visitsAreOwn(std::span<const BonusGame> games) {
    for (std::size_t i = 0; i < games.size(); ++i)
        for (std::size_t j = i + 1; j < games.size(); ++j)
            if (games[i].visit != Visit::none && games[i].visit == games[j].visit) return false;
    return true;
}

// A game of its own scene names the scene and the flag its return is credited by.
constexpr bool scenesHaveFlags(std::span<const BonusGame> games) {
    return std::all_of(games.begin(), games.end(), [](const BonusGame& game) {
        return game.visit == Visit::none || (game.scene != nullptr && game.flag != nullptr);
    });
}

static_assert(placesRunFromOne(kBuiltInGames));
static_assert(visitsAreOwn(kBuiltInGames));
static_assert(scenesHaveFlags(kBuiltInGames));

// Spans and pointers handed out by bonusGames, gameAt and gameOf point into this vector. Adding or
// removing a game replaces or shifts the rows, so don't keep them across either.
std::vector<BonusGame>& rows() {
    static std::vector<BonusGame> games(kBuiltInGames.begin(), kBuiltInGames.end());
    return games;
}

}  // namespace

std::span<const BonusGame> bonusGames() { return rows(); }

int rotationLength() {
    return static_cast<int>(std::count_if(rows().begin(), rows().end(),
                                          [](const BonusGame& game) { return game.rotationPlace > 0; }));
}

const BonusGame* gameAt(int rotationPlace) {
    if (rotationPlace < 1 || rotationPlace > rotationLength()) return nullptr;
    // The place is used directly as an index, which holds because the rotation's rows come first
    // and in order: place 3 is row 2.
    return &rows()[static_cast<std::size_t>(rotationPlace - 1)];
}

// Visit::none is answered before the search, or it would match the first row without a scene, such
// as the pick bonus.
const BonusGame* gameOf(Visit visit) {
    if (visit == Visit::none) return nullptr;
    const auto found = std::find_if(rows().begin(), rows().end(),
                                    [visit](const BonusGame& game) { return game.visit == visit; });
    return found == rows().end() ? nullptr : &*found;
}

bool isVisit(int value) {
    // The cast accepts any int because the enum's underlying type is int. With the built-in rows 1
    // and 7 are no visits, since no row carries them.
    const auto visit = static_cast<Visit>(value);
    return visit == Visit::none || gameOf(visit) != nullptr;
}

const char* nameOf(Visit visit) {
    if (visit == Visit::none) return "no visit";
    const BonusGame* game = gameOf(visit);
    return game != nullptr ? game->name : "a visit";
}

AddedBonusGame::AddedBonusGame(const BonusGame& game) {
    // The checks run on a copy, so a refused game leaves the table as it was.
    std::vector<BonusGame> grown = rows();
    const bool inRotation = game.rotationPlace > 0;
    // A rotation game goes in right after the last rotation row. With the five built-in places, a
    // game of place 6 lands at index 5, ahead of the double-up game, and gameAt(6) finds it there.
    grown.insert(inRotation ? grown.begin() + rotationLength() : grown.end(), game);
    // rotationLength still counts the old rows here, so the only place accepted for a rotation
    // game is one past the present last.
    if ((inRotation && game.rotationPlace != rotationLength() + 1) || !visitsAreOwn(grown) ||
        !scenesHaveFlags(grown)) {
        platform::log::warning(std::string(game.name) +
                               " does not join the bonus games: its place must be the next of the rotation, "
                               "its visit a number of its own and a game with a scene needs a flag");
        return;
    }
    rows() = std::move(grown);
    visit_ = game.visit;
    rotationPlace_ = game.rotationPlace;
    added_ = true;
}

// A refused game removes nothing. Of two games added at places 6 and 7, the one at 7 has to go
// first, or it would slide into the row where gameAt looks for place 6.
AddedBonusGame::~AddedBonusGame() {
    if (!added_) return;
    std::erase_if(rows(), [this](const BonusGame& game) {
        return game.visit == visit_ && game.rotationPlace == rotationPlace_;
    });
}

}  // namespace handoff
