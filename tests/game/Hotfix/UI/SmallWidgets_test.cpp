// The small decorations: rotation, texture scrolling and the panel belt.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "Hotfix/UI/AutoRot.h"
#include "Hotfix/UI/BackgroundScroller.h"
#include "Hotfix/UI/Base/InfiniteScroll.h"
#include "Hotfix/UI/ImageScroller.h"
#include "Hotfix/UI/MainEnteranceBtnHandler.h"
#include "Hotfix/UI/ScrollingBackground.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/texture.h"
#include "support/engine_fixture.h"

namespace {

using namespace Hotfix::UI;

class SmallWidgets : public EngineTest {
protected:
    // The UI types go into the engine's registry in the constructor, so they are known before a
    // test body adds its first RawImage, RectBox or Canvas.
    SmallWidgets() { eng::ui::RegisterUiTypes(engine().Types()); }
};

TEST_F(SmallWidgets, AutoRotTurnsItsElementAtItsSpeed) {
    eng::GameObject& o = world().CreateObject("Glow");
    o.AddComponent<AutoRot>();
    // One frame runs before the start is read, so what happens as the component wakes up is not
    // part of the measured turn.
    Step();
    const glm::quat start = o.GetTransform().LocalRotation();
    StepSeconds(1.0);
    // The rotation now times the inverse of the one at the start leaves just the turn made in
    // between, whatever the starting pose was. One second at the default speed has to give 30
    // degrees.
    const float degrees =
        glm::degrees(glm::angle(o.GetTransform().LocalRotation() * glm::inverse(start)));
    EXPECT_NEAR(degrees, 30.f, 0.5f);
    const glm::vec3 axis = glm::axis(o.GetTransform().LocalRotation() * glm::inverse(start));
    // The angle alone does not tell the direction: 30 degrees the other way would give the same
    // angle with an axis of z = -1.
    EXPECT_NEAR(axis.z, 1.f, 1e-3f);
}

TEST_F(SmallWidgets, ScrollingBackgroundTakesTheFractionOfTimeTimesSpeed) {
    eng::GameObject& o = world().CreateObject("Back");
    auto& image = o.AddComponent<eng::ui::RawImage>();
    // A width of 2 and a height of 3 can be told apart from each other and from 1, which lets the
    // end of the test show that scrolling rewrites x and y and leaves the size alone.
    image.SetUvRect({0.f, 0.f, 2.f, 3.f});
    auto& scroller = o.AddComponent<ScrollingBackground>();
    // Only the vertical speed is set. The horizontal one stays at its default, which the expected
    // x below takes to be 0.1.
    scroller.scrollSpeedY = -0.1f;
    // Adding up frame times can end a hair under 12.5. The 1e-9 keeps such a rounding error from
    // costing an extra frame.
    while (clock().Time() < 12.5 - 1e-9)
        Step();
    // The expected values come from the clock's own time and not from 12.5, because the last frame
    // may step past it.
    const double t = clock().Time();
    const eng::ui::Rect uv = image.UvRect();
    EXPECT_NEAR(uv.x, std::fmod(t * 0.1, 1.0), 1e-4);
    // At 12.5 s the product is -1.25 and fmod gives -0.25, so adding 1 makes the expected y 0.75.
    EXPECT_NEAR(uv.y, 1.0 + std::fmod(-t * 0.1, 1.0), 1e-4) << "a fraction is never negative";
    EXPECT_EQ(uv.width, 2.f);
    EXPECT_EQ(uv.height, 3.f);
    // The example: at 12.5 s with 0.1 the position is 0.25.
    EXPECT_NEAR(std::fmod(12.5 * 0.1, 1.0), 0.25, 1e-9);
}

// The scroller gives its image a copy of the shared material and moves only that copy; the
// offset wraps into (-1, 1) keeping its sign, and the copy goes with the component.
TEST_F(SmallWidgets, BackgroundScrollerMovesAPrivateMaterialCopyThatGoesWithIt) {
    eng::GameObject& canvasObject = world().CreateObject("Canvas");
    canvasObject.AddComponent<eng::ui::RectBox>();
    canvasObject.AddComponent<eng::ui::Canvas>();
    auto shared = std::make_shared<eng::ui::UiMaterial>("backdrop");
    // Both images hold the same material pointer, so an offset written to the shared material
    // would show up on the still one too.
    const auto makeImage = [&](const char* name) -> eng::ui::RawImage& {
        eng::GameObject& o = world().CreateObject(name, &canvasObject.GetTransform());
        o.AddComponent<eng::ui::RectBox>().SetSizeDelta({100.f, 100.f});
        auto& image = o.AddComponent<eng::ui::RawImage>();
        image.SetTexture(std::make_shared<eng::ui::CpuTexture>(name, 4, 4));
        image.SetMaterial(shared);
        return image;
    };
    eng::ui::RawImage& moving = makeImage("Moving");
    eng::ui::RawImage& still = makeImage("Still");
    auto& scroller = moving.GetObject().AddComponent<BackgroundScroller>();
    scroller.scrollSpeed = {0.3f, -0.7f};
    // No frame has run since AddComponent, so the copy has to be in place as soon as the component
    // is added.
    ASSERT_NE(scroller.Material(), nullptr);
    EXPECT_NE(moving.GetMaterial(), shared);
    EXPECT_EQ(moving.GetMaterial(), scroller.Material());
    EXPECT_EQ(still.GetMaterial(), shared);
    StepSeconds(2.0);
    const double t = clock().Time();
    // At two seconds x is 0.6 and has not wrapped yet, while y is -1.4 and has wrapped once to
    // -0.4. The two speeds thus cover both cases and both signs.
    EXPECT_NEAR(scroller.offset.x, std::fmod(0.3 * t, 1.0), 1e-3);
    EXPECT_LT(scroller.offset.y, 0.f) << "fmod keeps the dividend's sign";
    EXPECT_GT(scroller.offset.y, -1.f);
    EXPECT_NEAR(scroller.offset.y, std::fmod(-0.7 * t, 1.0), 1e-3);
    EXPECT_EQ(scroller.Material()->MainTextureOffset(), scroller.offset);
    EXPECT_EQ(shared->MainTextureOffset(), glm::vec2(0.f));

    // The draw list carries the offset, repeating, for the moving image only.
    const auto draws = eng::ui::BuildDrawList();
    // One canvas makes one draw, and its items follow the order in which the images were created:
    // moving first, then still.
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].items.size(), 2u);
    EXPECT_TRUE(draws[0].items[0].repeat);
    // Starts above any real coordinate so that the first vertex replaces it. The smallest u is the
    // left edge of the picture, which sits at 0 without an offset.
    float minU = 1e9f;
    for (const auto& v : draws[0].items[0].vertices)
        minU = std::min(minU, v.uv.x);
    EXPECT_FLOAT_EQ(minU, scroller.offset.x);
    for (const auto& v : draws[0].items[1].vertices)
        EXPECT_GE(v.uv.x, 0.f);

    // Loop off: the offset stays where it is.
    scroller.loopScroll = false;
    // A copy of the value, since the component's own field is what the next second could change.
    const glm::vec2 held = scroller.offset;
    StepSeconds(1.0);
    EXPECT_EQ(scroller.offset, held);

    // A weak pointer, so the test itself does not keep the material alive and expired() tells
    // whether the others have let go.
    std::weak_ptr<eng::ui::UiMaterial> copy = scroller.Material();
    eng::Destroy(scroller);
    // The checks come after a frame, which gives the requested destruction time to be carried out.
    Step();
    EXPECT_TRUE(copy.expired()) << "the copy is destroyed with its scroller";
    EXPECT_EQ(moving.GetMaterial(), shared);
}

