/*
 * Exercises the object pool manager against a running engine world. The fixture registers a
 * template named "bullet" whose instantiate function builds an object carrying a counting
 * component, so tests can see how many clones were made and how often the spawn hooks ran. Copies
 * move between a pool's in-use set and its free queue through Spawn and UnSpawn. The manager is a
 * process-wide singleton, so the fixture destroys its pools after each test.
 */
#include "SDK/Pool/PoolMgr.h"

#include <gtest/gtest.h>

#include "SDK/Pool/IReusable.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace GameBase;

// Owned by the fixture rather than the component, so the counts stay readable whatever happens to
// the pooled copies.
struct Calls {
    int spawned = 0;
    int unspawned = 0;
    int lastArg = 0;
};

class Reusable : public eng::Component, public IReusable {
public:
    explicit Reusable(Calls* calls) : calls_(calls) {}
    bool IsRunning() override { return true; }
    void OnSpawn(const eng::AnyRef& args) override {
        ++calls_->spawned;
        // As gives a null pointer when the argument holds no int, so a spawn without one leaves
        // lastArg as it was.
        if (const int* value = args.As<int>()) {
            calls_->lastArg = *value;
        }
    }
    void OnUnSpawn() override { ++calls_->unspawned; }

private:
    Calls* calls_;
};

class PoolMgrTest : public EngineTest {
protected:
    PoolMgrTest() {
        auto tmpl = std::make_shared<PoolTemplate>();
        tmpl->name = "Bullet";
        // The lambda captures the fixture and bumps its counters, so a pool holding this template
        // must not clone after the fixture is gone.
        tmpl->instantiate = [this](eng::World& world) -> eng::GameObject* {
            auto& object = world.CreateObject("Bullet(Clone)");
            object.AddComponent<Reusable>(&calls);
            ++clones;
            return &object;
        };
        template_ = tmpl;
        PoolMgr::Instance().RegisterPoolByGo("bullet", template_);
    }
    // Runs before the members are destroyed, while calls and clones still exist for anything the
    // teardown touches.
    ~PoolMgrTest() override { PoolMgr::Instance().DestroyAllPools(); }

    std::shared_ptr<const PoolTemplate> template_;
    Calls calls;
    int clones = 0;
};

TEST_F(PoolMgrTest, FreedCopiesAreReusedFirstInFirstOut) {
    PoolMgr& pools = PoolMgr::Instance();
    eng::GameObject* a = pools.Spawn("bullet");
    eng::GameObject* b = pools.Spawn("bullet");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // b goes back before a, the reverse of their creation. A first-in, first-out queue must then
    // hand out b first; a stack would hand out a.
    EXPECT_TRUE(pools.UnSpawn("bullet", *b, true));
    EXPECT_TRUE(pools.UnSpawn("bullet", *a, true));
    EXPECT_EQ(pools.Spawn("bullet"), b);
    EXPECT_EQ(pools.Spawn("bullet"), a);
    EXPECT_EQ(clones, 2);
    // Empty free queue: another clone, without limit.
    for (int i = 0; i < 20; ++i) {
        ASSERT_NE(pools.Spawn("bullet"), nullptr);
    }
    // Both early clones are in use again by now, so the 20 spawns find nothing free: 2 + 20 = 22.
    EXPECT_EQ(clones, 22);
    EXPECT_EQ(pools.GetPool("bullet")->InUse().size(), 22u);
}

TEST_F(PoolMgrTest, SpawnPlacesTheCopyAndCallsItsReusableOnce) {
    auto& parent = world().CreateObject("Parent");
    auto& marker = world().CreateObject("Marker");
    // Position and rotation differ from an untouched transform, so the checks below can pass only
    // if the copy took them from the marker.
    marker.GetTransform().SetPosition({1, 2, 3});
    marker.GetTransform().SetEulerAngles({0, 90, 0});
    eng::GameObject* copy = PoolMgr::Instance().Spawn(
        "bullet", &parent.GetTransform(), eng::AnyRef::Make<int>(7), &marker.GetTransform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTransform().Parent(), &parent.GetTransform());
    EXPECT_NEAR(copy->GetTransform().Position().z, 3, 1e-4);
    EXPECT_NEAR(copy->GetTransform().EulerAngles().y, 90, 1e-3);
    EXPECT_TRUE(copy->ActiveSelf());
    EXPECT_EQ(calls.spawned, 1);
    EXPECT_EQ(calls.lastArg, 7);
    EXPECT_TRUE(PoolMgr::Instance().UnSpawn("bullet", *copy, true));
    EXPECT_EQ(calls.unspawned, 1);
    // Hiding deactivates the copy but leaves its parent alone, unlike the parking checked in the
    // next test.
    EXPECT_FALSE(copy->ActiveSelf());
    EXPECT_EQ(copy->GetTransform().Parent(), &parent.GetTransform()) << "hidden in place";
}

TEST_F(PoolMgrTest, TakenBackWithoutHidingStaysActiveParkedUnderTheRoot) {
    eng::GameObject* copy = PoolMgr::Instance().Spawn("bullet");
    // With false as the last argument the copy is moved away instead of deactivated: it goes under
    // the shared root at 10000 on each axis.
    ASSERT_TRUE(PoolMgr::Instance().UnSpawn("bullet", *copy, false));
    EXPECT_TRUE(copy->ActiveSelf());
    ASSERT_NE(copy->GetTransform().Parent(), nullptr);
    EXPECT_EQ(copy->GetTransform().Parent()->GetObject().Name(), "PoolGOs");
    const glm::vec3 p = copy->GetTransform().Position();
    EXPECT_FLOAT_EQ(p.x, 10000);
    EXPECT_FLOAT_EQ(p.y, 10000);
    EXPECT_FLOAT_EQ(p.z, 10000);
    // The root survives scene replacement.
    world().ReplaceScenes("next");
    Step();
    ASSERT_NE(PoolItem::ExistingPoolRoot(), nullptr);
}

