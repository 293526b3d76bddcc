/*
 * Checks the loading of sprites and textures into UI images from a packaged content folder, and
 * that asset handles are given back. The fixture writes three PNGs and a text file, builds the
 * package and makes it the default; assets are then addressed by bare name, such as Icon for
 * Bundles/UI/Icon.png. Loads progress as the world steps, so the tests run frames until the load
 * is through, then step a few more before asking whether the package still holds the asset.
 */
#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/UI/Base/UIImageAssetHolder.h"
#include "engine/assets/asset_system.h"
#include "engine/assets/assets.h"
#include "engine/core/object.h"
#include "engine/paint/png_io.h"
#include "engine/paint/render_target.h"
#include "engine/ui/graphic.h"
#include "tests/engine/assets/package_fixture.h"

namespace {

using Marrowfen::Quillory::UIImageAssetHolder;
using Marrowfen::Quillory::Utils;

// A small PNG of one colour, packaged as a texture asset.
void WritePng(const ContentFolder& c, const std::string& rel, int w, int h) {
    eng::HostImage image(w, h);
    const std::uint8_t gold[4] = {250, 200, 40, 255};
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            image.SetPixelBytes(i, j, gold);
    std::filesystem::create_directories((c.Content() / rel).parent_path());
    // A failed ASSERT returns from this helper only; the fixture constructor carries on.
    ASSERT_TRUE(eng::WritePng(image, (c.Content() / rel).string()));
}

class SpriteUtils : public PackageTest {
protected:
    SpriteUtils() {
        // The files must be in place before BuildContent packs them, and the package must be
        // initialised before it becomes the default.
        content.Write("package.json",
                      R"({"name": "DefaultPackage", "collectors": [{"folder": "UI"}]})");
        WritePng(content, "Bundles/UI/Icon.png", 4, 4);
        WritePng(content, "Bundles/UI/Other.png", 8, 4);
        WritePng(content, "Bundles/UI/Poster.png", 16, 16);
        content.Write("Bundles/UI/Note.txt", "just text");
        BuildContent();
        package = &InitOffline();
        eng::Engine::Current()->Assets().SetDefaultPackage(*package);
    }

    template <typename T>
    T& MakeGraphic(const char* name) {
        return world().CreateObject(name).AddComponent<T>();
    }

    void Run(eng::Task<> task, int frames = 30) {
        bool done = false;
        // The task and the flag are passed as parameters because a coroutine keeps those in its
        // own frame, whereas captures would belong to the lambda object.
        auto wrap = [](eng::Task<> t, bool* flag) -> eng::Task<> {
            co_await std::move(t);
            *flag = true;
        };
        wrap(std::move(task), &done).Forget();
        for (int i = 0; i < frames && !done; ++i)
            Step();
        ASSERT_TRUE(done);
    }

