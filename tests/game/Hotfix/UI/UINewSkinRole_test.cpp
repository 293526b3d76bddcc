/*
 * Checks how a role model puts on, swaps and parks its body, head and weapon. A model is built
 * from its template and initialised, which wears the body; maps of three skin numbers then go
 * through UpdateSkinAsync. Where a part hangs is read from its parent's name: BodyRoot, HPR_Head
 * or HPR_Weapon when worn, FreeGORoot when parked. skinGODic keeps loaded parts by skin number and
 * PartLoads counts the loads, which tells a part taken from the cache from one loaded again.
 */
#include "Hotfix/UI/UINewSkinRole.h"

#include <gtest/gtest.h>

#include "engine/assets/package.h"
#include "tests/game/Hotfix/UI/AvatarFixture.h"

namespace {

using namespace avatar_test;

class NewSkinRoleTest : public AvatarTest {
protected:
    // A fresh model of the role, built from its template at the scene root.
    UINewSkinRole& Model(int role) {
        auto handle = eng::Engine::Current()->Assets().DefaultPackage()->LoadAssetAsync(
            UINewSkinRole::RoleAddress(role));
        EXPECT_TRUE(StepUntilDone(handle));
        eng::GameObject* object = handle->Instantiate();
        // The handle is given back as soon as the instance exists; the tests go on with the
        // instance alone.
        handle->Release();
        EXPECT_NE(object, nullptr);
        auto* model = object->GetComponent<UINewSkinRole>();
        EXPECT_NE(model, nullptr);
        return *model;
    }

    // The update needs the body that initialisation puts on, so the two run to their end one after
    // the other.
    UINewSkinRole& Dressed(int role, int body, int head, int weapon) {
        UINewSkinRole& model = Model(role);
        EXPECT_TRUE(Run(model.InitializeRoleNewSkinAsync(role)));
        EXPECT_TRUE(Run(model.UpdateSkinAsync(Dic(body, head, weapon))));
        return model;
    }

