/*
 * Sends UI messages over the engine's event bus and checks what a listener receives. A static send
 * function builds the message from its arguments and passes it to the bus; a small catching
 * object, registered for one message class, keeps a copy that the test then compares field by
 * field. The cases cover overloads that set different fields, the starting values of a fresh
 * message, repeated registration, and sends that have no listener or no engine at all. A listener
 * has to be registered before the send, and delivery is over when the send returns.
 */
#include "Hotfix/UI/Base/UIEventDefine.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "register_framework_types.h"
#include "tests/support/engine_fixture.h"

namespace {

namespace ui = Marrowfen::Quillory::UIEventDefine;
using Marrowfen::Quillory::TransformSet;

// Keeps a copy of the last message of class T that reached it.
template <typename T>
struct Catch {
    // Empty until the first message arrives, so the tests assert it before they read through it; a
    // later send overwrites it.
    std::optional<T> last;
    int count = 0;
    void On(const T& message) {
        last = message;
        ++count;
    }
};

class UIMessages : public EngineTest {
protected:
    // Runs before any test body, so the framework's types are registered by the time a listener is
    // added or a message sent.
    UIMessages() { RegisterGameFrameworkTypes(engine().Types()); }
    template <typename T>
    void Listen(Catch<T>& c) {
        // The delegate points at c, so the catcher has to outlive the sends made in its test.
        engine().Bus().Add<T>(ENG_METHOD(&c, &Catch<T>::On));
    }
};

// Needs no members: the test uses it just to get a TypeInfo whose address can be compared.
struct ScreenStub {};

TEST_F(UIMessages, OpenUIByClassCarriesTheEmptyNameAndByNameNoClass) {
    const eng::TypeInfo& screen = engine().Types().Register<ScreenStub>("Hotfix.UI.UIGain");
    Catch<ui::OpenUI> got;
    Listen(got);
    eng::AnyRef param = eng::AnyRef::Make<int>(5);

    ui::OpenUI::SendEventMessage(&screen, param);
    ASSERT_TRUE(got.last);
    EXPECT_EQ(got.last->MUIType, &screen);
    EXPECT_EQ(got.last->MUIName, "");
    EXPECT_TRUE(got.last->MParams == param);

    // This send replaces the message in got, so the checks below see nothing of the first one: the
    // class is now null and the name is filled.
    ui::OpenUI::SendEventMessage(std::string("UIGain"), eng::AnyRef::Empty());
    EXPECT_EQ(got.last->MUIType, nullptr);
    EXPECT_EQ(got.last->MUIName, "UIGain");
    EXPECT_TRUE(got.last->MParams == eng::AnyRef::Empty());
    EXPECT_EQ(got.last->TypeName(), "Marrowfen.Quillory.UIEventDefine.OpenUI");
}

TEST_F(UIMessages, SetRoleSkinAvaterVisibleWithoutATransformNeedsNoSetAndCarriesZero) {
    Catch<ui::SetRoleSkinAvaterVisible> got;
    Listen(got);
    ui::SetRoleSkinAvaterVisible::SendEventMessage(true);
    ASSERT_TRUE(got.last);
    EXPECT_TRUE(got.last->MShow);
    EXPECT_FALSE(got.last->NeedSet);
    EXPECT_EQ(got.last->MSet, TransformSet{});

    // Non-zero values, so that a set which was dropped would differ from the TransformSet{}
    // expected above.
    const TransformSet place{{1.f, 2.f, 3.f}, {0.f, 90.f, 0.f}};
    ui::SetRoleSkinAvaterVisible::SendEventMessage(false, place);
    EXPECT_FALSE(got.last->MShow);
    EXPECT_TRUE(got.last->NeedSet);
    EXPECT_EQ(got.last->MSet, place);
}

// What one send of the shadow message set, compared field by field with a fresh message.
struct ShadowCase {
    const char* name;
    std::function<void()> send;
    std::function<void(ui::SetRoleAvatarShadowParams&)> expect;  // edits a fresh message
};

TEST_F(UIMessages, EachShadowSendSetsItsValuesAndFlagsAndLeavesTheRestAtTheirStart) {
    const eng::Color red{1.f, 0.f, 0.f, 1.f};
    const glm::vec3 wall{10.f, 20.f, 30.f};
    const glm::vec2 screen{0.25f, 0.5f};
    using M = ui::SetRoleAvatarShadowParams;
    // Raises all six flags even for the sends that take fewer values: the four-value form still
    // claims wall angle and screen offset, and both are then expected to be zero.
    auto all = [](M& m, eng::Color c, float s, float p, glm::vec3 w, glm::vec2 o, bool e) {
        m.MUseEnabled = m.MUseColor = m.MUseScale = m.MUsePlaneOffset = m.MUseWallAngle =
            m.MUseScreenOffset = true;
        m.MEnabled = e;
        m.MColor = c;
        m.MScale = s;
        m.MPlaneOffset = p;
        m.MWallAngle = w;
        m.MScreenOffset = o;
    };
    // The single "enabled" send passes false because a fresh message starts with true, so a lost
    // argument would show.
    const ShadowCase cases[] = {
        {"enabled", [] { M::SendEventMessage(false); },
         [](M& m) {
             m.MUseEnabled = true;
             m.MEnabled = false;
         }},
        {"colour", [&] { M::SendEventMessage(red); },
         [&](M& m) {
             m.MUseColor = true;
             m.MColor = red;
         }},
        {"enabled and colour", [&] { M::SendEventMessage(false, red); },
         [&](M& m) {
             m.MUseEnabled = m.MUseColor = true;
             m.MEnabled = false;
             m.MColor = red;
         }},
        {"four values", [&] { M::SendEventMessage(red, 2.f, 0.5f, false); },
         [&](M& m) { all(m, red, 2.f, 0.5f, glm::vec3(0.f), glm::vec2(0.f), false); }},
        {"five values", [&] { M::SendEventMessage(red, 2.f, 0.5f, wall, true); },
         [&](M& m) { all(m, red, 2.f, 0.5f, wall, glm::vec2(0.f), true); }},
        {"six values", [&] { M::SendEventMessage(red, 2.f, 0.5f, wall, screen, true); },
         [&](M& m) { all(m, red, 2.f, 0.5f, wall, screen, true); }},
    };
    Catch<M> got;
    Listen(got);
    for (const ShadowCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        ASSERT_TRUE(got.last);
        // Starts from the defaults and gets just the expected edits, so a field that a send
        // changes by mistake fails the comparison too.
        M want;
        c.expect(want);
        const M& m = *got.last;
        EXPECT_EQ(m.MUseEnabled, want.MUseEnabled);
        EXPECT_EQ(m.MEnabled, want.MEnabled);
        EXPECT_EQ(m.MUseColor, want.MUseColor);
        EXPECT_EQ(m.MColor, want.MColor);
        EXPECT_EQ(m.MUseScale, want.MUseScale);
        EXPECT_EQ(m.MScale, want.MScale);
        EXPECT_EQ(m.MUsePlaneOffset, want.MUsePlaneOffset);
        EXPECT_EQ(m.MPlaneOffset, want.MPlaneOffset);
        EXPECT_EQ(m.MUseWallAngle, want.MUseWallAngle);
        EXPECT_EQ(m.MWallAngle, want.MWallAngle);
        EXPECT_EQ(m.MUseScreenOffset, want.MUseScreenOffset);
        EXPECT_EQ(m.MScreenOffset, want.MScreenOffset);
    }
}

TEST(UIMessageStart, AShadowMessageStartsWithTheGivenValues) {
    ui::SetRoleAvatarShadowParams m;
    EXPECT_FALSE(m.MUseEnabled || m.MUseColor || m.MUseScale || m.MUsePlaneOffset ||
                 m.MUseWallAngle || m.MUseScreenOffset);
    EXPECT_TRUE(m.MEnabled);
    EXPECT_EQ(m.MColor, (eng::Color{0.f, 0.f, 0.f, 1.f}));
    EXPECT_FLOAT_EQ(m.MScale, 1.5f);
    EXPECT_FLOAT_EQ(m.MPlaneOffset, 0.35f);
    EXPECT_EQ(m.MWallAngle, glm::vec3(0.f));
    EXPECT_EQ(m.MScreenOffset, glm::vec2(0.f));
}

TEST_F(UIMessages, PayloadsArriveInTheFieldsOfTheirMeaning) {
    Catch<ui::ShowTipMsg> tip;
    Catch<ui::ItemNumChanged> item;
    Catch<ui::ShowNewSkinAvatar> skin;
    Catch<ui::ScaleRoleSkinAvatar> scale;
    Catch<ui::StartGuide> guide;
    Listen(tip);
    Listen(item);
    Listen(skin);
    Listen(scale);
    Listen(guide);

    // Neighbouring arguments of like type get different values, such as true and false here or
    // 1001, -3 and 7 below, so that swapped fields are caught.
    ui::ShowTipMsg::SendEventMessage("碎片不足", true, false);
    ui::ItemNumChanged::SendEventMessage(1001, -3, 7);
    ui::ShowNewSkinAvatar::SendEventMessage(
        true, false, 11,
        {{cfg::Ferrowick::SkinType::Head, 1101}, {cfg::Ferrowick::SkinType::Weapon, 1103}});
    ui::ScaleRoleSkinAvatar::SendEventMessage(1.25f, 0.5f, nullptr);
    ui::StartGuide::SendEventMessage(Marrowfen::Quillory::UIGuideId::GuideTrophy);

    ASSERT_TRUE(tip.last && item.last && skin.last && scale.last && guide.last);
    EXPECT_EQ(tip.last->MText, "碎片不足");
    EXPECT_TRUE(tip.last->IsAudio);
    EXPECT_FALSE(tip.last->IsTwo);
    EXPECT_EQ(item.last->MItemId, 1001);
    EXPECT_EQ(item.last->MChangedNum, -3);
    EXPECT_EQ(item.last->MCurNum, 7);
    EXPECT_EQ(skin.last->MRoleId, 11);
    EXPECT_EQ(skin.last->MNewSkinDic.at(cfg::Ferrowick::SkinType::Weapon), 1103);
    // count is used because at would throw for a key that is absent.
    EXPECT_EQ(skin.last->MNewSkinDic.count(cfg::Ferrowick::SkinType::Body), 0u);
    EXPECT_FLOAT_EQ(scale.last->MScale, 1.25f);
    EXPECT_FLOAT_EQ(scale.last->MTime, 0.5f);
    EXPECT_EQ(guide.last->MGuideId, Marrowfen::Quillory::UIGuideId::GuideTrophy);
}

TEST_F(UIMessages, AListenerRegisteredTwiceForShowTipMsgRunsOncePerSend) {
    Catch<ui::ShowTipMsg> tip;
    Listen(tip);
    // The same object and method again; the count of 1 below shows that the bus does not call it
    // twice.
    Listen(tip);
    ui::ShowTipMsg::SendEventMessage("奖励不存在", false, true);
    EXPECT_EQ(tip.count, 1);
}

TEST_F(UIMessages, OnUIOpendWithoutListenersChangesNothing) {
    ui::OnUIOpend::SendEventMessage(nullptr);
    EXPECT_EQ(logs().messages.size(), 0u);
}

// A plain TEST without the fixture, so it sets up no engine; it passes if both sends return
// without a crash or an exception.
TEST(UIMessagesWithoutEngine, ASendWithNoEngineIsDropped) {
    ui::OnConfigDataInitialized::SendEventMessage();
    ui::ShowBGPlane::SendEventMessage(true);
    SUCCEED();
}

}  // namespace
