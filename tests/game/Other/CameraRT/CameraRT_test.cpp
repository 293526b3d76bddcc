/*
 * Tests the component that renders one role model at a time into an offscreen target, from waking
 * to portraits and shadow settings. A helper builds the object hierarchy, with pieces left out on
 * request, and the tests then call the component directly or send it UI messages. Shows are
 * coroutines: a test either runs one to its end, or starts it with Forget and steps frames to look
 * at the states in between. A current role id of -1 stands for no role shown, and most checks pair
 * that id with the model's visibility and the camera's enabled flag.
 */
#include "Other/CameraRT/CameraRT.h"

#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "Hotfix/UI/UIAvatarSilhouettePrograms.h"
#include "Hotfix/UI/UIAvatarSilhouetteShadow.h"
#include "engine/core/world.h"
#include "engine/present/display_shader.h"
#include "tests/game/Hotfix/UI/AvatarFixture.h"

namespace {

using namespace avatar_test;
using Marrowfen::Quillory::CameraRT;
using Marrowfen::Quillory::PaintService;
namespace Ev = Marrowfen::Quillory::UIEventDefine;

class CameraRTTest : public AvatarTest {
protected:
    static eng::PaintDevice& Device() { return PaintService::Current().Device(); }

    // The avatar object: a camera, "AnimRoot/RoleRoot" unless `roots` is false, then CameraRT.
    CameraRT& Make(bool withCamera = true, bool roots = true, bool shader = true) {
        // Registration has to come before the component is added, because waking looks the shadow
        // shader up.
        if (shader)
            Marrowfen::Quillory::RegisterSilhouettePrograms();
        eng::GameObject& object = world().CreateObject("CameraRT");
        object.SetLayer(30);
        if (roots) {
            eng::GameObject& anim = world().CreateObject("AnimRoot");
            anim.GetTransform().SetParent(&object.GetTransform(), false);
            eng::GameObject& stage = world().CreateObject("RoleRoot");
            stage.GetTransform().SetParent(&anim.GetTransform(), false);
        }
        // The camera goes on before CameraRT, which looks for it on its own object as it wakes and
        // logs an error if there is none.
        if (withCamera)
            object.AddComponent<eng::ui::Camera>();
        return object.AddComponent<CameraRT>();
    }

    // Dereferences the handle unchecked, so it suits only rigs built with a camera.
    static eng::ui::Camera& Cam(CameraRT& rt) { return *rt.m_Camera.Get(); }
    // A missing model reads as -1, which equals none of the exact scales 0, 0.5 and 1 expected
    // below.
    static float Scale(UINewSkinRole* model) {
        return model != nullptr ? model->GetTransform().LocalScale().x : -1.f;
    }
    // False for a missing model as well as for a hidden one, so a test that must tell them apart
    // checks the pointer too.
    static bool Shown(UINewSkinRole* model) {
        return model != nullptr && model->GetObject().ActiveSelf();
    }
    // Derives the outfit from the role id and runs the show through the fixture. Role 1001 gives
    // body 1001 * 10 + 1 = 10011, so the dictionary is built from 10011, 10010 and 10012.
    bool Show(CameraRT& rt, int role, bool show = true, bool needScale = false) {
        const int body = role * 10 + 1;
        return Run(rt.ShowRoleAsync(role, Dic(body, body - 1, body + 1), show, needScale));
    }
};

TEST_F(CameraRTTest, WakingMakesTheTargetAndAnInstanceThatGoesWithTheCamera) {
    CameraRT& rt = Make();
    EXPECT_EQ(CameraRT::Instance.Get(), &rt);
    ASSERT_TRUE(rt.RenderTarget());
    const eng::TargetDesc& d = rt.RenderTarget()->Desc();
    EXPECT_EQ(d.width, 512);
    EXPECT_EQ(d.height, 512);
    EXPECT_EQ(d.depthBits, 32);
    EXPECT_EQ(d.depth, eng::TargetDepth::Depth24Stencil8);
    EXPECT_EQ(d.format, eng::TargetFormat::Rgba8);
    EXPECT_EQ(Cam(rt).targetTexture, rt.RenderTarget());
    // The camera stays off while no role is shown; a finished show turns it on.
    EXPECT_FALSE(Cam(rt).Enabled());
    auto* texture = dynamic_cast<eng::ui::RenderTargetTexture*>(rt.GetRenderTexture().get());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Target(), rt.RenderTarget());
    ASSERT_TRUE(rt.m_AvatarShadowMaterial);
    EXPECT_EQ(rt.m_AvatarShadowMaterial->RenderQueue(), 1950);
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);

    // A second camera takes its own object away.
    CameraRT& second = Make();
    // The handle is taken before the step, since the reference to the second component dangles
    // once its object is destroyed.
    eng::GameObject* secondObject = &second.GetObject();
    eng::Ref<eng::GameObject> secondRef(secondObject);
    Step();
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(CameraRT::Instance.Get(), &rt);

    eng::Destroy(rt.GetObject());
    Step();
    EXPECT_EQ(CameraRT::Instance.Get(), nullptr);
}

