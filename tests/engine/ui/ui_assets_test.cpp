/*
 * Follows UI images from source files through the package build to loaded assets and live widgets.
 * Tests write atlas, sprite, PNG and template sources into a content folder, build it, then load
 * the results by name and inspect pixels, rectangles and shared textures. Malformed sources must
 * stop the build with an error that names the file and the fault. The last part keeps atlas
 * requests in a global list, so that a test can decide when, and after which destruction, they are
 * answered.
 */
#include "engine/ui/ui_assets.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/json_text.h"
#include "engine/assets/package.h"
#include "engine/assets/resources.h"
#include "engine/core/object.h"
#include "engine/paint/png_io.h"
#include "engine/paint/render_target.h"
#include "engine/ui/graphic.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/sprite_atlas.h"
#include "engine/ui/texture.h"
#include "tests/engine/assets/package_fixture.h"

namespace {

// The packed atlas is later found under UICommon, the file name without its extensions.
constexpr const char* kAtlasPath = "Bundles/UI/Res/Common/AtlasGroup_Common/UICommon.atlas.json";

// A w x h PNG whose bottom row is red and every other row blue, so a flip shows.
void WriteStripedPng(const ContentFolder& c, const std::string& rel, int w, int h) {
    eng::HostImage image(w, h);
    const std::uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
    // Row 0 is the bottom row, so a reader that flips the image would put red at the top.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            image.SetPixelBytes(i, j, j == 0 ? red : blue);
    std::filesystem::create_directories((c.Content() / rel).parent_path());
    std::string error;
    // A fatal assertion returns from this helper but not from the test that called it.
    ASSERT_TRUE(eng::WritePng(image, (c.Content() / rel).string(), &error)) << error;
}

// Two sprites are made from a size and a colour and the third comes from a PNG, so both kinds of
// source share one texture. The Dot's half alpha and corner pivot differ from BtnGreen's values,
// which would reveal data mixed up between sprites.
const char* kAtlas = R"({
  "tag": "Common_AtlasGroup_Common",
  "sprites": [
    {"name": "BtnGreen", "size": [40, 20], "color": [0, 1, 0, 1], "border": [4, 4, 4, 4]},
    {"name": "Dot", "size": [6, 6], "color": [1, 1, 1, 0.5], "pivot": [0, 1]},
    {"name": "Striped", "png": "Art/striped.png"}
  ]})";

class UiAssets : public PackageTest {
protected:
    // The atlas refers to the PNG by a path relative to the content folder, so both must be
    // written before a build.
    void WriteAtlas(const char* text = kAtlas) {
        WriteStripedPng(content, "Art/striped.png", 8, 5);
        content.Write(kAtlasPath, text);
    }

    // Returns once the load has finished, whether or not it succeeded, so callers that care check
    // Succeeded or the asset itself.
    std::shared_ptr<eng::AssetHandle> LoadNow(eng::Package& package, const std::string& location) {
        auto handle = package.LoadAssetAsync(location);
        EXPECT_TRUE(StepUntilDone(handle));
        return handle;
    }

    // The offsets count from the sprite's own corner in the shared texture, so checks do not
    // depend on where the packer placed it. With dy = 0 the bottom row is read.
    static eng::Color At(const eng::ui::CpuTexture& t, const eng::ui::Sprite& s, int dx, int dy) {
        return t.GetPixel(static_cast<int>(s.rect.x) + dx, static_cast<int>(s.rect.y) + dy);
    }
};

TEST_F(UiAssets, AnAtlasIsPackedIntoOneTaggedAssetAndTheSameInputGivesTheSameBytes) {
    WriteAtlas();
    auto first = eng::BuildPackage({content.Content(), {}});
    ASSERT_TRUE(first.ok) << first.error;
    // This pointer leads into first's manifest, so first must stay alive until the second build's
    // hash has been compared with it.
    const auto* entry = first.build.manifest.Find("UICommon");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->path, "Assets/Bundles/UI/Res/Common/AtlasGroup_Common/UICommon.atlas");
    EXPECT_EQ(entry->kind, "atlas");
    EXPECT_EQ(entry->tags, std::vector<std::string>{"UIAtlas"});
    // The built file is named after the hash of its content, so changed content gets a new file
    // name.
    EXPECT_EQ(entry->file, entry->sha256 + ".atlas");
    // The source PNG is an input of the build, so editing it rebuilds the package.
    auto png = (content.Content() / "Art/striped.png").lexically_normal();
    EXPECT_NE(std::find(first.build.inputs.begin(), first.build.inputs.end(), png),
              first.build.inputs.end());

    // The folder is unchanged between the two builds, so a different hash would mean that packing
    // depends on something besides its input.
    auto second = eng::BuildPackage({content.Content(), {}});
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_EQ(second.build.manifest.Find("UICommon")->sha256, entry->sha256);
}