TEST_F(SmallWidgets, BackgroundScrollerWithoutAMaterialGetsAFreshOne) {
    eng::GameObject& o = world().CreateObject("Back");
    auto& image = o.AddComponent<eng::ui::Image>();
    o.AddComponent<BackgroundScroller>();
    ASSERT_NE(image.GetMaterial(), nullptr);
    std::weak_ptr<eng::ui::UiMaterial> copy = image.GetMaterial();
    // A single frame at the default speed must already move x above zero; the speed is not set
    // here.
    Step();
    EXPECT_GT(copy.lock()->MainTextureOffset().x, 0.f);
    // This time the whole object goes, image included, so neither the image nor the scroller may
    // be left holding the material.
    eng::Destroy(o);
    Step();
    EXPECT_TRUE(copy.expired());
}

TEST_F(SmallWidgets, ImageScrollerMovesWithoutWrappingOnlyWithATexture) {
    eng::GameObject& o = world().CreateObject("Strip");
    auto& image = o.AddComponent<eng::ui::RawImage>();
    auto& scroller = o.AddComponent<ImageScroller>();
    scroller.scrollSpeed = {0.5f, 0.f};
    StepSeconds(1.0);
    // A second without a texture leaves the offset at zero: the time is not saved up for later.
    EXPECT_EQ(scroller.currentOffset, glm::vec2(0.f));
    image.SetTexture(std::make_shared<eng::ui::CpuTexture>("t", 4, 4));
    StepSeconds(3.0);
    // Three seconds at 0.5 make about 1.5. A wrapped offset would be below 1 and fail here.
    EXPECT_GT(scroller.currentOffset.x, 1.4f);
    EXPECT_EQ(image.UvRect().x, scroller.currentOffset.x);
}