    static eng::GameObject* Part(UINewSkinRole& model, int skin) {
        // Looked up with find, because operator[] would add an empty entry and spoil the count of
        // cached parts. Null means that the skin was not loaded.
        auto it = model.skinGODic.find(skin);
        return it == model.skinGODic.end() ? nullptr : it->second.Get();
    }
};

TEST_F(NewSkinRoleTest, AddressesAreTheManifestKeysOfPartsAndRoles) {
    struct Case {
        int skin;
        const char* address;
    };
    // The last digit goes behind the underscore and the rest is the role. 100101 shows that the
    // split counts from the end: 10010 and 1, not 1001 and 01.
    for (const Case& c : {Case{10021, "Pfb_SkinU1002_1"}, Case{10030, "Pfb_SkinU1003_0"},
                          Case{100101, "Pfb_SkinU10010_1"}})
        EXPECT_EQ(UINewSkinRole::PartAddress(c.skin), c.address);
    EXPECT_EQ(UINewSkinRole::RoleAddress(1001), "Pfb_Role1001U");
}

TEST_F(NewSkinRoleTest, InitialisationWearsTheBodyAndTheFirstUpdateTheRest) {
    UINewSkinRole& model = Model(1001);
    ASSERT_TRUE(Run(model.InitializeRoleNewSkinAsync(1001)));
    EXPECT_EQ(model.mRoleId, 1001);
    EXPECT_EQ(model.mCurrentSkinDic, (UINewSkinRole::SkinDic{{SkinType::Body, 10011}}));
    ASSERT_NE(Part(model, 10011), nullptr);
    EXPECT_EQ(ParentName(*Part(model, 10011)), "BodyRoot");
    ASSERT_NE(model.currentBody.Get(), nullptr);

    int callbacks = 0;
    ASSERT_TRUE(Run(model.UpdateSkinAsync(Dic(10011, 10010, 10012), [&] { ++callbacks; })));
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(model.mCurrentSkinDic, Dic(10011, 10010, 10012));
    EXPECT_EQ(ParentName(*Part(model, 10010)), "HPR_Head");
    EXPECT_EQ(ParentName(*Part(model, 10012)), "HPR_Weapon");
    // One load for the body at initialisation, then head and weapon. The update names the same
    // body and must not load it again.
    EXPECT_EQ(model.PartLoads(), 3);
}

TEST_F(NewSkinRoleTest, AHeadChangeParksTheOldHeadAndKeepsBodyAndWeapon) {
    UINewSkinRole& model = Dressed(1001, 10011, 10010, 10012);
    eng::GameObject* body = Part(model, 10011);
    eng::GameObject* weapon = Part(model, 10012);
    ASSERT_TRUE(Run(model.UpdateSkinAsync(Dic(10011, 10020, 10012))));
    EXPECT_EQ(ParentName(*Part(model, 10010)), "FreeGORoot");
    EXPECT_EQ(ParentName(*Part(model, 10020)), "HPR_Head");
    // The same object as before, so the body was left in place and not replaced by a second copy.
    EXPECT_EQ(Part(model, 10011), body);
    EXPECT_EQ(ParentName(*body), "BodyRoot");
    EXPECT_EQ(Part(model, 10012), weapon);
    EXPECT_EQ(ParentName(*weapon), "HPR_Weapon");
    // The old head must have left the head point, or two heads would show at once.
    EXPECT_EQ(model.currentBody->HeadPoint()->ChildCount(), 1);
}

TEST_F(NewSkinRoleTest, ABodyChangeParksAllThreeAndSwitchingBackLoadsNothing) {
    UINewSkinRole& model = Dressed(1001, 10011, 10010, 10012);
    ASSERT_TRUE(Run(model.UpdateSkinAsync(Dic(10021, 10010, 10012))));
    EXPECT_EQ(ParentName(*Part(model, 10011)), "FreeGORoot");
    EXPECT_EQ(ParentName(*Part(model, 10021)), "BodyRoot");
    // Head and weapon came back from the cache onto the new body.
    EXPECT_EQ(ParentName(*Part(model, 10010)), "HPR_Head");
    // Both bodies have a node named HPR_Head, so the parent's name is not enough; the grandparent
    // tells which body the head hangs on.
    EXPECT_EQ(Part(model, 10010)->GetTransform().Parent()->Parent()->GetObject().Name(),
              "Body10021");
    const int loads = model.PartLoads();
    // The three parts from dressing plus the new body.
    EXPECT_EQ(loads, 4);

    ASSERT_TRUE(Run(model.UpdateSkinAsync(Dic(10021, 10020, 10022))));
    ASSERT_TRUE(Run(model.UpdateSkinAsync(Dic(10011, 10010, 10012))));
    const int afterNew = model.PartLoads();
    // Just 10020 and 10022 are new, so 4 becomes 6; the way back to the first outfit is served
    // from the cache.
    EXPECT_EQ(afterNew, loads + 2);
    ASSERT_TRUE(Run(model.UpdateSkinAsync(Dic(10021, 10020, 10022))));
    ASSERT_TRUE(Run(model.UpdateSkinAsync(Dic(10011, 10010, 10012))));
    EXPECT_EQ(model.PartLoads(), afterNew);
    EXPECT_EQ(ParentName(*Part(model, 10011)), "BodyRoot");
    EXPECT_EQ(ParentName(*Part(model, 10021)), "FreeGORoot");
    EXPECT_EQ(ParentName(*Part(model, 10020)), "FreeGORoot");
    EXPECT_EQ(ParentName(*Part(model, 10022)), "FreeGORoot");
    // Two bodies, two heads and two weapons, one entry per skin number however often they were
    // swapped.
    EXPECT_EQ(model.skinGODic.size(), 6u);
}

TEST_F(NewSkinRoleTest, AMapWithoutEveryPartChangesNothingAndRunsNoCallback) {
    UINewSkinRole& model = Dressed(1001, 10011, 10010, 10012);
    int callbacks = 0;
    // The weapon is missing. The map is refused as a whole, before anything loads, yet the task
    // still finishes normally.
    ASSERT_TRUE(Run(model.UpdateSkinAsync({{SkinType::Body, 10021}, {SkinType::Head, 10020}},
                                          [&] { ++callbacks; })));
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(model.mCurrentSkinDic, Dic(10011, 10010, 10012));
    EXPECT_EQ(Part(model, 10021), nullptr);
}

TEST_F(NewSkinRoleTest, ABodyWithoutItsComponentIsReportedBothWays) {
    Wear(1002, 10031, 10020, 10022);
    UINewSkinRole& bare = Model(1002);
    ASSERT_TRUE(Run(bare.InitializeRoleNewSkinAsync(1002)));
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "-10031没有挂上UINewSkinBody脚本哈-"));
    ASSERT_NE(bare.currentBody.Get(), nullptr);
    // Initialisation goes on after the error: the body gets a component whose head and weapon
    // points are both the body's own transform.
    EXPECT_EQ(bare.currentBody->HeadPoint(), &Part(bare, 10031)->GetTransform());
    EXPECT_EQ(bare.currentBody->WeaponPoint(), &Part(bare, 10031)->GetTransform());

    UINewSkinRole& model = Dressed(1001, 10011, 10010, 10012);
    int callbacks = 0;
    ASSERT_TRUE(Run(model.UpdateSkinAsync(Dic(10031, 10010, 10012), [&] { ++callbacks; })));
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "-物件10031没有挂上UINewSkinBody脚本哈-"));
    // An update takes the other way out: it stops with its own message, runs no callback and
    // leaves no current body.
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(model.currentBody.Get(), nullptr);
}

TEST_F(NewSkinRoleTest, OverlappingUpdatesRunOneAfterTheOther) {
    UINewSkinRole& model = Model(1001);
    std::vector<int> order;
    // Forget starts the work without waiting, so all three calls are under way before the first
    // frame.
    model.InitializeRoleNewSkinAsync(1001).Forget();
    model.UpdateSkinAsync(Dic(10011, 10010, 10012), [&] { order.push_back(1); }).Forget();
    model.UpdateSkinAsync(Dic(10021, 10020, 10022), [&] { order.push_back(2); }).Forget();
    // The limit of 400 frames turns a hang into a failed check and not an endless loop.
    for (int i = 0; i < 400 && order.size() < 2; ++i)
        Step();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(model.mCurrentSkinDic, Dic(10021, 10020, 10022));
    // Updates that ran into each other could leave parts of both outfits on the model. One child
    // at each place shows that the first outfit was put away in full.
    EXPECT_EQ(model.currentBody->HeadPoint()->ChildCount(), 1);
    EXPECT_EQ(model.currentBody->WeaponPoint()->ChildCount(), 1);
    EXPECT_EQ(model.BodyRoot->GetTransform().ChildCount(), 1);
}

}  // namespace
