/*
 * Checks how a component singleton registers itself, outlasts scene loads, gets rid of a duplicate
 * and is replaced after its object is destroyed. ProbeSingleton counts its wakes in a static, and
 * the fixture places copies of it on named objects or counts live roots by name. Destruction is
 * deferred: an object is first marked and goes away with the next Step, so several tests look at
 * the state both before and after that call.
 */
#include "Hotfix/GameLogic/Base/SingletonComponent.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/world.h"
#include "tests/support/engine_fixture.h"

namespace Marrowfen::Quillory {

// A manager of the game's own namespace, as the real ones are.
class ProbeSingleton : public SingletonComponent<ProbeSingleton> {
public:
    static inline int wakes = 0;
    bool wokeAfterBase = false;
    void OnWake() override {
        // The base call registers this copy or marks it for destruction, so leaving it out would
        // skip both.
        SingletonComponent<ProbeSingleton>::OnWake();
        ++wakes;
        // An override goes on after the base, even on a copy the base destroyed.
        wokeAfterBase = true;
    }
};

}  // namespace Marrowfen::Quillory

namespace {

using Marrowfen::Quillory::ProbeSingleton;

class SceneSingleton : public EngineTest {
protected:
    // Looks at root objects only and leaves out those already marked for destruction, which still
    // exist until the frame ends.
    int CountNamed(const std::string& name) {
        int n = 0;
        for (eng::Scene* scene : world().LoadedScenes())
            for (eng::GameObject* root : scene->Roots())
                if (root->Name() == name && !root->IsPendingDestroy())
                    ++n;
        return n;
    }
    ProbeSingleton& Place(const char* name) {
        return world().CreateObject(name).AddComponent<ProbeSingleton>();
    }
};

TEST_F(SceneSingleton, FirstAccessCreatesOneObjectNamedAfterTheClassThatSurvivesSceneLoads) {
    ProbeSingleton& made = ProbeSingleton::Instance();
    EXPECT_EQ(&ProbeSingleton::Instance(), &made);
    EXPECT_EQ(CountNamed("Marrowfen.Quillory.ProbeSingleton"), 1);
    EXPECT_EQ(ProbeSingleton::wakes, 1);

    world().ReplaceScenes("Next");
    Step();
    EXPECT_EQ(CountNamed("Marrowfen.Quillory.ProbeSingleton"), 1);
    EXPECT_EQ(&ProbeSingleton::Instance(), &made);
    EXPECT_TRUE(ProbeSingleton::isInstanceAlive());
}

TEST_F(SceneSingleton, ASecondPlacedCopyIsGoneAtTheFrameEndAndInstanceIsUnchanged) {
    ProbeSingleton& first = ProbeSingleton::Instance();
    ProbeSingleton& copy = Place("Copy");
    // This reference turns false once the object is gone, whereas the plain reference `copy` must
    // not be used after that.
    eng::Ref<eng::GameObject> copyObject(copy.GetObject());
    EXPECT_TRUE(copy.wokeAfterBase);
    EXPECT_TRUE(copyObject->IsPendingDestroy());
    EXPECT_EQ(&ProbeSingleton::Instance(), &first);
    Step();
    EXPECT_FALSE(copyObject);
    EXPECT_EQ(&ProbeSingleton::Instance(), &first);
}

TEST_F(SceneSingleton, InstanceBeforeAPlacedComponentWakesReturnsItAndItsWakeKeepsIt) {
    ProbeSingleton* placed = nullptr;
    {
        // The batch holds wakes back until its scope closes, so inside it Instance has to find a
        // component that has not registered itself yet.
        eng::BuildBatch batch(world());
        placed = &Place("Placed");
        EXPECT_EQ(ProbeSingleton::wakes, 0);
        EXPECT_EQ(&ProbeSingleton::Instance(), placed);
    }
    EXPECT_EQ(ProbeSingleton::wakes, 1);
    EXPECT_FALSE(placed->GetObject().IsPendingDestroy());
    EXPECT_EQ(&ProbeSingleton::Instance(), placed);
    EXPECT_EQ(placed->GetObject().GetScene(), &world().SurvivorsScene());
}

TEST_F(SceneSingleton, AfterTheRegisteredObjectIsDestroyedTheNextAccessCreatesANewOne) {
    eng::Ref<ProbeSingleton> first(ProbeSingleton::Instance());
    eng::Destroy(first->GetObject());
    Step();
    EXPECT_FALSE(first);
    EXPECT_FALSE(ProbeSingleton::isInstanceAlive());
    ProbeSingleton& second = ProbeSingleton::Instance();
    EXPECT_TRUE(ProbeSingleton::isInstanceAlive());
    EXPECT_EQ(CountNamed("Marrowfen.Quillory.ProbeSingleton"), 1);
    EXPECT_FALSE(second.GetObject().IsPendingDestroy());
}

TEST_F(SceneSingleton, ACopyWakingInTheFrameTheRegisteredOneIsDestroyedTakesOver) {
    ProbeSingleton& first = ProbeSingleton::Instance();
    // No Step follows, so the first object still exists when the next one wakes and must not make
    // it count as a duplicate.
    eng::Destroy(first.GetObject());
    ProbeSingleton& next = Place("NextScenes");
    EXPECT_FALSE(next.GetObject().IsPendingDestroy());
    Step();
    EXPECT_EQ(&ProbeSingleton::Instance(), &next);
    EXPECT_TRUE(ProbeSingleton::isInstanceAlive());
}

}  // namespace
