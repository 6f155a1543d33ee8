/*
 * Plays a round of the memory game from the deal to the shown prize. Shuffle fills the board once
 * at its start; from then on a press goes from ClickController's ray to MemoryCard::Show, which
 * turns the card and hands it to Logic. When the rules end the game, Logic stops the picking,
 * starts the reveal, stores the coins and sends GameFinished through the UI tree. The behaviours
 * meet through node names and operation names given as strings, so a renamed one must change in
 * both places.
 */
#include "memory/memory_game.h"

#include <algorithm>

#include "behaviours/behaviours.h"
#include "platform/audio/sound_player.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/display.h"

namespace memory {
namespace {

using platform::Node;
using platform::NodeRef;
using platform::Sprite;

constexpr const char* kMainCamera = "Main Camera";
constexpr const char* kUiRoot = "UI Root";
constexpr float kRevealDelaySeconds = 1.0f;
constexpr float kRevealStepSeconds = 0.3f;
const platform::Color kDimmed{0.5f, 0.5f, 0.5f, 0.5f};

template <class T>
T* onMainCamera(const platform::World& world) {
    Node* camera = world.find(kMainCamera);
    return camera != nullptr ? camera->get<T>() : nullptr;
}

// Calls the named operation of every behaviour on the object and all its descendants.
void sendToTree(Node& node, const std::string& message) {
    for (const auto& component : node.components())
        if (platform::Behaviour* behaviour = component->asBehaviour()) behaviour->call(message);
    for (Node* child : node.children()) sendToTree(*child, message);
}

// A turn: the back narrows to its edge, then the face widens from it, a little past its size.
constexpr float kBackWidths[] = {1.0f, 0.6f, 0.2f};
constexpr float kFaceWidths[] = {0.2f, 0.6f, 1.08f, 1.0f};
// Three back widths and four face widths make 7 frames, so a turn lasts 7 × 0.045 = 0.315 seconds.
constexpr float kTurnFrameSeconds = 0.045f;

// Scales the width alone: a card 0.94 wide goes 0.94, 0.564, 0.188, then 0.188, 0.564, 1.015,
// 0.94, while its height stays.
std::vector<Sprite> turnFrames(const Sprite& from, const Sprite& to) {
    std::vector<Sprite> frames;
    for (const float width : kBackWidths) frames.push_back({from.art, from.size * glm::vec2(width, 1.0f)});
    for (const float width : kFaceWidths) frames.push_back({to.art, to.size * glm::vec2(width, 1.0f)});
    return frames;
}

void play(const NodeRef& node, const char* clip) {
    if (auto* animation = node ? node->get<platform::FrameAnimation>() : nullptr) animation->play(clip);
}

}  // namespace

// [SECTION] one card

void MemoryCard::created() {
    logic = onMainCamera<Logic>(world());
    Cameraa = world().find(kMainCamera);
    if (auto* view = Cameraa ? Cameraa->get<platform::Camera>() : nullptr) view->aspect = kCameraAspect;
    // The frames copy back and face, so both must be set before this runs.
    if (auto* animation = node().get<platform::FrameAnimation>())
        animation->clips[kFlip] = {turnFrames(back, face), kTurnFrameSeconds, false};
}

void MemoryCard::SetMemorycard(const Sprite& texture, int number, int value) {
    cardValue = value;
    cardnumber = number;
    if (!picture) return;
    // The picture shows nothing while the card's back turns away, then widens with the face.
    std::vector<Sprite> frames = turnFrames(texture, texture);
    std::fill_n(frames.begin(), std::size(kBackWidths), Sprite{});
    picture->get<platform::FrameAnimation>()->clips[kFlip] = {std::move(frames), kTurnFrameSeconds, false};
}

// Leaves selected and the rules alone, which lets the final reveal turn cards without counting
// them as tries.
void MemoryCard::playFlip() {
    play(&node(), kFlip);
    play(picture, kFlip);
    if (auto* sound = node().get<platform::SoundPlayer>()) sound->play();
}

void MemoryCard::Show() {
    // A second press on a turned card stops here, so one card cannot enter the rules twice and
    // match itself.
    if (selected) return;
    selected = true;
    playFlip();
    if (logic != nullptr) logic->CheckCards(*this);
}

void MemoryCard::dim() {
    if (auto* view = picture ? picture->get<platform::SpriteView>() : nullptr) view->color = kDimmed;
}

// [SECTION] the rules

MemoryCard* Logic::turned(int index) const {
    const NodeRef& card = cards[static_cast<std::size_t>(index)];
    return card ? card->get<MemoryCard>() : nullptr;
}

void Logic::CheckCards(MemoryCard& card) {
    // The board holds at most kMostPictures pictures, so a game ends before this fills.
    if (cardsOpen >= kTurnedCardsLimit) return;
    // The new card is stored before cardsOpen goes up, hence the loop's <= and the + 1 below: on
    // the third turn cardsOpen is 2 and three numbers are compared.
    cards[static_cast<std::size_t>(cardsOpen)] = &card.node();
    std::array<int, kTurnedCardsLimit> pictures{};
    for (int i = 0; i <= cardsOpen; ++i) pictures[static_cast<std::size_t>(i)] = turned(i)->cardnumber;
    numMatchedCards =
        matchesOf(std::span(pictures.data(), static_cast<std::size_t>(cardsOpen) + 1), card.cardnumber);
    cardsOpen += 1;
    platform::log::debug("Broj karata koje se poklapaju: " + std::to_string(numMatchedCards));
    nroftries += 1;
    // With three copies of a picture, a count of 2 sounds the chime.
    if (numMatchedCards == kCopies - 1)
        if (auto* chime = pairSound ? pairSound->get<platform::SoundPlayer>() : nullptr) chime->play();
    if (!endsGame(numMatchedCards)) return;
    // Winners and winScore are set before GameEnd, because the reveal picks dim or glow by winner
    // and the result text reads winScore.
    for (int i = 0; i < cardsOpen; ++i)
        if (MemoryCard* open = turned(i); open->cardnumber == card.cardnumber) open->winner = true;
    winScore = card.cardValue;
    GameEnd();
}

void Logic::GameEnd() {
    // Picking stops first, so that presses during the reveal turn no more cards and cannot change
    // the prize.
    if (auto* picking = onMainCamera<ClickController>(world())) picking->enabled = false;
    if (auto* shuffle = onMainCamera<Shuffle>(world())) shuffle->call("ShowAllMemoryCard");
    platform::log::debug("Game has ended, number of tries: " + std::to_string(nroftries));
    // The largest prize a board file may give, 100000, is exact as a float.
    memoryScore.setCoins(static_cast<float>(winScore));
    platform::log::debug("dobili ste: " + std::to_string(winScore));
    if (Node* ui = world().find(kUiRoot)) sendToTree(*ui, "GameFinished");
}

// [SECTION] the board

void Shuffle::created() {
    defineOperation("ShowAllMemoryCard", [this] { startRoutine(ShowAllMemoryCard()); });
}

void Shuffle::started() {
    // Without pictures, with unequal lists or without a board nothing is dealt; the equal sizes
    // let one index serve both lists.
    if (cards.empty() || cards.size() != value.size() || !board) return;
    for (const int picture : dealPictures(static_cast<int>(cards.size()))) {
        const auto i = static_cast<std::size_t>(picture);
        cardslist.emplace_back(picture, cards[i], value[i]);
    }
    if (auto* logic = onMainCamera<Logic>(world())) logic->setsofcards = static_cast<int>(cards.size());
    drawWithoutReplacement(cardslist, *services().random);
    for (std::size_t i = 0; i < cardslist.size(); ++i) {
        const glm::vec3 at = cardPosition(i, cardslist.size());
        Node& copy = world().createFrom(memorycard);
        copy.setParent(board.get(), false);
        copy.localPosition = {at.x, at.z, 0.0f};
        auto* card = copy.get<MemoryCard>();
        card->SetMemorycard(cardslist[i].texture, cardslist[i].number, cardslist[i].cardValue);
        allMemoryCard.push_back(&copy);
    }
}

// Dims or lights the whole board in one go, then turns the cards still face down one by one. With
// 5 such cards the last starts 1 + 4 × 0.3 = 2.2 seconds after the call.
platform::Routine Shuffle::ShowAllMemoryCard() {
    co_await platform::seconds(kRevealDelaySeconds);
    for (const NodeRef& node : allMemoryCard) {
        auto* card = node ? node->get<MemoryCard>() : nullptr;
        if (card == nullptr) continue;
        if (!card->winner) card->dim();
        if (card->winner && card->glow) card->glow->setActive(true);
    }
    for (const NodeRef& node : allMemoryCard) {
        auto* card = node ? node->get<MemoryCard>() : nullptr;
        if (card == nullptr || card->selected) continue;
        // Show would bring the card back into CheckCards after the game has ended, so just the
        // turn is played.
        card->playFlip();
        co_await platform::seconds(kRevealStepSeconds);
    }
}

// [SECTION] picking

void ClickController::perFrame() {
    const platform::Input& input = *services().input;
    if (!enabled || !input.pointerPressed()) return;
    const auto* camera = node().get<platform::Camera>();
    if (camera == nullptr) return;
    const platform::Ray ray = camera->rayThrough(input.pointerPosition(), *services().display);
    const auto hit = platform::raycast(world(), ray, kReach);
    if (!hit) return;
    if (auto* card = hit->node->get<MemoryCard>()) card->Show();
}

// [SECTION] the result

void MemoryScoreInfo::created() {
    defineOperation("GameFinished", [this] { GameFinished(); });
}

void MemoryScoreInfo::GameFinished() {
    if (auto* sound = node().get<platform::SoundPlayer>()) sound->play();
    // Logic is looked up at the end; without it the panel still opens and keeps the text it was
    // built with.
    logic = onMainCamera<Logic>(world());
    if (endtexton) endtexton->setActive(true);
    if (logic != nullptr) platform::setText(youWinText, std::to_string(logic->winScore) + " coins");
}

void BackKey::perFrame() {
    const platform::Input& input = *services().input;
    if (!input.keyPressed(platform::Key::Escape) && !input.keyPressed(platform::Key::SystemBack)) return;
    // The button hangs under the result plate, which stays inactive until the game ends, so the
    // keys do nothing during play.
    if (!backButton || !backButton->activeInTree()) return;
    if (auto* button = backButton->get<behaviours::LoadLevelButton>()) button->Back();
}

}  // namespace memory