TEST_F(SmallWidgets, ABeltOfThreePanelsRecyclesBelowMinus300ByPlus600AndOneStaysStill) {
    eng::GameObject& belt = world().CreateObject("Belt");
    auto& scroll = belt.AddComponent<InfiniteScroll>();
    scroll.scrollSpeed = 700.f;
    for (int i = 0; i < 3; ++i) {
        eng::GameObject& p = world().CreateObject("Panel", &belt.GetTransform());
        auto& box = p.AddComponent<eng::ui::RectBox>();
        box.SetSizeDelta({200.f, 100.f});
        // The panels start at -200, 0 and 200, one panel width apart, so they follow each other
        // without a gap.
        box.SetAnchoredPosition({-200.f + 200.f * i, 0.f});
        scroll.images.emplace_back(&box);
    }
    Step();
    // Half of the three widths, 3 x 200 / 2, to the left of zero.
    EXPECT_EQ(scroll._leftEdge, -300.f);
    // 10 units a frame: panel 0 passes -300 after ten frames and goes to the back.
    for (int f = 0; f < 12; ++f)
        Step();
    const float x0 = scroll.images[0].Get()->AnchoredPosition().x;
    const float x2 = scroll.images[2].Get()->AnchoredPosition().x;
    EXPECT_GT(x0, 200.f);
    // All panels move by the same amount, so the speed cancels out: -200 + 600 for the recycled
    // one less 200 for the last leaves 200.
    EXPECT_NEAR(x0 - x2, 200.f, 1.f) << "right behind the last panel";

    eng::GameObject& lone = world().CreateObject("Lone");
    auto& one = lone.AddComponent<InfiniteScroll>();
    auto& box =
        world().CreateObject("Panel", &lone.GetTransform()).AddComponent<eng::ui::RectBox>();
    one.images.emplace_back(&box);
    // Emptied first, so that the error found below must come from the belt with one panel.
    logs().messages.clear();
    StepSeconds(1.0);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "至少需要两张图片！"));
    EXPECT_EQ(box.AnchoredPosition(), glm::vec2(0.f));
}

TEST_F(SmallWidgets, TheEntranceButtonsOnlyLog) {
    eng::GameObject& o = world().CreateObject("Entrance");
    auto& handler = o.AddComponent<MainEnteranceBtnHandler>();
    handler.OnCreateRoomBtnClicked();
    handler.OnEnterRoomBtnClicked();
    // The two checks look for the texts only, not for their order or for which call wrote which.
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "---001--"));
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "---002--"));
}

}  // namespace
