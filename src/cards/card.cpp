/*
 * Builds a playing card's mesh from its definition, atlas and stock, and plays its flight to the
 * table. perFrame calls TryBuild, which runs Rebuild once; BuildMesh then fills one sub-mesh per
 * texture through the local Builder, and Assemble joins them for the node's MeshView. Sub-meshes
 * and materials must stay in the same order, because they are paired by index. SetFlyTarget just
 * records a flight, which later perFrame calls work out from the game clock. LastMat is shared
 * between cards, so cards built in a row can use one material.
 */
#include "cards/card.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <map>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/components.h"

namespace cards {

using platform::Color;
using platform::Material;

// The position in this list is the bit number in patternBits, so reordering entries would scramble
// the pips. Pattern 5 is 20613, bits 0, 2, 7, 12 and 14: four corners and the middle. The last two
// entries serve the ten alone.
const std::array<glm::vec2, 17> Card::patternPos{{{0.25f, 0.1f},
                                                  {0.5f, 0.1f},
                                                  {0.75f, 0.1f},
                                                  {0.25f, 0.4f},
                                                  {0.5f, 0.3f},
                                                  {0.75f, 0.4f},
                                                  {0.25f, 0.5f},
                                                  {0.5f, 0.5f},
                                                  {0.75f, 0.5f},
                                                  {0.25f, 0.6f},
                                                  {0.5f, 0.7f},
                                                  {0.75f, 0.6f},
                                                  {0.25f, 0.9f},
                                                  {0.5f, 0.9f},
                                                  {0.75f, 0.9f},
                                                  {0.5f, 0.25f},
                                                  {0.5f, 0.75f}}};

// [SECTION] mesh records

void Card::SubMesh::AddVertex(glm::vec3 position, glm::vec2 uv, Color color) {
    // The three lists grow together, so one index names a vertex's position, texture point and
    // colour alike.
    VertexList.push_back(position);
    TexCoords.push_back(uv);
    Colors.push_back(color);
}

void Card::SubMesh::AddTriangle(int a, int b, int c) { IndexList.insert(IndexList.end(), {a, b, c}); }

// Adds to both lists at once, which keeps Materials[i] the material of MeshList[i]. The returned
// reference dies when MeshList next grows.
Card::SubMesh& Card::CardMesh::NewSubMesh(std::shared_ptr<Material> material) {
    Materials.push_back(std::move(material));
    return MeshList.emplace_back();
}

// The three GetCombined methods walk MeshList in the same order, so their results line up vertex
// by vertex, and Assemble's offsets hold.
std::vector<glm::vec3> Card::CardMesh::GetCombinedVertices() const {
    std::vector<glm::vec3> all;
    for (const SubMesh& sub : MeshList) all.insert(all.end(), sub.VertexList.begin(), sub.VertexList.end());
    return all;
}

std::vector<glm::vec2> Card::CardMesh::GetCombinedTexCoords() const {
    std::vector<glm::vec2> all;
    for (const SubMesh& sub : MeshList) all.insert(all.end(), sub.TexCoords.begin(), sub.TexCoords.end());
    return all;
}

std::vector<Color> Card::CardMesh::GetCombinedColors() const {
    std::vector<Color> all;
    for (const SubMesh& sub : MeshList) all.insert(all.end(), sub.Colors.begin(), sub.Colors.end());
    return all;
}

// [SECTION] the build

namespace {

// These sizes are half extents, as Square takes them: a pip of 0.25 is 0.5 wide, and the ace's is
// 0.625, so 1.25 wide.
constexpr float kTextSize = 0.175f;
constexpr float kCornerSymbolSize = 0.125f;
constexpr float kPipSize = 0.25f;
constexpr float kAcePipSize = kPipSize * 2.5f;
constexpr float kPrint = -0.01f;  // z of everything printed on the front
constexpr Color kWhite{1, 1, 1, 1};
// A point of the back picture's plain margin, from its left edge.
constexpr float kBackMargin = 0.02f;

// Maps a fraction of the shape to its place in the texture. With Min.x 0.5 and Max.x 0.75, a tu of
// 0.5 gives 0.625. Clamping keeps rounding in the callers' sines from reaching a neighbouring
// picture.
glm::vec2 UV(const CardShape& shape, float tu, float tv) {
    tu = std::clamp(tu, 0.0f, 1.0f);
    tv = std::clamp(tv, 0.0f, 1.0f);
    return {shape.Min.x + (shape.Max.x - shape.Min.x) * tu, shape.Min.y + (shape.Max.y - shape.Min.y) * tv};
}

glm::vec3 atZ(glm::vec3 p, float z) { return {p.x, p.y, z}; }

// One build: the sub-mesh of each texture, and the quads and fans that go into them.
class Builder {
public:
    // Dereferences the stock and its material unchecked, so validDefinition must have passed. The
    // builder holds references, so the stock, the material and the mesh must outlive it.
    Builder(const CardDef& definition, Card::CardMesh& mesh)
        : stock_(*definition.Stock), template_(*definition.Stock->DefaultMaterial), mesh_(mesh) {}

