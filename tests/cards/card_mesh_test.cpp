// Cards built as mesh data, with no screen: counts, pips, corners, UVs, pictures, materials,
// and the flight from the deck.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <set>

#include "cards/card.h"
#include "cards/card_art.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/world.h"

using namespace cards;

namespace {

constexpr float kEps = 1e-5f;
// The game's stock rounds its corners with 3 points: 44 vertices of front paper, 50 of back.
constexpr std::size_t kPaper = 44, kBack = 50;

// The game's own atlas and stock on objects of a bare world.
struct Table {
    // The order of the members matters: the world takes the services by reference, and the atlas
    // and the stock are objects made in that world.
    platform::Services services;
    platform::World world{services};
    CardAtlas& atlas = world.create("TestAtlas").add<CardAtlas>();
    CardStock& stock = world.create("TestStock").add<CardStock>();
    Table() {
        platform::log::setEcho(false);
        atlas.ShapeList = standardShapes();
        setUpStandardStock(stock);
        // The last material is static and would carry over from one test's table to the next, so
        // the sharing of materials has to start afresh here.
        Card::LastMat.reset();
    }
    // The definition is given the addresses of this table's atlas and stock, so it must not be
    // used after the table. An empty image means a card without a court picture.
    CardDef card(const std::string& text, const std::string& symbol, int pattern,
                 const std::string& image = {}) {
        CardDef def(&atlas, &stock, text, symbol, pattern);
        def.Image = image;
        return def;
    }
    // For shapes known to be in the atlas only: the result of the search is dereferenced
    // unchecked.
    const CardShape& shape(const std::string& id) const { return *atlas.FindById(id); }
};

// Vertices 0 and 2 of a quad are opposite corners, so their midpoint is its centre. The end is
// exclusive and must lie within the mesh. An incomplete last quad is left out.
std::vector<glm::vec3> centresOfQuads(const Card::SubMesh& mesh, std::size_t from, std::size_t to) {
    std::vector<glm::vec3> centres;
    for (std::size_t i = from; i + 4 <= to; i += 4)
        centres.push_back((mesh.VertexList[i] + mesh.VertexList[i + 2]) * 0.5f);
    return centres;
}

}  // namespace

TEST(CardMesh, TheSevenOfHeartsHasOneSubMeshOf130VerticesAndOnlyItsCornersAreTinted) {
    Table table;
    // One point fewer per corner than the game's stock, which takes 4 vertices off the front and 4
    // off the back. That gives 40 and 46 instead of 44 and 50.
    table.stock.Smooth = 2;
    const CardDef seven = table.card("7", "Heart", 7);
    const Card::CardMesh mesh = Card::BuildMesh(seven);
    ASSERT_EQ(mesh.MeshList.size(), 1u);
    ASSERT_EQ(mesh.Materials.size(), 1u);
    const Card::SubMesh& m = mesh.MeshList[0];
    // Paper 40, pips 28, rank 8, corner suits 8, back 46.
    ASSERT_EQ(m.VertexList.size(), 130u);
    EXPECT_EQ(m.IndexList.size() % 3, 0u);
    const platform::Color red{1, 0, 0, 1}, white{1, 1, 1, 1};
    for (std::size_t i = 0; i < 130; ++i) {
        // The paper's 40 and the pips' 28 end at 68, and the 8 of the rank and 8 of the corner
        // suits end at 84. The pips stay white although the suit is red, so a tint spilling onto
        // them would show here.
        const bool corner = i >= 68 && i < 84;
        EXPECT_EQ(m.Colors[i], corner ? red : white) << "vertex " << i;
    }
    const platform::Mesh joined = Card::Assemble(mesh);
    EXPECT_EQ(joined.problem(), "");
    EXPECT_EQ(joined.vertices.size(), 130u);
}

