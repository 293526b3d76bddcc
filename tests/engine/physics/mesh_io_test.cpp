/*
 * Checks that meshes survive being written to JSON text and read back, and that the asset pipeline
 * accepts meshes and PNG pictures by file name. The path widens from test to test: first the text
 * functions alone, then the rule lookup and the registered loaders, then a package build over a
 * folder on disk. At each level bad input must fail with an error that names the file or asset it
 * came from.
 */
#include "engine/physics/mesh_io.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "../assets/content_fixture.h"
#include "engine/assets/asset_handle.h"
#include "engine/assets/asset_kinds.h"
#include "engine/assets/package_builder.h"
#include "engine/paint/png_io.h"

namespace eng {
namespace {

TEST(MeshFile, RoundTripsPositionsUvsAndIndicesBitExact) {
    Mesh m = Mesh::FlatGrid("floor", 56, 56, 56, 56, 4.0f / 2048.0f);
    const std::string text = MeshToJson(m);
    std::string error;
    auto back = MeshFromJson(text, "floor.mesh.json", &error);
    // Stops here on failure, because the lines below dereference the result.
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->Name(), "floor");
    // Must hold before the byte comparison, which reads as many bytes from the copy as the source
    // holds.
    ASSERT_EQ(back->Positions().size(), m.Positions().size());
    // Compares bytes rather than values, so the text has to carry enough digits to restore each
    // float exactly; even a flipped sign on zero would fail.
    EXPECT_EQ(std::memcmp(back->Positions().data(), m.Positions().data(),
                          m.Positions().size() * sizeof(glm::vec3)),
              0);
    EXPECT_EQ(std::memcmp(back->Uv0().data(), m.Uv0().data(), m.Uv0().size() * sizeof(glm::vec2)),
              0);
    EXPECT_EQ(back->SubMesh(0), m.SubMesh(0));
    EXPECT_EQ(back->IndexBits(0), 16);
}

TEST(MeshFile, RefusesMalformedMeshesNamingTheFile) {
    // After the text that is no JSON, the entries break one rule or more each: too few vertices
    // with no submesh, two uvs for three positions, index 3 where 0..2 exist, two indices instead
    // of whole triangles, eight position numbers, a string among numbers, an index width of 8, and
    // a wholly empty mesh.
    const char* bad[] = {
        "not json",
        R"({"positions": [0,0,0, 1,0,0], "uv0": [0,0, 1,0], "subMeshes": []})",
        R"({"positions": [0,0,0, 1,0,0, 0,0,1], "uv0": [0,0, 1,0], "subMeshes": [{"indices": [0,1,2]}]})",
        R"({"positions": [0,0,0, 1,0,0, 0,0,1], "uv0": [0,0, 1,0, 0,1], "subMeshes": [{"indices": [0,1,3]}]})",
        R"({"positions": [0,0,0, 1,0,0, 0,0,1], "uv0": [0,0, 1,0, 0,1], "subMeshes": [{"indices": [0,1]}]})",
        R"({"positions": [0,0,0, 1,0,0, 0,0], "uv0": [0,0, 1,0, 0,1], "subMeshes": [{"indices": [0,1,2]}]})",
        R"({"positions": [0,0,0, 1,0,0, 0,0,"x"], "uv0": [0,0, 1,0, 0,1], "subMeshes": [{"indices": [0,1,2]}]})",
        R"({"positions": [0,0,0, 1,0,0, 0,0,1], "uv0": [0,0, 1,0, 0,1], "subMeshes": [{"indexBits": 8, "indices": [0,1,2]}]})",
        R"({"positions": [], "uv0": [], "subMeshes": [{"indices": []}]})",
    };
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(MeshFromJson(text, "Bad.mesh.json", &error)) << text;
        EXPECT_NE(error.find("Bad.mesh.json"), std::string::npos) << error;
    }
}

TEST(AssetKinds, MeshesAndPngTexturesAreKnownKinds) {
    ASSERT_NE(FindAssetKindRule("PaintFloor_Splash.mesh.json"), nullptr);
    EXPECT_EQ(FindAssetKindRule("PaintFloor_Splash.mesh.json")->kind, "mesh");
    ASSERT_NE(FindAssetKindRule("Brush_Circle_00.png"), nullptr);
    EXPECT_EQ(FindAssetKindRule("Brush_Circle_00.png")->kind, "texture");

    // The loaders are registered before the first load by kind, since LoadAssetObject is given
    // only the kind's name.
    RegisterMeshAssetLoader();
    RegisterTextureAssetLoader();
    AssetObject mesh;
    std::string error;
    ASSERT_TRUE(
        LoadAssetObject("mesh", "quad", MeshToJson(Mesh::FlatGrid("q", 1, 1, 1, 1)), &mesh, &error))
        << error;
    ASSERT_TRUE(mesh.As<Mesh>());
    EXPECT_EQ(mesh.As<Mesh>()->Positions().size(), 4u);
    EXPECT_FALSE(LoadAssetObject("texture", "junk", "not a png", &mesh, &error));
    EXPECT_NE(error.find("junk"), std::string::npos);
}

TEST(AssetKinds, PackageBuildDecodesMeshesAndPngsAndNamesABadOne) {
    ContentFolder content;
    content.Write("Bundles/Paint/Floor.mesh.json", MeshToJson(Mesh::FlatGrid("f", 2, 2, 2, 2)));
    HostImage brush(4, 4);
    const std::string png = (content.Root() / "brush.png").string();
    ASSERT_TRUE(WritePng(brush, png));
    std::ifstream in(png, std::ios::binary);
    // Copies the encoded picture byte for byte: the stream is binary, and the iterator pair keeps
    // whitespace and zero bytes.
    content.Write("Bundles/Paint/Brush_Circle_00.png",
                  std::string(std::istreambuf_iterator<char>(in), {}));
    // The build with only good files comes first, so a later failure can be laid to the one file
    // added.
    PackageBuildResult ok = BuildPackage({content.Content(), {}});
    ASSERT_TRUE(ok.ok) << ok.error;

    struct Case {
        const char* file;
        const char* bytes;
    };
    // The first entry has the start of a PNG signature and no picture after it; the second is
    // valid JSON whose two numbers do not fill one position.
    const Case cases[] = {{"Bundles/Paint/Brush_Rect_03.png", "\x89PNG broken"},
                          {"Bundles/Paint/Torn.mesh.json", R"({"positions": [0, 0]})"}};
    for (const Case& c : cases) {
        content.Write(c.file, c.bytes);
        PackageBuildResult bad = BuildPackage({content.Content(), {}});
        EXPECT_FALSE(bad.ok) << c.file;
        EXPECT_NE(bad.error.find(std::filesystem::path(c.file).filename().string()),
                  std::string::npos)
            << bad.error;
        // Takes the bad file out again, so that the next build can fail only over its own case.
        content.Remove(c.file);
    }
}

}  // namespace
}  // namespace eng
