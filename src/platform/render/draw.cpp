/*
 * Walks the world's nodes, either to draw them through its cameras or to advance their particles
 * and frame animations. drawWorld gathers the enabled cameras and drawables of active nodes into
 * two lists, sorts both, then runs the whole drawable list through each camera in turn. The lists
 * hold bare pointers to components the nodes own, so they must not outlive the call.
 */
#include "platform/render/draw.h"

#include <algorithm>
#include <vector>

#include "platform/core/world.h"
#include "platform/render/components.h"
#include "platform/render/display.h"
#include "platform/render/mesh_pass.h"

namespace platform {

void drawWorld(const World& world, Canvas& canvas, const Display& display, const std::string& artRoot) {
    std::vector<Camera*> cameras;
    std::vector<Drawable*> renderers;
    world.forEachNode([&](Node& node) {
        if (!node.activeInTree()) return;
        for (const auto& component : node.components()) {
            if (Drawable* renderer = component->asDrawable()) {
                if (renderer->enabled) renderers.push_back(renderer);
            } else if (auto* camera = dynamic_cast<Camera*>(component.get()); camera != nullptr && camera->enabled) {
                cameras.push_back(camera);
            }
        }
    });
    // Both sorts are stable, so equal keys keep the order of the walk. A camera of greater depth
    // comes later and paints over the earlier ones where viewports overlap.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    std::stable_sort(renderers.begin(), renderers.end(),
                     [](const Drawable* a, const Drawable* b) { return a->drawOrder < b->drawOrder; });
    canvas.setClip(std::nullopt);
    canvas.clear(Color::rgb(0x05040c));
    for (const Camera* camera : cameras) {
        const PixelRect vp = camera->viewport(display);
        canvas.setClip(vp);
        if (camera->clearBackground) {
            const glm::vec2 q[4] = {{vp.x, vp.y}, {vp.x + vp.w, vp.y}, {vp.x + vp.w, vp.y + vp.h}, {vp.x, vp.y + vp.h}};
            canvas.drawQuad(Texture{}, q, camera->background);
        }
        DrawContext context{canvas, *camera, display, artRoot};
        // Neighbouring meshes of one drawing order go to the mesh pass together.
        std::vector<MeshView*> meshes;
        for (std::size_t i = 0; i < renderers.size(); ++i) {
            auto* mesh = dynamic_cast<MeshView*>(renderers[i]);
            if (mesh == nullptr) {
                renderers[i]->draw(context);
                continue;
            }
            meshes.push_back(mesh);
            // A batch ends at the end of the list, at a change of drawing order or before a
            // drawable that is not a mesh. With one drawing order, mesh, mesh, sprite, mesh makes
            // a batch of two and a batch of one. The size test stands first because the others
            // read element i + 1.
            const bool last = i + 1 == renderers.size() || renderers[i + 1]->drawOrder != mesh->drawOrder ||
                              dynamic_cast<MeshView*>(renderers[i + 1]) == nullptr;
            if (last) {
                drawMeshes(meshes, context);
                meshes.clear();
            }
        }
    }
    canvas.setClip(std::nullopt);
}

void updateEffects(const World& world, float deltaSeconds, Random& random) {
    world.forEachNode([&](Node& node) {
        if (!node.activeInTree()) return;
        for (const auto& component : node.components()) {
            if (auto* emitter = dynamic_cast<ParticleEmitter*>(component.get())) emitter->update(deltaSeconds, random);
            else if (auto* animation = dynamic_cast<FrameAnimation*>(component.get())) animation->update(deltaSeconds);
        }
    });
}

}  // namespace platform