TEST(CardMesh, TheBackFillsTheCardsRoundedShapeWithTheBackPictureAndShowsNoPaper) {
    Table table;
    const Card::CardMesh mesh = Card::BuildMesh(table.card("7", "Heart", 7));
    ASSERT_EQ(mesh.MeshList.size(), 1u);
    const Card::SubMesh& m = mesh.MeshList[0];
    // Has to hold before the loop below, whose unsigned start index would wrap round on a shorter
    // mesh.
    ASSERT_GE(m.VertexList.size(), kBack);
    const CardShape& back = table.shape(kBackShape);
    const CardShape& paper = table.shape(kPaperShape);
    auto inside = [](glm::vec2 uv, const CardShape& shape) {
        return uv.x >= shape.Min.x - kEps && uv.x <= shape.Max.x + kEps && uv.y >= shape.Min.y - kEps &&
               uv.y <= shape.Max.y + kEps;
    };
    // Collects the largest distance from the centre on each axis. Right UVs alone would also pass
    // for a back that is too small, so the size is measured separately.
    glm::vec2 reach{0.0f};
    // The back is built last, so its vertices are the final 50 of the mesh.
    for (std::size_t i = m.VertexList.size() - kBack; i < m.VertexList.size(); ++i) {
        EXPECT_TRUE(inside(m.TexCoords[i], back)) << "back vertex " << i << " shows another picture";
        EXPECT_FALSE(inside(m.TexCoords[i], paper)) << "back vertex " << i << " shows the paper";
        reach = glm::max(reach, glm::abs(glm::vec2(m.VertexList[i])));
    }
    EXPECT_NEAR(reach.x, table.stock.Size.x / 2, kEps) << "out to the card's edge";
    EXPECT_NEAR(reach.y, table.stock.Size.y / 2, kEps);
}

TEST(CardMesh, SquareCornersMakeTheFrontOneQuadAndTheBackCornersSingleTriangles) {
    Table table;
    // With no smoothing the front needs no separate corners and becomes one quad over the whole
    // 2.5 by 3.5 card, from the top left at vertex 0 to the bottom right at vertex 2. The back
    // keeps its parts, with 3 vertices for each corner.
    table.stock.Smooth = 0;
    const Card::CardMesh mesh = Card::BuildMesh(table.card("5", "Club", 5));
    const Card::SubMesh& m = mesh.MeshList[0];
    // Paper 4, pips 20, rank 8, corner suits 8, back 8 + 8 + 10 + 4 × 3.
    EXPECT_EQ(m.VertexList.size(), 4u + 20 + 8 + 8 + 38);
    EXPECT_EQ(m.VertexList[0], glm::vec3(-1.25f, 1.75f, 0));
    EXPECT_EQ(m.VertexList[2], glm::vec3(1.25f, -1.75f, 0));
}

TEST(CardMesh, EveryRankPutsItsPipsWhereThePatternTableSays) {
    // (u, v) of each pip from the left and the top inner edges.
    const std::map<int, std::vector<glm::vec2>> expected{
        {1, {{0.5f, 0.5f}}},
        {2, {{0.5f, 0.1f}, {0.5f, 0.9f}}},
        {3, {{0.5f, 0.1f}, {0.5f, 0.5f}, {0.5f, 0.9f}}},
        {4, {{0.25f, 0.1f}, {0.75f, 0.1f}, {0.25f, 0.9f}, {0.75f, 0.9f}}},
        {5, {{0.25f, 0.1f}, {0.75f, 0.1f}, {0.5f, 0.5f}, {0.25f, 0.9f}, {0.75f, 0.9f}}},
        {6, {{0.25f, 0.1f}, {0.75f, 0.1f}, {0.25f, 0.5f}, {0.75f, 0.5f}, {0.25f, 0.9f}, {0.75f, 0.9f}}},
        {7,
         {{0.25f, 0.1f},
          {0.75f, 0.1f},
          {0.5f, 0.3f},
          {0.25f, 0.5f},
          {0.75f, 0.5f},
          {0.25f, 0.9f},
          {0.75f, 0.9f}}},
        {8,
         {{0.25f, 0.1f},
          {0.75f, 0.1f},
          {0.5f, 0.3f},
          {0.25f, 0.5f},
          {0.75f, 0.5f},
          {0.5f, 0.7f},
          {0.25f, 0.9f},
          {0.75f, 0.9f}}},
        {9,
         {{0.25f, 0.1f},
          {0.75f, 0.1f},
          {0.25f, 0.4f},
          {0.75f, 0.4f},
          {0.5f, 0.5f},
          {0.25f, 0.6f},
          {0.75f, 0.6f},
          {0.25f, 0.9f},
          {0.75f, 0.9f}}},
        {10,
         {{0.25f, 0.1f},
          {0.75f, 0.1f},
          {0.25f, 0.4f},
          {0.75f, 0.4f},
          {0.25f, 0.6f},
          {0.75f, 0.6f},
          {0.25f, 0.9f},
          {0.75f, 0.9f},
          {0.5f, 0.25f},
          {0.5f, 0.75f}}},
    };
    Table table;
    // Half the card less the 0.3 border: 0.95 across and 1.45 up. The pips are placed inside this
    // inner rectangle.
    const float bx = 1.25f - 0.3f, by = 1.75f - 0.3f;
    for (const auto& [pattern, pips] : expected) {
        SCOPED_TRACE("pattern " + std::to_string(pattern));
        // The rank stays "2" while the pattern changes, so the pips are shown to follow the
        // pattern alone and not the text.
        const Card::CardMesh mesh = Card::BuildMesh(table.card("2", "Spade", pattern));
        const Card::SubMesh& m = mesh.MeshList[0];
        const std::size_t paper = kPaper;
        const std::vector<glm::vec3> centres = centresOfQuads(m, paper, paper + 4 * pips.size());
        ASSERT_EQ(centres.size(), pips.size());
        for (std::size_t i = 0; i < pips.size(); ++i) {
            // A pip at u 0.25 is at x = -0.95 + 1.9 × 0.25 = -0.475. Since v counts down from the
            // top, v 0.1 is at y = 1.45 - 2.9 × 0.1 = 1.16.
            EXPECT_NEAR(centres[i].x, -bx + 2 * bx * pips[i].x, kEps) << "pip " << i;
            EXPECT_NEAR(centres[i].y, by - 2 * by * pips[i].y, kEps) << "pip " << i;
            // The paper lies at z 0, and the pips stand 0.01 off it so that the two do not share a
            // plane.
            EXPECT_FLOAT_EQ(centres[i].z, -0.01f);
        }
        // Vertex 1 of a quad is on its right side, so this is half the pip's width. The single pip
        // of an ace is 2.5 times the size of the others.
        const float half = m.VertexList[paper + 1].x - centres[0].x;
        EXPECT_NEAR(half, pattern == 1 ? 0.625f : 0.25f, kEps);
        // The rank follows the pips: it is the first thing after them.
        EXPECT_NEAR(m.VertexList[paper + 4 * pips.size()].y, by + 0.175f, kEps);
    }
}

