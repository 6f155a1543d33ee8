/*
 * Picks the scene that follows start-up from a stored answer and fixes the main camera's aspect,
 * doing nothing when that camera is absent.
 */
#include "flow/start_up.h"

#include "flow/flow_scenes.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/render/components.h"
#include "platform/store/store.h"

namespace flow {

void loading::started() {
    // A missing answer reads as 0 and leads to the consent scene.
    const bool answered = services().store->getInt("result_gdpr", 0) != 0;
    world().loadScene(answered ? lobbySceneName(*services().settings) : kConsentScene);
}

void camera::started() {
    if (platform::Node* main = world().find("Main Camera"))
        if (auto* view = main->get<platform::Camera>()) view->aspect = kAspect;
}

}  // namespace flow
