#include "scenes/scene_table.h"

#include "dudur/zurudu_roz_scene.h"
#include "platform/core/world.h"

namespace scenes {
namespace {

struct SceneEntry {
    const char* name;
    void (*build)(platform::World&);
};

constexpr SceneEntry kScenes[] = {
    {dudur::kSceneName, dudur::buildZuruduRoz},
};

}  // namespace

const char* const kFirstScene = dudur::kSceneName;

void registerAll(platform::World& world) {
    for (const SceneEntry& scene : kScenes) world.registerScene(scene.name, scene.build);
}

}  // namespace scenes
