/*
 * Tests AssetMgr's lookup, caching and bundle lifetime without touching real bundle files. A fake
 * opener serves bundles from an in-memory disk and counts openings, template loads and closes, so
 * a test can tell a cached result from a fresh load. Lookups go from an asset id to its record,
 * then to a bundle, and the loaded template ends up in PoolMgr. Since both managers are
 * singletons, the fixture clears their state after each test. Timed behaviour needs the engine
 * clock and Updater to advance together.
 */
#include "SDK/Asset/AssetMgr.h"

#include <gtest/gtest.h>

#include <map>

#include "SDK/Pool/PoolMgr.h"
#include "SDK/Updater.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace GameBase;

// Bundles held in memory, by full path: keys map to template names or texts.
struct FakeDisk {
    std::map<std::string, std::map<std::string, std::string>> bundles;
    // Keeps the path of each Open call in order, including calls that find no bundle, so an empty
    // list proves that nothing was tried.
    std::vector<std::string> opened;
    int templateLoads = 0;
    int closes = 0;
    int releases = 0;
};

// Holds its own copy of the content but only a reference to the disk, whose counters must
// therefore outlive the bundle.
class FakeBundle : public IAssetBundle {
public:
    FakeBundle(FakeDisk& disk, std::map<std::string, std::string> content)
        : disk_(disk), content_(std::move(content)) {}
    // A missing key gives null and is not counted. The template captures the object name by value
    // and keeps nothing of the bundle, so it can still make objects after the bundle is closed.
    std::shared_ptr<const PoolTemplate> LoadTemplate(const std::string& key) override {
        auto it = content_.find(key);
        if (it == content_.end()) {
            return nullptr;
        }
        ++disk_.templateLoads;
        auto tmpl = std::make_shared<PoolTemplate>();
        tmpl->name = it->second;
        tmpl->instantiate = [name = it->second](eng::World& w) -> eng::GameObject* {
            return &w.CreateObject(name);
        };
        return tmpl;
    }
    std::optional<std::string> LoadText(const std::string& key) override {
        auto it = content_.find(key);
        return it == content_.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void Close(bool unloadAll) override {
        ++disk_.closes;
        // Separates a plain close from one that also unloads the assets: closes counts both kinds,
        // releases only the second.
        disk_.releases += unloadAll ? 1 : 0;
    }

private:
    FakeDisk& disk_;
    std::map<std::string, std::string> content_;
};

class FakeOpener : public IBundleOpener {
public:
    explicit FakeOpener(FakeDisk& disk) : disk_(disk) {}
    bool Exists(const std::string& path) override { return disk_.bundles.count(path) != 0; }
    std::unique_ptr<IAssetBundle> Open(const std::string& path) override {
        disk_.opened.push_back(path);
        auto it = disk_.bundles.find(path);
        if (it == disk_.bundles.end()) {
            return nullptr;
        }
        return std::make_unique<FakeBundle>(disk_, it->second);
    }

private:
    FakeDisk& disk_;
};

class AssetMgrTest : public EngineTest {
protected:
    // The manager is initialised before its opener is replaced by the fake one. The two roots
    // differ in shape: the persistent folder is used as it is, while the read-only folder has the
    // platform name appended, "Android" under the default profile.
    AssetMgrTest() {
        AssetMgr& mgr = AssetMgr::Instance();
        mgr.Init();
        mgr.specialHelper.reset();
        mgr.SetBundleOpener(std::make_unique<FakeOpener>(disk));
        first = engine().Device().PersistentDataPath();
        second = engine().Device().ReadOnlyDataPath() + "/Android";
    }
    // This body runs before the members are destroyed, so the fake opener and bundles are let go
    // while the disk they refer to still exists.
    ~AssetMgrTest() override {
        AssetMgr::Instance().SetBundleOpener(nullptr);
        AssetMgr::Instance().assetHelperDic.clear();
        AssetMgr::Instance().specialHelper.reset();
        PoolMgr::Instance().DestroyAllPools();
    }
    // Advances the engine clock first and then ticks Updater, which the timed close depends on.
    // The loop ends on the first frame at or past the target, so it may overshoot by up to one
    // frame.
    void Frames(double seconds) {
        const double end = clock().Time() + seconds;
        while (clock().Time() < end) {
            Step();
            Updater::Instance().Tick();
        }
    }