    // The sub-mesh that draws this shape's texture: this build's, the shared cache's material,
    // or a new copy of the stock's template with the shape's picture.
    Card::SubMesh* GetMesh(const CardShape* shape) {
        if (shape == nullptr) return nullptr;
        // Looks up by texture rather than by shape, so shapes cut from one picture share a
        // sub-mesh. An index is stored because MeshList may move its elements as it grows; for the
        // same reason a returned pointer must not be used after a later call adds a sub-mesh.
        for (const auto& [texture, index] : byTexture_)
            if (texture == shape->Image) return &mesh_.MeshList[index];
        std::shared_ptr<Material>& cached = Card::LastMat;
        // A replaced cache entry does not disturb earlier cards, which hold their own shared
        // pointer to the old material.
        if (!cached || !(cached->mainTexture == shape->Image) || cached->shader != template_.shader) {
            cached = std::make_shared<Material>(template_);
            cached->mainTexture = shape->Image;
        }
        // The size is read before the sub-mesh is added, so it is the index the new one will get.
        byTexture_.emplace_back(shape->Image, mesh_.MeshList.size());
        return &mesh_.NewSubMesh(cached);
    }

    // Corners run clockwise from the top left as the viewer at -z sees them, which makes the quad
    // face the front.
    static void Square(Card::SubMesh& m, const CardShape& shape, glm::vec3 c, glm::vec2 half, Color color) {
        const int n = static_cast<int>(m.VertexList.size());
        m.AddVertex(c + glm::vec3(-half.x, half.y, 0), shape.UV0(), color);
        m.AddVertex(c + glm::vec3(half.x, half.y, 0), shape.UV1(), color);
        m.AddVertex(c + glm::vec3(half.x, -half.y, 0), shape.UV2(), color);
        m.AddVertex(c + glm::vec3(-half.x, -half.y, 0), shape.UV3(), color);
        m.AddTriangle(n, n + 1, n + 2);
        m.AddTriangle(n, n + 2, n + 3);
    }

    static void Square4(Card::SubMesh& m, const CardShape& shape, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3,
                        glm::vec3 p4, Color color, bool vflip, bool hflip) {
        std::array<glm::vec2, 4> uv{shape.UV0(), shape.UV1(), shape.UV2(), shape.UV3()};
        // Both flips together turn the picture by 180 degrees: the first corner gets UV2 and the
        // third gets UV0. The corners' positions and the winding do not change.
        if (hflip && vflip)
            uv = {shape.UV2(), shape.UV3(), shape.UV0(), shape.UV1()};
        else if (hflip)
            uv = {shape.UV1(), shape.UV0(), shape.UV3(), shape.UV2()};
        else if (vflip)
            uv = {shape.UV3(), shape.UV2(), shape.UV1(), shape.UV0()};
        const int n = static_cast<int>(m.VertexList.size());
        m.AddVertex(p1, uv[0], color);
        m.AddVertex(p2, uv[1], color);
        m.AddVertex(p3, uv[2], color);
        m.AddVertex(p4, uv[3], color);
        m.AddTriangle(n, n + 1, n + 2);
        m.AddTriangle(n, n + 2, n + 3);
    }