TEST_F(PoolMgrTest, ForeignCopyIsRefusedAndChangesNothing) {
    PoolMgr& pools = PoolMgr::Instance();
    eng::GameObject* mine = pools.Spawn("bullet");
    auto& stranger = world().CreateObject("Stranger");
    // Passing false would park an accepted copy under the pool root, so the stranger's null parent
    // further down shows that the refusal came before any move.
    EXPECT_FALSE(pools.UnSpawn("bullet", stranger, false));
    EXPECT_TRUE(pools.UnSpawn("bullet", *mine, true));
    EXPECT_FALSE(pools.UnSpawn("bullet", *mine, true)) << "taken back twice";
    // A second entry for the same object would let two later spawns hand out one copy, so the
    // repeated return must not reach the queue.
    EXPECT_EQ(pools.GetPool("bullet")->Free().size(), 1u);
    EXPECT_EQ(stranger.GetTransform().Parent(), nullptr);
    EXPECT_EQ(calls.unspawned, 1);
}

TEST_F(PoolMgrTest, UnknownPoolNamesLogTheirErrors) {
    auto& stranger = world().CreateObject("Stranger");
    EXPECT_EQ(PoolMgr::Instance().Spawn("nope"), nullptr);
    EXPECT_FALSE(PoolMgr::Instance().UnSpawn("nope", stranger, true));
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "--PoolMgr-Spawn---nope is null~"));
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "--PoolMgr-UnSpawn---nope is null~"));
    EXPECT_EQ(PoolMgr::Instance().GetPoolGO("nope"), nullptr);
    EXPECT_EQ(PoolMgr::Instance().GetPoolGO("bullet"), template_);
}

TEST_F(PoolMgrTest, RegisteringAKnownNameKeepsThePool) {
    PoolItem* before = PoolMgr::Instance().GetPool("bullet");
    // The second template is a different, empty object. Comparing pointers shows that neither the
    // pool nor its template was swapped.
    PoolMgr::Instance().RegisterPoolByGo("bullet", std::make_shared<PoolTemplate>());
    EXPECT_EQ(PoolMgr::Instance().GetPool("bullet"), before);
    EXPECT_EQ(PoolMgr::Instance().GetPoolGO("bullet"), template_);
}

TEST_F(PoolMgrTest, UnSpawnAllParksEveryHandedOutCopy) {
    PoolMgr& pools = PoolMgr::Instance();
    std::vector<eng::GameObject*> copies{pools.Spawn("bullet"), pools.Spawn("bullet")};
    pools.UnSpawnAll();
    EXPECT_TRUE(pools.GetPool("bullet")->InUse().empty());
    EXPECT_EQ(pools.GetPool("bullet")->Free().size(), 2u);
    // UnSpawnAll takes the parking route rather than the hiding one, so the copies remain active
    // at the far position.
    for (auto* copy : copies) {
        EXPECT_TRUE(copy->ActiveSelf());
        EXPECT_FLOAT_EQ(copy->GetTransform().Position().x, 10000);
    }
}

TEST_F(PoolMgrTest, DestroyAllPoolsDestroysHandedOutAndFreeCopies) {
    PoolMgr& pools = PoolMgr::Instance();
    // The refs turn false once their object is destroyed, which a raw pointer could not show. One
    // copy stays handed out and one is freed, to cover both containers.
    eng::Ref<eng::GameObject> out(pools.Spawn("bullet"));
    eng::GameObject* back = pools.Spawn("bullet");
    eng::Ref<eng::GameObject> freeRef(back);
    pools.UnSpawn("bullet", *back, true);
    pools.DestroyAllPools();
    EXPECT_TRUE(pools.poolDic.empty());
    // A frame is run before the refs are tested, so destruction may be completed by the engine's
    // step.
    Step();
    EXPECT_FALSE(out);
    EXPECT_FALSE(freeRef);
    // The registration went with the pool, so the name is unknown until it is registered again.
    EXPECT_EQ(pools.Spawn("bullet"), nullptr);
    PoolMgr::Instance().RegisterPoolByGo("bullet", template_);
}

TEST_F(PoolMgrTest, RemovePoolDestroysItsCopiesAndIgnoresUnknownNames) {
    eng::Ref<eng::GameObject> out(PoolMgr::Instance().Spawn("bullet"));
    // The unknown name comes first, to show that the call passes without disturbing the removal
    // that follows.
    PoolMgr::Instance().RemovePool("unknown");
    PoolMgr::Instance().RemovePool("bullet");
    EXPECT_EQ(PoolMgr::Instance().GetPool("bullet"), nullptr);
    Step();
    EXPECT_FALSE(out);
}

TEST_F(PoolMgrTest, CopiesMadeInAdvanceWaitHiddenAtTheParkingPlace) {
    // Built directly, outside the manager, so the test has to call DestroyPool itself at the end.
    PoolItem pool(template_, "pre", 3);
    ASSERT_EQ(pool.Free().size(), 3u);
    for (const auto& ref : pool.Free()) {
        ASSERT_TRUE(ref);
        EXPECT_FALSE(ref->ActiveSelf());
        EXPECT_FLOAT_EQ(ref->GetTransform().Position().y, 10000);
    }
    // Just the three requested copies were cloned: the "bullet" pool registered by the fixture
    // makes none until its first spawn.
    EXPECT_EQ(clones, 3);
    pool.DestroyPool();
}

}  // namespace