    FakeDisk disk;
    std::string first;
    std::string second;
};

TEST_F(AssetMgrTest, PlatformFolderFollowsTheProfile) {
    EXPECT_EQ(AssetMgr::Instance().PlatformFold, "Android");
    const std::pair<eng::PlatformProfile, const char*> cases[] = {
        {eng::PlatformProfile::IPhone, "iOS"},
        {eng::PlatformProfile::MacEditor, "OSX"},
        {eng::PlatformProfile::WindowsPlayer, "Win"},
        {eng::PlatformProfile::Browser, "Win"},
    };
    for (const auto& [profile, folder] : cases) {
        // The engine is rebuilt for each profile and Init is called again, because the folder name
        // is worked out there. Browser shares "Win" with the Windows player.
        auto options = DefaultOptions();
        options.device.platform = profile;
        Rebuild(options);
        AssetMgr::Instance().Init();
        EXPECT_EQ(AssetMgr::Instance().PlatformFold, folder);
    }
}

TEST_F(AssetMgrTest, DuplicateIdKeepsTheFirstRecordAndPreloadListsAreKept) {
    AssetMgr& mgr = AssetMgr::Instance();
    // The fields are id, bundle, preload list number and asset name, followed by a text left empty
    // here.
    mgr.SetAssetList({{"fx", "effects", 1, "Fire", ""},
                      {"snd", "audio", 2, "Hit", ""},
                      {"plain", "misc", 0, "Box", ""}});
    // The repeated id asks for list 2. It must be rejected as a whole: list 2 still holds just
    // "snd", and its size would be 2 if the duplicate had been added there.
    mgr.SetAssetList({{"fx", "other", 2, "Water", ""}});
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "------------Asset--fx is duplicate!"));
    EXPECT_EQ(mgr.assetCfgDic.at("fx").AssetName, "Fire");
    ASSERT_NE(mgr.GetPreloadList(1), nullptr);
    EXPECT_EQ(mgr.GetPreloadList(1)->size(), 1u);
    EXPECT_EQ(mgr.GetPreloadList(2)->size(), 1u);
    EXPECT_EQ(mgr.GetPreloadList(3), nullptr);
}

TEST_F(AssetMgrTest, SecondLookupReturnsThePoolsTemplateWithoutLoading) {
    disk.bundles[second + "/effects"] = {{"Fire", "FireObject"}};
    AssetMgr& mgr = AssetMgr::Instance();
    mgr.SetAssetList({{"fx", "effects", 0, "Fire", ""}});
    // A lookup without preloading logs an error but still succeeds: it loads the template and
    // registers a pool under the id. The second lookup finds that pool, which is why the load
    // count stays at 1.
    auto firstLookup = mgr.GetTemplate("fx");
    ASSERT_NE(firstLookup, nullptr);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "-------资源未预加载---fx"));
    EXPECT_EQ(PoolMgr::Instance().GetPoolGO("fx"), firstLookup);
    auto again = mgr.GetTemplate("fx");
    EXPECT_EQ(again, firstLookup);
    EXPECT_EQ(disk.templateLoads, 1);
    EXPECT_EQ(mgr.GetTemplate("nothing"), nullptr);
    EXPECT_TRUE(
        logs().Contains(eng::LogType::Error, "----------AssetCfgDic not contains key:nothing"));
}

