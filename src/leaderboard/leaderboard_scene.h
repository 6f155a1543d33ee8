#pragma once
// The leaderboard's scene: its camera, the service's client and the screen.
namespace platform {
class World;
}

namespace leaderboard {

void buildLeaderboard(platform::World& world);

}  // namespace leaderboard
