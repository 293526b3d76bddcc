/*
 * Checks when a handle answers its object and when it reads as none. Destruction has two stages:
 * Destroy marks the object and the next step removes it, after which its slot can be given to a
 * new object. Handles must also survive conversion between classes and the shutdown of the engine.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "tests/support/engine_fixture.h"

namespace {

struct Part : eng::Component {};
struct Other : eng::Component {};
struct SubPart : Part {};
// A component whose Component base is not its first: its address differs from the item's.
struct Face {
    virtual ~Face() = default;
    int mark = 7;
};
// Face comes first, so the Component part starts behind it and a pointer to one is not a pointer
// to the other.
struct Mixed : Face, eng::Component {};

using Handles = EngineTest;

TEST_F(Handles, AHandleToADestroyedObjectStaysNoneAfterItsSlotIsReused) {
    auto& first = world().CreateObject("first");
    eng::Ref<eng::GameObject> old(first);
    eng::Ref<eng::Transform> oldTransform(first.GetTransform());
    eng::Ref<Part> oldPart(first.AddComponent<Part>());
    eng::Destroy(first);
    // The step carries out the destruction and frees the slot, so it must come before the second
    // object is created.
    Step();
    auto& second = world().CreateObject("second");
    auto& part = second.AddComponent<Part>();
    // Without this the checks below would prove little: the slot number is equal, yet the old
    // handle must not answer the new object.
    EXPECT_EQ(old.Slot(), eng::Ref<eng::GameObject>(second).Slot()) << "the slot was reused";
    EXPECT_FALSE(old);
    EXPECT_FALSE(oldTransform);
    EXPECT_FALSE(oldPart);
    EXPECT_EQ(eng::Ref<Part>(part).Get(), &part);
    EXPECT_FALSE(old == eng::Ref<eng::GameObject>(second));
    EXPECT_TRUE(old == nullptr);
}

TEST_F(Handles, HandlesConvertAlongTheClassTree) {
    auto& o = world().CreateObject("o");
    auto& part = o.AddComponent<Part>();
    eng::Ref<eng::Component> base = eng::Ref<Part>(part);
    EXPECT_EQ(base.Get(), &part);
    EXPECT_EQ(base.As<Part>().Get(), &part);
    EXPECT_FALSE(base.As<Other>()) << "a handle of the wrong class reads as none";
    eng::Ref<eng::GameObject> none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none, eng::Ref<eng::GameObject>(nullptr));
}

// Handles of the exact class, of a base, and to a class whose item base sits at an offset all
// answer the component itself.
TEST_F(Handles, EveryHandleAnswersItsOwnComponentWhateverTheClassLayout) {
    auto& o = world().CreateObject("o");
    auto& sub = o.AddComponent<SubPart>();
    auto& mixed = o.AddComponent<Mixed>();
    EXPECT_EQ(eng::Ref<SubPart>(sub).Get(), &sub);
    EXPECT_EQ(eng::Ref<Part>(sub).Get(), &sub);
    EXPECT_EQ(eng::Ref<eng::Component>(eng::Ref<SubPart>(sub)).Get(), &sub);
    EXPECT_FALSE(eng::Ref<eng::Component>(mixed).As<Part>());
    Mixed* got = eng::Ref<Mixed>(mixed).Get();
    ASSERT_EQ(got, &mixed);
    // Reads through the pointer, which gives 7 only if the offset between Component and Mixed was
    // undone.
    EXPECT_EQ(got->mark, 7);
    EXPECT_EQ(eng::Ref<eng::Component>(mixed).As<Mixed>().Get(), &mixed);
}

TEST_F(Handles, HandlesReadAsNoneOnceTheEngineIsGone) {
    eng::Ref<eng::GameObject> ref(world().CreateObject("o"));
    EXPECT_TRUE(ref);
    engine().Shutdown();
    EXPECT_FALSE(ref);
}

TEST_F(Handles, ADestroyedComponentLeavesItsObjectInPlace) {
    auto& o = world().CreateObject("o");
    auto& a = o.AddComponent<Part>();
    auto& b = o.AddComponent<Other>();
    eng::Ref<Part> aRef(a);
    eng::Destroy(a);
    // Reading a is still valid here, since a marked component stays in place and is counted until
    // the step.
    EXPECT_TRUE(a.IsPendingDestroy());
    EXPECT_EQ(o.ComponentCount(), 2);
    Step();
    EXPECT_FALSE(aRef);
    EXPECT_EQ(o.ComponentCount(), 1);
    // The remaining component moves down from index 1 to 0.
    EXPECT_EQ(o.ComponentAt(0), &b);
}

}  // namespace
