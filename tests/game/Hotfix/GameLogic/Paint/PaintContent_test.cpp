// The generated paint content (floors, brushes, the paint rig of every match scene) packaged
// with content/ as the game ships it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Hotfix/GameLogic/Paint/ColorStatisticsRealTimeWebGL.h"
#include "Hotfix/GameLogic/Paint/PaintCampWebGL.h"
#include "Hotfix/GameLogic/Paint/PaintManager.h"
#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "engine/assets/package.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/paint/render_target.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "register_game_types.h"
#include "tests/engine/assets/package_fixture.h"
#include "tests/support/package_inputs.h"

namespace Marrowfen::Quillory {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened or parsed makes parse throw, which fails the running test instead
// of yielding an empty value.
nlohmann::json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

// Points into the source tree, not the packaged copy, so tables and settings are read as they were
// written.
fs::path SourceContent() {
    return fs::path(FERROWICK_SOURCE_DIR) / "content";
}

// The match scenes: the scene rows of the four match modes.
std::vector<std::string> MatchScenes() {
    std::vector<std::string> names;
    // The table is const, so the lookups below cannot add keys: a row must have a Type, and a
    // Combat row must have a Name.
    const nlohmann::json table = ReadJson(SourceContent() / "tables" / "TbScene.json");
    for (const auto& row : table["rows"])
        if (row["Type"] == "Combat")
            names.push_back(row["Name"]);
    return names;
}

// Builds a package from the source and generated content for each test, writes it to disk and
// opens it offline, so assets are loaded by address as in the game.
class PaintContent : public PackageTest {
protected:
    PaintContent() {
        // Types are registered before anything is instantiated, since the rigs contain game
        // components that the engine must know by then.
        RegisterGameTypes(engine().Types());
        auto result = eng::BuildPackage({SourceContent(), GeneratedPackageInputs()});
        // EXPECT is used because ASSERT returns from the function, which a constructor does not
        // allow. After a failed build the steps below still run.
        EXPECT_TRUE(result.ok) << result.error;
        build = std::move(result.build);
        // The return value is an error text, so an empty string means the build was written. This
        // has to finish before the package is opened.
        EXPECT_EQ(eng::WritePackageBuild(build, content.Root() / "data"), "");
        package = &InitOffline();
    }

    // Steps the engine until the load ends, because loading spans frames. A failed load is
    // recorded but the handle is still returned, so callers assert on the asset before using it.
    std::shared_ptr<eng::AssetHandle> Load(const std::string& address) {
        auto handle = package->LoadAssetAsync(address);
        EXPECT_TRUE(StepUntilDone(handle) && handle->Succeeded())
            << address << ": " << handle->LastError();
        return handle;
    }

