/*
 * Turns a throw's text into die objects and ties the lists of thrown dice to the life of the
 * scene. Roll passes the text to DiceThrow::Roll with a maker that calls spawnTemplate, which asks
 * material for the look. These operations are static and reach the world, the rigid bodies and the
 * random source through current_, so a manager must be created before a throw can make dice. Its
 * perFrame then drives the release of the queued dice.
 */
#include "dice/dice.h"

#include "dice/die_templates.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/render/mesh.h"

namespace dice {

// [SECTION] one thrown die

RollingDie::RollingDie(platform::NodeRef object, std::string type, std::string material, glm::vec3 spawn,
                       glm::vec3 push)
    : ThrownDie(std::move(type), std::move(material), spawn, push),
      dieObject(object),
      die(object ? object->get<Die>() : nullptr) {}

void RollingDie::wait(glm::quat turn) {
    // Multiplied on the right, the turn is about the die's own axes. The object stays hidden until
    // release, which starts the body from this turned pose.
    dieObject->localRotation = dieObject->localRotation * turn;
    dieObject->setActive(false);
}

void RollingDie::release(glm::vec3 torque) {
    dieObject->setActive(true);
    die->release(force, torque);
}

void RollingDie::destroy() {
    if (dieObject) dieObject->world().destroy(*dieObject);
}

void RollingDie::ReRoll() {
    if (name.empty()) return;
    destroy();
    Dice::Roll(name, mat, spawnPoint, force);
}

// [SECTION] the manager of the scene

void Dice::created() { current_ = this; }

// The die objects go with the scene; records of them would outlive what they name.
Dice::~Dice() {
    // If another manager has registered since, the lists are now its own, and clearing them here
    // would drop its dice.
    if (current_ != this) return;
    current_ = nullptr;
    rollQueue.clear();
    allDice.clear();
    rollingDice.clear();
}

void Dice::perFrame() { releaseStep(frameTime(), *services().random); }

// [SECTION] the process-wide operations

void Dice::Roll(const std::string& dice, const std::string& mat, glm::vec3 spawnPoint, glm::vec3 force) {
    if (current_ == nullptr) {
        rolling = true;
        platform::log::warning("Dice: no dice table in this scene; \"" + dice + "\" is not thrown");
        return;
    }
    // A missing template is logged; the dice that exist are thrown and counted.
    DiceThrow::Roll(
        dice, spawnPoint, force, *current_->services().random,
        [&mat](const std::string& type, glm::vec3 at, glm::vec3 push) -> std::shared_ptr<RollingDie> {
            platform::Node* die = spawnTemplate(type, at, glm::vec3(0.0f), kDieScale, mat);
            return die != nullptr ? std::make_shared<RollingDie>(die, type, mat, at, push) : nullptr;
        });
}

platform::Node* Dice::spawnTemplate(const std::string& name, glm::vec3 position, glm::vec3 rotation,
                                    glm::vec3 scale, const std::string& mat) {
    const DieTemplate* found = dieTemplate("Prefabs/" + name);
    // One warning covers an unknown name, no manager, and a manager whose bodies are not set yet,
    // without which no die could fall.
    if (found == nullptr || current_ == nullptr || current_->bodies == nullptr) {
        platform::log::warning("Prefab " + name + " not found!");
        return nullptr;
    }
    platform::Node& copy = current_->world().createFrom(found->build);
    // A template without a Die is still placed and returned, but gets no mesh and no body.
    Die* die = copy.get<Die>();
    if (die != nullptr) {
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
    // The rotation comes in degrees: 90 about y becomes 1.571 radians here.
    copy.localRotation = glm::quat(glm::radians(rotation));
    copy.localScale = scale;
    // Made after the pose is set and from the same values, so the body and its picture start in
    // one place.
    if (die != nullptr) die->makeBody(current_->bodies, position, copy.localRotation, scale);
    return &copy;
}

std::shared_ptr<platform::Material> Dice::material(const std::string& matName) {
    // The two lists run in step, matNames[i] naming materials[i]. The destructor leaves them
    // alone, so a look found once serves later scenes too.
    for (std::size_t i = 0; i < matNames.size(); ++i)
        if (matNames[i] == matName) return materials[i];
    std::shared_ptr<platform::Material> found;
    // "d6-red-dots" splits at its dashes and is tried as "Materials/d6/d6-red-dots", then as
    // "Materials/d6-red-dots". A first part that does not begin with d goes straight to the second
    // path.
    if (std::vector<std::string> parts = splitAt(matName, '-'); parts.size() >= 2) {
        const std::string first = lowerCase(parts[0]);
        if (!first.empty() && first[0] == 'd') found = dieMaterial("Materials/" + first + "/" + matName);
    }
    if (found == nullptr) found = dieMaterial("Materials/" + matName);
    // Only a find is remembered; a name that failed is looked up again at the next call.
    if (found != nullptr) {
        matNames.push_back(matName);
        materials.push_back(found);
    }
    return found;
}

}  // namespace dice