// Each block destroys its rig and steps a frame before the next one starts. A rig still alive as
// the instance would make the next component take its own object away, and the later checks would
// fail for the wrong reason.
TEST_F(CameraRTTest, EachWakeErrorLeavesTheRestWorking) {
    {
        CameraRT& inert = Make(false);
        EXPECT_TRUE(logs().Contains(eng::LogType::Error, "CameraRT: 本物体需要挂载 Camera 组件"));
        EXPECT_EQ(inert.GetRenderTexture(), nullptr);
        eng::Destroy(inert.GetObject());
        Step();
    }
    {
        CameraRT& rootless = Make(true, false);
        EXPECT_TRUE(logs().Contains(eng::LogType::Error,
                                    "CameraRT: 未找到 AnimRoot 或 RoleRoot，请确保层级结构正确"));
        // Missing stage objects cost an error message but do not stop a role from loading and
        // becoming current.
        EXPECT_TRUE(Show(rootless, 1001));
        EXPECT_EQ(rootless.GetCurrentRoleId(), 1001);
        eng::Destroy(rootless.GetObject());
        Step();
    }
    {
        // The preferred depth format is refused and one creation of the target is made to fail.
        // The component must warn, settle on Depth16 and still turn its camera on for a show.
        Device().RefuseDepthForTests(eng::TargetDepth::Depth24Stencil8);
        Device().FailNextCreateForTests(CameraRT::kTargetName);
        CameraRT& failed = Make();
        EXPECT_TRUE(logs().Contains(eng::LogType::Warning,
                                    "CameraRT: 角色 RT 深度格式创建失败，虚影 Mask 可能降级。"));
        EXPECT_EQ(failed.RenderTarget()->Desc().depth, eng::TargetDepth::Depth16);
        EXPECT_TRUE(Show(failed, 1001));
        EXPECT_TRUE(Cam(failed).Enabled());
        eng::Destroy(failed.GetObject());
        Step();
    }
}

TEST_F(CameraRTTest, WithoutTheShadowShaderThereIsNoMaterialAndShowsStillWork) {
    // The third argument skips the shader registration, so the lookup on waking fails. The
    // material then stays empty, and a show must work without it.
    CameraRT& rt = Make(true, true, false);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error,
                                "CameraRT: 找不到 UIAvatarSilhouetteShadow Shader，请在 Inspector "
                                "指定 m_AvatarShadowShader"));
    EXPECT_FALSE(rt.m_AvatarShadowMaterial);
    EXPECT_TRUE(Show(rt, 1001));
    EXPECT_EQ(rt.GetCurrentRoleId(), 1001);
}

TEST_F(CameraRTTest, RoleZeroDoesNothing) {
    CameraRT& rt = Make();
    // The show completes at once even with show and scale requested. The load counter at 0 proves
    // that no template was asked for.
    EXPECT_TRUE(Run(rt.ShowRoleAsync(0, {}, true, true)));
    EXPECT_EQ(rt.GetCurrentRoleId(), -1);
    EXPECT_EQ(rt.RoleLoads(), 0);
}