TEST_F(UiAssets, ALoadedAtlasHoldsEverySpriteWithItsPixelsPivotAndBorders) {
    WriteAtlas();
    BuildContent();
    auto& package = InitOffline();
    auto handle = LoadNow(package, "UICommon");
    ASSERT_TRUE(handle->Succeeded()) << handle->Error();
    auto atlas = handle->GetAsset<eng::ui::SpriteAtlas>();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->Name(), "UICommon");
    EXPECT_EQ(atlas->Tag(), "Common_AtlasGroup_Common");
    ASSERT_EQ(atlas->SpriteCount(), 3u);
    // The atlas hands out the base Texture; reading pixels needs the CPU-side type.
    auto texture = std::dynamic_pointer_cast<const eng::ui::CpuTexture>(atlas->GetTexture());
    ASSERT_NE(texture, nullptr);

    auto green = atlas->GetSprite("BtnGreen");
    auto dot = atlas->GetSprite("Dot");
    auto striped = atlas->GetSprite("Striped");
    // The sprites are dereferenced from here on, so a missing one must stop the test now.
    ASSERT_TRUE(green && dot && striped);
    EXPECT_EQ(green->rect.Size(), glm::vec2(40, 20));
    EXPECT_EQ(green->border, glm::vec4(4, 4, 4, 4));
    EXPECT_EQ(dot->pivot, glm::vec2(0, 1));
    EXPECT_EQ(striped->rect.Size(), glm::vec2(8, 5));
    for (const auto* s : {green.get(), dot.get(), striped.get()}) {
        // The sprites share the atlas texture itself, and their rectangles must lie fully inside
        // it.
        EXPECT_EQ(s->texture, atlas->GetTexture()) << s->name;
        EXPECT_GE(s->rect.x, 0.f) << s->name;
        EXPECT_GE(s->rect.y, 0.f) << s->name;
        EXPECT_LE(s->rect.XMax(), float(texture->Width())) << s->name;
        EXPECT_LE(s->rect.YMax(), float(texture->Height())) << s->name;
    }
    // No two rectangles overlap.
    const eng::ui::Sprite* all[] = {green.get(), dot.get(), striped.get()};
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            // Two rectangles are apart if one ends at or before the start of the other on either
            // axis. Touching edges count as apart: spans 0 to 40 and 40 to 46 pass, while 0 to 40
            // and 39 to 45 overlap unless the other axis separates them.
            const auto &p = all[a]->rect, &q = all[b]->rect;
            bool apart = p.XMax() <= q.x || q.XMax() <= p.x || p.YMax() <= q.y || q.YMax() <= p.y;
            EXPECT_TRUE(apart) << all[a]->name << " overlaps " << all[b]->name;
        }

    EXPECT_EQ(At(*texture, *green, 0, 0), (eng::Color{0, 1, 0, 1}));
    // The far corner of a 40x20 sprite, so the colour has to fill the whole rectangle.
    EXPECT_EQ(At(*texture, *green, 39, 19), (eng::Color{0, 1, 0, 1}));
    // Half alpha has no exact eight-bit value: 127/255 is about 0.498 and 128/255 about 0.502,
    // hence the tolerance.
    EXPECT_NEAR(At(*texture, *dot, 5, 5).a, 0.5f, 0.01f);
    // The PNG's bottom row stays the sprite's bottom row.
    EXPECT_EQ(At(*texture, *striped, 3, 0), (eng::Color{1, 0, 0, 1}));
    // Row 4 is the top of the five rows and must be blue.
    EXPECT_EQ(At(*texture, *striped, 3, 4), (eng::Color{0, 0, 1, 1}));
}

