/*
 * Builds the horse race scene in code from the loaded race data. Screen furniture is laid out in
 * reference pixels and hung from the camera, while the track, its markers and the horses are
 * placed in world units. The build functions hand the nodes they create to the one Game component,
 * which shows, hides and fills them later, and the buttons call back into that same Game. The
 * track is built before the horses, which keep a pointer to it, and the horses before the Game. If
 * the data is refused, only a camera and the return to the machine are set up.
 */
#include "race/horse_race_scene.h"

#include <array>

#include "platform/audio/sound_player.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/render/components.h"
#include "race/game.h"
#include "race/horse.h"
#include "race/race_behaviours.h"
#include "race/rules/race_data.h"
#include "scenekit/kit.h"

namespace race {
namespace {

using platform::Color;
using platform::Node;
using platform::Sprite;
using platform::World;
using scenekit::kCream;
using scenekit::kGold;
using scenekit::Kit;
using scenekit::ScreenLayout;
using enum scenekit::DrawOrder;

// The camera starts with the start of the track at the left edge of the view.
constexpr ScreenLayout kScreen{.cameraCentre = {4.2f, 0.0f, -10.0f}, .halfHeight = 7.0f, .aspect = 0.6f};
// What hangs from the camera sits on the track's plane.
constexpr float kOnTrackPlane = 10.0f;
// The track's band on the screen, in reference pixels from the top.
constexpr float kTrackTop = 176, kTrackHeight = 440;
// With six horses a lane is 440 / 6, about 73.3 reference pixels high.
constexpr float kLaneHeight = kTrackHeight / kHorses;
constexpr glm::vec2 kHorseSize{1.75f, 1.25f};
constexpr int kRunFrames = 4;

// The world's layers, back to front; what hangs from the camera uses the kit's higher ones.
enum RaceOrder : int {
    kSky = Back,
    kTiles = Strip,
    kMarkings = Front,
    kPlates = Glow,
    kPlateWords = Lines,
    kRunners = LineBoxes,
    // The silks lie above the horse sprites, because they are a tinted layer drawn over the same
    // picture.
    kSilks = Deck,
};

// The colour buttons in the order of the horses, with the operations they call.
struct ColourButton {
    const char* colour;
    const char* operation;
};
// This needs one entry per horse: an entry left out would hold null pointers, and buildChoice
// makes a std::string from the colour. The order must match the data's horses, since both are read
// with the same index.
constexpr std::array<ColourButton, kHorses> kButtons{{{"BLUE", "ButtonHorseBlue"},
                                                      {"CYAN", "ButtonHorseCyan"},
                                                      {"GREEN", "ButtonHorseGreen"},
                                                      {"PINK", "ButtonHorsePink"},
                                                      {"RED", "ButtonHorseRed"},
                                                      {"YELLOW", "ButtonHorseYellow"}}};

// Reference y grows downwards from the top of the screen and world y grows upwards, hence the
// subtraction.
float worldY(float referenceY) { return kScreen.topEdge() - referenceY / kScreen.pixelsPerUnit(); }
// The half puts a horse in the middle of its lane: lane 0 is centred at 176 + 73.3 * 0.5, about
// 212.7 reference pixels from the top.
float laneY(int lane) { return worldY(kTrackTop + kLaneHeight * (static_cast<float>(lane) + 0.5f)); }

// A point on the screen as a position under the camera.
glm::vec3 onScreen(float referenceX, float referenceY) {
    // The camera's centre is taken off because the result is a local position under the camera.
    // The depth of 10 cancels the camera's z of -10, so the node ends up at world z 0.
    return {kScreen.leftEdge() + referenceX / kScreen.pixelsPerUnit() - kScreen.cameraCentre.x,
            worldY(referenceY) - kScreen.cameraCentre.y, kOnTrackPlane};
}

// The local position is written after the parent is set, so where the node stood before does not
// matter.
Node& hang(Node& node, Node& camera, glm::vec3 local) {
    node.setParent(&camera, false);
    node.localPosition = local;
    return node;
}

// The parent must be the camera itself or a group hung from it at local zero, since onScreen gives
// an offset from the camera. A group with an offset of its own would shift its contents by that
// much.
Node& screenText(Kit& kit, Node& parent, const std::string& name, const std::string& words, float x, float y,
                 float height, Color color, int order) {
    Node& text = kit.text(name, words, {}, height, color, order);
    return hang(text, parent, onScreen(x, y));
}

// Here x and y are the top left corner, unlike screenText, whose point is used as it is. The title
// plate at (60, 66), sized 360 by 62, is therefore hung at (240, 97), the same point as its title.
Node& screenSprite(World& world, Node& parent, const std::string& name, const std::string& art, float x,
                   float y, float w, float h, int order) {
    Node& node = world.create(name);
    node.add<platform::SpriteView>(Sprite{art, kScreen.size(w, h)}, order);
    return hang(node, parent, onScreen(x + w / 2, y + h / 2));
}

Node& buildCamera(World& world) {
    Node& cameraNode = scenekit::layoutCamera(world, "Main Camera", kScreen, Color::rgb(0x0b0820)).node();
    // The tag is set here so that both the full scene and the one for refused data have a tagged
    // camera.
    cameraNode.tag = "MainCamera";
    return cameraNode;
}

void buildTrack(World& world, const RaceData& data, TrackManager*& track) {
    Node& trackNode = world.create("Track");
    trackNode.setPosition({0, worldY(kTrackTop + kTrackHeight / 2), 0});
    // The pointer goes back through the reference parameter, because each horse later asks this
    // component for the track's width.
    track = &trackNode.add<TrackManager>();
    const glm::vec2 tileSize{data.tileWidth, kTrackHeight / kScreen.pixelsPerUnit()};
    for (int i = 0; i < data.tiles; ++i) {
        Node& tile = world.create("Track Tile " + std::to_string(i), &trackNode);
        // All tiles start at the same spot and are spread out by TrackManager when the scene
        // starts. Half a tile width puts the left edge of the first one at x 0, which is what lets
        // the horses take the track's width as its end.
        tile.localPosition = {tileSize.x / 2, 0, 0};
        tile.add<platform::SpriteView>(Sprite{"race/track_tile.svg", tileSize}, kTiles);
        // Drawn a hair wider than the step between tiles (the track lays them by their sprites'
        // widths), so no pixel column is left open where two meet.
        tile.localScale.x = 1.01f;
    }
    const glm::vec2 lineSize{0.42f, tileSize.y};
    Node& start = world.create("Start Line");
    // Horse::course finds the two lines by these tags and takes their x as the course's start and
    // finish. Without the tags it would keep its default values.
    start.tag = "StartLine";
    start.setPosition({data.startLineX, trackNode.position().y, 0});
    start.add<platform::SpriteView>(Sprite{"race/start_line.svg", lineSize}, kMarkings);
    Node& finish = world.create("Finish Line");
    finish.tag = "FinishLine";
    finish.setPosition({data.finishLineX, trackNode.position().y, 0});
    finish.add<platform::SpriteView>(Sprite{"race/finish_line.svg", lineSize}, kMarkings);
    Node& post = world.create("Finish Post", &finish);
    // The post is given a world position although it is a child of the finish line. Its centre is
    // at 176 + 440 + 17 = 633 reference pixels, so the 32 pixel banner spans 617 to 649, just
    // below the track's band.
    post.setPosition({data.finishLineX, worldY(kTrackTop + kTrackHeight + 17), 0});
    post.add<platform::SpriteView>(Sprite{"race/finish_banner.svg", kScreen.size(112, 32)}, kPlates);
    Kit(world, kScreen)
        .text("Finish Word", "FINISH", post.position() + glm::vec3(0, -0.02f, 0), 0.3f, kGold, kPlateWords,
              &post);
}

// A caption plate, one of which hangs on the finish line in every lane.
Node& finishCaption(World& world) {
    // This is the template handed to the FinishText component. The words are left empty, and the
    // child must keep its name because it is the one that carries them.
    Node& plate = world.create("Finish Caption");
    plate.add<platform::SpriteView>(Sprite{"race/lane_plate.svg", kScreen.size(30, 22)}, kPlates);
    Node& words = world.create("Textfinis", &plate);
    auto& text = words.add<platform::TextView>();
    text.characterSize = 0.2f;
    text.color = kCream;
    text.drawOrder = kPlateWords;
    return plate;
}

std::vector<Horse*> buildHorses(World& world, const RaceData& data, TrackManager* track) {
    std::vector<Horse*> horses;
    Node& parent = world.create("Horses");
    for (int i = 0; i < kHorses; ++i) {
        // One index ties together the lane, the data entry, the place in HorsesInfo and the number
        // a colour button passes to StartRace, so these must stay in the same order.
        const HorseSpec& spec = data.horses[static_cast<std::size_t>(i)];
        Node& node = world.create("Horse " + spec.name, &parent);
        node.setPosition({data.startX, laneY(i), 0});
        auto& view = node.add<platform::SpriteView>(Sprite{"race/horse_run1.svg", kHorseSize}, kRunners);
        view.pivot = {0.5f, 0.4f};
        auto& animation = node.add<platform::FrameAnimation>();
        auto& run = animation.clips["Run"];
        // Frames count from 1 to match the picture file names. Four frames of 0.09 s make a run
        // cycle of 0.36 s before the horse's speed is applied to it.
        for (int f = 1; f <= kRunFrames; ++f)
            run.frames.push_back(Sprite{"race/horse_run" + std::to_string(f) + ".svg", kHorseSize});
        run.secondsPerFrame = 0.09f;
        animation.play("Run");
        Node& silks = world.create("Silks", &node);
        auto& silkView = silks.add<platform::SpriteView>(Sprite{"race/silks.svg", kHorseSize}, kSilks);
        // The silks share the horse's size and pivot, so the two pictures stay aligned.
        silkView.pivot = view.pivot;
        silkView.color = Color::rgb(spec.minimapColor);
        auto& horse = node.add<Horse>();
        horse.Name = spec.name;
        horse.MinimapColor = Color::rgb(spec.minimapColor);
        // This is set while the scene is built, because Horse::started already uses it for the
        // first animation speed.
        horse.Velocity = spec.startVelocity;
        horse.collisionSphere.Radius = data.horseRadius;
        horse.trackManager = track;
        horses.push_back(&horse);
    }
    return horses;
}

Node& soundNode(World& world, const std::string& name, const std::string& file, bool loop, float volume) {
    Node& node = world.create(name);
    auto& player = node.add<platform::SoundPlayer>();
    // The clip is loaded while the scene is being built, not when the sound is first needed.
    player.clip = world.services().audio->load(world.services().assets->sound(file));
    player.loop = loop;
    player.volume = volume;
    return node;
}

// The top of the screen: the title, and what each place pays in coins.
void buildHeader(Kit& kit, Node& camera, Game& game) {
    World& world = kit.world();
    screenSprite(world, camera, "Title Plate", "race/title_plate.svg", 60, 66, 360, 62, Deck);
    screenText(kit, camera, "Title", "HORSE RACE", 240, 97, 0.6f, kGold, Labels);
    screenText(kit, camera, "Prizes Caption", "PRIZES IN COINS", 240, 139, 0.21f, kGold, Labels);
    // The line is created blank and handed to the game, which holds the pointer for the text.
    game.prizeLine = &screenText(kit, camera, "Prizes", "", 240, 159, 0.28f, kCream, Labels);
}

// The panel of colour buttons, and what replaces it while the horses run.
void buildChoice(Kit& kit, Node& camera, Game& game, const RaceData& data) {
    World& world = kit.world();
    // This group and the panel of buttons below share the strip of the screen from 628 down, so
    // only one of them is meant to be up at a time. This one starts hidden and the panel starts
    // visible.
    Node& running = world.create("Horse");
    hang(running, camera, {0, 0, 0});
    screenSprite(world, running, "Backing Plate", "race/choice_plate.svg", 24, 628, 432, 124, Deck);
    screenText(kit, running, "Backing Caption", "YOUR HORSE", 240, 648, 0.26f, kGold, Labels);
    // The five standing texts are blank here and sit under the hidden group, so they appear and
    // disappear with it.
    game.standing.name =
        &screenText(kit, running, "Backing Name", "", 240, 676, 0.44f, Color::white(), Labels);
    game.standing.placeCaption =
        &screenText(kit, running, "Place Caption", "", 140, 704, 0.21f, kGold, Labels);
    game.standing.place = &screenText(kit, running, "Place", "", 140, 730, 0.52f, kCream, Labels);
    game.standing.paysCaption = &screenText(kit, running, "Pays Caption", "", 340, 704, 0.21f, kGold, Labels);
    game.standing.pays = &screenText(kit, running, "Pays", "", 340, 730, 0.4f, kCream, Labels);
    running.setActive(false);
    game.Horse = &running;

    Node& panel = world.create("ButtonHorseOff");
    hang(panel, camera, {0, 0, 0});
    screenSprite(world, panel, "Choice Plate", "race/choice_plate.svg", 12, 628, 456, 166, Deck);
    screenText(kit, panel, "Choice Caption", "BACK A HORSE", 240, 650, 0.34f, kGold, Labels);
    for (int i = 0; i < kHorses; ++i) {
        // Three buttons to a row: the remainder gives the column and the whole division the row.
        // For i = 4 that is column 1 and row 1, so x = 24 + 148 = 172 and y = 668 + 60 = 728.
        const float x = 24 + 148 * static_cast<float>(i % 3), y = 668 + 60 * static_cast<float>(i / 3);
        const std::string name = "Button " + std::string(kButtons[static_cast<std::size_t>(i)].colour);
        // The method is called by its name as a string, so the compiler does not notice when a
        // method in Game is renamed. The pointer is to a string literal, so the action may keep a
        // copy of it.
        const char* operation = kButtons[static_cast<std::size_t>(i)].operation;
        Node& button = kit.button({.name = name,
                                   .label = data.horses[static_cast<std::size_t>(i)].name,
                                   .position = {},
                                   .size = kScreen.size(136, 52),
                                   .order = Labels,
                                   .action = [&game, operation] { game.call(operation); },
                                   .art = "race/horse_button",
                                   .labelHeight = 0.24f});
        // Half of the 136 by 52 button is added, since x and y are its top left corner and the
        // node is placed by its centre.
        hang(button, panel, onScreen(x + 68, y + 26));
        // The button takes the colour of the horse's silks, so the player can match the two.
        button.get<platform::SpriteView>()->color =
            Color::rgb(data.horses[static_cast<std::size_t>(i)].minimapColor);
    }
    game.ButtonHorseOff = &panel;
}

// The board the results come in on, with the end banner and the collect button.
void buildBoard(Kit& kit, Node& camera, Game& game) {
    World& world = kit.world();
    Node& board = world.create("Results Board");
    hang(board, camera, {0, 0, 0});
    screenSprite(world, board, "Board Plate", "race/results_board.svg", 40, 164, 400, 580, Panel);
    screenText(kit, board, "Board Title", "RESULTS", 240, 212, 0.5f, kGold, PanelText);
    // Under the board: while results come in, then the end of the race.
    Node& textOn =
        screenText(kit, camera, "TextOn", "THE FIELD IS COMING IN...", 240, 768, 0.3f, kCream, Labels);
    // This line and the banner below hang from the camera rather than the board, so each can be
    // shown or hidden without it.
    textOn.setActive(false);
    game.TextOn = &textOn;
    Node& banner = screenText(kit, camera, "youWinText", "RACE OVER", 240, 770, 0.46f, kGold, Labels);
    banner.setActive(false);
    game.youWinText = &banner;
    // The result lines must be added first and in order of place, with the winnings after them,
    // because the game finds them by position: 0 to 5 are places 1 to 6, and 6 is the winnings.
    // The lines run from y 276 to 276 + 46 * 5 = 506, which leaves room for the winnings caption
    // at 566.
    for (int place = 0; place < kHorses; ++place) {
        Node& line = screenText(kit, board, "Result " + std::to_string(place + 1), "", 240,
                                276 + 46 * static_cast<float>(place), 0.36f, Color::white(), PanelText);
        // Rich text lets one result line carry markup, for example to colour part of it.
        line.get<platform::TextView>()->richText = true;
        game.FinishText.push_back(&line);
    }
    screenText(kit, board, "Winnings Caption", "YOUR WINNINGS", 240, 566, 0.26f, kGold, PanelText);
    game.FinishText.push_back(&screenText(kit, board, "Winnings", "", 240, 602, 0.5f, kCream, PanelText));
    Node& collect = kit.button({.name = "buttoncollect",
                                .label = "COLLECT",
                                .position = {},
                                .size = kScreen.size(200, 60),
                                .order = PanelItems + 10,
                                .action = [&game] { game.call("Back"); },
                                .art = "flow/gold_plate",
                                .labelHeight = 0.42f});
    hang(collect, board, onScreen(240, 684));
    // The button is hidden on its own as well as with the board, so bringing up the board while
    // horses are still running does not offer COLLECT yet.
    collect.setActive(false);
    game.buttoncollect = &collect;
    board.setActive(false);
    game.resultsBoard = &board;
}

// Back before a horse is backed asks first: the visit is gone once the player leaves.
void buildLeaveQuestion(Kit& kit, Node& camera, Game& game) {
    // Staying only withdraws the question, while leaving goes through Back, the same operation the
    // collect button calls.
    Node& question = kit.panel({.name = "Leave Race",
                                .title = "LEAVE THE RACE?",
                                .body = {"No horse is backed yet:", "leaving now wins nothing."},
                                .buttons = {{"STAY", [&game] { game.askToLeave(false); }},
                                            {"LEAVE", [&game] { game.call("Back"); }}},
                                .closesInput = true,
                                .height = 230});
    question.setParent(&camera, false);
    // Local zero in x and y centres the panel on the camera, so it stays in view wherever the
    // camera has moved.
    question.localPosition = {0, 0, kOnTrackPlane};
    game.leaveQuestion = &question;
}

void buildRace(World& world, const RaceData& data) {
    // The kit and the data do not outlive the building of the scene. The button actions therefore
    // capture the game, which belongs to a node of the world, and neither of these.
    Kit kit(world, kScreen);
    Node& camera = buildCamera(world);
    auto& follower = camera.add<CameraFollowHorse>();

    Node& background = world.create("Background");
    background.setParent(&camera, false);
    auto& backgroundView =
        background.add<platform::SpriteView>(Sprite{"race/background.svg", kScreen.size(480, 800)}, kSky);
    background.add<FitToCamera>().BgSprite = &backgroundView;

    // buildTrack must fill this in before buildHorses copies it into each horse; a horse with no
    // track would get a course that ends at 0.
    TrackManager* track = nullptr;
    buildTrack(world, data, track);
    // The horses come before the controller, so in every frame they move before it places them.
    const std::vector<Horse*> horses = buildHorses(world, data, track);
    Game& game = world.create("Game").add<Game>();
    for (Horse* horse : horses) {
        // The link is needed both ways: the game lists the horses, and a horse does not move until
        // it has a game whose race has started.
        horse->game = &game;
        game.HorsesInfo.push_back({horse});
    }
    Node& captions = world.create("Finish Captions");
    // Lane 0's centre plus half a lane is that lane's top edge, and 0.25 less puts the first
    // caption just under it. The copies then step by one lane height, so each lane gets its
    // caption at the same height.
    captions.setPosition(
        {data.finishLineX, laneY(0) + kLaneHeight / kScreen.pixelsPerUnit() * 0.5f - 0.25f, 0});
    auto& caption = captions.add<FinishText>();
    caption.prefabsFinisText = finishCaption;
    caption.copySpacing = kLaneHeight / kScreen.pixelsPerUnit();

    game.CameraFollowerScript = &follower;
    game.StartRaceAudio = &soundNode(world, "StartRaceAudio", "race_start.wav", false, 0.9f);
    // The hooves are the one looping sound, since they have to last as long as the race does; the
    // other two play through once.
    game.HorsesNoiseAudio = &soundNode(world, "HorsesNoiseAudio", "hooves.wav", true, 0.6f);
    game.EndRaceAudio = &soundNode(world, "EndRaceAudio", "race_win.wav", false, 0.9f);
    game.MinimapBox = {.fill = Color::rgb(0x120a2e, 0.88f), .border = kGold, .rounding = 6, .borderWidth = 2};
    game.MinimapItem = {.rounding = 1.5f, .borderWidth = 1};
    buildHeader(kit, camera, game);
    buildChoice(kit, camera, game, data);
    buildBoard(kit, camera, game);
    buildLeaveQuestion(kit, camera, game);
}

}  // namespace

void buildHorseRaceGame(World& world) {
    std::string error;
    const auto data = loadRaceData(world.services().assets->path(kDataFile), error);
    if (!data) {
        platform::log::warning("HorseRaceGame: the race cannot be run: " + error + "; back to the machine");
        // A camera is still built on this path, but no Game and no horses, so the scene does
        // nothing except go back.
        buildCamera(world);
        scenekit::returnAtStart(world, handoff::DefData::mainScene);
        return;
    }
    buildRace(world, *data);
}

}  // namespace race