    eng::PackageBuild build;
    // Borrowed from InitOffline and not deleted here.
    eng::Package* package = nullptr;
};

TEST_F(PaintContent, EveryMatchSceneHasARigWithOnePaintableFloorAndItsShaders) {
    const auto scenes = MatchScenes();
    // One scene for each of the four match modes. Without this check an empty table would let the
    // loop below pass without testing anything.
    ASSERT_EQ(scenes.size(), 4u);
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        auto handle = Load("PaintRig_" + scene);
        eng::GameObject* rig = handle->Instantiate();
        ASSERT_NE(rig, nullptr);
        Step();
        const auto surfaces = world().FindComponents<Paintable>();
        // Exactly one surface also shows that the previous scene's rig is gone.
        ASSERT_EQ(surfaces.size(), 1u);
        Paintable& floor = *surfaces.front();
        EXPECT_EQ(floor.PaintId, 1);
        EXPECT_EQ(floor.extendsIslandOffset, 1.0f);
        // The same layer number is used as the ray mask 1 << 6 in the scene test below. On another
        // layer that ray would miss the floor.
        EXPECT_EQ(floor.GetObject().Layer(), 6);
        EXPECT_EQ(floor.GetObject().Name(), "PaintFloor");
        ASSERT_NE(floor.GetRenderer(), nullptr);
        ASSERT_TRUE(floor.GetRenderer()->mesh);
        auto* collider = floor.GetObject().GetComponent<eng::MeshCollider>();
        ASSERT_NE(collider, nullptr);
        // Sharing one mesh makes the UV of a ray hit agree with the UV that the renderer paints
        // on.
        EXPECT_EQ(collider->GetMesh(), floor.GetRenderer()->mesh);
        EXPECT_TRUE(collider->InWorld());

        PaintManager& pm = PaintManager::Instance();
        EXPECT_EQ(pm.GetObject().Name(), "PaintManager");
        EXPECT_EQ(pm.texturePaint, FindPaintShader("TexturePaint"));
        EXPECT_EQ(pm.extendIslands, FindPaintShader("ExtendIslands"));
        // Three shapes with 16 brushes each correspond to the Circle, Rect and Fan images numbered
        // 00 to 15 that are checked further down.
        ASSERT_EQ(pm.PaintShaderConfigs.size(), 3u);
        for (const auto& shape : pm.PaintShaderConfigs)
            EXPECT_EQ(shape.BrushTexs.size(), 16u);
        ASSERT_NE(pm.mColorStatistics.Get(), nullptr);
        ASSERT_NE(pm.colorReader.Get(), nullptr);
        EXPECT_EQ(pm.mColorStatistics->_colorCounterShader, FindPaintProgram("ColorCounter"));
        EXPECT_EQ(pm.colorReader->_diveColorCheckShader, FindPaintProgram("DiveColorCheck"));
        EXPECT_EQ(pm.FindPaintable(1), &floor);
        // The rig has to be gone before the next scene is loaded, or the surface search would find
        // two. The step lets the destruction take effect.
        eng::Destroy(*rig);
        Step();
    }
    // Counted once at the end, so an error logged by any of the four rigs fails the test.
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

// A match scene whose "PaintFloor" instances its rig loads with one working paint surface.
class PaintRigInScene : public PackageTest {};

// Swaps the floor object of a copied scene for an instance of the paint rig, rebuilds the package
// and loads the scene. This covers the template route, while the test above instantiates the rig
// directly.
TEST_F(PaintRigInScene, ASceneInstancingItsRigLoadsWithOnePaintSurface) {
    RegisterGameTypes(engine().Types());
    // Works on a copy because the scene file is rewritten below and the source tree must stay
    // untouched.
    fs::copy(SourceContent(), content.Content(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path scene = content.Content() / "Bundles" / "Scenes" / "Scene_Splash_01.scene.json";
    // The ordered variant keeps the keys in file order when the tree is written back.
    nlohmann::ordered_json tree = [&] {
        std::ifstream in(scene);
        return nlohmann::ordered_json::parse(in);
    }();
    int replaced = 0;
    for (auto& o : tree["objects"])
        if (o.value("name", "") == "PaintFloor") {
            // Replaces the whole object and keeps just its id, so its former components are
            // dropped and the rig supplies the surface instead.
            o = {{"id", o["id"]},
                 {"template", "PaintRig_Scene_Splash_01"},
                 {"name", "PaintFloor"},
                 {"position", {0, 0, 0}}};
            ++replaced;
        }
    ASSERT_EQ(replaced, 1);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // BuildPackage reads the file.
    std::ofstream(scene) << tree.dump(2);
    auto result = eng::BuildPackage({content.Content(), GeneratedPackageInputs()});
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(eng::WritePackageBuild(result.build, content.Root() / "data"), "");
    eng::Package& package = InitOffline();
    auto handle = package.LoadSceneAsync("Scene_Splash_01");
    ASSERT_TRUE(StepUntilDone(handle) && handle->Succeeded()) << handle->Error();
    Step(2);
    const auto surfaces = world().FindComponents<Paintable>();
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(surfaces.front()->GetObject().Layer(), 6);
    EXPECT_EQ(PaintManager::Instance().FindPaintable(1), surfaces.front());
    // Starts 2 m above the floor and reaches 1 m below it, looking at layer 6 alone.
    const auto hit = engine().Physics().Raycast({3, 2, 3}, {0, -1, 0}, 3.0f, 1u << 6);
    ASSERT_TRUE(hit);
    // The UV island begins 4 texels in and has 51 texels per metre. x = 3 lies 23 m from the
    // floor's edge at x = -20, so u is 1177 / 2048, about 0.5747.
    EXPECT_NEAR(hit->textureCoord.x, (4 + 23 * 51) / 2048.0, 1e-5);
}

TEST_F(PaintContent, AFullyPaintedFloorCountsItsValidCountOnBothPaths) {
    const eng::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    for (const std::string& scene : MatchScenes()) {
        SCOPED_TRACE(scene);
        auto handle = Load("PaintRig_" + scene);
        eng::GameObject* rig = handle->Instantiate();
        ASSERT_NE(rig, nullptr);
        Step();
        PaintManager& pm = PaintManager::Instance();
        // With no gradient time the stamp is drawn completely inside UniversalPaint, so the mask
        // can be read right after it.
        pm.paintGradientTime = 0.0f;
        Paintable& floor = *pm.FindPaintable(1);
        PaintParams p;
        p.PaintId = 1;
        p.ShapeIndex = 0;
        p.Radius = 100.0f;
        p.PaintColor = red;
        pm.UniversalPaint(p);

        // The count the measurement makes, taken directly.
        auto small = eng::RenderTarget::Make(
            {128, 128, eng::TargetFormat::Rgba8, eng::TargetFilter::Bilinear, false, "count"});
        small->Create();
        // Shrinks the mask to the 128 x 128 texels that are measured, with bilinear filtering, so
        // texels at the island's border may be blends.
        PaintService::Current().Device().Blit(*floor.GetMask(), *small);
        int count = 0;
        for (int k = 0; k < 128 * 128; ++k)
            count += ClassifyPaintTexel(small->Bytes() + 4 * k, red, blue, 0.293f, true) == 1;
        ColorStatisticsRealTimeWebGL& stats = *pm.mColorStatistics.Get();
        // The ratio is the count divided by this number. Changing the floor or its UV layout
        // changes the count, and the number must follow or a full floor no longer reads 1.
        EXPECT_EQ(count, stats._validCount);

        // Compute goes first because the CPU path is selected by clearing the shader, which is not
        // restored. The next scene brings a new rig with its own statistics component.
        for (bool compute : {true, false}) {
            if (!compute)
                stats._colorCounterShader = nullptr;
            stats.InitResources(floor.GetMask(), red, blue);
            StepSeconds(2.2);
            // An exact comparison works because this ratio is not clamped: the manager test reads
            // 1.879 from it. A value of 1 therefore means that the count equals the valid count.
            EXPECT_EQ(stats.color1Ratio, 1.0f) << (compute ? "compute" : "CPU");
            EXPECT_EQ(stats.color2Ratio, 0.0f);
        }
        eng::Destroy(*rig);
        Step();
    }
}

TEST_F(PaintContent, EveryBrushLoadsWithItsShapeAndCrispEdges) {
    for (const char* shape : {"Circle", "Rect", "Fan"}) {
        for (int k = 0; k < 16; ++k) {
            const std::string key = fmt::format("Brush_{}_{:02}", shape, k);
            SCOPED_TRACE(key);
            auto image = Load(key)->GetAsset<eng::HostImage>();
            ASSERT_TRUE(image);
            ASSERT_EQ(image->Width(), 128);
            ASSERT_EQ(image->Height(), 128);
            // Texels are stored row by row with 4 bytes each, alpha last.
            auto alpha = [&](int i, int j) { return image->Bytes()[(j * 128 + i) * 4 + 3]; };
            // Soft texels across an edge: along radii for the blobs, along rows (across the
            // sides) for strips and wedges.
            if (std::string(shape) == "Circle") {
                // Walks 64 rays outward from the centre in steps of one texel. 90 steps nearly
                // reach a corner, which is about 90.5 texels away, and steps outside the image are
                // skipped.
                for (int a = 0; a < 64; ++a) {
                    const float t = a * 2.0f * 3.14159265f / 64;
                    int soft = 0;
                    for (int s = 0; s < 90; ++s) {
                        const int i = static_cast<int>(64 + s * std::cos(t));
                        const int j = static_cast<int>(64 + s * std::sin(t));
                        if (i >= 0 && j >= 0 && i < 128 && j < 128)
                            soft += alpha(i, j) > 0 && alpha(i, j) < 255;
                    }
                    EXPECT_LE(soft, 4) << "angle " << a;
                }
            } else {
                // Samples rows 8 to 112 and so leaves out the end rows, where an edge may run
                // along the row and make all of it soft.
                for (int j = 8; j < 120; j += 8) {
                    int soft = 0;
                    for (int i = 0; i < 128; ++i)
                        soft += alpha(i, j) > 0 && alpha(i, j) < 255;
                    // A row crosses both sides of the shape, so it may hold twice the soft texels
                    // allowed along a radius.
                    EXPECT_LE(soft, 8) << "row " << j;
                }
            }
            if (std::string(shape) == "Circle") {
                for (int j = 0; j < 128; ++j)
                    for (int i = 0; i < 128; ++i) {
                        const float d =
                            std::hypot((i + 0.5f) / 128 - 0.5f, (j + 0.5f) / 128 - 0.5f);
                        // The outline may wander between 0.42 and 0.5 of the image width. Inside
                        // 0.404 and outside 0.516, a margin of two texels, alpha must be exactly
                        // full or zero.
                        if (d < 0.42f - 2.0f / 128) {
                            ASSERT_EQ(alpha(i, j), 255) << i << "," << j;
                        }
                        if (d > 0.5f + 2.0f / 128) {
                            ASSERT_EQ(alpha(i, j), 0) << i << "," << j;
                        }
                    }
            } else if (std::string(shape) == "Fan") {
                EXPECT_EQ(alpha(40, 2), 0) << "the wedge narrows to its apex at v = 0";
                EXPECT_EQ(alpha(88, 2), 0);
                EXPECT_EQ(alpha(64, 100), 255);
                EXPECT_EQ(alpha(20, 20), 0);
                // Column 20 is empty in row 20 but full in row 110, which shows that the wedge
                // opens toward higher rows.
                EXPECT_EQ(alpha(20, 110), 255);
            } else {
                EXPECT_EQ(alpha(64, 64), 255);
                EXPECT_EQ(alpha(12, 64), 255);
                // Columns 12 and 115 mirror each other in a width of 128, so the strip is full
                // almost from side to side.
                EXPECT_EQ(alpha(115, 64), 255);
            }
        }
    }
}

TEST_F(PaintContent, TheSplashFloorsUvIslandMarksEveryGridCellInsideIt) {
    auto mesh = Load("PaintFloor_Splash_01")->GetAsset<eng::Mesh>();
    ASSERT_TRUE(mesh);
    eng::GameObject& o = world().CreateObject("PaintFloor");
    auto& r = o.AddComponent<PaintMeshRenderer>();
    r.mesh = mesh;
    PaintCampWebGL grid;
    grid.InitCombat({1, 0, 0, 1}, {0, 0, 1, 1}, 256, 0.3f);
    // The object has no collider, so a full mask here must come from the mesh UVs and not from
    // rays.
    grid.BuildPaintableMaskFromMesh(&r);
    // The island spans 4 / 2048 .. 2044 / 2048: cell centres 0.5 .. 255.5 of 256 all lie in it.
    EXPECT_EQ(grid.PaintableAreaCount(), 256 * 256);
    // Coarser cells put the first centre at 0.5 / 32 = 0.0156, still beyond the island's edge at
    // 0.002. The mask is rebuilt because the grid size has changed.
    grid.InitCombat({1, 0, 0, 1}, {0, 0, 1, 1}, 32, 0.3f);
    grid.BuildPaintableMaskFromMesh(&r);
    EXPECT_EQ(grid.PaintableAreaCount(), 32 * 32);
}

TEST(PaintTuning, StampValuesAndCampColoursAreSeparated) {
    const auto fields = ReadJson(SourceContent() / "Resources" / "GameConfig.asset.json")["fields"];
    EXPECT_EQ(fields["PaintStrength"].get<double>(), 1.0);
    EXPECT_EQ(fields["PaintHardness"].get<double>(), 1.0);
    EXPECT_EQ(fields["PaintGradientTime"].get<double>(), 0.3);
    const auto& colors = fields["CampColorAry"];
    ASSERT_GE(colors.size(), 9u);
    // The array is indexed by camp number, so camps 1 to 8 need at least nine entries.
    auto channel = [&](int camp, int c) { return colors[camp][c].get<double>(); };
    for (int a = 1; a <= 8; ++a) {
        // One channel of 0.3 or more sets a colour apart from black. A dark grey of 0.2 in all
        // channels would lie within the tolerance of an unpainted texel.
        bool awayFromBlack = false;
        for (int c = 0; c < 3; ++c)
            awayFromBlack = awayFromBlack || channel(a, c) >= 0.3;
        EXPECT_TRUE(awayFromBlack) << "camp " << a << " reads as unpainted";
        for (int b = a + 1; b <= 8; ++b) {
            // One channel is enough, since a match needs all three within tolerance. (0.9, 0.2,
            // 0.2) and (0.7, 0.4, 0.2) would fail: their largest difference is 0.2.
            bool apart = false;
            for (int c = 0; c < 3; ++c)
                apart = apart || std::fabs(channel(a, c) - channel(b, c)) >= 0.3;
            EXPECT_TRUE(apart) << "camps " << a << " and " << b;
        }
    }
}

}  // namespace
}  // namespace Marrowfen::Quillory
