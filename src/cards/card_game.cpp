/*
 * Runs a betting table where a card is dealt for each call and the stake grows or is lost on it.
 * started takes the stake from the hand-off; button messages arrive through OnButton, while named
 * operations run the same methods directly. A call deals first, then compares the new card with
 * the choice and ends in win or loss; a joker skips the comparison. Both outcomes change coins,
 * refresh the texts and store the amount at once. Back stores it again and loads the main scene.
 */
#include "cards/card_game.h"

#include <map>

#include "platform/audio/sound_player.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/components.h"
#include "platform/render/display.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"
#include "profile/user_data.h"

namespace cards {
namespace {

constexpr float kLossSeconds = 2.0f;
constexpr float kJokerPanelSeconds = 5.0f;
constexpr float kCameraAspect = 0.5859375f;
// The frame's picture is drawn at about twice the size a card shows at on the table.
constexpr float kFramePixelsPerUnit = 100.0f;
const platform::Color kSpentButton{0.45f, 0.42f, 0.5f, 1.0f};

using platform::playSound;
using platform::show;

}  // namespace

// [SECTION] the scene's start

void CardGame::created() {
    defineOperation("RedButton", [this] { RedButton(); });
    defineOperation("BlackButton", [this] { BlackButton(); });
    defineOperation("PikButton", [this] { PikButton(); });
    defineOperation("TrefButton", [this] { TrefButton(); });
    defineOperation("KaroButton", [this] { KaroButton(); });
    defineOperation("HercButton", [this] { HercButton(); });
    defineOperation("Joker", [this] { Joker(); });
    defineOperation("Back", [this] { Back(); });
}

void CardGame::started() {
    if (platform::Node* player = world().findTagged(profile::UserData::kTag))
        userData = player->get<profile::UserData>();
    m_state = GameState::Invalid;
    if (Deck != nullptr) Deck->Initialize();
    PlayerWins = node().findChild("MessagePlayerWins");
    DealerWins = node().findChild("MessageDealerWins");
    NobodyWins = node().findChild("MessageTie");
    DefOkvir = node().findChild("DefOkvir");
    deckPlane = node().findChild("Deck-Plane");
    show(PlayerWins, false);
    show(DealerWins, false);
    // Muted so that the ShowMessage("Player") below stays silent while the screen is set up; the
    // first win lifts the mute.
    winSoundMuted = true;
    show(WinDealerText, false);
    show(NobodyWins, false);
    coins = betScore.getCoins();
    // Read before UpdateText first writes the node, so winsText holds only the lead-in; reading it
    // later would take in an old amount and repeat it in front of the new one.
    winsText = platform::textOf(PlayerWins);
    ShowMessage("Player");
    UpdateText();
    if (Camera)
        if (auto* camera = Camera->get<platform::Camera>()) camera->aspect = kCameraAspect;
    fivejokerbr = 1;
    platform::setText(JokerBr, std::to_string(userData != nullptr ? userData->jokerBr : 0));
}

// [SECTION] messages and texts

void CardGame::OnButton(std::string message) {
    platform::log::debug("OnButton = " + message);
    // After a loss any message arriving here means collect, so a click can leave before OnStop's
    // pause is over.
    if (lose) message = "collect";
    // Built once, shared by every table.
    static const std::map<std::string, void (*)(CardGame&)> kActions{
        {"collect", [](CardGame& game) { game.Back(); }},
        {"lose", [](CardGame&) {}},
        {"red", [](CardGame& game) { game.RedButton(); }},
        {"black", [](CardGame& game) { game.BlackButton(); }},
        {"joker", [](CardGame& game) { game.Joker(); }},
        {"pik", [](CardGame& game) { game.PikButton(); }},
        {"herc", [](CardGame& game) { game.HercButton(); }},
        {"karon", [](CardGame& game) { game.KaroButton(); }},
        {"tref", [](CardGame& game) { game.TrefButton(); }},
    };
    if (auto it = kActions.find(message); it != kActions.end()) it->second(*this);
}

// Sets what is visible for an outcome. "Dealer" also hides the coin text, "Player" sounds the win
// unless muted, and other text shows the tie only for "Nobody".
void CardGame::ShowMessage(const std::string& message) {
    if (message == "Dealer") {
        show(PlayerWins, false);
        show(WinDealerText, true);
        show(WinCoinsText, false);
        show(NobodyWins, false);
    } else if (message == "Player") {
        playWinSound();
        show(DealerWins, false);
        show(NobodyWins, false);
    } else {
        show(PlayerWins, false);
        show(DealerWins, false);
        show(NobodyWins, message == "Nobody");
    }
}

void CardGame::UpdateText() {
    platform::setText(PlayerWins, winsText + platform::fixedNoDecimals(coins));
    platform::setText(WinCoinsText, platform::fixedNoDecimals(coins));
}

void CardGame::playWinSound() {
    if (!winSoundMuted) playSound(winSound);
}

platform::Routine CardGame::OnStop() {
    co_await platform::seconds(kLossSeconds);
    Back();
}

platform::Routine CardGame::Wait(float) {
    co_await platform::seconds(kJokerPanelSeconds);
    show(MessageJokerPanel, false);
}

// [SECTION] dealing

void CardGame::dealForAChoice() {
    // Only the first call of a visit prepares the pile. Later calls draw on from the same shuffled
    // pile, so a card taken off it is not put back.
    if (m_state == GameState::Started) {
        dealOneCard();
        return;
    }
    ShowMessage("");
    for (const platform::NodeRef& card : m_dealer)
        if (card) world().destroy(*card);
    m_dealer.clear();
    // Points into a node destroyed just above, so it must be dropped before anything reads it.
    lastCard = nullptr;
    if (Deck != nullptr) {
        Deck->Reset();
        Deck->Shuffle();
    }
    dealOneCard();
    m_state = GameState::Started;
}

void CardGame::dealOneCard() {
    if (Deck == nullptr || !deckPlane) return;
    CardRef definition = Deck->Pop();
    if (!definition) return;
    platform::Node& cardNode = world().create("Card", &Deck->node());
    Card& card = cardNode.add<Card>();
    card.Definition = std::move(definition);
    card.TryBuild();
    // Counted before this card joins m_dealer, so the first has n = 0. With s = 1 the targets run
    // x = -2, -1.5, -1 and z = 0, -0.01, -0.02: the cards form a row without sharing a plane.
    const float n = static_cast<float>(m_dealer.size());
    const float s = deckPlane->localScale.x;
    cardNode.setPosition(deckPlane->position());
    cardNode.localScale = deckPlane->localScale;
    m_dealer.emplace_back(&cardNode);
    card.SetFlyTarget(deckPlane->position(), {s * n * 0.5f - 2.0f, 2.5f, -0.01f * n}, FlyTime);
    lastCard = &card;
    // The frame goes with the card, face up with it; it is a mesh, so its back is not seen.
    if (DefOkvir) {
        platform::Node& frame = world().create("Okvir", &cardNode);
        frame.localPosition = {0, 0, -0.005f};
        frame.localScale = {1, 1, 1};
        if (const auto* sprite = DefOkvir->get<platform::SpriteView>()) {
            auto& view = frame.add<platform::MeshView>();
            view.mesh = platform::quadMesh(sprite->sprite.size);
            auto material = std::make_shared<platform::Material>();
            material->mainTexture = {sprite->sprite.art,
                                     glm::ivec2(glm::round(sprite->sprite.size * kFramePixelsPerUnit))};
            view.materials = {material};
        }
    }
}

// [SECTION] calls

void CardGame::colourChoice() { call(CallKind::colour, selectedColor); }

void CardGame::suitChoice() { call(CallKind::suit, selectedSymbol); }

// Deals, then judges the card just dealt. "red" on a Heart wins with factor 2, while "Heart" on a
// Diamond loses although the colour matches. Having no card to judge counts as a loss.
void CardGame::call(CallKind kind, const std::string& choice) {
    dealForAChoice();
    if (lastCard != nullptr && lastCard->Definition && callWins(*lastCard->Definition, kind, choice))
        win(factorOf(kind));
    else
        loss();
}

// Multiplies the running amount, so gains compound: 10 becomes 20 after a colour call and 80 after
// a suit call that follows.
void CardGame::win(float factor) {
    ShowMessage("Player");
    winSoundMuted = false;
    playWinSound();
    playSound(PlayerWins);
    coins *= factor;
    UpdateText();
    commitStake();
    spring_.cancel();
    spring_ = startRoutine(SpringUp());
}

platform::Routine CardGame::SpringUp() {
    if (!WinCoinsText) co_return;
    // Eight steps of 0.04 s take 0.32 s. The last must be 1, as it is the size the text keeps.
    constexpr float kScales[] = {1.15f, 1.3f, 1.4f, 1.3f, 1.1f, 0.96f, 1.03f, 1.0f};
    for (const float scale : kScales) {
        WinCoinsText->localScale = glm::vec3(scale, scale, 1);
        co_await platform::seconds(0.04f);
    }
}

// The zero is stored before OnStop's pause begins, so quitting during those two seconds does not
// bring the stake back.
void CardGame::loss() {
    ShowMessage("Dealer");
    lose = true;
    if (auto* own = node().get<platform::SoundPlayer>()) own->stop();
    coins = 0;
    UpdateText();
    commitStake();
    playSound(DealerWins);
    startRoutine(OnStop());
}

void CardGame::commitStake() { handoff::BetScore::setCoins(coins); }

void CardGame::RedButton() {
    selectedColor = "red";
    colourChoice();
}

void CardGame::BlackButton() {
    selectedColor = "black";
    colourChoice();
}

void CardGame::PikButton() {
    selectedSymbol = "Spade";
    suitChoice();
}

void CardGame::TrefButton() {
    selectedSymbol = "Club";
    suitChoice();
}

void CardGame::KaroButton() {
    selectedSymbol = "Diamond";
    suitChoice();
}

void CardGame::HercButton() {
    selectedSymbol = "Heart";
    suitChoice();
}

void CardGame::Joker() {
    if (userData == nullptr) return;
    // The charge spent and the amount it doubles are one commit.
    const platform::StoreBatch use(*services().store);
    // Taken first and checked below: one charge left gives 0 and still plays, none gives -1, which
    // is set back to 0 with no card dealt.
    userData->jokerBr -= 1;
    // fivejokerbr starts at 1 and grows by one per charge played, so it reads 5 on the fifth use,
    // the one that disables the button and shows the panel.
    if (fivejokerbr == kJokersPerVisit) {
        if (JokerButton) {
            if (auto* button = JokerButton->get<platform::UiButton>()) button->interactable = false;
            if (auto* look = JokerButton->get<platform::SpriteView>()) look->color = kSpentButton;
        }
        show(MessageJokerPanel, true);
        startRoutine(Wait(kJokerPanelSeconds));
    }
    if (userData->jokerBr < 0) {
        userData->jokerBr = 0;
    } else {
        fivejokerbr += 1;
        // The card is dealt but not judged; the amount doubles whatever it shows.
        dealForAChoice();
        win(kColourFactor);
    }
    userData->saveJokers();
    platform::setText(JokerBr, std::to_string(userData->jokerBr));
}

void CardGame::Back() {
    handoff::BetScore::setCoins(coins);
    world().loadScene(handoff::DefData::mainScene);
}

// [SECTION] input

void CardGame::perFrame() {
    const platform::Input& input = *services().input;
    if (input.keyPressed(platform::Key::Escape) || input.keyPressed(platform::Key::SystemBack))
        OnButton("collect");
}

// Each button casts its own ray through the pointer, up to 100 units, and reacts only when the
// node hit is its own. Without a CardGame on the parent, or a Camera on that game's ButtonCamera,
// a click does nothing.
void GameButton::perFrame() {
    const platform::Input& input = *services().input;
    if (!input.pointerPressed() || node().parent() == nullptr) return;
    auto* game = node().parent()->get<CardGame>();
    if (game == nullptr || !game->ButtonCamera) return;
    const auto* camera = game->ButtonCamera->get<platform::Camera>();
    if (camera == nullptr) return;
    const auto hit =
        platform::raycast(world(), camera->rayThrough(input.pointerPosition(), *services().display), 100.0f);
    if (hit && hit->node == &node()) game->OnButton(Message);
}

}  // namespace cards
