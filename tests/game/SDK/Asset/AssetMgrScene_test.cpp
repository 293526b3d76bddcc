/*
 * Checks how loading a scene from the default asset package affects the special bundle that
 * AssetMgr holds open. The fixture builds a package with one scene and writes a separate one-text
 * bundle folder to disk. The test then opens the bundle, steps the scene load to its end and looks
 * at the manager's special helper before and after.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SDK/Asset/AssetMgr.h"
#include "engine/assets/asset_handle.h"
#include "engine/assets/manifest.h"
#include "engine/assets/sha256.h"
#include "tests/engine/assets/package_fixture.h"

namespace fs = std::filesystem;

namespace {

using GameBase::AssetMgr;

class AssetMgrSceneTest : public PackageTest {
protected:
    // The scene has to be written before BuildContent, and the package must be built before it is
    // initialised and made the default.
    AssetMgrSceneTest() {
        content.Write("Bundles/Scenes/Arena.scene.json",
                      R"({"format": 1, "objects": [{"id": 1, "name": "ArenaRoot"}]})");
        BuildContent();
        eng::Engine::Current()->Assets().SetDefaultPackage(InitOffline());
        AssetMgr::Instance().Init();
        // A special bundle of one text, in the read-only data folder.
        const fs::path folder = fs::path(engine().Device().ReadOnlyDataPath()) / "Android" / "cfg";
        fs::create_directories(folder / "files");
        const std::string bytes = "{}";
        // The entry must agree with the stored bytes: hash and size are computed from them, and
        // the file is named after the hash.
        eng::AssetEntry e;
        e.address = "items";
        e.path = "Assets/Bundles/cfg/items.txt";
        e.kind = "text";
        e.sha256 = eng::Sha256Hex(bytes);
        e.file = e.sha256 + ".txt";
        e.size = bytes.size();
        std::ofstream(folder / "files" / e.file) << bytes;
        std::ofstream(folder / "manifest.json")
            << eng::WriteManifest(eng::Manifest("cfg", eng::ComputePackageVersion({e}), {e}));
    }
    // The manager is a singleton that outlives the fixture, so an open special bundle would carry
    // over into the next test.
    ~AssetMgrSceneTest() override { AssetMgr::Instance().specialHelper.reset(); }
};

TEST_F(AssetMgrSceneTest, SceneLoadClosesTheSpecialBundleAtItsLoadedNotice) {
    AssetMgr& mgr = AssetMgr::Instance();
    mgr.LoadAB("cfg");
    ASSERT_EQ(mgr.LoadCfg("items"), "{}");
    auto handle = mgr.LoadSceneAsync("Arena");
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(mgr.specialHelper, nullptr) << "kept until the scene has loaded";
    ASSERT_TRUE(StepUntilDone(handle));
    ASSERT_TRUE(handle->Succeeded()) << handle->Error();
    EXPECT_EQ(mgr.specialHelper, nullptr);
    EXPECT_NE(world().Find("ArenaRoot"), nullptr);
    // Only the next notice: a bundle opened afterwards stays.
    mgr.LoadAB("cfg");
    // The first notice used up the pending close, so this one must leave the reopened bundle
    // alone.
    eng::Engine::Current()->Assets().NotifySceneLoaded("Other");
    EXPECT_NE(mgr.specialHelper, nullptr);
}

}  // namespace