TEST_F(CameraRTTest, ShowingBHidesAClearsTheTextureAndPopsBIn) {
    CameraRT& rt = Make();
    ASSERT_TRUE(Show(rt, 1001));
    UINewSkinRole* a = rt.CachedRole(1001);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mCurrentSkinDic, Dic(10011, 10010, 10012));
    // Opaque red makes the clear visible: an untouched texel would read red 1 and alpha 1, a
    // cleared one reads 0 for both.
    const float red[4] = {1, 0, 0, 1};
    rt.RenderTarget()->Fill(red);

    // Started without waiting, because running it to its end would skip the middle of the pop-in
    // that the checks below need.
    rt.ShowRoleAsync(1002, Dic(10021, 10020, 10022), true, true).Forget();
    for (int i = 0; i < 400 && rt.CachedRole(1002) == nullptr; ++i)
        Step();
    UINewSkinRole* b = rt.CachedRole(1002);
    ASSERT_NE(b, nullptr);
    Step();
    EXPECT_FALSE(Shown(a));
    EXPECT_TRUE(Shown(b));
    EXPECT_EQ(rt.GetCurrentRoleId(), 1002);
    float texel[4];
    rt.RenderTarget()->ReadTexel(3, 3, texel);
    EXPECT_EQ(texel[0], 0.f);
    EXPECT_EQ(texel[3], 0.f);
    // Below 1 the pop-in is still under way; 0.35 s outlasts its 0.3 s and lands on exactly 1.
    EXPECT_LT(Scale(b), 1.f);
    StepSeconds(0.35);
    EXPECT_FLOAT_EQ(Scale(b), 1.f);
    EXPECT_TRUE(Cam(rt).Enabled());
    // The shown role casts the shadow, bound to this camera.
    auto* shadow = b->GetObject().GetComponent<Marrowfen::Quillory::UIAvatarSilhouetteShadow>();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->BoundCamera(), &Cam(rt));

    // Hiding with scale: 0 after 0.3 s, no current role, the camera off.
    rt.ShowRoleAsync(1002, {}, false, true).Forget();
    Step();
    // The model must stay visible while it shrinks and be hidden only after the tween, or the
    // shrinking would never be seen.
    EXPECT_TRUE(Shown(b));
    StepSeconds(0.35);
    EXPECT_FLOAT_EQ(Scale(b), 0.f);
    EXPECT_FALSE(Shown(b));
    EXPECT_EQ(rt.GetCurrentRoleId(), -1);
    EXPECT_FALSE(Cam(rt).Enabled());
}

TEST_F(CameraRTTest, ShowingTheCurrentRoleAgainReDressesAndPopsIt) {
    CameraRT& rt = Make();
    ASSERT_TRUE(Show(rt, 1001));
    UINewSkinRole* a = rt.CachedRole(1001);
    // Role 1001 gets the parts used elsewhere for role 1002, so the change of outfit shows in the
    // dictionary.
    rt.ShowRoleAsync(1001, Dic(10021, 10020, 10022), true, true).Forget();
    Step();
    // The scale drops on the first frame, before the new parts are in.
    EXPECT_LT(Scale(a), 1.f);
    // The new parts load first, then the pop-in runs its 0.3 s.
    StepSeconds(0.8);
    EXPECT_FLOAT_EQ(Scale(a), 1.f);
    EXPECT_EQ(a->mCurrentSkinDic, Dic(10021, 10020, 10022));
    // Still one load: the cached model is dressed again instead of being created a second time.
    EXPECT_EQ(rt.RoleLoads(), 1);
}

