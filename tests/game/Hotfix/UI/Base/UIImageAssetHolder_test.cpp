/*
 * Checks that an image's asset handle is released when it is no longer needed: on binding another
 * one and when the owning object is destroyed. Binding also sets the sprite on the image, and a
 * null sprite clears it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Hotfix/UI/Base/UIImageAssetHolder.h"
#include "tests/support/engine_fixture.h"

using Marrowfen::Quillory::UIImageAssetHolder;

class ImageHolder : public EngineTest {};

TEST_F(ImageHolder, ReleasesTheHandleOnASecondBindAndOnDestroy) {
    eng::GameObject& o = world().CreateObject("Icon");
    auto& image = o.AddComponent<eng::ui::Image>();
    auto& holder = o.AddComponent<UIImageAssetHolder>();
    auto first = std::make_shared<eng::AssetHandle>();
    auto second = std::make_shared<eng::AssetHandle>();
    auto sprite = std::make_shared<eng::ui::Sprite>();
    sprite->name = "icon_a";

    holder.Bind(first, &image, sprite);
    EXPECT_EQ(image.SpriteName(), "icon_a");
    EXPECT_TRUE(first->IsValid());
    holder.Bind(second, &image, nullptr);
    EXPECT_FALSE(first->IsValid());
    EXPECT_TRUE(second->IsValid());
    EXPECT_EQ(image.GetSprite(), nullptr);

    // A handle released elsewhere first is not released again, and nothing breaks.
    second->Release();
    holder.Release();
    EXPECT_EQ(holder.Handle(), nullptr);

    auto third = std::make_shared<eng::AssetHandle>();
    holder.Bind(third, &image, sprite);
    eng::Destroy(o);
    // Destruction takes effect during the frame step, so the handle is checked after it.
    Step();
    EXPECT_FALSE(third->IsValid());
}
