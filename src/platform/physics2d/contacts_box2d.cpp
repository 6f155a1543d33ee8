// The contact space on Box2D. Bodies the game places are kinematic; loose ones are dynamic
// bodies without gravity, put back where the game placed them every step, so nothing drifts.
#include <box2d/box2d.h>

#include <algorithm>
#include <utility>

#include "platform/core/log.h"
#include "platform/physics2d/contacts.h"

namespace platform {
namespace {

// Areas see areas and solids; solids see only areas.
constexpr std::uint16_t kAreaBit = 0x1, kSolidBit = 0x2;

// Box2D calls these from inside Step, while the world is locked against changes, so they only
// append to a list that takeTouches hands over later.
class TouchRecorder final : public b2ContactListener {
public:
    std::vector<Touch> touches;
    void BeginContact(b2Contact* contact) override { note(contact, true); }
    void EndContact(b2Contact* contact) override { note(contact, false); }

private:
    void note(b2Contact* contact, bool began) {
        // The tags come back from the fixtures' user data, where attach put them. Box2D decides
        // which shape is A and which is B, so callers must not rely on that order.
        touches.push_back({static_cast<std::uint32_t>(contact->GetFixtureA()->GetUserData().pointer),
                           static_cast<std::uint32_t>(contact->GetFixtureB()->GetUserData().pointer), began});
    }
};

class Box2dSpace final : public ContactSpace {
public:
    Box2dSpace() : world_(b2Vec2(0.0f, 0.0f)) { world_.SetContactListener(&recorder_); }

    BodyId addBody(BodyKind kind, glm::vec2 position, float angleRadians) override {
        b2BodyDef def;
        def.type = kind == BodyKind::fixed    ? b2_staticBody
                   : kind == BodyKind::placed ? b2_kinematicBody
                                              : b2_dynamicBody;
        def.position.Set(position.x, position.y);
        def.angle = angleRadians;
        // Box2D skips contact updates for pairs without an awake moving body, so letting bodies
        // sleep could leave a touch unnoticed.
        def.allowSleep = false;
        def.gravityScale = 0.0f;
        bodies_.push_back({world_.CreateBody(&def), position, angleRadians});
        // The id is the index in bodies_. No entry is ever removed, so it stays valid for the life
        // of the space.
        return static_cast<BodyId>(bodies_.size() - 1);
    }

    void addCircle(BodyId body, glm::vec2 centre, float radius, bool area, std::uint32_t tag) override {
        // Written as a negation so that a NaN radius is refused too.
        if (!known(body) || !(radius > 0.0f)) return refuse("a circle needs a body and a radius above 0");
        b2CircleShape shape;
        shape.m_p.Set(centre.x, centre.y);
        shape.m_radius = radius;
        attach(body, shape, area, tag);
    }

    void addPolygon(BodyId body, std::span<const glm::vec2> points, bool area, std::uint32_t tag) override {
        // The upper bound also protects the fixed array below.
        if (!known(body) || points.size() < 3 || points.size() > b2_maxPolygonVertices)
            return refuse("an outline needs a body and 3 to 8 points");
        b2Vec2 corners[b2_maxPolygonVertices];
        for (std::size_t i = 0; i < points.size(); ++i) corners[i].Set(points[i].x, points[i].y);
        b2PolygonShape shape;
        shape.Set(corners, static_cast<int32>(points.size()));
        attach(body, shape, area, tag);
    }

    void place(BodyId body, glm::vec2 position, float angleRadians) override {
        if (!known(body)) return;
        Placed& entry = bodies_[body];
        // The pose is remembered as well as applied, because step returns loose bodies to this
        // entry; without it they would jump back to their old place.
        entry.position = position;
        entry.angle = angleRadians;
        entry.body->SetTransform(b2Vec2(position.x, position.y), angleRadians);
    }

    void step(float seconds) override {
        // Contacts are found from the poses held at the start of the step. One iteration of each
        // kind is enough, since sensors give the solver nothing to resolve.
        world_.Step(std::max(seconds, 0.0f), 1, 1);
        // Loose bodies stay where the game put them, whatever the step made of them.
        for (const Placed& entry : bodies_) {
            if (entry.body->GetType() != b2_dynamicBody) continue;
            entry.body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
            entry.body->SetAngularVelocity(0.0f);
            entry.body->SetTransform(b2Vec2(entry.position.x, entry.position.y), entry.angle);
        }
    }

    // Leaves an empty list behind, so a touch is delivered once; touches not taken pile up over
    // the steps.
    std::vector<Touch> takeTouches() override { return std::exchange(recorder_.touches, {}); }

private:
    struct Placed {
        b2Body* body;
        glm::vec2 position;
        float angle;
    };

    bool known(BodyId body) const { return body < bodies_.size(); }
    static void refuse(const char* why) { log::warning(std::string("ContactSpace: shape not added: ") + why); }

    void attach(BodyId body, const b2Shape& shape, bool area, std::uint32_t tag) {
        b2FixtureDef def;
        def.shape = &shape;
        def.isSensor = true;  // touches are reported, never answered
        def.density = 1.0f;
        def.filter.categoryBits = area ? kAreaBit : kSolidBit;
        // Box2D pairs two shapes only when each mask holds the other's category. Area (1, mask 3)
        // and solid (2, mask 1) match both ways; two solids give 2 & 1 = 0.
        def.filter.maskBits = area ? (kAreaBit | kSolidBit) : kAreaBit;
        def.userData.pointer = tag;
        // CreateFixture clones the shape, so the caller's local one may go out of scope
        // afterwards.
        bodies_[body].body->CreateFixture(&def);
    }

    b2World world_;
    TouchRecorder recorder_;
    std::vector<Placed> bodies_;
};

}  // namespace

std::unique_ptr<ContactSpace> makeContactSpace() { return std::make_unique<Box2dSpace>(); }

}  // namespace platform