TEST(CardMesh, CornersAreQuarterEllipsesOfTheBorderAndEveryUvStaysInItsShape) {
    Table table;
    table.stock.Border = {0.3f, 0.4f};
    table.stock.Smooth = 4;
    // The first corner of the front: around A = (-bx, by), from L (left) to E (top).
    const Card::CardMesh ace = Card::BuildMesh(table.card("A", "Heart", 1));
    const Card::SubMesh& paper = ace.MeshList[0];
    const glm::vec3 a{-0.95f, 1.35f, 0};
    // The front's five quads take the first 20 vertices. Each corner then has smoothing + 3
    // vertices, here 7: its centre first, then six points along the arc.
    for (std::size_t i = 20; i < 20 + 3 + 4; ++i) {
        // Vertex 20 is the corner's centre itself, at distance zero from A, and so not on the
        // ellipse.
        if (i == 20) continue;
        const glm::vec3 d = paper.VertexList[i] - a;
        // The ellipse's equation with the border as its half axes. The left end (-0.3, 0) and the
        // top end (0, 0.4) both give 1, and so must the points between them.
        EXPECT_NEAR((d.x / 0.3f) * (d.x / 0.3f) + (d.y / 0.4f) * (d.y / 0.4f), 1.0f, 1e-4f) << "vertex " << i;
    }
    // Every card of the deck: each texture coordinate inside one of the atlas's shapes.
    for (const auto& card : standardCards(&table.atlas, &table.stock)) {
        const Card::CardMesh mesh = Card::BuildMesh(*card);
        // Takes the coordinates of all sub-meshes together. One that fell into a gap between two
        // shapes would show a strip of something else, so lying inside the texture as a whole is
        // not enough.
        for (const glm::vec2 uv : mesh.GetCombinedTexCoords()) {
            bool inside = false;
            for (const CardShape& shape : table.atlas.ShapeList)
                inside = inside || (uv.x >= shape.Min.x - kEps && uv.x <= shape.Max.x + kEps &&
                                    uv.y >= shape.Min.y - kEps && uv.y <= shape.Max.y + kEps);
            ASSERT_TRUE(inside) << card->Text << " of " << card->Symbol << ": uv " << uv.x << ", " << uv.y;
        }
    }
}