    // A strip with a fifth point on its inner long side, drawn as a fan from that point. The
    // back's two halves meet at M and N, so the side strips need a vertex there too, or the edges
    // would not match.
    static void Square5(Card::SubMesh& m, const CardShape& shape, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3,
                        glm::vec3 p4, glm::vec3 p5, Color color, bool flip) {
        const std::array<glm::vec2, 4> uv =
            flip ? std::array{shape.UV0(), shape.UV1(), shape.UV2(), shape.UV3()}
                 : std::array{shape.UV3(), shape.UV2(), shape.UV1(), shape.UV0()};
        const int n = static_cast<int>(m.VertexList.size());
        m.AddVertex(p1, uv[0], color);
        m.AddVertex(p2, uv[1], color);
        m.AddVertex(p3, uv[2], color);
        m.AddVertex(p4, uv[3], color);
        m.AddVertex(p5, {shape.Min.x, (shape.Min.y + shape.Max.y) / 2.0f}, color);
        m.AddTriangle(n + 4, n, n + 1);
        m.AddTriangle(n + 4, n + 1, n + 2);
        m.AddTriangle(n + 4, n + 2, n + 3);
    }

    // A quarter ellipse around c from p to q, as a fan of Smooth + 1 triangles.
    void BuildCorner3(Card::SubMesh& m, const CardShape& shape, glm::vec3 c, glm::vec3 p, glm::vec3 q) const {
        const int s = stock_.Smooth;
        const int n = static_cast<int>(m.VertexList.size());
        m.AddVertex(c, UV(shape, 0, 0), kWhite);
        m.AddVertex(p, UV(shape, 0, 1), kWhite);
        m.AddVertex(q, UV(shape, 1, 0), kWhite);
        // With Smooth at 2 the points fall at 30 and 60 degrees from p towards q. The ends are p
        // and q themselves, so the arc joins the neighbouring strips exactly.
        for (int i = 1; i <= s; ++i) {
            const float a = 1.5707964f / static_cast<float>(s + 1) * static_cast<float>(i);
            m.AddVertex(c + std::sin(a) * (q - c) + std::cos(a) * (p - c),
                        UV(shape, std::sin(a), std::cos(a)), kWhite);
        }
        // The arc's inner points start at n + 3, after c, p and q. For s = 2 the triangles are (n,
        // n+1, n+3), (n, n+3, n+4) and (n, n+4, n+2). Facing follows the order of p and q, so the
        // back passes them swapped.
        for (int i = 0; i <= s; ++i) m.AddTriangle(n, i == 0 ? n + 1 : n + i + 2, i < s ? n + i + 3 : n + 2);
    }

private:
    const CardStock& stock_;
    const Material& template_;
    Card::CardMesh& mesh_;
    std::vector<std::pair<platform::MeshTexture, std::size_t>> byTexture_;
};

bool validDefinition(const CardDef* definition) {
    return definition != nullptr && definition->Atlas != nullptr && definition->Stock != nullptr &&
           definition->Stock->DefaultMaterial != nullptr;
}

// The pattern must contain {0}; without it, replace throws std::out_of_range.
std::string formatted(std::string pattern, const std::string& value) {
    return pattern.replace(pattern.find("{0}"), 3, value);
}

}  // namespace

bool Card::IsValid() const { return validDefinition(Definition.get()); }

// Anything colourOf does not call red comes out black, a missing suit included.
Color Card::GetSymbolColor(const std::string& symbol) {
    return colourOf(symbol) == "red" ? Color{1, 0, 0, 1} : Color{0, 0, 0, 1};
}

Card::CardMesh Card::BuildMesh(const CardDef& definition) {
    CardMesh mesh;
    // Checked here as well as in Rebuild, since this static method can be called without a card.
    // The empty mesh is the sign of failure.
    if (!validDefinition(&definition)) {
        platform::log::warning("The card definition is not valid.");
        return mesh;
    }
    CardStock& stock = *definition.Stock;
    const CardAtlas& atlas = *definition.Atlas;
    stock.Validate();
    const CardShape* paper = atlas.FindById(stock.Paper);
    if (paper == nullptr) {
        platform::log::warning("Paper does not exist in atlas = " + atlas.node().name + "::" + stock.Paper);
        return mesh;
    }
    Builder build(definition, mesh);

    // A to D are the corners of the inner rectangle, E to L lie on the outer edge, and M and N
    // halve the inner sides. With a Size of 2.5 by 3.5 and a Border of 0.25 each way, A is (-1,
    // 1.5), E is (-1, 1.75) and L is (-1.25, 1.5). Border is thus also the radius of the rounded
    // corners.
    const float w = stock.Size.x / 2, h = stock.Size.y / 2;
    const float bx = w - stock.Border.x, by = h - stock.Border.y;
    const glm::vec3 A{-bx, by, 0}, B{bx, by, 0}, C{bx, -by, 0}, D{-bx, -by, 0};
    const glm::vec3 E{-bx, h, 0}, F{bx, h, 0}, G{w, by, 0}, H{w, -by, 0};
    const glm::vec3 I{bx, -h, 0}, J{-bx, -h, 0}, K{-w, -by, 0}, L{-w, by, 0};
    const glm::vec3 M{-bx, 0, 0}, N{bx, 0, 0};

    // The paper, always the first sub-mesh.
    SubMesh* paperMesh = build.GetMesh(paper);
    if (stock.Smooth < 1) {
        Builder::Square4(*paperMesh, *paper, {-w, h, 0}, {w, h, 0}, {w, -h, 0}, {-w, -h, 0}, kWhite, false,
                         false);
    } else {
        // The rounded sheet is nine pieces: the inner rectangle, four edge strips and four corner
        // fans.
        Builder::Square4(*paperMesh, *paper, A, B, C, D, kWhite, false, false);
        Builder::Square4(*paperMesh, *paper, E, F, B, A, kWhite, false, false);
        Builder::Square4(*paperMesh, *paper, B, G, H, C, kWhite, false, false);
        Builder::Square4(*paperMesh, *paper, D, C, I, J, kWhite, false, false);
        Builder::Square4(*paperMesh, *paper, L, A, D, K, kWhite, false, false);
        build.BuildCorner3(*paperMesh, *paper, A, L, E);
        build.BuildCorner3(*paperMesh, *paper, B, F, G);
        build.BuildCorner3(*paperMesh, *paper, C, H, I);
        build.BuildCorner3(*paperMesh, *paper, D, J, K);
    }

    // A suit the atlas lacks costs the card its pips and small suits, but the build goes on. An
    // empty name is allowed and gives no warning.
    const CardShape* symbol = atlas.FindById(definition.Symbol);
    if (symbol == nullptr && !definition.Symbol.empty())
        platform::log::warning(formatted("Symbol shape '{0}' is not defined in atlas.", definition.Symbol));
    const CardShape* picture = atlas.FindById(definition.Image);
    // A court card names its picture; one the atlas lacks is a fault of the scene's data.
    if (picture == nullptr && !definition.Image.empty())
        platform::log::warning(formatted("Image shape '{0}' is not defined in atlas.", definition.Image));

    // The centre: a picture, or the pips.
    if (picture != nullptr && definition.FullImage) {
        Builder::Square4(*build.GetMesh(picture), *picture, A, B, C, D, kWhite, false, false);
    } else if (picture != nullptr) {
        // The whole picture is drawn twice, upright in the upper half and turned by 180 degrees in
        // the lower, so the card reads the same from either end.
        SubMesh& m = *build.GetMesh(picture);
        Builder::Square4(m, *picture, atZ(A, kPrint), atZ(B, kPrint), atZ(N, kPrint), atZ(M, kPrint), kWhite,
                         false, false);
        Builder::Square4(m, *picture, atZ(M, kPrint), atZ(N, kPrint), atZ(C, kPrint), atZ(D, kPrint), kWhite,
                         true, true);
    } else if (definition.Pattern != 0 && symbol != nullptr) {
        // Pattern indexes the 11 entries of patternBits, so it has to be checked first. Zero never
        // gets here: it means a centre without pips.
        if (definition.Pattern < 1 || definition.Pattern >= 11) {
            platform::log::warning(
                formatted("Pattern value '{0}' is not valid.", std::to_string(definition.Pattern)));
        } else {
            SubMesh& m = *build.GetMesh(symbol);
            const int bits = patternBits[static_cast<std::size_t>(definition.Pattern)];
            const float size = definition.Pattern == 1 ? kAcePipSize : kPipSize;
            for (std::size_t i = 0; i < patternPos.size(); ++i) {
                if ((bits & (1 << i)) == 0) continue;
                const glm::vec2 uv = patternPos[i];
                // v runs down while y runs up, hence the subtraction: v = 0.1 lands at 0.8 of by,
                // and v = 0.5 on the centre line.
                const glm::vec3 centre{-bx + 2 * bx * uv.x, by - 2 * by * uv.y, kPrint};
                Builder::Square(m, *symbol, centre, {size, size}, kWhite);
            }
        }
    }

    // The rank and the small suit in two opposite corners, upright, in the suit's colour.
    const Color ink = GetSymbolColor(definition.Symbol);
    // The centre of the left corner's print. With Border.x 0.25 it lies 0.2125 in from the card's
    // left edge; negating it gives the right corner.
    const float cornerX = (kTextSize + stock.Border.x) / 2 - w;
    if (const CardShape* text = atlas.FindById(definition.Text)) {
        SubMesh& m = *build.GetMesh(text);
        const float y = h - stock.Border.y;
        Builder::Square(m, *text, {cornerX, y, kPrint}, {kTextSize, kTextSize}, ink);
        Builder::Square(m, *text, {-cornerX, -y, kPrint}, {kTextSize, kTextSize}, ink);
    } else if (!definition.Text.empty()) {
        platform::log::warning(formatted("Text shape '{0}' is not defined in atlas.", definition.Text));
    }
    if (symbol != nullptr) {
        SubMesh& m = *build.GetMesh(symbol);
        // Steps down from the rank's centre by the rank's half height, a gap and the suit's own
        // half height. The gap is a third of 0.125, about 0.042.
        const float y = h - stock.Border.y - kTextSize - kCornerSymbolSize / 3 - kCornerSymbolSize;
        Builder::Square(m, *symbol, {cornerX, y, kPrint}, {kCornerSymbolSize, kCornerSymbolSize}, ink);
        Builder::Square(m, *symbol, {-cornerX, -y, kPrint}, {kCornerSymbolSize, kCornerSymbolSize}, ink);
    }

    // The back, wound to face +z: the picture turned about the centre line, and round it out to
    // the card's rounded edge the flat colour of the picture's own margin, so the back fills the
    // card's shape rather than sitting in a paper box.
    const CardShape* back = stock.TwoSided ? atlas.FindById(stock.Back) : nullptr;
    if (back != nullptr) {
        SubMesh& b = *build.GetMesh(back);
        Builder::Square4(b, *back, B, A, M, N, kWhite, false, false);
        Builder::Square4(b, *back, N, M, D, C, kWhite, true, true);
        CardShape rim = *back;
        // Min equal to Max shrinks the shape to a single point, so UV returns that point for any
        // fraction and the rim takes one flat colour.
        rim.Min = rim.Max = UV(*back, kBackMargin, 0.5f);
        Builder::Square4(b, rim, F, E, A, B, kWhite, false, false);
        Builder::Square5(b, rim, C, H, G, B, N, kWhite, false);
        Builder::Square4(b, rim, C, D, J, I, kWhite, false, false);
        Builder::Square5(b, rim, A, L, K, D, M, kWhite, false);
        build.BuildCorner3(b, rim, B, G, F);
        build.BuildCorner3(b, rim, C, I, H);
        build.BuildCorner3(b, rim, D, K, J);
        build.BuildCorner3(b, rim, A, E, L);
    }
    return mesh;
}

// Sub-mesh indices count from their own first vertex, so each is shifted by the vertices before
// it. After sub-meshes of 4 and 8 vertices, the third one's index 0 becomes 12. The shift is made
// on copies, leaving cardMesh as it was.
platform::Mesh Card::Assemble(const CardMesh& cardMesh) {
    platform::Mesh mesh;
    mesh.vertices = cardMesh.GetCombinedVertices();
    mesh.uvs = cardMesh.GetCombinedTexCoords();
    mesh.colors = cardMesh.GetCombinedColors();
    int offset = 0;
    for (const SubMesh& sub : cardMesh.MeshList) {
        std::vector<int>& triangles = mesh.subMeshes.emplace_back(sub.IndexList);
        for (int& index : triangles) index += offset;
        offset += static_cast<int>(sub.VertexList.size());
    }
    return mesh;
}

// [SECTION] the behaviour

void Card::Rebuild() {
    if (!IsValid()) {
        platform::log::warning("The card definition is not valid.");
        return;
    }
    CardMesh built = BuildMesh(*Definition);
    // A failed build leaves the node's current mesh and materials in place.
    if (built.MeshList.empty()) return;
    auto* view = node().get<platform::MeshView>();
    if (view == nullptr) view = &node().add<platform::MeshView>();
    view->mesh = Assemble(built);
    view->materials = std::move(built.Materials);
}

void Card::TryBuild() {
    if (m_built) return;
    Rebuild();
    // Set even when Rebuild fails, so a bad definition is logged once rather than on each frame. A
    // Definition changed after this needs a direct call to Rebuild.
    m_built = true;
}

// Game time in seconds. The division is done in double because a float holds whole counts exactly
// only up to 16,777,216, less than 17 seconds of microseconds.
float Card::now() const { return static_cast<float>(static_cast<double>(world().gameMicros()) / 1e6); }

// The card does not move until the next perFrame. A call during a flight replaces it and restarts
// the clock.
void Card::SetFlyTarget(glm::vec3 source, glm::vec3 target, float duration) {
    m_flying = true;
    m_flyTime = now();
    m_flyDuration = duration;
    m_flySource = source;
    m_flyTarget = target;
}

void Card::perFrame() {
    TryBuild();
    if (!m_flying) return;
    const float e = now() - m_flyTime;
    const float p = e / m_flyDuration;
    // A duration of zero lands at once, since e is not below it, and p is then not used.
    if (e < m_flyDuration) {
        glm::vec3 position = glm::mix(m_flySource, m_flyTarget, p);
        // Up to 2 units towards the viewer half way; the card leaves the deck back up, keeps that
        // for the first quarter and turns face up ever faster.
        position.z += std::sin(p * 3.14f) * -2.0f;
        node().setPosition(position);
        // r stays 0 until p reaches 0.25. At p = 0.625 it is 0.5 and the angle is -135 degrees; at
        // p = 1 the angle would be 0.
        const float r = std::clamp(p - 0.25f, 0.0f, 1.0f) / 0.75f;
        node().localRotation = glm::angleAxis(glm::radians((1 - r * r) * -180.0f), glm::vec3(0, 1, 0));
    } else {
        // Frames seldom fall exactly on the end of the flight, so the place and the face-up
        // rotation are set outright.
        node().setPosition(m_flyTarget);
        node().localRotation = glm::quat(1, 0, 0, 0);
        m_flying = false;
    }
}

void DepthSort::created() {
    // The camera must already be on the node when this runs; without one, nothing happens.
    if (auto* camera = node().get<platform::Camera>()) camera->depthSort = true;
}

}  // namespace cards
