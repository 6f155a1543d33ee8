/*
 * Turns scene components into quads in output pixels. A camera supplies two matrices and a
 * viewport, a DrawContext captures them once, and the draw methods project through it before
 * calling the canvas. Particles and frame animations advance only through their update methods, so
 * those must run for anything to move. A frame animation draws nothing itself: it replaces the
 * sprite of the SpriteView on its own node. Picking runs the same projection backwards, from a
 * pixel to a world ray.
 */
#include "platform/render/components.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/random.h"
#include "platform/render/display.h"

namespace platform {
namespace {

Color tinted(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Mirrored objects have a negative scale, hence the absolute values, and tiny ones still ask for
// at least one pixel. A width of 0.5 units at 108 pixels per unit gives 54.
glm::ivec2 pixelSizeOf(glm::vec2 worldSize, float pixelsPerUnit) {
    return {std::max(1, static_cast<int>(std::lround(std::abs(worldSize.x) * pixelsPerUnit))),
            std::max(1, static_cast<int>(std::lround(std::abs(worldSize.y) * pixelsPerUnit)))};
}

// A textured quad from four world corners (top left, top right, bottom right, bottom left).
void drawWorldQuad(DrawContext& context, Texture texture, const glm::vec3 (&corners)[4], Color color) {
    const glm::vec2 screen[4] = {context.toScreen(corners[0]), context.toScreen(corners[1]),
                                 context.toScreen(corners[2]), context.toScreen(corners[3])};
    context.canvas.drawQuad(texture, screen, color);
}

struct TextRun {
    std::string text;
    Color color;
    float scale;
};

// Keeps a stack of colours and one of scales, and cuts a run just before either changes, so
// earlier text keeps its style. "a<size=50>b</size>" gives "a" at scale 1 and "b" at 0.5. Unclosed
// tags simply last to the end.
std::vector<TextRun> parseRichText(const std::string& source, Color base) {
    std::vector<TextRun> runs;
    std::vector<Color> colors{base};
    std::vector<float> scales{1.0f};
    std::string current;
    auto flush = [&] {
        if (!current.empty()) runs.push_back({current, colors.back(), scales.back()});
        current.clear();
    };
    for (std::size_t i = 0; i < source.size();) {
        if (source[i] == '<') {
            const std::size_t close = source.find('>', i);
            if (close != std::string::npos) {
                const std::string tag = source.substr(i + 1, close - i - 1);
                bool known = true;
                // 13 is the 7 characters of "color=#" plus six hex digits. Anything after those
                // digits is ignored, and the alpha stays that of the base colour, so coloured
                // words fade with the rest.
                if (tag.rfind("color=#", 0) == 0 && tag.size() >= 13) {
                    flush();
                    const auto hex = static_cast<std::uint32_t>(std::strtoul(tag.substr(7, 6).c_str(), nullptr, 16));
                    colors.push_back(Color::rgb(hex, base.a));
                } else if (tag == "color=lime") {
                    flush();
                    colors.push_back(Color::rgb(0x00ff00, base.a));
                } else if (tag.rfind("size=", 0) == 0) {
                    flush();
                    // A percentage that cannot be parsed reads as 0 and ends up at the floor of
                    // 0.05, so a run never gets a zero or negative scale.
                    scales.push_back(std::max(0.05f, std::strtof(tag.c_str() + 5, nullptr) / 100.0f));
                } else if (tag == "/color" && colors.size() > 1) {
                    // The base entry must never be popped, as flush reads the back of both stacks.
                    // A closing tag with nothing to close is therefore treated as unknown and
                    // shown as text.
                    flush();
                    colors.pop_back();
                } else if (tag == "/size" && scales.size() > 1) {
                    flush();
                    scales.pop_back();
                } else {
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Ordinary characters and the '<' of an unknown tag land here. Only that one character is
        // consumed, so a valid tag further along is still found.
        current.push_back(source[i++]);
    }
    flush();
    return runs;
}

}  // namespace

// The matrices and viewport are a snapshot: moving the camera or resizing the display afterwards
// does not reach them, so a changed view needs a new context.
DrawContext::DrawContext(Canvas& c, const Camera& eye, const Display& d, std::string root)
    : canvas(c),
      camera(eye),
      display(d),
      artRoot(std::move(root)),
      worldToView(eye.worldToView()),
      viewToClip(eye.viewToClip(d)),
      viewport(eye.viewport(d)) {}

// The qualified name reaches the free function; unqualified, this member would hide it.
glm::vec2 DrawContext::clipToScreen(const glm::vec4& clip) const { return platform::clipToScreen(clip, viewport); }

glm::vec2 DrawContext::toScreen(const glm::vec3& world) const {
    return clipToScreen(viewToClip * (worldToView * glm::vec4(world, 1.0f)));
}

// Viewport height over visible world height: 1080 pixels with a halfHeight of 5 give 108 pixels
// per unit.
float DrawContext::pixelsPerUnit() const { return static_cast<float>(viewport.h) / (2.0f * camera.halfHeight); }

// [SECTION] sprites

Bounds SpriteView::bounds() const {
    const glm::vec3 scale = node().worldScale();
    const glm::vec2 size = sprite.size * glm::vec2(std::abs(scale.x), std::abs(scale.y));
    const glm::vec3 origin = node().position();
    // The node sits at the pivot, so the box's centre is shifted from it: pivot 0,0 moves the
    // centre half a size right and up, and pivot 0.5,0.5 leaves it on the node.
    const glm::vec2 centreOffset = (glm::vec2(0.5f) - pivot) * size;
    return Bounds{origin + glm::vec3(centreOffset, 0.0f), glm::vec3(size * 0.5f, 0.0f)};
}

void SpriteView::draw(DrawContext& context) {
    if (!sprite) return;
    const glm::mat4 m = node().localToWorld();
    // The sprite's rectangle in local space with the pivot at the origin. A 2 by 1 sprite with
    // pivot 0,0 runs from (0, 0) to (2, 1); the node's matrix then adds scale, turn and position.
    const glm::vec2 lo = -pivot * sprite.size;
    const glm::vec2 hi = (glm::vec2(1.0f) - pivot) * sprite.size;
    const glm::vec3 corners[4] = {glm::vec3(m * glm::vec4(lo.x, hi.y, 0, 1)), glm::vec3(m * glm::vec4(hi.x, hi.y, 0, 1)),
                                  glm::vec3(m * glm::vec4(hi.x, lo.y, 0, 1)), glm::vec3(m * glm::vec4(lo.x, lo.y, 0, 1))};
    const glm::vec3 scale = node().worldScale();
    // The art is requested at the size it will cover, so it stays sharp. A different scale or zoom
    // is a different request to the canvas.
    const glm::ivec2 pixels = pixelSizeOf(sprite.size * glm::vec2(scale), context.pixelsPerUnit());
    const Texture texture = context.canvas.art(context.artPath(sprite.art), pixels);
    if (!texture) return;
    drawWorldQuad(context, texture, corners, color);
}

// Borrows SpriteView's drawing by changing its own colour and sprite size for the call, then
// restoring both; without that the light would dim and stretch further with each frame. A 60
// degree spot draws at twice the sprite's width.
void Light::draw(DrawContext& context) {
    const Color base = color;
    const glm::vec2 size = sprite.size;
    color.a = base.a * std::clamp(intensity, 0.0f, 1.0f);
    if (kind == Kind::Spot) sprite.size.x = size.x * spotAngle / 30.0f;
    SpriteView::draw(context);
    color = base;
    sprite.size = size;
}

void RectView::draw(DrawContext& context) {
    const glm::mat4 m = node().localToWorld();
    const glm::vec2 h = size * 0.5f;
    const glm::vec3 corners[4] = {glm::vec3(m * glm::vec4(-h.x, h.y, 0, 1)), glm::vec3(m * glm::vec4(h.x, h.y, 0, 1)),
                                  glm::vec3(m * glm::vec4(h.x, -h.y, 0, 1)), glm::vec3(m * glm::vec4(-h.x, -h.y, 0, 1))};
    drawWorldQuad(context, Texture{}, corners, color);
}

// [SECTION] lines

void LineView::draw(DrawContext& context) {
    // Also keeps count at 1 or more, so the divisions below are defined.
    if (points.size() < 2) return;
    const Color c = tinted(material ? material->color : Color::white(), color);
    const float ppu = context.pixelsPerUnit();
    const float count = static_cast<float>(points.size() - 1);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        // Points are taken as world positions; the node's own transform is not applied.
        const glm::vec2 a = context.toScreen(points[i]);
        const glm::vec2 b = context.toScreen(points[i + 1]);
        const glm::vec2 along = b - a;
        const float length = glm::length(along);
        // Too short to give a direction, and dividing by its length would blow up the normal.
        if (length < 1e-4f) continue;
        const glm::vec2 normal = glm::vec2(-along.y, along.x) / length;
        // Width tapers by point index, not by distance. With three points and widths 0.1 to 0.3,
        // the first segment goes from 0.1 to 0.2 and the second from 0.2 to 0.3, so neighbours
        // meet at equal width.
        const float t0 = static_cast<float>(i) / count, t1 = static_cast<float>(i + 1) / count;
        const float w0 = (startWidth + (endWidth - startWidth) * t0) * ppu * 0.5f;
        const float w1 = (startWidth + (endWidth - startWidth) * t1) * ppu * 0.5f;
        const glm::vec2 quad[4] = {a + normal * w0, b + normal * w1, b - normal * w1, a - normal * w0};
        context.canvas.drawQuad(Texture{}, quad, c);
    }
}

// [SECTION] text

void TextView::draw(DrawContext& context) {
    if (text.empty()) return;
    const float ppu = context.pixelsPerUnit();
    const float scale = std::abs(node().worldScale().y);
    const float basePixels = characterSize * scale * ppu;
    std::vector<TextRun> runs = richText ? parseRichText(text, color) : std::vector<TextRun>{{text, color, 1.0f}};
    struct Placed {
        Texture texture;
        Color color;
    };
    std::vector<Placed> placed;
    float width = 0, height = 0;
    // The first pass only measures, because alignment needs the total width before the first run
    // can be placed. Runs without a texture are dropped and take no room.
    for (const TextRun& run : runs) {
        const int px = std::max(4, static_cast<int>(std::lround(basePixels * run.scale)));
        const Texture t = context.canvas.text(run.text, px, bold);
        if (!t) continue;
        placed.push_back({t, run.color});
        width += static_cast<float>(t.size.x);
        height = std::max(height, static_cast<float>(t.size.y));
    }
    if (placed.empty()) return;
    const glm::vec2 anchor = context.toScreen(node().position());
    float x = anchor.x;
    if (align == TextAlign::Center) x -= width * 0.5f;
    else if (align == TextAlign::Right) x -= width;
    // The tallest run is centred vertically on the node. The quads are built in pixels, so text
    // stays upright even if the node is turned.
    const float baseline = anchor.y + height * 0.5f;  // runs share their bottom line
    const float outlinePx = std::max(1.0f, basePixels * 0.06f);
    for (const Placed& p : placed) {
        const float w = static_cast<float>(p.texture.size.x), h = static_cast<float>(p.texture.size.y);
        auto quadAt = [&](glm::vec2 offset, Color c) {
            const glm::vec2 q[4] = {{x + offset.x, baseline - h + offset.y},
                                    {x + w + offset.x, baseline - h + offset.y},
                                    {x + w + offset.x, baseline + offset.y},
                                    {x + offset.x, baseline + offset.y}};
            context.canvas.drawQuad(p.texture, q, c);
        };
        if (outline.a > 0) {
            // The outline is four shifted copies of the run, drawn before the letters so that they
            // cover its middle. Multiplying by the run's alpha makes both fade together.
            const Color oc{outline.r, outline.g, outline.b, outline.a * p.color.a};
            for (glm::vec2 d : {glm::vec2(-1, 0), glm::vec2(1, 0), glm::vec2(0, -1), glm::vec2(0, 1)})
                quadAt(d * outlinePx, oc);
        }
        quadAt({0, 0}, p.color);
        x += w;
    }
}

void setText(const NodeRef& node, const std::string& text) {
    if (!node) return;
    if (auto* view = node->get<TextView>()) view->text = text;
}

std::string textOf(const NodeRef& node) {
    if (!node) return {};
    const auto* view = node->get<TextView>();
    return view != nullptr ? view->text : std::string();
}

// [SECTION] particles

void ParticleEmitter::update(float dt, Random& random) {
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y += gravity * dt;
        p.position += glm::vec3(p.velocity * dt, 0.0f);
        p.angle += p.spin * dt;
    }
    // Removing the dead before emitting frees their places under maxParticles in the same update.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    if (!emitting) {
        emitDebt_ = 0;
        return;
    }
    emitted_ += dt;
    // The update that crosses the limit emits nothing, but particles in flight live on, so alive
    // stays true until the last is gone.
    if (emitFor > 0 && emitted_ > emitFor) {
        emitting = false;
        return;
    }
    // Carries the fraction of a particle between updates, so the rate does not depend on the step.
    // At 40 per second and a step of 0.02, each update adds 0.8: the first emits none, the second
    // reaches 1.6, emits one and keeps 0.6.
    emitDebt_ += ratePerSecond * dt;
    const glm::vec3 origin = node().position();
    while (emitDebt_ >= 1.0f) {
        emitDebt_ -= 1.0f;
        // At the limit the debt is still paid off, so no burst follows when room appears.
        if (particles_.size() >= maxParticles) continue;
        Particle p{};
        p.position = origin + glm::vec3(random.rangeFloat(-0.5f, 0.5f) * emitBox.x,
                                        random.rangeFloat(-0.5f, 0.5f) * emitBox.y, 0.0f);
        p.velocity = {random.rangeFloat(startVelocityMin.x, startVelocityMax.x),
                      random.rangeFloat(startVelocityMin.y, startVelocityMax.y)};
        p.life = lifetime * random.rangeFloat(0.7f, 1.0f);
        p.spin = random.rangeFloat(-spinDegreesPerSecond, spinDegreesPerSecond);
        p.angle = random.rangeFloat(0.0f, 360.0f);
        p.scale = random.rangeFloat(0.7f, 1.2f);
        particles_.push_back(p);
    }
}

void ParticleEmitter::draw(DrawContext& context) {
    if (!sprite || particles_.empty()) return;
    const float ppu = context.pixelsPerUnit();
    // One texture serves all the particles, at the sprite's unscaled size; their own scale only
    // stretches the quad.
    const Texture texture = context.canvas.art(context.artPath(sprite.art), pixelSizeOf(sprite.size, ppu));
    if (!texture) return;
    for (const Particle& p : particles_) {
        // Coins turn about their vertical axis: squash the width with the angle.
        const float turn = std::cos(glm::radians(p.angle));
        // The floor of 0.15 keeps a particle visible edge-on, when the cosine reaches 0.
        const glm::vec2 half = sprite.size * p.scale * 0.5f * glm::vec2(std::max(0.15f, std::abs(turn)), 1.0f);
        const glm::vec3 c = p.position;
        const glm::vec3 corners[4] = {c + glm::vec3(-half.x, half.y, 0), c + glm::vec3(half.x, half.y, 0),
                                      c + glm::vec3(half.x, -half.y, 0), c + glm::vec3(-half.x, -half.y, 0)};
        // Fades over the last 0.4 seconds of life: with 0.1 left, alpha is a quarter.
        const float fade = std::clamp((p.life - p.age) / 0.4f, 0.0f, 1.0f);
        drawWorldQuad(context, texture, corners, Color{color.r, color.g, color.b, color.a * fade});
    }
}

// [SECTION] frame animation

void FrameAnimation::play(const std::string& clip) {
    if (!hasClip(clip)) return;
    current_ = clip;
    time_ = 0;
    // Shows the first frame at once instead of waiting for the next update.
    update(0);
}

void FrameAnimation::stop() { current_.clear(); }

void FrameAnimation::update(float dt) {
    if (current_.empty()) return;
    // The clip must stay in clips while it plays, since at throws for a missing name.
    const Clip& clip = clips.at(current_);
    if (clip.frames.empty()) return;
    // A negative speed counts as 0, as a negative time could not be turned into a frame index.
    time_ += dt * std::max(0.0f, speed);
    auto index = static_cast<std::size_t>(time_ / std::max(1e-3f, clip.secondsPerFrame));
    if (index >= clip.frames.size()) {
        if (clip.loop) {
            index %= clip.frames.size();
        } else {
            index = clip.frames.size() - 1;
            // Ends playback while the last frame stays on the sprite. The clip reference points
            // into clips, not current_, so it is still usable below.
            current_.clear();
        }
    }
    if (auto* renderer = node().get<SpriteView>()) renderer->sprite = clip.frames[index];
}

// [SECTION] cameras

float Camera::viewAspect(const Display& display) const {
    if (aspect > 0) return aspect;
    const glm::vec2 area = Display::kReference * display.referenceScale();
    return area.x / area.y;
}

PixelRect Camera::viewport(const Display& display) const {
    const float scale = display.referenceScale();
    const glm::vec2 origin = display.referenceOrigin();
    const glm::vec2 area = Display::kReference * scale;
    const float a = viewAspect(display);
    glm::vec2 size = area;
    // An area wider than the wanted aspect loses width, otherwise height, and the rest is split
    // evenly as bars. An area of 1920 by 1080 with aspect 1 gives 1080 by 1080, 420 pixels in from
    // the left.
    if (area.x / area.y > a) size.x = area.y * a;
    else size.y = area.x / a;
    const glm::vec2 corner = origin + (area - size) * 0.5f;
    return {static_cast<int>(std::lround(corner.x)), static_cast<int>(std::lround(corner.y)),
            static_cast<int>(std::lround(size.x)), static_cast<int>(std::lround(size.y))};
}

// Scaling the node does not zoom the view, as scale is left out. The conjugate is the inverse only
// for a unit quaternion, so the node's rotation must be normalised.
glm::mat4 Camera::worldToView() const {
    // The inverse of the camera's placement: undo its position, then its turn.
    return glm::mat4_cast(glm::conjugate(node().rotation())) * glm::translate(glm::mat4(1.0f), -node().position());
}

glm::mat4 Camera::viewToClip(const Display& display) const {
    const float a = viewAspect(display);
    // The orthographic depth range starts at minus farPlane, so objects behind the camera's
    // position are seen too.
    if (orthographic)
        return glm::orthoLH_NO(-halfHeight * a, halfHeight * a, -halfHeight, halfHeight, -farPlane, farPlane);
    return glm::perspectiveLH_NO(glm::radians(fieldOfViewDegrees), a, nearPlane, farPlane);
}

glm::vec2 clipToScreen(const glm::vec4& clip, const PixelRect& vp) {
    // Keeps points at or behind a perspective camera from dividing by zero or flipping to the
    // opposite side.
    const float w = std::max(1e-6f, clip.w);
    return {static_cast<float>(vp.x) + (clip.x / w + 1.0f) * 0.5f * static_cast<float>(vp.w),
            static_cast<float>(vp.y) + (1.0f - clip.y / w) * 0.5f * static_cast<float>(vp.h)};
}

glm::vec2 Camera::toScreen(const glm::vec3& world, const Display& display) const {
    return clipToScreen(viewToClip(display) * worldToView() * glm::vec4(world, 1.0f), viewport(display));
}

Ray Camera::rayThrough(glm::vec2 screen, const Display& display) const {
    const PixelRect vp = viewport(display);
    // Undoes clipToScreen: the viewport's left edge gives -1 and its right edge 1, while v is
    // flipped because pixels grow downwards. Pixels outside the viewport give values beyond that
    // range.
    const float u = (screen.x - static_cast<float>(vp.x)) / static_cast<float>(vp.w) * 2.0f - 1.0f;
    const float v = 1.0f - (screen.y - static_cast<float>(vp.y)) / static_cast<float>(vp.h) * 2.0f;
    const glm::mat4 viewToWorld = glm::inverse(worldToView());
    if (orthographic) {
        const float halfW = halfHeight * viewAspect(display);
        // Orthographic rays are parallel: the pixel moves the origin across the camera's plane,
        // and the direction is the same for all of them.
        return Ray{glm::vec3(viewToWorld * glm::vec4(u * halfW, v * halfHeight, 0.0f, 1.0f)),
                   glm::normalize(glm::vec3(viewToWorld * glm::vec4(0, 0, 1, 0)))};
    }
    // Half the visible height at distance 1, about 0.577 for 60 degrees. The pixel picks a point
    // on that plane, and the w of 0 below turns it into world space without adding the camera's
    // position.
    const float t = std::tan(glm::radians(fieldOfViewDegrees) * 0.5f);
    const glm::vec3 along{u * t * viewAspect(display), v * t, 1.0f};
    return Ray{node().position(), glm::normalize(glm::vec3(viewToWorld * glm::vec4(along, 0.0f)))};
}

}  // namespace platform