TEST_F(AssetMgrTest, BundleClosesFiveSecondsAfterOpeningAndReopensOnTheNextLookup) {
    disk.bundles[second + "/effects"] = {{"Fire", "FireObject"}, {"Ice", "IceObject"}};
    AssetMgr& mgr = AssetMgr::Instance();
    mgr.SetAssetList({{"fire", "effects", 0, "Fire", ""}, {"ice", "effects", 0, "Ice", ""}});
    auto fire = mgr.GetTemplate("fire");
    ASSERT_NE(fire, nullptr);
    eng::GameObject* copy = PoolMgr::Instance().Spawn("fire");
    // 4.9 seconds stays below the five-second limit, and a further 0.2 brings the total to 5.1,
    // just past it.
    Frames(4.9);
    EXPECT_TRUE(mgr.assetHelperDic.at("effects")->IsOpen());
    Frames(0.2);
    EXPECT_FALSE(mgr.assetHelperDic.at("effects")->IsOpen()) << "closed even while in use";
    EXPECT_EQ(disk.closes, 1);
    // The timed close leaves loaded assets alone, so the earlier template and its spawned copy
    // remain usable.
    EXPECT_EQ(disk.releases, 0);
    EXPECT_EQ(fire->name, "FireObject");
    EXPECT_NE(copy, nullptr);
    EXPECT_NE(PoolMgr::Instance().Spawn("fire"), nullptr) << "the template stays valid";
    ASSERT_NE(mgr.GetTemplate("ice"), nullptr);
    EXPECT_TRUE(mgr.assetHelperDic.at("effects")->IsOpen());
    // One opening for "fire" and one for "ice". Spawning "fire" again in between came from the
    // pool and did not reopen the bundle.
    EXPECT_EQ(disk.opened.size(), 2u);
    // Unlike the timed close, this one asks for the assets to be unloaded too, which raises the
    // release count from 0 to 1.
    mgr.ReleaseAllAssets();
    EXPECT_EQ(disk.releases, 1);
}

TEST_F(AssetMgrTest, DataFolderWinsOverTheReadOnlyFolder) {
    // The same bundle and key exist in both roots with different object names, so the template's
    // name reveals which root was used.
    disk.bundles[first + "/effects"] = {{"Fire", "Patched"}};
    disk.bundles[second + "/effects"] = {{"Fire", "Shipped"}};
    AssetMgr& mgr = AssetMgr::Instance();
    mgr.SetAssetList({{"fx", "effects", 0, "Fire", ""}});
    auto tmpl = mgr.GetTemplate("fx");
    ASSERT_NE(tmpl, nullptr);
    EXPECT_EQ(tmpl->name, "Patched");
}

TEST_F(AssetMgrTest, TextsNeedTheSpecialBundle) {
    AssetMgr& mgr = AssetMgr::Instance();
    // Without a special bundle, both text loaders return an empty optional and log an error naming
    // the item, rather than throwing.
    EXPECT_EQ(mgr.LoadCfg("items"), std::nullopt);
    EXPECT_EQ(mgr.LoadLua("main"), std::nullopt);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "---Config-items is undefined!"));
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "---LuaFile-main is not exist!"));
    disk.bundles[second + "/scripts"] = {{"items", "{\"a\":1}"}, {"main", "print(1)"}};
    mgr.LoadAB("scripts");
    EXPECT_EQ(mgr.LoadCfg("items"), "{\"a\":1}");
    EXPECT_EQ(mgr.LoadLua("main"), "print(1)");
    mgr.UnloadAB();
    EXPECT_EQ(mgr.LoadCfg("items"), std::nullopt);
}

TEST_F(AssetMgrTest, BundleNamesThatAreNotOneSegmentOpenNothing) {
    // Covers parent and current folder names, both kinds of slash, the empty name and a space.
    // Names become part of a path, so any of these could point outside the bundle root or at the
    // root itself.
    const std::string bad[] = {"../x", "a/b", "..", ".", "", "a\\b", "x y"};
    AssetMgr& mgr = AssetMgr::Instance();
    for (const auto& name : bad) {
        EXPECT_FALSE(AssetMgr::IsValidBundleName(name)) << name;
        // Prefixing the name keeps each id unique, so no record is dropped as a duplicate and each
        // lookup really gets as far as the name check.
        mgr.SetAssetList({{"id" + name, name, 0, "A", ""}});
        EXPECT_EQ(mgr.GetTemplate("id" + name), nullptr) << name;
    }
    EXPECT_TRUE(disk.opened.empty());
    // Letters, digits, underscore, hyphen and inner dots are accepted, so a name with an extension
    // still passes.
    for (const char* good : {"effects", "ui_main-1.bundle", "A9"}) {
        EXPECT_TRUE(AssetMgr::IsValidBundleName(good)) << good;
    }
}

}  // namespace
