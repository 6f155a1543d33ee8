/*
 * Builds the leaderboard's scene in code: a camera, a node with the service's client, and the
 * screen with its skin.
 */
#include "leaderboard/leaderboard_scene.h"

#include "leaderboard/leader_board_sample.h"
#include "platform/core/world.h"
#include "platform/render/components.h"

namespace leaderboard {

using platform::Color;

void buildLeaderboard(platform::World& world) {
    platform::Node& camera = world.create("Main Camera");
    camera.localPosition = {0, 0, -10};
    auto& view = camera.add<platform::Camera>();
    view.halfHeight = 8;
    // With a half height of 8 the view is 16 units high and 9.6 wide, close to the shape of the
    // 350 by 584 canvas.
    view.aspect = 0.6f;
    view.background = Color::rgb(0x0b1030);

    // LeaderBoardSample::started finds the client by this node name.
    world.create("LeaderboardClient").add<platform::LeaderboardClient>();
    auto& screen = world.create("LeaderBoardSample").add<LeaderBoardSample>();
    screen.skin.fontSize = 13;
    screen.skin.rounding = 5;
    screen.skin.text = Color::white();
    screen.skin.buttonFace = Color::rgb(0x8a1f6a);
    screen.skin.buttonHovered = Color::rgb(0xb02a88);
    screen.skin.buttonPressed = Color::rgb(0x4a0d3a);
    screen.skin.border = Color::rgb(0xffd45a);
    screen.skin.fieldFill = Color::rgb(0x0b0620);
}

}  // namespace leaderboard
