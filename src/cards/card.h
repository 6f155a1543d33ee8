#pragma once
// A playing card on the table: a mesh built at run time from its definition, its atlas and its
// stock, and the flight that deals it from the deck to its place, turning face up on the way.
//
// Card space: x right, y up, the centre at the origin. The front looks towards -z (the viewer);
// what is printed on it lies at z = -0.01, in front of the paper at z = 0.
#include <array>
#include <memory>
#include <vector>

#include "cards/card_deck.h"
#include "platform/core/behaviour.h"
#include "platform/render/mesh.h"

namespace cards {

class Card : public platform::Behaviour {
public:
    struct SubMesh {
        std::vector<glm::vec3> VertexList;
        std::vector<int> IndexList;  // relative to this sub-mesh's own vertices
        std::vector<glm::vec2> TexCoords;
        std::vector<platform::Color> Colors;
        void AddVertex(glm::vec3 position, glm::vec2 uv, platform::Color color);
        void AddTriangle(int a, int b, int c);
    };
    struct CardMesh {
        std::vector<std::shared_ptr<platform::Material>> Materials;
        std::vector<SubMesh> MeshList;
        SubMesh& NewSubMesh(std::shared_ptr<platform::Material> material);
        std::vector<glm::vec3> GetCombinedVertices() const;
        std::vector<glm::vec2> GetCombinedTexCoords() const;
        std::vector<platform::Color> GetCombinedColors() const;
    };

    // Bit i set: a pip at patternPos[i]. Indexed by the definition's Pattern.
    static constexpr std::array<int, 11> patternBits{0,     128,   8194,  8322,  20485, 20613,
                                                     20805, 20821, 21845, 23213, 121389};
    // (u, v) from the left to the right and the top to the bottom inner edge.
    static const std::array<glm::vec2, 17> patternPos;
    // The material of the last texture a card needed, shared by the next card that needs it.
    static inline std::shared_ptr<platform::Material> LastMat;

    CardRef Definition;
    bool m_built = false;
    bool m_flying = false;
    float m_flyTime = 0;
    float m_flyDuration = 0;
    glm::vec3 m_flySource{0.0f};
    glm::vec3 m_flyTarget{0.0f};

    CardAtlas* Atlas() const { return Definition ? Definition->Atlas : nullptr; }
    CardStock* Stock() const { return Definition ? Definition->Stock : nullptr; }
    bool IsValid() const;
    static platform::Color GetSymbolColor(const std::string& symbol);

    // The card's geometry by texture; no sub-mesh at all when it cannot be built (logged).
    static CardMesh BuildMesh(const CardDef& definition);
    // The sub-meshes joined into one mesh, each keeping its triangles.
    static platform::Mesh Assemble(const CardMesh& cardMesh);

    void Rebuild();
    void TryBuild();
    void SetFlyTarget(glm::vec3 source, glm::vec3 target, float duration);
    void perFrame() override;

private:
    float now() const;
};

// Makes its camera draw meshes far first.
class DepthSort : public platform::Behaviour {
public:
    void created() override;
};

}  // namespace cards
