/*
 * Builds the shipped UI atlas sources into a scratch package and checks SpriteAtlasLoader against
 * them. The fixture copies the sources, adds a loose sprite and a small template, then builds and
 * opens the package; Preload has to run before a test looks up an atlas. The tests cover the
 * lookup keys, the match between sprite names in the shipped templates and the atlases, and the
 * two ways an image receives an atlas sprite: a request by atlas name and a later rebind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "Hotfix/UI/Base/SpriteAtlasLoader.h"
#include "engine/assets/assets.h"
#include "engine/core/object.h"
#include "engine/paint/png_io.h"
#include "engine/paint/render_target.h"
#include "engine/ui/graphic.h"
#include "engine/ui/register_ui_types.h"
#include "tests/engine/assets/package_fixture.h"

namespace fs = std::filesystem;

namespace {

using AtlasPtr = SpriteAtlasLoader::AtlasPtr;

// A template whose two images name an atlas sprite and a loose sprite asset of the same name.
const char* kPanel = R"({"format": 1, "objects": [
  {"id": 1, "name": "Panel", "components": [{"id": 2, "type": "eng.ui.RectBox"}],
   "children": [
     {"id": 3, "name": "FromAtlas", "components": [
        {"id": 4, "type": "eng.ui.RectBox"},
        {"id": 5, "type": "eng.ui.Image",
         "fields": {"atlas": "UILogin", "atlasSprite": "Login_Button"}}]},
     {"id": 6, "name": "Loose", "components": [
        {"id": 7, "type": "eng.ui.RectBox"},
        {"id": 8, "type": "eng.ui.Image", "fields": {"sprite": {"asset": "Common_White"}}}]}]}]})";

// The shipped atlas sources, built as they are into a scratch package.
class ShippedAtlases : public PackageTest {
protected:
    ShippedAtlases() {
        // The panel template uses UI component types, so they are registered before the package is
        // built and the template is instantiated.
        eng::ui::RegisterUiTypes(engine().Types());
        auto source = fs::path(FERROWICK_SOURCE_DIR) / "content/Bundles/UI/Res";
        fs::create_directories(content.Content() / "Bundles/UI/Res");
        fs::copy(source, content.Content() / "Bundles/UI/Res", fs::copy_options::recursive);
        // A plain white image that shares its name with a sprite in the common atlas. The rebind
        // matches by name, so this is the loose sprite it is expected to replace.
        eng::HostImage white(4, 4);
        const std::uint8_t px[4] = {255, 255, 255, 255};
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                white.SetPixelBytes(i, j, px);
        fs::create_directories(content.Content() / "Bundles/UI/Loose");
        EXPECT_TRUE(eng::WritePng(
            white, (content.Content() / "Bundles/UI/Loose/Common_White.png").string()));
        content.Write("Bundles/UI/Prefabs/Panel.template.json", kPanel);
        // The build comes after all files are written, because it turns the content folder into
        // the package that is opened next.
        BuildContent();
        package = InitOffline().shared_from_this();
        eng::Engine::Current()->Assets().SetDefaultPackage(*package);
    }

    // Adds the loader to a new object and advances frames until it reports the preload as done,
    // for at most 400 frames. A failure is reported with EXPECT_TRUE because ASSERT macros cannot
    // be used in a function that returns a value.
    SpriteAtlasLoader& Preload() {
        auto& loader = world().CreateObject("GameStart").AddComponent<SpriteAtlasLoader>();
        loader.InitializeAsync(package).Forget();
        for (int i = 0; i < 400 && !loader.IsPreloaded(); ++i)
            Step();
        EXPECT_TRUE(loader.IsPreloaded());
        return loader;
    }

    eng::GameObject* Instantiate(const char* location) {
        auto handle = package->LoadAssetAsync(location);
        EXPECT_TRUE(StepUntilDone(handle));
        return handle->Instantiate();
    }

    std::shared_ptr<eng::Package> package;
};

TEST_F(ShippedAtlases, EveryAtlasPreloadsUnderItsFolderAddressAndTagKeys) {
    auto& loader = Preload();
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "[SpriteAtlasLoader] 预加载 UI 图集 5/5 个。"));
    // Each atlas is found by its folder key and by its own name. The lower-case entries show that
    // case is ignored: uilogin finds UILogin.
    struct Case {
        const char* key;
        const char* name;
    } cases[] = {{"Common_AtlasGroup_Common", "UICommon"},       {"UICommon", "UICommon"},
                 {"Login_AtlasGroup_Login", "UILogin"},          {"uilogin", "UILogin"},
                 {"MainCity_AtlasGroup_MainCity", "UIMainCity"}, {"uimaincity", "UIMainCity"},
                 {"Trophy_AtlasGroup_Trophy", "UITrophyRoad"},   {"uitrophyroad", "UITrophyRoad"},
                 {"Combat_AtlasGroup_Combat", "UICombat"},       {"uicombat", "UICombat"}};
    for (const auto& c : cases) {
        AtlasPtr atlas;
        ASSERT_TRUE(loader.TryGetAtlas(c.key, &atlas)) << c.key;
        EXPECT_EQ(atlas->Name(), c.name) << c.key;
    }
    EXPECT_EQ(loader.AllAtlases().size(), 5u);
}

// Package templates name atlas sprites; the boot scene's templates name built-in sprites, whose
// names and shapes the atlases repeat so that a rebind finds them.
TEST_F(ShippedAtlases, EverySpriteTheShippedTemplatesNameIsInItsAtlas) {
    auto& loader = Preload();
    const fs::path content = fs::path(FERROWICK_SOURCE_DIR) / "content";
    // Counts the references found, so that the test cannot pass by scanning nothing.
    int named = 0;
    for (const auto& entry : fs::recursive_directory_iterator(content)) {
        if (!entry.path().string().ends_with(".template.json"))
            continue;
        // Only templates directly inside Resources count as built in; they must not name atlas
        // sprites at all.
        const bool builtIn = entry.path().parent_path() == content / "Resources";
        std::ifstream in(entry.path());
        auto tree = nlohmann::json::parse(in);
        // An explicit stack walks the whole JSON tree, so a sprite name is found at any depth. The
        // stored pointers stay valid because the tree is not changed during the walk.
        std::vector<const nlohmann::json*> stack{&tree};
        while (!stack.empty()) {
            const auto* node = stack.back();
            stack.pop_back();
            if (node->is_object() && node->contains("atlasSprite")) {
                EXPECT_FALSE(builtIn)
                    << entry.path() << ": built before the package opens, so no atlas answers";
                ++named;
                auto atlasName = node->value("atlas", "");
                auto spriteName = (*node)["atlasSprite"].get<std::string>();
                AtlasPtr atlas;
                ASSERT_TRUE(loader.TryGetAtlas(atlasName, &atlas))
                    << entry.path() << ": atlas " << atlasName;
                EXPECT_NE(atlas->GetSprite(spriteName), nullptr)
                    << entry.path() << ": sprite " << spriteName;
            }
            // Only objects and arrays have children; strings and numbers end their branch here.
            if (node->is_structured())
                for (const auto& child : *node)
                    stack.push_back(&child);
        }
    }
    for (const auto& entry : fs::directory_iterator(content / "Resources/UISprites")) {
        const std::string file = entry.path().filename().string();
        // Cutting at the first dot removes an extension of several parts, which a plain stem()
        // would only shorten by one.
        const std::string name = file.substr(0, file.find('.'));
        std::ifstream in(entry.path());
        auto source = nlohmann::json::parse(in);
        std::shared_ptr<eng::ui::Sprite> copy;
        // Searches every atlas, since the built-in sprite does not say which one holds its copy.
        // If several do, the last match is the one compared.
        for (const auto& atlas : loader.AllAtlases())
            if (auto sprite = atlas->GetSprite(name))
                copy = sprite;
        ASSERT_NE(copy, nullptr) << name << " has no atlas copy";
        ++named;
        // The rebind swaps sprites by name alone, so a copy of another size or border would change
        // how the image is drawn.
        EXPECT_EQ(copy->rect.width, source["size"][0].get<float>()) << name;
        EXPECT_EQ(copy->rect.height, source["size"][1].get<float>()) << name;
        // A source without a border counts as having four zeros.
        const auto border = source.value("border", std::vector<float>{0, 0, 0, 0});
        EXPECT_EQ(copy->border, glm::vec4(border[0], border[1], border[2], border[3])) << name;
    }
    EXPECT_GT(named, 0);
}

TEST_F(ShippedAtlases, AnInstanceGetsItsAtlasSpriteByRequestAndLooseSpritesAreRebound) {
    auto& loader = Preload();
    // The handler has to be registered before the panel is instantiated, because the image inside
    // it asks for its atlas by name.
    SpriteAtlasLoader::RegisterAtlasCallbackEarly();
    auto* panel = Instantiate("Panel");
    ASSERT_NE(panel, nullptr) << (logs().messages.empty() ? "" : logs().messages.back().text);
    auto* fromAtlas =
        panel->GetTransform().Find("FromAtlas")->GetObject().GetComponent<eng::ui::Image>();
    auto* loose = panel->GetTransform().Find("Loose")->GetObject().GetComponent<eng::ui::Image>();
    ASSERT_TRUE(fromAtlas && loose);
    AtlasPtr login, common;
    ASSERT_TRUE(loader.TryGetAtlas("UILogin", &login));
    ASSERT_TRUE(loader.TryGetAtlas("UICommon", &common));
    ASSERT_NE(fromAtlas->GetSprite(), nullptr);
    EXPECT_EQ(fromAtlas->SpriteName(), "Login_Button");
    // Comparing textures shows that the image uses the preloaded atlas itself and not another
    // sprite of the same name.
    EXPECT_EQ(fromAtlas->GetSprite()->texture, login->GetTexture());

    // The loose PNG sprite has its own texture until the rebind swaps in the atlas copy.
    ASSERT_NE(loose->GetSprite(), nullptr);
    EXPECT_NE(loose->GetSprite()->texture, common->GetTexture());
    SpriteAtlasLoader::RebindSpritesInHierarchy(panel);
    EXPECT_EQ(loose->GetSprite()->texture, common->GetTexture());
    // In an atlas the texture is shared, so the sprite's rectangle has to be swapped together with
    // it; the old rectangle would show a different region.
    EXPECT_EQ(loose->GetSprite()->rect, common->GetSprite("Common_White")->rect);
    // One place is counted although the panel has two images, because FromAtlas already holds its
    // atlas sprite.
    EXPECT_TRUE(
        logs().Contains(eng::LogType::Log, "[SpriteAtlasLoader] Panel 重绑图集 Sprite 1 处。"));
}

}  // namespace
