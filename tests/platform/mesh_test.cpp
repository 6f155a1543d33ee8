// Meshes as data, the cameras' projections, and what the mesh pass hands to a canvas.
#include "platform/render/mesh.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/render/display.h"
#include "platform/render/draw.h"
#include "platform/run/engine.h"
#include "support/pictures.h"
#include "support/temp_dir.h"

using namespace platform;

namespace {

// Keeps what it was asked to draw.
class RecordingCanvas final : public Canvas {
public:
    // Vertices are stored with the indices already resolved, so each run of three is one triangle
    // and tests need not look at indices.
    struct Call {
        int texture;
        std::vector<Vertex> vertices;
    };
    glm::ivec2 size() const override { return {480, 800}; }
    void clear(Color) override {}
    void setClip(std::optional<PixelRect>) override {}
    Texture art(const std::string& path, glm::ivec2 pixels) override {
        arts.push_back(path);
        // Ids count up from 1 in the order of the requests, and the size asked for is handed back
        // as the texture's size. Asking for the same path twice gives two ids.
        return Texture{static_cast<int>(arts.size()), pixels};
    }
    Texture text(const std::string&, int, bool) override { return {}; }
    void drawTriangles(Texture texture, std::span<const Vertex> vertices,
                       std::span<const int> indices) override {
        Call call{texture.id, {}};
        // Without indices the vertices are taken as triangles just as they stand, and the loop
        // below adds nothing.
        if (indices.empty()) call.vertices.assign(vertices.begin(), vertices.end());
        for (int i : indices) call.vertices.push_back(vertices[static_cast<std::size_t>(i)]);
        calls.push_back(std::move(call));
    }
    void present() override {}
    bool saveScreenshot(const std::string&) override { return false; }
    std::size_t trianglesDrawn() const {
        std::size_t n = 0;
        for (const Call& c : calls) n += c.vertices.size() / 3;
        return n;
    }
    std::vector<std::string> arts;
    std::vector<Call> calls;
};

// Makes a new material on every call, so changing one quad's material leaves the others alone.
std::shared_ptr<Material> plain(Color color) {
    auto material = std::make_shared<Material>();
    material->color = color;
    return material;
}

// A perspective camera 10 units in front of the origin, looking at it along +z.
struct Table {
    // Declared before the world, which is built on it; members are destroyed in reverse, so the
    // services outlast the world.
    Services services;
    World world{services};
    Display display;
    // Owned by its node in the world; kept here so that tests can turn the camera or change its
    // settings.
    Camera* camera = nullptr;
    Table() {
        Node& eye = world.create("eye");
        eye.localPosition = {0, 0, -10};
        camera = &eye.add<Camera>();
        camera->orthographic = false;
        camera->fieldOfViewDegrees = 60;
        camera->clearBackground = false;
    }
    MeshView& quad(const std::string& name, glm::vec3 at, Color color) {
        Node& node = world.create(name);
        node.localPosition = at;
        auto& view = node.add<MeshView>();
        view.mesh = quadMesh({2, 2});
        // A single material, for the quad's single sub-mesh.
        view.materials = {plain(color)};
        return view;
    }
    RecordingCanvas draw() {
        // Every draw starts with a fresh canvas, so counts and calls belong to that one pass.
        RecordingCanvas canvas;
        drawWorld(world, canvas, display, "art");
        return canvas;
    }
};

}  // namespace

TEST(MeshData, ProblemsNameTheListAndTheIndex) {
    Mesh good = quadMesh({1, 2});
    EXPECT_EQ(good.problem(), "");
    EXPECT_EQ(good.triangleCount(), 2u);
    // Extents are half sizes: a height of 2 gives 1.
    EXPECT_FLOAT_EQ(good.bounds().extents.y, 1.0f);

    // Each fault is put into its own copy, so one problem cannot hide another.
    Mesh fewColours = good;
    fewColours.colors.pop_back();
    EXPECT_EQ(fewColours.problem(), "expected 4 colours, got 3");

    Mesh farIndex = good;
    // Three indices pass the multiple-of-three rule, leaving the range as the fault: four vertices
    // are numbered 0 to 3, so 4 is one too far.
    farIndex.subMeshes.push_back({0, 1, 4});
    EXPECT_EQ(farIndex.problem(), "sub-mesh 1 names vertex 4 of 4");

    Mesh ragged = good;
    // A quad is two triangles with six indices; dropping one leaves five.
    ragged.subMeshes[0].pop_back();
    EXPECT_EQ(ragged.problem(), "sub-mesh 0 has 5 indices, not a multiple of 3");
}