TEST_F(CameraRTTest, APortraitShowsRendersAndHidesTheRequestedRole) {
    CameraRT& rt = Make();
    ASSERT_TRUE(Show(rt, 1001));
    // Taken as a baseline, since the earlier show may have rendered already; the portrait must add
    // exactly one render.
    const int renders = Cam(rt).RenderCount();
    eng::TargetPtr portrait;
    bool done = false;
    // The lambda captures nothing and takes its data as parameters. A coroutine keeps its
    // parameters in its own frame, while the closure is a temporary that dies at the end of this
    // statement, so captures would dangle after the first suspension. The two references stay
    // valid because the test waits for the flag before its locals go out of scope.
    [](CameraRT& c, CameraRT::SkinDic dic, eng::TargetPtr& out, bool& d) -> eng::Task<> {
        out = co_await c.RenderRoleToTextureAsync(1002, std::move(dic));
        d = true;
    }(rt, Dic(10021, 10020, 10022), portrait, done)
                                                                                .Forget();
    ASSERT_TRUE(StepUntil(done));
    ASSERT_TRUE(portrait);
    // The portrait has a target of its own, so later frames of the live camera cannot overwrite
    // it. Its depth request also differs: 24 bits against 32.
    EXPECT_NE(portrait, rt.RenderTarget());
    EXPECT_TRUE(portrait->IsCreated());
    EXPECT_EQ(portrait->Width(), 512);
    EXPECT_EQ(portrait->Height(), 512);
    EXPECT_EQ(portrait->Desc().depthBits, 24);
    EXPECT_EQ(Cam(rt).RenderCount(), renders + 1);
    // Nothing is current afterwards: the portrait hid the role shown before it and then its own.
    EXPECT_EQ(rt.GetCurrentRoleId(), -1);
    EXPECT_FALSE(Shown(rt.CachedRole(1001)));
    EXPECT_FALSE(Shown(rt.CachedRole(1002)));
    EXPECT_FALSE(Cam(rt).Enabled());
}

TEST_F(CameraRTTest, ScaleMessagesActOnTheCurrentRoleOnly) {
    CameraRT& rt = Make();
    // Must be harmless, and must not be remembered for the role shown next.
    Ev::ScaleRoleSkinAvatar::SendEventMessage(0.5f, 0.f, nullptr);  // no current role
    ASSERT_TRUE(Show(rt, 1001));
    UINewSkinRole* a = rt.CachedRole(1001);
    Ev::ScaleRoleSkinAvatar::SendEventMessage(0.5f, 0.f, nullptr);
    // A duration of 0 applies inside the message itself, without a frame in between.
    EXPECT_FLOAT_EQ(Scale(a), 0.5f);
    Ev::ScaleRoleSkinAvatar::SendEventMessage(2.f, 0.2f, nullptr);
    Step();
    EXPECT_GT(Scale(a), 0.5f);
    EXPECT_LT(Scale(a), 2.f);
    // A set at once kills the running tween.
    Ev::ScaleRoleSkinAvatar::SendEventMessage(0.f, 0.f, nullptr);
    // Longer than the 0.2 s of the tween, so a tween left running would have pulled the scale back
    // up to 2.
    StepSeconds(0.3);
    EXPECT_FLOAT_EQ(Scale(a), 0.f);
    // Scaling to 0 by message leaves the role active, unlike hiding it with scale.
    EXPECT_TRUE(Shown(a));
}

