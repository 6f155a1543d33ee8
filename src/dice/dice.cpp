#include "dice/dice.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "dice/die_templates.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/render/mesh.h"

namespace dice {
namespace {

std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

platform::Random& randomOf(const Dice* manager) { return *manager->services().random; }

}  // namespace

// [SECTION] one thrown die

RollingDie::RollingDie(platform::NodeRef object, std::string type, std::string material, glm::vec3 spawn,
                       glm::vec3 push)
    : dieObject(object),
      die(object ? object->get<Die>() : nullptr),
      name(std::move(type)),
      mat(std::move(material)),
      spawnPoint(spawn),
      force(push) {}

void RollingDie::ReRoll() {
    if (name.empty()) return;
    if (dieObject) dieObject->world().destroy(*dieObject);
    Dice::Roll(name, mat, spawnPoint, force);
}

// [SECTION] the manager of the scene

void Dice::created() { current_ = this; }

// The die objects go with the scene; records of them would outlive what they name.
Dice::~Dice() {
    if (current_ != this) return;
    current_ = nullptr;
    rollQueue.clear();
    allDice.clear();
    rollingDice.clear();
}

void Dice::perFrame() {
    if (!rolling) return;
    rollTime += frameTime();
    for (const auto& die : rollingDice) die->rollingFor += frameTime();
    if (!rollQueue.empty() && rollTime > rollSpeed) {
        const std::shared_ptr<RollingDie> next = rollQueue.front();
        rollQueue.erase(rollQueue.begin());
        if (Die* die = next->live()) {
            platform::Random& random = randomOf(this);
            const float scale = glm::length(next->dieObject->localScale);
            const float r1 = random.value01(), r2 = random.value01(), r3 = random.value01();
            next->dieObject->setActive(true);
            die->release(next->force,
                         glm::vec3(-50.0f * r1 * scale, -50.0f * r2 * scale, -50.0f * r3 * scale));
            rollingDice.push_back(next);
        }
        rollTime = 0;
    } else if (rollQueue.empty() && !IsRolling()) {
        rolling = false;
    }
}

// [SECTION] the process-wide operations

std::optional<DiceRequest> parseDice(const std::string& dice) {
    const std::string d = lowerCase(dice);
    const std::size_t k = d.find('d');
    if (k == std::string::npos) return std::nullopt;
    if (k == 0) return DiceRequest{1, d};
    const std::vector<std::string> parts = splitAt(d, 'd');
    int count = 0;
    const std::string& first = parts[0];
    const auto [end, error] = std::from_chars(first.data(), first.data() + first.size(), count);
    if (error != std::errc() || end != first.data() + first.size()) {
        platform::log::warning("Dice: the count in \"" + dice + "\" is not a whole number; nothing is thrown");
        return std::nullopt;
    }
    if (count < 1) return std::nullopt;
    return DiceRequest{count, parts.size() >= 2 ? "d" + parts[1] : "d6"};
}

void Dice::Roll(const std::string& dice, const std::string& mat, glm::vec3 spawnPoint, glm::vec3 force) {
    rolling = true;
    if (current_ == nullptr) {
        platform::log::warning("Dice: no dice table in this scene; \"" + dice + "\" is not thrown");
        return;
    }
    const std::optional<DiceRequest> request = parseDice(dice);
    if (!request) return;
    platform::Random& random = randomOf(current_);
    // Draws are named one by one: the order in which a call's arguments are evaluated differs
    // between compilers, and a seeded throw must be the same throw on every one.
    for (int i = 0; i < request->count; ++i) {
        const float u1 = random.rangeFloat(-1, 1), u2 = random.rangeFloat(-1, 1), u3 = random.rangeFloat(-1, 1);
        spawnPoint += glm::vec3(u1, u2, u3);
        platform::Node* die = spawnTemplate(request->type, spawnPoint, glm::vec3(0.0f), glm::vec3(3.0f), mat);
        // A missing template was logged; the dice that exist are thrown and counted.
        if (die == nullptr) continue;
        const float r1 = random.value01(), r2 = random.value01(), r3 = random.value01();
        const glm::vec3 degrees(360.0f * r1, 360.0f * r2, 360.0f * r3);
        die->localRotation = die->localRotation * glm::quat(glm::radians(degrees));
        die->setActive(false);
        auto record = std::make_shared<RollingDie>(die, request->type, mat, spawnPoint, force);
        allDice.push_back(record);
        rollQueue.push_back(record);
    }
}

platform::Node* Dice::spawnTemplate(const std::string& name, glm::vec3 position, glm::vec3 rotation,
                                    glm::vec3 scale, const std::string& mat) {
    const DieTemplate* found = dieTemplate("Prefabs/" + name);
    if (found == nullptr || current_ == nullptr || current_->bodies == nullptr) {
        platform::log::warning("Prefab " + name + " not found!");
        return nullptr;
    }
    platform::Node& copy = current_->world().createFrom(found->build);
    Die* die = copy.get<Die>();
    if (die != nullptr && current_->drawn) {
        std::shared_ptr<platform::Material> look = found->material;
        if (!mat.empty()) {
            // A material that is not there leaves the template's own, rather than a die drawn with none.
            if (std::shared_ptr<platform::Material> named = material(mat))
                look = std::move(named);
            else
                platform::log::warning("Dice: no material " + mat + "; the " + name + " keeps its own");
        }
        die->makeMesh(found->columns, found->rows, std::move(look));
    }
    copy.localPosition = position;
    copy.localRotation = glm::quat(glm::radians(rotation));
    copy.localScale = scale;
    if (die != nullptr) {
        platform::BodySettings body = found->body;
        body.position = position;
        body.rotation = copy.localRotation;
        die->makeBody(current_->bodies, body, found->collider);
    }
    return &copy;
}

std::shared_ptr<platform::Material> Dice::material(const std::string& matName) {
    for (std::size_t i = 0; i < matNames.size(); ++i)
        if (matNames[i] == matName) return materials[i];
    std::shared_ptr<platform::Material> found;
    if (std::vector<std::string> parts = splitAt(matName, '-'); parts.size() >= 2) {
        const std::string first = lowerCase(parts[0]);
        if (!first.empty() && first[0] == 'd') found = dieMaterial("Materials/" + first + "/" + matName);
    }
    if (found == nullptr) found = dieMaterial("Materials/" + matName);
    if (found != nullptr) {
        matNames.push_back(matName);
        materials.push_back(found);
    }
    return found;
}

int Dice::Value(const std::string& dieType) {
    int sum = 0;
    for (const auto& die : allDice)
        if (dieType.empty() || die->name == dieType) sum += die->value();
    return sum * valueMultiplier;
}

int Dice::Count(const std::string& dieType) {
    return static_cast<int>(std::count_if(allDice.begin(), allDice.end(), [&](const auto& die) {
        return dieType.empty() || die->name == dieType;
    }));
}

std::string Dice::AsString(const std::string& dieType) {
    std::string s = std::to_string(Count(dieType));
    if (dieType.empty()) {
        s += " dice | ";
        for (const char* type : {"d6", "d10"})
            if (Count(type) > 0) s += AsString(type) + " | ";
        return s;
    }
    s += dieType + " : ";
    bool first = true;
    for (const auto& die : allDice) {
        if (die->name != dieType) continue;
        if (!first) s += " + ";
        first = false;
        s += die->value() == 0 ? "?" : std::to_string(die->value());
    }
    return s + " = " + std::to_string(Value(dieType));
}

void Dice::Clear() {
    for (const auto& die : allDice)
        if (die->dieObject) die->dieObject->world().destroy(*die->dieObject);
    allDice.clear();
    rollingDice.clear();
    rollQueue.clear();
    rolling = false;
}

bool Dice::IsRolling() {
    std::erase_if(rollingDice, [](const std::shared_ptr<RollingDie>& die) {
        if (!die->rolling()) return true;
        Die* live = die->live();
        const bool fallen = die->dieObject->position().y < kLowestHeight;
        if (die->rollingFor <= kMostRollingSeconds && !fallen) return false;
        live->stopWhereItIs();
        platform::log::warning(std::string("Dice: a ") + die->name +
                            (fallen ? " fell off the table" : " would not rest") +
                            "; it is stopped and shows its uppermost face, " + std::to_string(live->value));
        return true;
    });
    return !rollingDice.empty();
}

}  // namespace dice