TEST(CardMesh, ACourtPictureIsMirroredAboutTheCentreLineAndMissingOneLeavesOnlyTheCorners) {
    Table table;
    const Card::CardMesh queen = Card::BuildMesh(table.card("Q", "Heart", 0, "H-Queen"));
    const Card::SubMesh& m = queen.MeshList[0];
    const std::size_t picture = kPaper;
    const CardShape& art = table.shape("H-Queen");
    // Upper half A, B, N, M; lower half M, N, C, D: each lower corner shows the picture's corner
    // opposite the upper corner it mirrors through the centre.
    EXPECT_EQ(m.TexCoords[picture + 0], art.UV0());
    EXPECT_EQ(m.TexCoords[picture + 1], art.UV1());
    EXPECT_EQ(m.TexCoords[picture + 2], art.UV2());
    EXPECT_EQ(m.TexCoords[picture + 3], art.UV3());
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 lower = m.VertexList[picture + 4 + static_cast<std::size_t>(i)];
        for (int j = 0; j < 4; ++j) {
            const glm::vec3 upper = m.VertexList[picture + static_cast<std::size_t>(j)];
            // Two vertices are opposite through the centre when their x and y add up to zero. Such
            // a pair must share a texture coordinate, which makes the lower half the upper half
            // turned by 180 degrees. On the centre line, the lower M takes the coordinate of the
            // upper N.
            if (glm::length(glm::vec2(lower) + glm::vec2(upper)) < kEps) {
                EXPECT_EQ(m.TexCoords[picture + 4 + static_cast<std::size_t>(i)],
                          m.TexCoords[picture + static_cast<std::size_t>(j)]);
            }
        }
        EXPECT_FLOAT_EQ(lower.z, -0.01f);
    }

    // Opened before the mesh is built, because the message is written during the build.
    platform::log::Capture log;
    const Card::CardMesh faceless = Card::BuildMesh(table.card("Q", "Heart", 0, "H-Nobody"));
    // Without its picture the card still has paper, rank, corner suits and back: 44 + 8 + 8 + 50 =
    // 110 vertices.
    EXPECT_EQ(faceless.MeshList[0].VertexList.size(), kPaper + 8 + 8 + kBack);
    EXPECT_TRUE(log.contains("Image shape 'H-Nobody' is not defined in atlas.")) << log.text();
}

