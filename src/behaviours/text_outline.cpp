#include "behaviours/behaviours.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/render/display.h"

namespace behaviours {
namespace {

// Around the text clockwise from straight up, in screen pixels with y up.
constexpr std::array<glm::vec2, TextOutline::kCopies> kDirections = {
    {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}}};

// The world point at depth z that the camera shows at this screen point.
glm::vec3 unproject(const platform::Camera& camera, const platform::Display& display, glm::vec2 screen,
                    float z) {
    const platform::Ray ray = camera.rayThrough(screen, display);
    const float t = ray.direction.z == 0 ? 0 : (z - ray.origin.z) / ray.direction.z;
    return ray.origin + t * ray.direction;
}

// The scene's main camera: the one of that name, else the first camera made.
const platform::Camera* mainCamera(const platform::World& world) {
    if (const platform::Node* main = world.find("Main Camera"))
        if (const auto* camera = main->get<platform::Camera>()) return camera;
    const platform::Camera* first = nullptr;
    world.forEachNode([&](const platform::Node& node) {
        if (first == nullptr) first = node.get<platform::Camera>();
    });
    return first;
}

}  // namespace

void TextOutline::started() {
    text_ = node().get<platform::TextView>();
    if (text_ == nullptr) return;
    for (int i = 0; i < kCopies; ++i) {
        platform::Node& copy = world().create("outline", &node());
        copy.localScale = glm::vec3(1.0f);
        // Behind the text, whatever comes between them in creation order.
        copy.add<platform::TextView>().drawOrder = text_->drawOrder - 1;
        copies_.emplace_back(&copy);
    }
}

glm::vec2 TextOutline::offsetOf(int copy, glm::ivec2 screen) const {
    const bool large = screen.x > doubleResolution || screen.y > doubleResolution;
    const float pixels = pixelSize * (resolutionDependant && large ? 2.0f : 1.0f);
    return kDirections[static_cast<std::size_t>(copy % kCopies)] * pixels;
}

void TextOutline::afterFrame() {
    const platform::Camera* camera = mainCamera(world());
    if (text_ == nullptr || camera == nullptr) return;
    const platform::Display& display = *services().display;
    const glm::vec3 at = node().position();
    const glm::vec2 screen = camera->toScreen(at, display);
    outlineColor.a = text_->color.a * text_->color.a;
    for (std::size_t i = 0; i < copies_.size(); ++i) {
        platform::Node* copy = copies_[i].get();
        if (copy == nullptr) continue;
        auto* view = copy->get<platform::TextView>();
        view->color = outlineColor;
        view->text = text_->text;
        view->align = text_->align;
        view->characterSize = text_->characterSize;
        view->bold = text_->bold;
        view->richText = text_->richText;
        view->enabled = text_->enabled;
        const glm::vec2 offset = offsetOf(static_cast<int>(i), display.outputSize());
        // Screen pixels run down; the offsets' y runs up.
        copy->setPosition(unproject(*camera, display, screen + glm::vec2(offset.x, -offset.y), at.z));
    }
}

}  // namespace behaviours