    eng::Package* package = nullptr;
};

TEST_F(SpriteUtils, LoadSpriteHidesWhileLoadingAndTheHolderKeepsOneHandle) {
    auto& image = MakeGraphic<eng::ui::Image>("Icon");
    auto task = Utils::LoadSpriteAsync(&image, "Icon", true);
    bool done = false;
    auto wrap = [](eng::Task<> t, bool* flag) -> eng::Task<> {
        co_await std::move(t);
        *flag = true;
    };
    wrap(std::move(task), &done).Forget();
    // Checked before any Step, which is why this test drives the task by hand and not through Run.
    EXPECT_FALSE(image.GetObject().ActiveSelf());
    for (int i = 0; i < 30 && !done; ++i)
        Step();
    ASSERT_TRUE(done);
    EXPECT_TRUE(image.GetObject().ActiveSelf());
    EXPECT_EQ(image.SpriteName(), "Icon");
    auto* holder = image.GetObject().GetComponent<UIImageAssetHolder>();
    ASSERT_NE(holder, nullptr);
    // Kept so that the old handle can be seen to become invalid once Other replaces Icon in the
    // same holder.
    auto first = holder->Handle();

    Run(Utils::LoadSpriteAsync(&image, "Other", false));
    EXPECT_EQ(image.SpriteName(), "Other");
    EXPECT_EQ(image.GetObject().GetComponents<UIImageAssetHolder>().size(), 1u);
    EXPECT_FALSE(first->IsValid());
    Step(3);
    EXPECT_FALSE(package->IsLoaded("Icon"));
}

TEST_F(SpriteUtils, AFailedOrWrongKindLoadLeavesNoSpriteAndShowsTheImageAgain) {
    // Missing is not in the package and Note is there but holds text, so one load fails and the
    // other yields the wrong kind.
    for (const char* location : {"Missing", "Note"}) {
        auto& image = MakeGraphic<eng::ui::Image>("Icon");
        Run(Utils::LoadSpriteAsync(&image, location, true));
        EXPECT_EQ(image.GetSprite(), nullptr) << location;
        EXPECT_TRUE(image.GetObject().ActiveSelf()) << location;
    }
}

TEST_F(SpriteUtils, AnImageDestroyedDuringTheLoadGetsNothingAndTheHandleIsReleased) {
    auto& image = MakeGraphic<eng::ui::Image>("Icon");
    eng::GameObject& object = image.GetObject();
    auto task = Utils::LoadSpriteAsync(&image, "Icon", false);
    bool done = false;
    auto wrap = [](eng::Task<> t, bool* flag) -> eng::Task<> {
        co_await std::move(t);
        *flag = true;
    };
    wrap(std::move(task), &done).Forget();
    // Marked before the first Step, so the load ends with its target already gone; the task must
    // still finish.
    eng::Destroy(object);
    for (int i = 0; i < 30 && !done; ++i)
        Step();
    ASSERT_TRUE(done);
    Step(3);
    EXPECT_FALSE(package->IsLoaded("Icon"));
}

TEST_F(SpriteUtils, RawImageShowsTheTextureCallsBackAndReleasesTheHandle) {
    struct Case {
        const char* location;
        bool hasTexture;
    } cases[] = {{"Poster", true}, {"Note", false}, {"Missing", false}};
    for (const auto& c : cases) {
        auto& raw = MakeGraphic<eng::ui::RawImage>("Raw");
        int calls = 0;
        Run(Utils::LoadRawImgSpriteAsync(&raw, c.location, [&calls] { ++calls; }));
        EXPECT_EQ(raw.GetTexture() != nullptr, c.hasTexture) << c.location;
        EXPECT_TRUE(raw.GetObject().ActiveSelf()) << c.location;
        // A failed load must call back too, or a caller waiting for it would wait for ever.
        EXPECT_EQ(calls, 1) << c.location;
        Step(3);
        EXPECT_FALSE(package->IsLoaded(c.location)) << c.location;
    }
    // The texture outlives the released handle.
    auto& raw = MakeGraphic<eng::ui::RawImage>("Raw");
    Run(Utils::LoadRawImgSpriteAsync(&raw, "Poster"));
    Step(3);
    ASSERT_NE(raw.GetTexture(), nullptr);
    EXPECT_EQ(raw.GetTexture()->Name(), "Poster");
    EXPECT_EQ(raw.GetTexture()->Width(), 16);
}

TEST_F(SpriteUtils, RenderTextureIsShownOrAFailureIsLogged) {
    auto& raw = MakeGraphic<eng::ui::RawImage>("Raw");
    Utils::LoadAndSetRenderTexture(&raw, "Poster");
    // The load is not awaited here, so it gets a fixed number of frames to finish.
    Step(20);
    ASSERT_NE(raw.GetTexture(), nullptr);
    EXPECT_EQ(raw.GetTexture()->Name(), "Poster");
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);

    auto& other = MakeGraphic<eng::ui::RawImage>("Raw2");
    Utils::LoadAndSetRenderTexture(&other, "Note");
    Step(20);
    EXPECT_EQ(other.GetTexture(), nullptr);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "RenderTexture 加载失败: Note"));
    Step(3);
    // The handle for Poster is released although `raw` was given its texture and still exists.
    EXPECT_FALSE(package->IsLoaded("Poster"));
}

}  // namespace
