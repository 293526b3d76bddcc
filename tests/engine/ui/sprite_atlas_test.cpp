/*
 * Checks that an atlas gives added sprites its own texture and finds them by exact name, and that
 * the request list holds one registration however often a handler is re-added. Record appends to
 * the shared seen vector, which the request test clears first so that its final size is
 * meaningful.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/sprite_atlas.h"

namespace {

std::vector<std::string> seen;
void Record(const std::string& name, eng::ui::AtlasCallback) {
    seen.push_back(name);
}

TEST(SpriteAtlas, SpritesTakeTheAtlasTextureAndAreFoundByExactName) {
    auto texture = std::make_shared<eng::ui::Texture>("UICommon", 32, 32);
    eng::ui::SpriteAtlas atlas("UICommon", "Common_AtlasGroup_Common", texture);
    auto sprite = std::make_shared<eng::ui::Sprite>();
    sprite->name = "btn_ok";
    // A different texture to start with, so the later comparison proves that AddSprite replaced
    // it.
    sprite->texture = std::make_shared<eng::ui::Texture>("loose", 4, 4);
    atlas.AddSprite(sprite);
    atlas.AddSprite(nullptr);
    EXPECT_EQ(atlas.SpriteCount(), 1u);
    ASSERT_EQ(atlas.GetSprite("btn_ok"), sprite);
    EXPECT_EQ(sprite->texture, texture);
    EXPECT_EQ(atlas.GetSprite("BTN_OK"), nullptr);
}

TEST(AtlasRequests, RemoveThenAddKeepsOneRegistrationAndNoHandlerDropsTheRequest) {
    seen.clear();
    EXPECT_FALSE(eng::ui::AtlasRequests::Raise("A", {}));
    for (int i = 0; i < 3; ++i) {
        // Removing first keeps the count at one over three rounds; the first Remove finds nothing
        // registered and must tolerate that.
        eng::ui::AtlasRequests::Remove(&Record);
        eng::ui::AtlasRequests::Add(&Record);
    }
    EXPECT_EQ(eng::ui::AtlasRequests::HandlerCount(), 1u);
    EXPECT_TRUE(eng::ui::AtlasRequests::Raise("B", {}));
    EXPECT_EQ(seen, std::vector<std::string>{"B"});
    eng::ui::AtlasRequests::Remove(&Record);
    EXPECT_EQ(eng::ui::AtlasRequests::HandlerCount(), 0u);
    EXPECT_FALSE(eng::ui::AtlasRequests::Raise("C", {}));
    EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