TEST_F(UiAssets, BadAtlasSourcesAreBuildErrorsNamingTheFileAndTheSprite) {
    // Each case gives a source and a part of the message it must produce. In "too big" a single
    // width of 20 exceeds the limit of 16. In "crowded" each sprite would fit alone, but two of
    // 16x10 need 20 rows out of 16, so the second one, B, is blamed.
    struct Case {
        const char* name;
        const char* json;
        const char* expected;
    } cases[] = {
        {"duplicate",
         R"({"sprites": [{"name": "A", "size": [2, 2]}, {"name": "A", "size": [2, 2]}]})",
         "duplicate sprite \"A\""},
        {"missing png", R"({"sprites": [{"name": "Lost", "png": "Art/nothing.png"}]})",
         "sprite \"Lost\""},
        {"outside", R"({"sprites": [{"name": "Out", "png": "../secret.png"}]})",
         "\"../secret.png\" is outside the content folder"},
        {"too big", R"({"maxSize": 16, "sprites": [{"name": "Huge", "size": [20, 4]}]})",
         "sprite \"Huge\" does not fit in 16x16"},
        {"crowded",
         R"({"maxSize": 16, "sprites": [{"name": "A", "size": [16, 10]}, {"name": "B", "size": [16, 10]}]})",
         "sprite \"B\" does not fit"},
        {"no size", R"({"sprites": [{"name": "Flat", "color": [1, 1, 1, 1]}]})", "sprite \"Flat\""},
        {"no sprites", R"({"tag": "x", "sprites": []})", "/sprites"},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps one bad source from failing the next build.
        ContentFolder folder;
        folder.Write(kAtlasPath, c.json);
        auto result = eng::BuildPackage({folder.Content(), {}});
        ASSERT_FALSE(result.ok) << c.name;
        EXPECT_NE(result.error.find("UICommon.atlas.json"), std::string::npos)
            << c.name << ": " << result.error;
        EXPECT_NE(result.error.find(c.expected), std::string::npos)
            << c.name << ": " << result.error;
    }
    ContentFolder folder;
    // The PNG that kAtlas names is not written here, yet the expected error is about the folder,
    // so the wrong location has to be reported ahead of the missing image.
    folder.Write("Resources/Loose.atlas.json", kAtlas);
    auto result = eng::BuildPackage({folder.Content(), {}});
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("Loose.atlas.json: atlases belong in Bundles"), std::string::npos)
        << result.error;
}

TEST_F(UiAssets, APngLoadsAsAnImageAUiTextureAndASpriteOverTheWholeTexture) {
    // Six by three pixels: unequal sides would reveal a swapped width and height in the sprite's
    // rectangle.
    WriteStripedPng(content, "Bundles/UI/Icons/Coin.png", 6, 3);
    BuildContent();
    auto& package = InitOffline();
    auto handle = package.LoadAssetAsync<eng::ui::Sprite>("Coin");
    ASSERT_TRUE(StepUntilDone(handle));
    ASSERT_TRUE(handle->Succeeded()) << handle->Error();
    // One loaded handle answers for several types. The sprite's texture must be the same object
    // that the handle returns as Texture, not a second copy.
    auto sprite = handle->GetAsset<eng::ui::Sprite>();
    auto texture = handle->GetAsset<eng::ui::Texture>();
    auto image = handle->GetAsset<eng::HostImage>();
    ASSERT_TRUE(sprite && texture && image);
    EXPECT_EQ(sprite->name, "Coin");
    EXPECT_EQ(sprite->texture, texture);
    EXPECT_EQ(sprite->rect, (eng::ui::Rect{0, 0, 6, 3}));
    EXPECT_EQ(texture->Width(), 6);
    auto cpu = handle->GetAsset<eng::ui::CpuTexture>();
    ASSERT_NE(cpu, nullptr);
    EXPECT_EQ(cpu->GetPixel(0, 0), (eng::Color{1, 0, 0, 1}));

    // A request for a type the asset is not still fails.
    auto wrong = package.LoadAssetAsync<eng::ui::SpriteAtlas>("Coin");
    // The mismatch still has to finish the handle, so the wait ends and the failure can be read
    // from it.
    ASSERT_TRUE(StepUntilDone(wrong));
    EXPECT_FALSE(wrong->Succeeded());
}

