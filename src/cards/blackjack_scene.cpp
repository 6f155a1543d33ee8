#include "cards/blackjack_scene.h"

#include <glm/gtc/quaternion.hpp>

#include "cards/card.h"
#include "cards/card_art.h"
#include "cards/card_game.h"
#include "platform/audio/audio.h"
#include "platform/audio/sound_player.h"
#include "platform/core/assets.h"
#include "platform/core/services.h"
#include "platform/physics/collider.h"
#include "platform/render/components.h"
#include "platform/ui/button.h"
#include "scenekit/kit.h"

namespace cards {
namespace {

using platform::Color;
using platform::Node;
using platform::World;
using scenekit::Kit;
using scenekit::ScreenLayout;
using enum scenekit::DrawOrder;

// Three views side by side, far enough apart that none sees another's objects: the backdrop, the
// table's cards in perspective, and the words and buttons in front of both.
constexpr ScreenLayout kBackdrop{
    .cameraCentre = {-1000.0f, 0.0f, -10.0f}, .halfHeight = 7.0f, .aspect = 0.6f};
constexpr ScreenLayout kControls{.cameraCentre = {1000.0f, 0.0f, -10.0f}, .halfHeight = 7.0f, .aspect = 0.6f};
// The table seen from 13.3 units at 60 degrees: 52 pixels a unit on the cards' plane, the row
// (y = 2.5) in the middle of the felt, its first card well inside the felt's left edge.
constexpr glm::vec3 kTableEye{0.7f, 1.04f, -13.3f};
// The deck by the felt's right edge. Its plane's scale is every card's, and a card steps that
// scale's half from the last: at 0.8, nine cards reach the deck and fifteen fill the felt.
constexpr glm::vec3 kDeckPlace{3.5f, 2.5f, 0.0f};
constexpr float kCardScale = 0.8f;
constexpr int kDeckCardsShown = 4;

const Color kCyan = Color::rgb(0x8ae8ff);
const Color kLoss = Color::rgb(0xff5a6e);

// Only the backdrop's camera, at depth 0, is created with clears set. The other two leave the
// background uncleared, since clearing it would wipe out the picture already drawn beneath them.
void camera(World& world, const std::string& name, glm::vec3 at, int depth, bool clears, bool orthographic) {
    Node& node = world.create(name);
    node.localPosition = at;
    auto& view = node.add<platform::Camera>();
    view.orthographic = orthographic;
    // The half height of 7 and the aspect of 0.6 repeat those of kBackdrop and kControls. Change
    // them together, or rectangles converted through a layout no longer land where its camera
    // shows them.
    view.halfHeight = 7.0f;
    view.aspect = 0.6f;
    view.depth = depth;
    view.clearBackground = clears;
    view.background = Color::rgb(0x1a0b3a);
}

// Goes through the world's audio and asset services without a check, so both must be present
// before the scene is built.
platform::SoundClip clip(World& world, const std::string& file) {
    const platform::Services& services = world.services();
    return services.audio->load(services.assets->sound(file));
}

// The clip is loaded but not started. The returned reference lets the caller set more on the
// player, as the table's music does with loop.
platform::SoundPlayer& sound(World& world, Node& node, const std::string& file, float volume) {
    auto& player = node.add<platform::SoundPlayer>();
    player.clip = clip(world, file);
    player.volume = volume;
    return player;
}

// A clickable plate under the table with its words; the plate's art is cards/<plate>.svg.
Node& gameButton(Kit& kit, Node& table, const std::string& message, const std::string& plate,
                 const scenekit::ReferenceRect& rect, const std::string& label, float labelHeight) {
    // The message is also part of the node's name, and the label and the suit icon derive their
    // names from it.
    Node& button = kit.sprite("GameButton " + message, "cards/" + plate + ".svg", rect, Front, &table);
    // rect[2] and rect[3] are the width and height in reference pixels; the layout turns them into
    // world units, so the area that takes the press matches the plate.
    button.add<platform::HitBox>(glm::vec3(kControls.size(rect[2], rect[3]), 0.1f));
    button.add<GameButton>().Message = message;
    // The suit buttons pass an empty label, because they place an icon and an "x4" side by side
    // themselves.
    if (!label.empty()) {
        auto& text = kit.text("GameButton " + message + " Label", label, button.position(), labelHeight,
                              scenekit::kCream, Labels, &button);
        text.get<platform::TextView>()->outline = Color::rgb(0x1a0b2a);
    }
    return button;
}

// A suit from the atlas on a button, drawn as a flat mesh.
void suitIcon(Node& parent, const std::string& suit, glm::vec3 at, float size) {
    Node& icon = parent.world().create(parent.name + " Icon", &parent);
    icon.setPosition(at);
    // An id that no standard shape has leaves the icon node without a mesh, and nothing is logged.
    for (const CardShape& shape : standardShapes()) {
        if (shape.Id != suit) continue;
        auto& view = icon.add<platform::MeshView>();
        view.drawOrder = Labels;
        view.mesh = platform::quadMesh({size, size});
        // The quad's own coordinates are replaced by the shape's four corners, so only that suit's
        // part of the picture is drawn. The order must match that of the quad's vertices.
        view.mesh.uvs = {shape.UV0(), shape.UV1(), shape.UV2(), shape.UV3()};
        auto material = std::make_shared<platform::Material>();
        material->mainTexture = shape.Image;
        view.materials = {material};
    }
}

// Expects the game to exist already, because it stores pointers to the texts, the joker button and
// the limit panel in it.
void buildControls(World& world, Kit& kit, Node& table, CardGame& game) {
    // Takes the text height in reference pixels and divides by pixelsPerUnit, so heights are
    // written in the same measure as the rectangles.
    auto text = [&](const std::string& name, const std::string& value, const scenekit::ReferenceRect& rect,
                    float px, Color color) -> Node& {
        Node& node = kit.text(name, value, kControls.centre(rect), px / kControls.pixelsPerUnit(), color,
                              Labels, &table);
        node.get<platform::TextView>()->outline = Color::rgb(0x1a0b2a);
        return node;
    };
    text("Title", "DOUBLE UP", {24, 18, 432, 58}, 40, scenekit::kGold);
    text("StakeCaption", "AT STAKE", {110, 94, 260, 20}, 15, kCyan);
    // The amount and the "NO WIN" text share a place: their rectangles span 112 to 156 and 100 to
    // 156 down the screen, so they overlap if both are active.
    game.WinCoinsText = &text("WinCoinsText", "0", {110, 112, 260, 44}, 38, scenekit::kCream);
    game.WinDealerText = &text("WinDealerText", "NO WIN", {110, 100, 260, 56}, 40, kLoss);
    text("Hint", "COLOUR PAYS x2  \xC2\xB7  SUIT PAYS x4", {16, 186, 448, 24}, 15, kCyan);

    // The message objects: the winning caption (read as the player-wins text), the loss and the tie.
    Node& playerWins = text("MessagePlayerWins", "YOU WIN ", {16, 420, 448, 40}, 30, scenekit::kGold);
    sound(world, playerWins, "card_win.wav", 0.9f);
    Node& dealerWins = text("MessageDealerWins", "DEALER WINS", {16, 420, 448, 40}, 30, kLoss);
    sound(world, dealerWins, "card_lose.wav", 0.9f);
    text("MessageTie", "TIE", {16, 420, 448, 40}, 30, kCyan);

    gameButton(kit, table, "red", "plate_red", {24, 496, 210, 70}, "RED  x2", 0.42f);
    gameButton(kit, table, "black", "plate_black", {246, 496, 210, 70}, "BLACK  x2", 0.42f);
    // Each pair holds the message the button carries and the id of the atlas shape drawn on it;
    // the second must equal a CardShape's Id exactly.
    const std::pair<const char*, const char*> suits[] = {
        {"herc", "Heart"}, {"pik", "Spade"}, {"karon", "Diamond"}, {"tref", "Club"}};
    for (int i = 0; i < 4; ++i) {
        // Plates 100 wide at a step of 111 leave gaps of 11: they start at 24, 135, 246 and 357,
        // and the last ends at 457, within a reference width of 480.
        const scenekit::ReferenceRect rect{24.0f + 111.0f * static_cast<float>(i), 580, 100, 80};
        Node& button = gameButton(kit, table, suits[i].first, "plate_suit", rect, "", 0);
        const glm::vec3 centre = button.position();
        suitIcon(button, suits[i].second, centre + glm::vec3(-0.33f, 0.04f, 0), 0.62f);
        kit.text(button.name + " Label", "x4", centre + glm::vec3(0.42f, 0.0f, 0), 0.36f, scenekit::kCream,
                 Labels, &button);
    }
    gameButton(kit, table, "collect", "plate_collect", {246, 680, 210, 80}, "COLLECT", 0.46f);

    // The joker is the one retained button: it turns off at the visit's limit.
    Node& joker = kit.button({.name = "JokerButton",
                              .label = "JOKER",
                              .position = kControls.centre({24, 680, 210, 80}) + glm::vec3(-0.35f, 0, 0),
                              .size = kControls.size(210, 80),
                              .order = Front,
                              .action = [&game] { game.OnButton("joker"); },
                              .art = "cards/joker",
                              .labelHeight = 0.46f,
                              .labelColor = scenekit::kCream},
                             &table);
    // The button is put on the centre of its rectangle before the label and the count are placed,
    // since both take their positions from joker.position(): the label 0.4 to the left, the count
    // 1.1 to the right.
    joker.setPosition(kControls.centre({24, 680, 210, 80}));
    if (Node* label = joker.findChild("JokerButton Label"))
        label->setPosition(joker.position() + glm::vec3(-0.4f, 0, 0));
    game.JokerButton = &joker;
    game.JokerBr = &kit.text("JokerBr", "0", joker.position() + glm::vec3(1.1f, 0, 0), 0.5f, scenekit::kGold,
                             Labels, &joker);
    game.JokerBr->get<platform::TextView>()->outline = Color::rgb(0x1a0b2a);
    text("Footer", "A WRONG CALL LOSES THE STAKE", {16, 764, 448, 20}, 13, Color{0.75f, 0.7f, 0.95f, 1});

    Node& limit = kit.panel({.name = "MessageJokerPanel",
                             .title = "JOKER LIMIT",
                             .body = {"Five jokers a visit.", "Call the next card or collect."},
                             .buttons = {},
                             .closesInput = false});
    // Starts hidden; the game receives the pointer with which it can be shown.
    limit.setActive(false);
    game.MessageJokerPanel = &limit;
}

}  // namespace

void buildBlackjack(World& world) {
    camera(world, "BackdropCamera", kBackdrop.cameraCentre, 0, true, true);
    camera(world, "Main Camera", kTableEye, 1, false, false);
    world.find("Main Camera")->add<DepthSort>();
    camera(world, "ControlsCamera", kControls.cameraCentre, 2, false, true);
    Kit backdrop(world, kBackdrop);
    backdrop.sprite("Table Art", "cards/table.svg", {0, 0, 480, 800}, Back);
    Kit kit(world, kControls);

    Node& atlasNode = world.create("CardAtlas");
    auto& atlas = atlasNode.add<CardAtlas>();
    atlas.ShapeList = standardShapes();
    auto& stock = world.create("CardStock").add<CardStock>();
    setUpStandardStock(stock);
    Node& deckNode = world.create("Deck");
    auto& deck = deckNode.add<DeckStandard>();
    deck.Atlas = &atlas;
    deck.Stock = &stock;

    Node& table = world.create("Table");
    auto& game = table.add<CardGame>();
    game.Deck = &deck;
    game.Camera = world.find("Main Camera");
    game.ButtonCamera = world.find("ControlsCamera");
    sound(world, table, "bonus_music.wav", 0.35f).loop = true;
    table.get<platform::SoundPlayer>()->play();
    Node& winSound = world.create("WinSound", &table);
    sound(world, winSound, "count_done.wav", 0.8f);
    game.winSound = &winSound;

    Node& frame = world.create("DefOkvir", &table);
    frame.add<platform::SpriteView>(platform::Sprite{"cards/frame.svg", stock.Size}, Deck);
    frame.setActive(false);  // only its picture is used, on every dealt card
    Node& plane = world.create("Deck-Plane", &table);
    plane.setPosition(kDeckPlace);
    plane.localScale = glm::vec3(kCardScale);

    // The pile the cards come from: backs up, a little apart, behind where a dealt card starts.
    const auto shown = standardCards(&atlas, &stock);
    for (int i = 0; i < kDeckCardsShown; ++i) {
        Node& back = world.create("DeckCard", &table);
        const float k = static_cast<float>(kDeckCardsShown - i);
        back.setPosition(kDeckPlace + glm::vec3(0.035f * k, 0.035f * k, 0.02f * k) * kCardScale);
        back.localScale = plane.localScale;
        back.localRotation = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
        back.add<Card>().Definition = shown[static_cast<std::size_t>(i)];
    }
    buildControls(world, kit, table, game);
}

}  // namespace cards
