/*
 * Runs AssetMgr against real bundle folders on disk, with no fake opener in place. A helper writes
 * a manifest and hash-named files under the read-only platform folder, and the tests then look up
 * templates by asset id or texts through the special bundle. They cover normal loading, use after
 * closing, damaged or absent bundles, and a scene load with no package. Bundles must be written
 * before the first lookup that needs them.
 */
#include "SDK/Asset/FolderBundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SDK/Asset/AssetMgr.h"
#include "SDK/Pool/PoolMgr.h"
#include "engine/assets/sha256.h"
#include "tests/support/engine_fixture.h"

namespace fs = std::filesystem;

namespace {

using namespace GameBase;

// Writes a bundle folder: manifest.json and files/<sha256>.<ext>.
void WriteBundle(const fs::path& folder,
                 const std::vector<std::tuple<std::string, std::string, std::string>>& assets) {
    // Creating "files" also creates the bundle folder itself, which the manifest needs later. An
    // existing folder is accepted.
    fs::create_directories(folder / "files");
    std::vector<eng::AssetEntry> entries;
    for (const auto& [address, kind, bytes] : assets) {
        eng::AssetEntry e;
        e.address = address;
        e.kind = kind;
        const std::string ext = kind == "template" ? ".template.json" : ".txt";
        // The entry has two names. For address "Cube" of kind "template" in folder "effects", the
        // path is Assets/Bundles/effects/Cube.template.json, while the stored file is the hash
        // plus ".json".
        e.path = "Assets/Bundles/" + folder.filename().string() + "/" + address + ext;
        e.sha256 = eng::Sha256Hex(bytes);
        e.file = e.sha256 + (kind == "template" ? ".json" : ".txt");
        e.size = bytes.size();
        // Binary mode keeps the bytes as they were hashed; newline translation on some platforms
        // would change both the hash and the size.
        std::ofstream(folder / "files" / e.file, std::ios::binary) << bytes;
        entries.push_back(e);
    }
    // The version is computed from the finished entries, so it has to wait until all of them have
    // been collected.
    const std::string version = eng::ComputePackageVersion(entries);
    std::ofstream(folder / "manifest.json")
        << eng::WriteManifest(eng::Manifest(folder.filename().string(), version, entries));
}

class FolderBundleTest : public EngineTest {
protected:
    FolderBundleTest() {
        AssetMgr::Instance().Init();
        AssetMgr::Instance().specialHelper.reset();
        readOnly = fs::path(engine().Device().ReadOnlyDataPath()) / "Android";
    }
    // Bundles, special helper and pools belong to singletons, so they are cleared here to keep one
    // test's "effects" bundle or "cube" pool from answering the next test's lookup.
    ~FolderBundleTest() override {
        AssetMgr::Instance().assetHelperDic.clear();
        AssetMgr::Instance().specialHelper.reset();
        PoolMgr::Instance().DestroyAllPools();
    }
    fs::path readOnly;
};

TEST_F(FolderBundleTest, TemplatesAndTextsLoadFromABundleFolderByManifestKey) {
    WriteBundle(readOnly / "effects",
                {{"Cube", "template",
                  R"({"objects":[{"id":1,"name":"Cube","children":[{"id":2,"name":"Face"}]}]})"},
                 {"notes", "text", "hello bundle"}});
    AssetMgr& mgr = AssetMgr::Instance();
    mgr.SetAssetList({{"cube", "effects", 0, "Cube", ""}});
    auto tmpl = mgr.GetTemplate("cube");
    ASSERT_NE(tmpl, nullptr);
    eng::GameObject* copy = PoolMgr::Instance().Spawn("cube");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), "Cube");
    // Only the direct child "Face" is counted, which shows that the nested JSON object was built
    // under its parent.
    EXPECT_EQ(copy->GetTransform().ChildCount(), 1);

    mgr.LoadAB("effects");
    EXPECT_EQ(mgr.LoadCfg("notes"), "hello bundle");
    // The key exists in the manifest, but its kind is "template", so a text request gets the same
    // empty result as for a missing key.
    EXPECT_EQ(mgr.LoadCfg("Cube"), std::nullopt) << "a template is not a text";
    EXPECT_EQ(mgr.LoadCfg("missing"), std::nullopt);
}

TEST_F(FolderBundleTest, ClosedBundleKeepsItsTemplatesUsable) {
    WriteBundle(readOnly / "effects",
                {{"Cube", "template", R"({"objects":[{"id":1,"name":"Cube"}]})"}});
    AssetMgr& mgr = AssetMgr::Instance();
    mgr.SetAssetList({{"cube", "effects", 0, "Cube", ""}});
    ASSERT_NE(mgr.GetTemplate("cube"), nullptr);
    // Even a release of all assets must not invalidate a template that the pool already holds; the
    // spawn below depends on that.
    mgr.ReleaseAllAssets();
    EXPECT_FALSE(mgr.assetHelperDic.at("effects")->IsOpen());
    EXPECT_NE(PoolMgr::Instance().Spawn("cube"), nullptr);
}

TEST_F(FolderBundleTest, DamagedOrMissingBundlesLoadNothing) {
    WriteBundle(readOnly / "effects",
                {{"Cube", "template", R"({"objects":[{"id":1,"name":"Cube"}]})"}});
    // Damage the stored file: its SHA-256 no longer matches.
    for (const auto& f : fs::directory_iterator(readOnly / "effects" / "files")) {
        // A trailing space leaves the JSON valid, so only the hash check can notice the change.
        // Parsing alone would have accepted the file.
        std::ofstream(f.path(), std::ios::app) << " ";
    }
    // Two different gaps are tested: "nomanifest" is a folder without a manifest, while "absent"
    // has no folder at all.
    fs::create_directories(readOnly / "nomanifest");
    AssetMgr& mgr = AssetMgr::Instance();
    mgr.SetAssetList({{"cube", "effects", 0, "Cube", ""},
                      {"ghost", "absent", 0, "Cube", ""},
                      {"bare", "nomanifest", 0, "Cube", ""}});
    EXPECT_EQ(mgr.GetTemplate("cube"), nullptr);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "fails its SHA-256 check"));
    EXPECT_EQ(mgr.GetTemplate("ghost"), nullptr);
    EXPECT_EQ(mgr.GetTemplate("bare"), nullptr);
    // A failed load must not register a pool, or later lookups would find an entry with no usable
    // template.
    EXPECT_EQ(PoolMgr::Instance().GetPool("cube"), nullptr);
}

TEST_F(FolderBundleTest, SceneLoadWithoutAPackageGivesNothingAndKeepsTheSpecialBundle) {
    WriteBundle(readOnly / "scripts", {{"main", "text", "print(1)"}});
    AssetMgr& mgr = AssetMgr::Instance();
    mgr.LoadAB("scripts");
    // No default package has been set, so the call returns null at once. No scene-loaded notice
    // follows, and the special bundle stays open for the text read below.
    EXPECT_EQ(mgr.LoadSceneAsync("Fight"), nullptr);
    EXPECT_TRUE(
        logs().Contains(eng::LogType::Error, "---Scene-Fight cannot load: no asset package"));
    EXPECT_EQ(mgr.LoadLua("main"), "print(1)");
}

}  // namespace