TEST(Cameras, PerspectiveShrinksWithDistanceAndRaysComeBackThroughTheSamePoint) {
    Table table;
    const PixelRect vp = table.camera->viewport(table.display);
    const glm::vec2 centre{vp.x + vp.w * 0.5f, vp.y + vp.h * 0.5f};
    const glm::vec2 near = table.camera->toScreen({1, 1, 0}, table.display);
    const glm::vec2 far = table.camera->toScreen({1, 1, 10}, table.display);
    // The camera stands at z -10, so the points are 10 and 20 units deep. Twice the depth halves
    // the distance from the screen's centre.
    EXPECT_NEAR(glm::length(far - centre) * 2.0f, glm::length(near - centre), 1e-3f);
    EXPECT_GT(near.x, centre.x);
    EXPECT_LT(near.y, centre.y);  // y up in the world, down on the screen

    // Turned to look down at the table, a ray through a point's screen position meets the point.
    table.camera->node().localRotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0));
    // Lies off every axis with three different coordinates, so a swapped or mirrored axis would
    // show.
    const glm::vec3 point{0.7f, -1.2f, 0.3f};
    const Ray ray = table.camera->rayThrough(table.camera->toScreen(point, table.display), table.display);
    const glm::vec3 toPoint = point - ray.origin;
    // The cross product of two unit vectors has the sine of their angle as its length, so zero
    // means the ray runs along the line through the point.
    EXPECT_NEAR(glm::length(glm::cross(glm::normalize(toPoint), ray.direction)), 0.0f, 1e-4f);
}

TEST(MeshPass, TheBackOfATriangleIsCulledUnlessBothSidesShow) {
    Table table;
    MeshView& quad = table.quad("quad", {0, 0, 0}, Color::white());
    EXPECT_EQ(table.draw().trianglesDrawn(), 2u);

    // Half a turn about the upright axis shows the camera the quad's back.
    quad.node().localRotation = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
    EXPECT_EQ(table.draw().trianglesDrawn(), 0u);

    quad.faces = Faces::both;
    EXPECT_EQ(table.draw().trianglesDrawn(), 2u);
}

TEST(MeshPass, ADepthSortingCameraDrawsFarMeshesFirstAndColoursMultiply) {
    Table table;
    // With the camera at z -10 this quad is 9 units away and the next one 11. The near one is
    // created first, so creation order and depth order disagree.
    table.quad("near", {0, 0, -1}, Color{1, 0, 0, 1});
    table.quad("far", {0, 0, 1}, Color{0, 0, 1, 1}).color = Color{0.5f, 0.5f, 0.5f, 1};

    // By creation: the near one is drawn first and the far one over it.
    RecordingCanvas byCreation = table.draw();
    ASSERT_EQ(byCreation.calls.size(), 1u);  // one texture, one call
    // Red marks the near quad, so without depth sorting the order of creation decides.
    EXPECT_FLOAT_EQ(byCreation.calls[0].vertices.front().color.r, 1.0f);

    table.camera->depthSort = true;
    RecordingCanvas sorted = table.draw();
    ASSERT_EQ(sorted.calls.size(), 1u);
    const std::vector<Vertex>& v = sorted.calls[0].vertices;
    // Two quads of two triangles each, six vertices per quad, joined in one call.
    ASSERT_EQ(v.size(), 12u);
    // The far quad now comes first. Its material's blue of 1 times the view's 0.5 gives 0.5, so
    // this line checks both the order and the tint.
    EXPECT_FLOAT_EQ(v.front().color.b, 0.5f);
    // The near quad is drawn last and so covers the far one.
    EXPECT_FLOAT_EQ(v.back().color.r, 1.0f);
}

