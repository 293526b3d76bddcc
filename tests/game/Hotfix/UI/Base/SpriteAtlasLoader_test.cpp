/*
 * Checks SpriteAtlasLoader with a small package of invented atlases, from the rules that turn an
 * asset path into keys to preloading, late requests, rebinding and teardown. The fixture registers
 * its own loader for text assets, so short JSON texts become atlases without real images. Two of
 * its three atlases lie in the folder tagged UIAtlas and are preloaded, while the third can only
 * be loaded on request. A test adds the loader component, advances frames until the preload is
 * done and then queries it or raises a request through the static handler.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Hotfix/UI/Base/SpriteAtlasLoader.h"
#include "engine/assets/assets.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "tests/engine/assets/package_fixture.h"

namespace {

using AtlasPtr = SpriteAtlasLoader::AtlasPtr;

// Stands in for the atlas kind: a text asset holding an atlas description loads as an atlas.
bool LoadTextOrAtlas(const std::string&, std::string bytes, eng::AssetObject* out, std::string*) {
    // Text that does not begin with a brace stays a plain text asset. Readme.txt takes this path
    // and becomes a tagged asset that is not an atlas.
    if (!bytes.starts_with("{")) {
        out->value = std::make_shared<const eng::TextAsset>(std::move(bytes));
        out->type = &typeid(eng::TextAsset);
        out->kind = "text";
        return true;
    }
    auto json = nlohmann::json::parse(bytes);
    auto texture = std::make_shared<eng::ui::Texture>(json["name"].get<std::string>(), 64, 64);
    auto atlas =
        std::make_shared<eng::ui::SpriteAtlas>(json["name"], json.value("tag", ""), texture);
    for (const auto& name : json["sprites"]) {
        auto sprite = std::make_shared<eng::ui::Sprite>();
        sprite->name = name.get<std::string>();
        atlas->AddSprite(sprite);
    }
    out->value = std::shared_ptr<const eng::ui::SpriteAtlas>(atlas);
    // The kind stays the one this function is registered for, so the type is what tells an atlas
    // from plain text.
    out->type = &typeid(eng::ui::SpriteAtlas);
    out->kind = "text";
    return true;
}

// The sprite gets a texture named after itself. After a rebind the texture carries the atlas name
// instead, which makes the swap easy to check.
std::shared_ptr<eng::ui::Sprite> LooseSprite(const std::string& name) {
    auto sprite = std::make_shared<eng::ui::Sprite>();
    sprite->name = name;
    sprite->texture = std::make_shared<eng::ui::Texture>(name, 8, 8);
    return sprite;
}

class AtlasLoader : public PackageTest {
protected:
    AtlasLoader() {
        eng::RegisterAssetLoader("text", &LoadTextOrAtlas);
        // The tag covers the UI folder only, so a preload sees UICommon, UILogin and Readme, but
        // not UIExtra in the Extra folder.
        content.Write(
            "package.json",
            R"({"name": "DefaultPackage", "collectors": [{"folder": "UI", "tags": ["UIAtlas"]}]})");
        content.Write("Bundles/UI/Res/Common/AtlasGroup_Common/UICommon.atlas.txt",
                      R"({"name": "UICommon", "tag": "Common_AtlasGroup_Common",
                          "sprites": ["btn_ok", "bg"]})");
        // This atlas has no tag, so its key Login_AtlasGroup_Login can only come from its path.
        content.Write("Bundles/UI/Res/Login/AtlasGroup_Login/UILogin.atlas.txt",
                      R"({"name": "UILogin", "sprites": ["logo", "bg"]})");
        content.Write("Bundles/UI/Res/Login/Readme.txt", "not an atlas");
        content.Write("Bundles/Extra/UIExtra.atlas.txt",
                      R"({"name": "UIExtra", "sprites": ["star"]})");
        BuildContent();
        package = InitOffline().shared_from_this();
    }

    SpriteAtlasLoader& MakeLoader() {
        return world().CreateObject("GameStart").AddComponent<SpriteAtlasLoader>();
    }

    // A failed ASSERT_TRUE leaves only this helper; the calling test continues after it.
    void Preload(SpriteAtlasLoader& loader) {
        loader.InitializeAsync(package).Forget();
        for (int i = 0; i < 400 && !loader.IsPreloaded(); ++i)
            Step();
        ASSERT_TRUE(loader.IsPreloaded());
    }

    std::shared_ptr<eng::Package> package;
};

// The key joins the two path parts after UI/Res, so Res/Login/Sub/Deep/X.atlas gives Login_Sub,
// and backslashes count as slashes. With fewer than two parts, or without a folder named exactly
// Res, the file name without its extension is used. The folder key is the path up to and including
// the AtlasGroup_ folder, and is empty when there is none.
TEST(AtlasKeys, AddressAndFolderRulesFollowTheAssetPath) {
    struct Case {
        const char* path;
        const char* key;
        const char* folderKey;
    } cases[] = {
        {"Assets/Bundles/UI/Res/Common/AtlasGroup_Common/UICommon.atlas",
         "Common_AtlasGroup_Common", "Assets/Bundles/UI/Res/Common/AtlasGroup_Common"},
        {"Assets\\Bundles\\UI\\Res\\Login\\Sub\\Deep\\X.atlas", "Login_Sub", ""},
        {"Assets/Bundles/UI/Res/Main/Main.atlas", "Main_Main.atlas", ""},
        {"Assets/Bundles/UI/Res/Main.atlas", "Main", ""},
        {"Assets/Bundles/UI/Resources/A/B/C.atlas", "C", ""},
        {"Other/AtlasGroup_7", "AtlasGroup_7", "Other/AtlasGroup_7"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpriteAtlasLoader::BuildAtlasKey(c.path), c.key) << c.path;
        EXPECT_EQ(SpriteAtlasLoader::BuildFolderKeyFromSpritePath(c.path), c.folderKey) << c.path;
    }
}

TEST_F(AtlasLoader, PreloadRegistersTaggedAtlasesUnderPathAddressAndTagKeys) {
    auto& loader = MakeLoader();
    // Creating the component is not enough; the loader counts as ready only after its preload.
    EXPECT_FALSE(SpriteAtlasLoader::IsReady());
    Preload(loader);
    EXPECT_TRUE(SpriteAtlasLoader::IsReady());
    EXPECT_EQ(SpriteAtlasLoader::Instance(), &loader);

    AtlasPtr common, login;
    ASSERT_TRUE(loader.TryGetAtlas("Common_AtlasGroup_Common", &common));
    EXPECT_EQ(common->Name(), "UICommon");
    for (const char* key : {"UICommon", "uicommon", "COMMON_ATLASGROUP_COMMON"}) {
        AtlasPtr found;
        EXPECT_TRUE(loader.TryGetAtlas(key, &found)) << key;
        EXPECT_EQ(found, common) << key;
    }
    ASSERT_TRUE(loader.TryGetAtlas("Login_AtlasGroup_Login", &login));
    EXPECT_EQ(login->Name(), "UILogin");
    // The two atlases are registered under several keys each, yet each is listed once.
    EXPECT_EQ(loader.AllAtlases().size(), 2u);
    // Three tagged assets were loaded but only two handles are kept, since Readme turned out not
    // to be an atlas. The log line below counts 2/3 for the same reason.
    EXPECT_EQ(loader.HandleCount(), 2u);
    EXPECT_TRUE(
        logs().Contains(eng::LogType::Warning, "[SpriteAtlasLoader] 资源不是 SpriteAtlas: Readme"));
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "[SpriteAtlasLoader] 预加载 UI 图集 2/3 个。"));
}

TEST_F(AtlasLoader, AnAlreadyRegisteredKeyCountsAsLoadedWithoutASecondLoad) {
    auto& loader = MakeLoader();
    auto own = std::make_shared<eng::ui::SpriteAtlas>("Mine", "", nullptr);
    // This path gives the same key as the UICommon asset, so the preload finds the key taken and
    // keeps the registered atlas. The handle is null, so it adds nothing to HandleCount.
    loader.RegisterAtlas(own, "Assets/Bundles/UI/Res/Common/AtlasGroup_Common/Mine.atlas", nullptr,
                         "");
    Preload(loader);
    AtlasPtr found;
    ASSERT_TRUE(loader.TryGetAtlas("Common_AtlasGroup_Common", &found));
    EXPECT_EQ(found, own);
    EXPECT_EQ(loader.HandleCount(), 1u);  // only UILogin was loaded
    EXPECT_FALSE(package->IsLoaded("UICommon"));
    // The two are the atlas registered by hand and UILogin; Readme is again the third.
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "预加载 UI 图集 2/3 个。"));
}

TEST_F(AtlasLoader, RequestsAreAnsweredFromTheRegistryOrByALateLoad) {
    // Registering twice must leave one handler, or each request would be handled twice.
    SpriteAtlasLoader::RegisterAtlasCallbackEarly();
    SpriteAtlasLoader::RegisterAtlasCallbackEarly();
    EXPECT_EQ(eng::ui::AtlasRequests::HandlerCount(), 1u);

    std::vector<std::string> answered;
    // A null atlas would be recorded as a dash, so an empty answer can be told apart from no
    // answer.
    auto record = [&answered](AtlasPtr atlas) { answered.push_back(atlas ? atlas->Name() : "-"); };

    // Before any loader exists: a warning and no answer.
    EXPECT_TRUE(eng::ui::AtlasRequests::Raise("UICommon", record));
    EXPECT_TRUE(answered.empty());
    EXPECT_TRUE(logs().Contains(eng::LogType::Warning, "UICommon"));

    auto& loader = MakeLoader();
    Preload(loader);
    eng::ui::AtlasRequests::Raise("uilogin", record);
    ASSERT_EQ(answered, std::vector<std::string>{"UILogin"});  // at once

    // Not tagged: loaded late by its name as a location, then kept.
    eng::ui::AtlasRequests::Raise("UIExtra", record);
    // The late load needs frames, so right after the request the list still holds only the earlier
    // answer.
    EXPECT_EQ(answered.size(), 1u);
    for (int i = 0; i < 100 && answered.size() < 2; ++i)
        Step();
    ASSERT_EQ(answered, (std::vector<std::string>{"UILogin", "UIExtra"}));
    EXPECT_TRUE(loader.TryGetAtlas("UIExtra", nullptr));
    // The two preloaded handles plus the one for UIExtra, which is kept so that later lookups find
    // the atlas at once.
    EXPECT_EQ(loader.HandleCount(), 3u);

    // Unknown: a warning with the load error, no answer, nothing kept.
    eng::ui::AtlasRequests::Raise("Nope", record);
    Step(20);
    EXPECT_EQ(answered.size(), 2u);
    EXPECT_TRUE(logs().Contains(eng::LogType::Warning, "Nope"));
    EXPECT_EQ(loader.HandleCount(), 3u);
}

TEST_F(AtlasLoader, TwoAtlasesOfTheSameNameAreAmbiguousWithoutAKey) {
    auto& loader = MakeLoader();
    // The two names differ only in case and neither atlas has a key. A lookup by name therefore
    // finds two candidates and fails with a warning instead of picking one.
    loader.RegisterAtlas(std::make_shared<eng::ui::SpriteAtlas>("Dup", "", nullptr), "", nullptr,
                         "");
    loader.RegisterAtlas(std::make_shared<eng::ui::SpriteAtlas>("dup", "", nullptr), "", nullptr,
                         "");
    EXPECT_FALSE(loader.TryGetAtlas("Dup", nullptr));
    EXPECT_TRUE(logs().Contains(eng::LogType::Warning, "修复全部图集 Tag"));

    auto keyed = std::make_shared<eng::ui::SpriteAtlas>("Dup", "", nullptr);
    // An explicit key is decided before names are compared, so the lookup succeeds although three
    // atlases now share the name.
    loader.RegisterAtlas(keyed, "", nullptr, "Dup");
    AtlasPtr found;
    EXPECT_TRUE(loader.TryGetAtlas("DUP", &found));
    EXPECT_EQ(found, keyed);
}

TEST_F(AtlasLoader, RebindReplacesLooseSpritesWithAtlasCopiesOnlyAfterThePreload) {
    auto& loader = MakeLoader();
    eng::GameObject& root = world().CreateObject("UIGain");
    auto& looseImage =
        world().CreateObject("Ok", &root.GetTransform()).AddComponent<eng::ui::Image>();
    eng::GameObject& hidden = world().CreateObject("Hidden", &root.GetTransform());
    auto& hiddenImage = hidden.AddComponent<eng::ui::Image>();
    // The inactive child shows that the rebind also reaches objects that are switched off, such as
    // panels that open later.
    hidden.SetActive(false);
    auto& otherImage =
        world().CreateObject("Other", &root.GetTransform()).AddComponent<eng::ui::Image>();
    looseImage.SetSprite(LooseSprite("btn_ok"));
    hiddenImage.SetSprite(LooseSprite("logo"));
    otherImage.SetSprite(LooseSprite("not_in_any_atlas"));

    SpriteAtlasLoader::RebindSpritesInHierarchy(&root);  // before the preload: untouched
    EXPECT_EQ(looseImage.GetSprite()->texture->Name(), "btn_ok");

    Preload(loader);
    SpriteAtlasLoader::RebindSpritesInHierarchy(&root);
    EXPECT_EQ(looseImage.GetSprite()->texture->Name(), "UICommon");
    EXPECT_EQ(hiddenImage.GetSprite()->texture->Name(), "UILogin");
    EXPECT_EQ(otherImage.GetSprite()->name, "not_in_any_atlas");
    // Two of the three images are counted; the third has a sprite name that no atlas contains and
    // keeps its sprite.
    EXPECT_TRUE(
        logs().Contains(eng::LogType::Log, "[SpriteAtlasLoader] UIGain 重绑图集 Sprite 2 处。"));

    // Already atlas copies: nothing changes and nothing is counted.
    auto before = logs().messages.size();
    SpriteAtlasLoader::RebindSpritesInHierarchy(&root);
    for (auto i = before; i < logs().messages.size(); ++i)
        EXPECT_EQ(logs().messages[i].text.find("重绑图集"), std::string::npos);
}

TEST_F(AtlasLoader, DestroyingTheLoaderReleasesEveryHandleAndClearsTheInstance) {
    auto& loader = MakeLoader();
    Preload(loader);
    EXPECT_TRUE(package->IsLoaded("UICommon"));
    eng::Destroy(loader.GetObject());
    Step();
    EXPECT_EQ(SpriteAtlasLoader::Instance(), nullptr);
    EXPECT_FALSE(SpriteAtlasLoader::IsReady());
    EXPECT_FALSE(package->IsLoaded("UICommon"));
    // With no loader left there is nothing to wait for, so the task has to complete; otherwise its
    // caller would wait forever.
    auto ready = SpriteAtlasLoader::EnsureReadyAsync();
    bool done = false;
    // The task and the flag are passed as parameters because a coroutine keeps its parameters in
    // its own frame, whereas lambda captures live in the lambda object.
    auto wait = [](eng::Task<> t, bool* flag) -> eng::Task<> {
        co_await std::move(t);
        *flag = true;
    };
    wait(std::move(ready), &done).Forget();
    Step();
    EXPECT_TRUE(done);
}

TEST_F(AtlasLoader, ALateLoadOutlivingItsLoaderReleasesTheHandleAndNeverAnswers) {
    SpriteAtlasLoader::RegisterAtlasCallbackEarly();
    auto& loader = MakeLoader();
    Preload(loader);
    int answers = 0;
    eng::ui::AtlasRequests::Raise("UIExtra", [&answers](AtlasPtr) { ++answers; });
    // The loader is destroyed straight after the request, while the load of UIExtra is still under
    // way.
    eng::Destroy(loader.GetObject());
    // Enough frames for the load to end and for a late answer to arrive, so that zero answers is a
    // meaningful result.
    Step(30);
    EXPECT_EQ(answers, 0);
    // The asset is no longer loaded, which shows that the handle was released even though its
    // loader was gone.
    EXPECT_FALSE(package->IsLoaded("UIExtra"));
}

}  // namespace