TEST_F(UiAssets, ABrokenBuiltAtlasFailsToLoadWithAnError) {
    eng::AssetObject object;
    std::string error;
    // The first input has no header at all. The second starts with a JSON line but is followed by
    // bytes that are not a PNG, so it fails with another message, which still has to name the
    // asset.
    EXPECT_FALSE(eng::ui::LoadAtlasAsset("X.atlas", "no header", &object, &error));
    EXPECT_NE(error.find("X.atlas: not a built atlas"), std::string::npos) << error;
    EXPECT_FALSE(
        eng::ui::LoadAtlasAsset("X.atlas", "{\"sprites\": []}\nnot a png", &object, &error));
    EXPECT_NE(error.find("X.atlas"), std::string::npos) << error;
}

// Callbacks are stored instead of run, which lets a test answer long after the images were
// created. The list is global, so each test clears it before registering KeepRequest.
std::vector<std::pair<std::string, eng::ui::AtlasCallback>> g_requests;
void KeepRequest(const std::string& atlas, eng::ui::AtlasCallback callback) {
    g_requests.emplace_back(atlas, std::move(callback));
}

TEST_F(UiAssets, ASpriteSourceLoadsAsOneSpriteWithItsOwnTextureAsResourceOrAsset) {
    // The Panel template names eng.ui.Image, so the type has to be registered before it is
    // instantiated.
    eng::ui::RegisterUiTypes(engine().Types());
    const char* source =
        R"({"size": [40, 20], "color": [0, 1, 0, 0.5], "border": [4, 3, 2, 1], "pivot": [0, 1]})";
    // The same kind of source is placed both ways: Btn under Resources is loaded by its path
    // without extensions, and Dot under Bundles is found in the manifest by name.
    content.Write("Resources/UISprites/Btn.sprite.json", source);
    content.Write("Bundles/UI/Icons/Dot.sprite.json", R"({"size": [3, 2]})");
    content.Write("Bundles/UI/Panel.template.json", R"({"format": 1, "objects": [
      {"id": 1, "name": "Panel", "components": [{"id": 2, "type": "eng.ui.Image",
        "fields": {"sprite": {"asset": "Dot"}}}]}]})");
    auto build = BuildContent();
    ASSERT_NE(build.manifest.Find("Dot"), nullptr);
    EXPECT_EQ(build.manifest.Find("Dot")->kind, "sprite");

    auto object = eng::Resources::LoadObject("UISprites/Btn");
    auto sprite = object.As<eng::ui::Sprite>();
    auto texture = object.As<eng::ui::CpuTexture>();
    ASSERT_TRUE(sprite && texture);
    EXPECT_EQ(sprite->name, "Btn");
    // A lone sprite owns a texture of exactly its size, so its rectangle starts at 0, 0 and covers
    // all 40x20 pixels.
    EXPECT_EQ(sprite->texture, texture);
    EXPECT_EQ(sprite->rect, (eng::ui::Rect{0, 0, 40, 20}));
    EXPECT_EQ(sprite->border, glm::vec4(4, 3, 2, 1));
    EXPECT_EQ(sprite->pivot, glm::vec2(0, 1));
    EXPECT_EQ(texture->Width(), 40);
    EXPECT_EQ(texture->Height(), 20);
    // Both opposite corners and one inner point, so a partly filled texture would be noticed.
    for (auto [x, y] : {std::pair{0, 0}, {39, 19}, {17, 5}}) {
        EXPECT_EQ(texture->GetPixel(x, y).g, 1.f);
        EXPECT_NEAR(texture->GetPixel(x, y).a, 0.5f, 0.01f);
    }

    // A template image naming it shows it without asking anyone for an atlas.
    auto& package = InitOffline();
    g_requests.clear();
    eng::ui::AtlasRequests::Add(&KeepRequest);
    auto* panel = LoadNow(package, "Panel")->Instantiate();
    // Unregistered straight after Instantiate and ahead of the assertions, so a failure below
    // cannot leave the handler in place for later tests.
    eng::ui::AtlasRequests::Remove(&KeepRequest);
    ASSERT_NE(panel, nullptr);
    auto* image = panel->GetComponent<eng::ui::Image>();
    ASSERT_NE(image->GetSprite(), nullptr);
    // The name comes from the sprite asset, although the template sets neither atlas nor
    // atlasSprite.
    EXPECT_EQ(image->SpriteName(), "Dot");
    EXPECT_EQ(image->GetSprite()->rect.Size(), glm::vec2(3, 2));
    EXPECT_TRUE(g_requests.empty());
}