TEST(CardMesh, FaultsOfTheDefinitionAreLoggedAndLeaveOutOnlyTheirPart) {
    struct Case {
        const char* what;
        // A plain function pointer, so the cases use lambdas without captures. They get the table
        // itself and may change its stock before making the card.
        CardDef (*make)(Table&);
        std::size_t vertices;  // 0: no mesh at all
        const char* line;      // empty: nothing logged
    };
    // The counts show which parts depend on which. Without a usable suit both the pips and the
    // corner suits go, leaving 44 + 8 + 50 = 102. A missing rank costs only its own 8, and the
    // pattern's two pips stay.
    const Case cases[] = {
        {"a pattern past the table", [](Table& t) { return t.card("9", "Club", 11); }, kPaper + 8 + 8 + kBack,
         "Pattern value '11' is not valid."},
        {"no suit", [](Table& t) { return t.card("7", "", 7); }, kPaper + 8 + kBack, ""},
        {"a suit the atlas lacks", [](Table& t) { return t.card("7", "Star", 7); }, kPaper + 8 + kBack,
         "Symbol shape 'Star' is not defined in atlas."},
        {"a rank the atlas lacks", [](Table& t) { return t.card("11", "Club", 2); }, kPaper + 8 + 8 + kBack,
         "Text shape '11' is not defined in atlas."},
        {"a paper the atlas lacks",
         [](Table& t) {
             t.stock.Paper = "Vellum";
             return t.card("7", "Club", 7);
         },
         0, "Paper does not exist in atlas = TestAtlas::Vellum"},
        {"no material to draw with",
         [](Table& t) {
             t.stock.DefaultMaterial.reset();
             return t.card("7", "Club", 7);
         },
         0, "The card definition is not valid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new table for each case, since some cases alter the stock and would spoil those after
        // them. The capture opens after the table's set-up, so it holds the messages of the build
        // alone.
        Table table;
        platform::log::Capture log;
        const Card::CardMesh mesh = Card::BuildMesh(c.make(table));
        const std::size_t vertices = mesh.GetCombinedVertices().size();
        EXPECT_EQ(vertices, c.vertices);
        if (*c.line != '\0') {
            EXPECT_TRUE(log.contains(c.line)) << log.text();
        } else {
            EXPECT_EQ(log.text(), "");
        }
    }
}

TEST(CardMesh, CardsOfOneTextureShareOneMaterialAndAnotherShaderGetsItsOwn) {
    Table table;
    const Card::CardMesh first = Card::BuildMesh(table.card("A", "Club", 1));
    const Card::CardMesh second = Card::BuildMesh(table.card("K", "Spade", 0, "S-King"));
    ASSERT_EQ(second.Materials.size(), 1u);
    // Compares the material objects themselves, not their contents: a number card and a court card
    // drawn from the same texture must end up with the very same one.
    EXPECT_EQ(first.Materials[0], second.Materials[0]);
    EXPECT_EQ(first.Materials[0]->mainTexture, table.shape("Paper").Image);

    // The ranks on a texture of their own: a second sub-mesh, whose triangles join after the first's.
    for (CardShape& shape : table.atlas.ShapeList)
        if (shape.Id == "A") shape.Image = platform::MeshTexture{"cards/ranks.svg", {256, 256}};
    const Card::CardMesh split = Card::BuildMesh(table.card("A", "Club", 1));
    ASSERT_EQ(split.MeshList.size(), 2u);
    EXPECT_EQ(split.MeshList[1].VertexList.size(), 8u);
    const platform::Mesh joined = Card::Assemble(split);
    // Joining moves the second sub-mesh's indices past the vertices of the first. Its first index
    // was 0, so it becomes the first's vertex count, here 44 + 4 + 8 + 50 = 106.
    EXPECT_EQ(joined.subMeshes[1].front(), static_cast<int>(split.MeshList[0].VertexList.size()));

    // A copy, so that changing the shader leaves the stock's earlier material as it was. The
    // texture is the same, and the shader alone must be enough for a separate material.
    auto shiny = std::make_shared<platform::Material>(*table.stock.DefaultMaterial);
    shiny->shader = "shiny";
    table.stock.DefaultMaterial = shiny;
    const Card::CardMesh third = Card::BuildMesh(table.card("2", "Club", 2));
    EXPECT_NE(third.Materials[0], first.Materials[0]);
    EXPECT_EQ(third.Materials[0]->shader, "shiny");
}

TEST(CardFlight, TheCardLeavesBackUpTurnsFaceUpAndLandsUprightOnItsPlace) {
    Table table;
    platform::Node& node = table.world.create("Card");
    Card& card = node.add<Card>();
    card.Definition = std::make_shared<CardDef>(table.card("A", "Heart", 1));
    // One frame in the order the world needs: begin with the time step, run the behaviours, end.
    auto frame = [&](float dt) {
        table.world.beginFrame(dt);
        table.world.runBehaviours();
        table.world.endFrame();
    };
    // A frame of no length lets the card start and build its mesh before the flight, without using
    // up any of the flight's time.
    frame(0.0f);
    ASSERT_NE(node.get<platform::MeshView>(), nullptr);
    card.SetFlyTarget({4, 2, 0}, {-2, 2.5f, -0.03f}, 1.0f);
    // The angle about the y axis, read back from the quaternion. It holds only while the card
    // turns about that axis alone.
    auto turn = [&] {
        const glm::quat q = node.localRotation;
        return glm::degrees(2.0f * std::atan2(q.y, q.w));
    };
    // A quarter of the way through the flight the card has moved on but not yet begun to turn.
    frame(0.25f);
    EXPECT_NEAR(turn(), -180.0f, 1e-3f);
    frame(0.375f);  // p = 0.625, r = 0.5
    EXPECT_NEAR(turn(), -135.0f, 1e-3f);
    EXPECT_NEAR(node.position().x, 4 + (-6) * 0.625f, 1e-4f);
    // The straight path in z plus an arc towards negative z: -0.01875 - 2 × sin(1.9625), about
    // -1.867.
    EXPECT_NEAR(node.position().z, -0.03f * 0.625f - 2.0f * std::sin(0.625f * 3.14f), 1e-4f);
    // Brings the time to 1.125 s, past the one second of the flight, so the card must stop at its
    // place and not overshoot.
    frame(0.5f);
    EXPECT_FALSE(card.m_flying);
    // Compared exactly: at the end of the path the arc would still leave 2 × sin(3.14), about
    // 0.003, in z, so landing has to set the target position itself.
    EXPECT_EQ(node.position(), glm::vec3(-2, 2.5f, -0.03f));
    EXPECT_EQ(node.localRotation, glm::quat(1, 0, 0, 0));
}
