#pragma once
// What can be attached to a scene object to be seen: sprites, lines, text, particles,
// frame animations, and the cameras that look at them.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/core/object.h"
#include "platform/render/canvas.h"

namespace platform {

class Random;
class Display;

// An image of our art at a size in world units (at scale 1).
struct Sprite {
    std::string art;  // path relative to the art folder
    glm::vec2 size{1.0f, 1.0f};
    explicit operator bool() const { return !art.empty(); }
    bool operator==(const Sprite&) const = default;
};

class Camera;

// What a renderer needs to draw itself through one camera, with the camera's matrices and
// viewport worked out once.
struct DrawContext {
    DrawContext(Canvas& canvas, const Camera& camera, const Display& display, std::string artRoot);
    Canvas& canvas;
    const Camera& camera;
    const Display& display;
    std::string artRoot;
    glm::mat4 worldToView, viewToClip;
    PixelRect viewport;
    glm::vec2 clipToScreen(const glm::vec4& clip) const;
    glm::vec2 toScreen(const glm::vec3& world) const;
    float pixelsPerUnit() const;
    std::string artPath(const std::string& art) const { return artRoot + "/" + art; }
};

class Drawable : public Component {
public:
    Drawable* asDrawable() override { return this; }
    virtual void draw(DrawContext& context) = 0;
    bool enabled = true;
    int drawOrder = 0;
    Color color = Color::white();
};

class SpriteView : public Drawable {
public:
    SpriteView() = default;
    explicit SpriteView(Sprite s, int order = 0) : sprite(std::move(s)) { drawOrder = order; }
    void draw(DrawContext& context) override;
    // The world box of the shown sprite (axis aligned, rotation ignored).
    Bounds bounds() const;
    Sprite sprite;
    glm::vec2 pivot{0.5f, 0.5f};  // 0,0 bottom left; 1,1 top right
};

// A light, seen as its glow: the sprite tinted by the light's colour and as strong as its
// intensity (0 to 1). A spot light's glow narrows and widens with its cone.
class Light : public SpriteView {
public:
    enum class Kind { Point, Spot };
    void draw(DrawContext& context) override;
    Kind kind = Kind::Point;
    float intensity = 1.0f;
    float spotAngle = 30.0f;  // degrees, spot lights only
};

// A plain rectangle of colour, centred on its object (dims the screen behind panels).
class RectView : public Drawable {
public:
    RectView() = default;
    RectView(glm::vec2 rectSize, Color fill, int order) : size(rectSize) {
        color = fill;
        drawOrder = order;
    }
    void draw(DrawContext& context) override;
    glm::vec2 size{1.0f, 1.0f};
};

// A colour shared by the line renderers that take the same material.
struct SharedColor {
    Color color = Color::white();
};

class LineView : public Drawable {
public:
    void draw(DrawContext& context) override;
    std::vector<glm::vec3> points;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    std::shared_ptr<SharedColor> material = std::make_shared<SharedColor>();
};

enum class TextAlign { Left, Center, Right };

// Text in the world. Rich text understands <color=#rrggbb>…</color> (or <color=lime>) and <size=P>…</size>,
// P in percent of characterSize.
class TextView : public Drawable {
public:
    void draw(DrawContext& context) override;
    std::string text;
    float characterSize = 0.5f;  // world height of a line
    TextAlign align = TextAlign::Center;
    bool bold = true;
    bool richText = false;
    Color outline{0, 0, 0, 0};  // drawn around the letters when its alpha is above 0
};

// The words of an object's text view; nothing (or empty) when it has none.
void setText(const NodeRef& node, const std::string& text);
std::string textOf(const NodeRef& node);

class ParticleEmitter : public Drawable {
public:
    void draw(DrawContext& context) override;
    void update(float deltaSeconds, Random& random);
    std::size_t liveParticles() const { return particles_.size(); }
    // Still emitting, or particles still in flight.
    bool alive() const { return emitting || !particles_.empty(); }

    bool emitting = false;
    // Seconds of emitting before it stops by itself; 0 for as long as emitting is set.
    float emitFor = 0;
    Sprite sprite;
    float ratePerSecond = 40;
    float lifetime = 2.5f;
    glm::vec2 emitBox{4.0f, 0.0f};  // particles start anywhere in this box around the object
    glm::vec2 startVelocityMin{-1.5f, 2.0f};
    glm::vec2 startVelocityMax{1.5f, 6.0f};
    float gravity = -9.0f;
    float spinDegreesPerSecond = 360;
    std::size_t maxParticles = 300;

private:
    struct Particle {
        glm::vec3 position;
        glm::vec2 velocity;
        float age, life, angle, spin, scale;
    };
    std::vector<Particle> particles_;
    float emitDebt_ = 0;
    float emitted_ = 0;  // seconds of emitting so far
};

// Sprite frames played by name on the object's sprite renderer.
class FrameAnimation : public Component {
public:
    struct Clip {
        std::vector<Sprite> frames;
        float secondsPerFrame = 0.1f;
        bool loop = true;
    };
    void play(const std::string& clip);
    void stop();
    bool hasClip(const std::string& clip) const { return clips.count(clip) > 0; }
    bool isPlaying() const { return !current_.empty(); }
    void update(float deltaSeconds);
    std::map<std::string, Clip> clips;
    float speed = 1.0f;  // playback rate: 2 plays twice as fast, 0 holds the frame

private:
    std::string current_;
    float time_ = 0;
};

// Clip space (x, y in -1..1 across the viewport, y up) to output pixels in the viewport.
glm::vec2 clipToScreen(const glm::vec4& clip, const PixelRect& viewport);

// Looks along its object's +z, y up, turned with its object. Orthographic size is half the
// visible height in world units; a perspective camera sees fieldOfViewDegrees from bottom to
// top. A fixed aspect keeps the view's shape and letterboxes it inside the reference screen.
class Camera : public Component {
public:
    bool enabled = true;
    bool orthographic = true;
    float halfHeight = 5.0f;
    float aspect = 0.0f;  // width / height; 0 follows the screen
    float fieldOfViewDegrees = 60.0f;
    float nearPlane = 0.05f, farPlane = 1000.0f;  // perspective only: nearer points are not drawn
    int depth = 0;
    bool clearBackground = true;
    Color background = Color::rgb(0x000000);
    // Meshes of one drawing order go far first, by the depth of their objects along the view.
    bool depthSort = false;

    PixelRect viewport(const Display& display) const;
    float viewAspect(const Display& display) const;
    // World to the camera's own space: x right, y up, z the distance ahead.
    glm::mat4 worldToView() const;
    // View to clip space (x, y in -1..1 across the viewport, y up; w the distance for perspective).
    glm::mat4 viewToClip(const Display& display) const;
    glm::vec2 toScreen(const glm::vec3& world, const Display& display) const;
    Ray rayThrough(glm::vec2 screen, const Display& display) const;
};

}  // namespace platform