TEST_F(UiAssets, BadSpriteSourcesAreBuildErrorsNamingTheFileAndTheKey) {
    // The messages give the key as a path, such as /size. Missing, zero and fractional sizes share
    // one message because they break the same rule. The png key is valid for an entry in an atlas
    // but unknown in a sprite source.
    struct Case {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"([1, 2])", "a sprite is a JSON object"},
        {R"({"color": [1, 1, 1, 1]})", "/size: two whole numbers from 1 to 8192"},
        {R"({"size": [0, 4]})", "/size: two whole numbers from 1 to 8192"},
        {R"({"size": [2.5, 4]})", "/size: two whole numbers from 1 to 8192"},
        {R"({"size": [2, 2], "color": [1, 1]})", "/color: four numbers"},
        {R"({"size": [2, 2], "border": "thin"})", "/border: four numbers"},
        {R"({"size": [2, 2], "pivot": [0.5]})", "/pivot: two numbers"},
        {R"({"size": [2, 2], "png": "Art/a.png"})", "/png: unknown key"},
    };
    for (const auto& c : cases) {
        ContentFolder folder;
        folder.Write("Resources/UISprites/Bad.sprite.json", c.json);
        auto result = eng::BuildPackage({folder.Content(), {}});
        ASSERT_FALSE(result.ok) << c.json;
        EXPECT_NE(result.error.find("Bad.sprite.json: "), std::string::npos)
            << c.json << ": " << result.error;
        EXPECT_NE(result.error.find(c.expected), std::string::npos)
            << c.json << ": " << result.error;
    }
}

TEST_F(UiAssets, ATemplateImageAsksForItsAtlasAndALateAnswerReachesOnlyLiveImages) {
    eng::ui::RegisterUiTypes(engine().Types());
    WriteAtlas();
    content.Write("Bundles/UI/Two.template.json", R"({"format": 1, "objects": [
      {"id": 1, "name": "Two", "components": [{"id": 2, "type": "eng.ui.RectBox"}], "children": [
        {"id": 3, "name": "A", "components": [{"id": 4, "type": "eng.ui.Image",
          "fields": {"atlas": "UICommon", "atlasSprite": "BtnGreen"}}]},
        {"id": 5, "name": "B", "components": [{"id": 6, "type": "eng.ui.Image",
          "fields": {"atlas": "UICommon", "atlasSprite": "BtnGreen"}}]}]}]})");
    BuildContent();
    auto& package = InitOffline();
    // Loading the atlas does not connect it to any image; that happens when a request's callback
    // is given the atlas.
    auto atlasHandle = LoadNow(package, "UICommon");
    auto atlas = atlasHandle->GetAsset<eng::ui::SpriteAtlas>();
    ASSERT_NE(atlas, nullptr);
    auto templateHandle = LoadNow(package, "Two");

    // Nobody answers: the images stay without a sprite.
    auto* unanswered = templateHandle->Instantiate();
    ASSERT_NE(unanswered, nullptr);
    EXPECT_EQ(unanswered->GetTransform()
                  .Find("A")
                  ->GetObject()
                  .GetComponent<eng::ui::Image>()
                  ->GetSprite(),
              nullptr);

    g_requests.clear();
    eng::ui::AtlasRequests::Add(&KeepRequest);
    auto* two = templateHandle->Instantiate();
    eng::ui::AtlasRequests::Remove(&KeepRequest);
    ASSERT_NE(two, nullptr);
    // Both images name the same atlas, yet each raises its own request: two images, two callbacks.
    ASSERT_EQ(g_requests.size(), 2u);
    EXPECT_EQ(g_requests[0].first, "UICommon");
    auto* a = two->GetTransform().Find("A")->GetObject().GetComponent<eng::ui::Image>();
    // B goes away while its request is still unanswered, and the step lets the destruction take
    // effect. Its callback is then called all the same and must do nothing, while A's callback
    // sets the sprite.
    eng::Destroy(two->GetTransform().Find("B")->GetObject());
    Step();
    for (auto& [name, callback] : g_requests)
        callback(atlas);
    ASSERT_NE(a->GetSprite(), nullptr);
    EXPECT_EQ(a->SpriteName(), "BtnGreen");
    EXPECT_EQ(a->GetSprite()->texture, atlas->GetTexture());
    // The image holds its own copy of the sprite.
    EXPECT_NE(a->GetSprite(), atlas->GetSprite("BtnGreen"));
}

}  // namespace