TEST(MeshPass, TexturesComeFromTheArtAtTheirPixelSizeAndTheirPictureIsTheRightWayUp) {
    Table table;
    MeshView& quad = table.quad("quad", {0, 0, 0}, Color::white());
    quad.materials[0]->mainTexture = MeshTexture{"cards/atlas.svg", {512, 256}};
    RecordingCanvas canvas = table.draw();
    // The material's path is relative; the pass puts the art folder given to drawWorld in front of
    // it.
    ASSERT_EQ(canvas.arts, std::vector<std::string>{"art/cards/atlas.svg"});
    ASSERT_EQ(canvas.calls.size(), 1u);
    // The top left corner of the quad shows the top left of the picture (canvas v runs down).
    const Vertex& topLeft = canvas.calls[0].vertices[0];
    EXPECT_EQ(topLeft.uv, glm::vec2(0, 0));
    // Confirms that vertex 0 really is on the left, so the uv check above is about the corner it
    // claims.
    EXPECT_LT(topLeft.position.x, canvas.calls[0].vertices[1].position.x);
}

TEST(MeshPass, AMeshWhollyOutOfViewOrBehindTheCameraHandsNothingToTheCanvas) {
    Table table;
    MeshView& quad = table.quad("quad", {0, 0, 0}, Color::white());
    // One place far to the side, one far below, and one 10 units behind the camera, which looks
    // along +z from z -10.
    for (const glm::vec3 at : {glm::vec3(1000, 0, 0), glm::vec3(0, -40, 0), glm::vec3(0, 0, -20)}) {
        quad.node().localPosition = at;
        // Expects no calls at all, which is stricter than no triangles: an empty call would fail
        // too.
        EXPECT_TRUE(table.draw().calls.empty()) << at.x << ", " << at.y << ", " << at.z;
    }
    // Partly in view: drawn whole, the canvas clips it.
    quad.node().localPosition = {3.5f, 0, 0};
    // The quad reaches from x 2.5 to 4.5, and both triangles arrive uncut.
    EXPECT_EQ(table.draw().trianglesDrawn(), 2u);
}

TEST(MeshPass, ABadMeshIsNotDrawnAndNothingBreaks) {
    log::setEcho(false);
    Table table;
    MeshView& quad = table.quad("quad", {0, 0, 0}, Color::white());
    // The three additions bring the list to nine indices, still a multiple of three, so the fault
    // is vertex 9 in a mesh of four.
    quad.mesh.subMeshes[0].push_back(9);
    quad.mesh.subMeshes[0].push_back(0);
    quad.mesh.subMeshes[0].push_back(1);
    // The first two triangles are still valid, yet they are not drawn either: one bad index
    // rejects the whole mesh.
    EXPECT_EQ(table.draw().trianglesDrawn(), 0u);
}

TEST(MeshPass, AHeadlessScreenshotShowsTheMesh) {
    log::setEcho(false);
    TempDir dir;
    EngineOptions options;
    options.headless = true;
    options.dataDir = dir.str();
    Engine engine(options);
    engine.world().registerScene("mesh", [](World& world) {
        Node& eye = world.create("eye");
        eye.localPosition = {0, 0, -10};
        auto& camera = eye.add<Camera>();
        camera.orthographic = false;
        // Black, so any green in the picture must come from the quad.
        camera.background = Color::rgb(0x000000);
        Node& quad = world.create("quad");
        auto& view = quad.add<MeshView>();
        view.mesh = quadMesh({4, 4});
        view.materials = {plain(Color::rgb(0x20c040))};
    });
    engine.world().loadScene("mesh");
    // The scene has to be stepped through a frame before there is a picture to save.
    engine.step();
    const std::string shot = shotPath(dir, "mesh.png");
    ASSERT_TRUE(engine.screenshot(shot));
    // A 20-pixel square around (240, 400), the middle of the 480 × 800 screen. The quad's colour
    // is red 32 and green 192, so the bounds leave room for small differences in rendering.
    const Rgb middle = meanOf(shot, 230, 390, 20, 20);
    EXPECT_GT(middle.g, 150);
    EXPECT_LT(middle.r, 60);
    // The corner must stay background; a quad that filled the whole screen would pass the check in
    // the middle but fail here.
    const Rgb corner = meanOf(shot, 5, 5, 20, 20);
    EXPECT_LT(corner.g, 20);
}
