#pragma once
// What a playing card is drawn from: named rectangles of our card art (the atlas), the physical
// card they are printed on (the stock), and the record of the images an atlas is packed from.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/render/mesh.h"

namespace cards {

// A named rectangle of one texture, in texture coordinates with (0, 0) at the bottom left.
struct CardShape {
    std::string Id;
    platform::MeshTexture Image;
    glm::vec2 Min{0.0f, 0.0f};
    glm::vec2 Max{1.0f, 1.0f};

    glm::vec2 UV0() const { return {Min.x, Max.y}; }  // top left
    glm::vec2 UV1() const { return {Max.x, Max.y}; }  // top right
    glm::vec2 UV2() const { return {Max.x, Min.y}; }  // bottom right
    glm::vec2 UV3() const { return {Min.x, Min.y}; }  // bottom left
};

class CardAtlas : public platform::Behaviour {
public:
    std::vector<CardShape> ShapeList;
    // The first shape of that id; none for an empty id.
    const CardShape* FindById(const std::string& id) const;
};

class CardStock : public platform::Behaviour {
public:
    static constexpr float MinSize = 0.01f;

    int Smooth = 2;  // points between the ends of each rounded corner; 0 gives square corners
    std::string Back;
    std::string Paper;
    glm::vec2 Size{0.0f, 0.0f};
    float CornerSize = 0;
    glm::vec2 Border{0.0f, 0.0f};  // also the radii of the rounded corners
    std::shared_ptr<platform::Material> DefaultMaterial;
    bool TwoSided = true;

    // Brings the settings into range in place and logs what cannot be mended here.
    void Validate();
};

class AtlasDesc : public platform::Behaviour {
public:
    struct Item {
        std::string AtlasShape;
        platform::MeshTexture Image;
        float BorderPixels = 0;
    };
    CardAtlas* Atlas = nullptr;
    platform::MeshTexture Target;
    int Padding = 0;
    std::vector<Item> List;

    // Why the description cannot be packed, naming the field; nothing when it can. Images are
    // looked for under artFolder.
    std::optional<std::string> Validate(const std::string& artFolder) const;
};

}  // namespace cards
