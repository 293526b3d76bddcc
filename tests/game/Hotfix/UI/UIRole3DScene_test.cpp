/*
 * Drives a 3D role scene through UI event messages and checks what they do to its root object and
 * its cached role models. Both tests build the scene with the same helper, which hands it a root
 * and runs one frame, because messages sent before that frame would find no listener. Models and
 * skins load over several frames, so the second test steps until the awaited state appears or 400
 * frames have passed.
 */
#include "Hotfix/UI/UIRole3DScene.h"

#include <gtest/gtest.h>

#include "tests/game/Hotfix/UI/AvatarFixture.h"

namespace {

using namespace avatar_test;
using Marrowfen::Quillory::UIRole3DScene;
namespace Ev = Marrowfen::Quillory::UIEventDefine;

class Role3DSceneTest : public AvatarTest {
protected:
    UIRole3DScene& Make() {
        eng::GameObject& root = world().CreateObject("RoleRoot");
        auto& scene = world().CreateObject("Role3DScene").AddComponent<UIRole3DScene>();
        scene.mRoleRootTransform = eng::Ref<eng::GameObject>(&root);
        Step();  // listens from its first frame
        return scene;
    }
};

TEST_F(Role3DSceneTest, ScaleZeroAtOnceLeavesTheRootShownAndATimedScaleTweens) {
    UIRole3DScene& scene = Make();
    eng::GameObject& root = *scene.mRoleRootTransform.Get();
    // Hidden first, so the message itself has to show the root; a scale of 0 is not the same as
    // hidden.
    root.SetActive(false);
    Ev::ScaleRoleSkinAvatar::SendEventMessage(0.f, 0.f, nullptr);
    EXPECT_TRUE(root.ActiveSelf());
    EXPECT_FLOAT_EQ(root.GetTransform().LocalScale().x, 0.f);
    Ev::ScaleRoleSkinAvatar::SendEventMessage(1.5f, 0.2f, nullptr);
    // One frame moves the scale off 0 without ending the 0.2 s tween; the 0.25 s that follow
    // outlast it.
    Step();
    EXPECT_GT(root.GetTransform().LocalScale().x, 0.f);
    StepSeconds(0.25);
    EXPECT_FLOAT_EQ(root.GetTransform().LocalScale().x, 1.5f);
    Ev::ScaleRoleSkinAvatar::SendEventMessage(0.f, 0.2f, nullptr);
    StepSeconds(0.25);
    EXPECT_FLOAT_EQ(root.GetTransform().LocalScale().x, 0.f);

    // The position is applied even though the same message hides the root.
    Ev::SetRoleSkinAvaterVisible::SendEventMessage(
        false, Marrowfen::Quillory::TransformSet{{1.f, 2.f, 3.f}, {}});
    EXPECT_FALSE(root.ActiveSelf());
    EXPECT_EQ(root.GetTransform().Position(), glm::vec3(1.f, 2.f, 3.f));
}

TEST_F(Role3DSceneTest, ANewModelWearsTheShowsSkinsAfterItsInitialisation) {
    UIRole3DScene& scene = Make();
    Ev::ShowNewSkinAvatar::SendEventMessage(true, true, 1001, Dic(10041, 10040, 10042));
    // The null test comes first because the model is not cached until its load ends. The size test
    // then waits for the three skins.
    for (int i = 0; i < 400 && (scene.CachedRole(1001) == nullptr ||
                                scene.CachedRole(1001)->mCurrentSkinDic.size() < 3);
         ++i)
        Step();
    UINewSkinRole* model = scene.CachedRole(1001);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->mCurrentSkinDic, Dic(10041, 10040, 10042));
    EXPECT_EQ(scene.mCurRoleId, 1001);
    EXPECT_TRUE(model->GetObject().ActiveSelf());
    // The worn body of the account was the first part, then parked for the show's.
    EXPECT_EQ(ParentName(*model->skinGODic.at(10011).Get()), "FreeGORoot");

    // A second role hides the first; a skin message re-dresses a cached role.
    Ev::ShowNewSkinAvatar::SendEventMessage(true, false, 1002, Dic(10021, 10020, 10022));
    for (int i = 0; i < 400 && scene.CachedRole(1002) == nullptr; ++i)
        Step();
    Step();
    EXPECT_FALSE(model->GetObject().ActiveSelf());
    Ev::UpdateNewSkinAvatar::SendEventMessage(1001, Dic(10011, 10010, 10012));
    for (int i = 0; i < 400 && model->mCurrentSkinDic != Dic(10011, 10010, 10012); ++i)
        Step();
    EXPECT_EQ(model->mCurrentSkinDic, Dic(10011, 10010, 10012));
}

}  // namespace