TEST_F(CameraRTTest, ShadowSettersClampAndTheMessageDoesNot) {
    CameraRT& rt = Make();
    struct Case {
        bool scale;
        float in, out;
    };
    // One case beyond each end of each range. The scale is held to 0.8 to 1.5, so 2 gives 1.5 and
    // 0.5 gives 0.8; the plane offset is held to 0 to 0.5, so -1 gives 0 and 0.9 gives 0.5.
    for (const Case& c : {Case{true, 2.f, 1.5f}, Case{true, 0.5f, 0.8f}, Case{false, -1.f, 0.f},
                          Case{false, 0.9f, 0.5f}}) {
        if (c.scale) {
            rt.SetAvatarShadowScale(c.in);
            EXPECT_FLOAT_EQ(rt.m_AvatarShadowScale, c.out) << c.in;
        } else {
            rt.SetAvatarShadowPlaneOffset(c.in);
            EXPECT_FLOAT_EQ(rt.m_AvatarShadowPlaneOffset, c.out) << c.in;
        }
    }
    // The same excessive values sent by message are stored as they are. They also reach the
    // material within the message, which is why nothing is left dirty and the shader property
    // already reads 2.
    Ev::SetRoleAvatarShadowParams::SendEventMessage(eng::Color{0.1f, 0.2f, 0.3f, 1.f}, 2.f, 0.9f,
                                                    true);
    EXPECT_FLOAT_EQ(rt.m_AvatarShadowScale, 2.f);
    EXPECT_FLOAT_EQ(rt.m_AvatarShadowPlaneOffset, 0.9f);
    EXPECT_TRUE(rt.m_EnableAvatarShadow);
    EXPECT_FALSE(rt.IsShadowSettingsDirty());
    EXPECT_FLOAT_EQ(rt.m_AvatarShadowMaterial->GetFloat(eng::PropertyId("_ShadowScale")), 2.f);

    // Colour alone.
    const glm::vec2 screen = rt.m_AvatarShadowScreenOffset;
    // The omitted arguments must leave their settings alone, so the scale of 2 and the enabled
    // flag survive from the message before.
    Ev::SetRoleAvatarShadowParams::SendEventMessage(eng::Color{0.f, 1.f, 0.f, 1.f});
    EXPECT_EQ(rt.m_AvatarShadowColor, (eng::Color{0.f, 1.f, 0.f, 1.f}));
    EXPECT_FLOAT_EQ(rt.m_AvatarShadowScale, 2.f);
    EXPECT_EQ(rt.m_AvatarShadowScreenOffset, screen);
    EXPECT_TRUE(rt.m_EnableAvatarShadow);

    rt.ResetAvatarShadowColor();
    EXPECT_EQ(rt.m_AvatarShadowColor, (eng::Color{0.82f, 0.f, 0.45f, 1.f}));
    EXPECT_EQ(rt.GetLoseAvatarShadowColor(), (eng::Color{0.42f, 0.42f, 0.42f, 1.f}));
}

TEST_F(CameraRTTest, AChangeBetweenFramesIsAppliedAtTheNextFrameUnlessBelowTheTolerance) {
    CameraRT& rt = Make();
    // The sum rounds to the next float above 1, about 1.2e-7 away, so the field really changes and
    // it is the comparison's tolerance that absorbs it.
    rt.m_AvatarShadowScale = 1.f + 1e-7f;
    EXPECT_FALSE(rt.IsShadowSettingsDirty());
    rt.m_AvatarShadowColor.r += 1e-6f;
    EXPECT_FALSE(rt.IsShadowSettingsDirty());
    rt.m_AvatarShadowScale = 1.2f;
    EXPECT_TRUE(rt.IsShadowSettingsDirty());
    // The frame update compares the live fields with the applied copies, pushes the difference and
    // so clears the dirty state.
    Step();
    EXPECT_FALSE(rt.IsShadowSettingsDirty());
    EXPECT_FLOAT_EQ(rt.m_AppliedAvatarShadowScale, 1.2f);
    rt.m_AvatarShadowScreenOffset.y = 0.3f;
    EXPECT_TRUE(rt.IsShadowSettingsDirty());
    Step();
    EXPECT_FLOAT_EQ(rt.m_AppliedAvatarShadowScreenOffset.y, 0.3f);
}

TEST_F(CameraRTTest, TwoShowsOfAnUncachedRoleLoadOnceAndTheLatestShowWins) {
    CameraRT& rt = Make();
    // No frame runs between the two calls, so the second one meets a load still in flight and has
    // to share it. One load and one child under the role root show that no duplicate model was
    // made.
    rt.ShowRoleAsync(1001, Dic(10011, 10010, 10012), true, false).Forget();
    rt.ShowRoleAsync(1001, Dic(10011, 10010, 10012), true, false).Forget();
    for (int i = 0; i < 400 && !Shown(rt.CachedRole(1001)); ++i)
        Step();
    // Leaves time for a stray second load to surface before the counts are read.
    StepSeconds(0.1);
    EXPECT_EQ(rt.RoleLoads(), 1);
    EXPECT_EQ(rt.m_RoleRoot->GetTransform().ChildCount(), 1);
    EXPECT_EQ(rt.GetCurrentRoleId(), 1001);

    // A slow load of 1002 overtaken by a show of the cached 1001.
    rt.ShowRoleAsync(1002, Dic(10021, 10020, 10022), true, false).Forget();
    rt.ShowRoleAsync(1001, Dic(10011, 10010, 10012), true, false).Forget();
    // Waits for the overtaken load itself. It may still fill the cache, but it must not show its
    // model or take over as the current role.
    for (int i = 0; i < 400 && rt.CachedRole(1002) == nullptr; ++i)
        Step();
    StepSeconds(0.1);
    EXPECT_NE(rt.CachedRole(1002), nullptr);
    EXPECT_FALSE(Shown(rt.CachedRole(1002)));
    EXPECT_TRUE(Shown(rt.CachedRole(1001)));
    EXPECT_EQ(rt.GetCurrentRoleId(), 1001);
}

TEST_F(CameraRTTest, ARoleTemplateWithoutTheModelIsReportedAndNotCached) {
    CameraRT& rt = Make();
    // The show still runs to its end; the failure appears in the log, in the empty cache and in
    // the current id staying at -1.
    EXPECT_TRUE(Show(rt, 1009));
    EXPECT_TRUE(logs().Contains(eng::LogType::Error,
                                "CameraRT: 角色预制体 Pfb_Role1009U 缺少 UINewSkinRole 组件"));
    EXPECT_EQ(rt.CachedRole(1009), nullptr);
    EXPECT_EQ(rt.GetCurrentRoleId(), -1);
}

TEST_F(CameraRTTest, TheConfigurationMessageShowsTheSelectedRole) {
    CameraRT& rt = Make();
    // Set before the message, because the handler reads the selection from the account data. The
    // level id 1002001 must lead to role 1002.
    GameDataMgr::Instance().MAccountData->SelectedRoleLevelId = 1002001;
    Ev::OnConfigDataInitialized::SendEventMessage();
    for (int i = 0; i < 400 && rt.GetCurrentRoleId() != 1002; ++i)
        Step();
    EXPECT_EQ(rt.GetCurrentRoleId(), 1002);
    // Head and weapon load, then the 0.3 s pop-in ends with the camera on.
    StepSeconds(0.8);
    EXPECT_EQ(rt.CachedRole(1002)->mCurrentSkinDic, Dic(10021, 10020, 10022));
    EXPECT_TRUE(Cam(rt).Enabled());
}

TEST_F(CameraRTTest, PlacingTheStageLandsTheRoleAtTheSetPositionEveryTime) {
    CameraRT& rt = Make();
    // The camera stands at the set position plus this offset: y is -200 + 1 = -199 and z is 5 +
    // 3.6 = 8.6. The 90 degree turn in the set does not rotate the offset, or the 3.6 would leave
    // the z axis.
    rt.m_CameraOffset = {0.f, 1.f, 3.6f};
    ASSERT_TRUE(Show(rt, 1001));
    Marrowfen::Quillory::TransformSet set{{2.f, -200.f, 5.f}, {0.f, 90.f, 0.f}};
    // The second pass catches a placement that adds to the current position: it would drift away,
    // while a correct one lands on the same spot.
    for (int i = 0; i < 2; ++i) {
        Ev::SetRoleSkinAvaterVisible::SendEventMessage(true, set);
        const glm::vec3 p = rt.m_AnimRoot->GetTransform().Position();
        EXPECT_NEAR(p.x, 2.f, 1e-4f);
        EXPECT_NEAR(p.y, -200.f, 1e-4f);
        EXPECT_NEAR(p.z, 5.f, 1e-4f);
        const glm::vec3 c = rt.GetTransform().Position();
        EXPECT_NEAR(c.y, -199.f, 1e-4f);
        EXPECT_NEAR(c.z, 8.6f, 1e-4f);
    }
    // Sent without a transform, the message just hides the role and turns the camera off.
    Ev::SetRoleSkinAvaterVisible::SendEventMessage(false);
    EXPECT_FALSE(Shown(rt.CachedRole(1001)));
    EXPECT_FALSE(Cam(rt).Enabled());
}

}  // namespace
