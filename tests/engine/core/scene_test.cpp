/*
 * Covers the life of objects in scenes: where new roots go, what a replacement or a quit destroys,
 * and what finds can see. Components write their teardown hooks into a journal, which shows both
 * who was destroyed and in which order. Destruction is deferred, so tests call Step between
 * marking something and expecting it gone. The tree version is checked as the signal that a search
 * result may have changed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "tests/support/engine_fixture.h"

namespace {

using Journal = std::vector<std::string>;

// Writes its label with ".Destroyed" or ".Quit" into a journal it holds by reference, so the
// journal must outlive the component.
class Noter : public eng::Component {
public:
    Noter(Journal& j, std::string label) : journal_(j), label_(std::move(label)) {}
    void OnDestroyed() override { journal_.push_back(label_ + ".Destroyed"); }
    void OnQuit() override { journal_.push_back(label_ + ".Quit"); }

private:
    Journal& journal_;
    std::string label_;
};

// Asks for the quit from inside a frame, when the frame count equals the given number. With -1 it
// serves as a component whose frame hook changes nothing.
class QuitAtFrame : public eng::Component {
public:
    explicit QuitAtFrame(int frame) : frame_(frame) {}
    void OnFrame() override {
        if (eng::Engine::Current()->Clock().FrameCount() == frame_)
            eng::Engine::Current()->RequestQuit();
    }

private:
    int frame_;
};

class Scenes : public EngineTest {
public:
    // Shuts the engine down while the journal still exists. Members die before the base fixture is
    // destroyed, so a hook that ran during the base's teardown would write into a dead vector.
    ~Scenes() override { engine().Shutdown(); }
    Journal journal;
};

TEST_F(Scenes, NewRootsGoToTheActiveScene) {
    auto& first = world().CreateObject("a");
    EXPECT_EQ(first.GetScene(), &world().ActiveScene());
    auto& other = world().CreateScene("other");
    ASSERT_TRUE(world().SetActiveScene(other));
    auto& second = world().CreateObject("b");
    auto& child = world().CreateObject("c", &second.GetTransform());
    EXPECT_EQ(second.GetScene(), &other);
    EXPECT_EQ(child.GetScene(), &other);
    // Only b is a root of the scene, because c hangs below it.
    EXPECT_EQ(other.RootCount(), 1);
}

TEST_F(Scenes, ReplacementDestroysEverythingButSurvivors) {
    auto& keep = world().CreateObject("keep");
    keep.AddComponent<Noter>(journal, "keep");
    auto& keepChild = world().CreateObject("keepChild", &keep.GetTransform());
    auto& gone = world().CreateObject("gone");
    gone.AddComponent<Noter>(journal, "gone");
    // Marking a child moves its whole root.
    eng::MarkSurvivor(keepChild);
    EXPECT_EQ(keep.GetScene(), &world().SurvivorsScene());

    eng::Ref<eng::GameObject> goneRef(gone);
    auto& next = world().ReplaceScenes("level");
    EXPECT_EQ(&world().ActiveScene(), &next);
    // The replacement only marks the old objects, so gone can still be read until the step, though
    // finds already skip it.
    EXPECT_TRUE(gone.IsPendingDestroy());
    EXPECT_EQ(world().Find("gone"), nullptr) << "an unloaded scene's objects are not found";
    EXPECT_EQ(world().Find("keep"), &keep) << "finds over loaded scenes include survivors";
    Step();
    EXPECT_EQ(journal, (Journal{"gone.Destroyed"}));
    EXPECT_FALSE(goneRef);
    // The two scenes are the new level and the survivors' scene, and the two objects are keep and
    // its child.
    EXPECT_EQ(world().LoadedScenes().size(), 2u);
    EXPECT_EQ(world().ObjectCount(), 2u);
}

TEST_F(Scenes, QuitRunsQuitHooksThenDestroysSurvivors) {
    auto& keep = world().CreateObject("keep");
    keep.AddComponent<Noter>(journal, "keep");
    eng::MarkSurvivor(keep);
    world().CreateObject("plain").AddComponent<Noter>(journal, "plain");
    world().CreateObject("quitter").AddComponent<QuitAtFrame>(3);
    EXPECT_EQ(engine().Run(), 0);
    // Every quit hook runs before the first destruction, so a hook can still reach the other
    // objects. The survivor goes last. The quitter has no Noter and leaves no line.
    EXPECT_EQ(journal, (Journal{"keep.Quit", "plain.Quit", "plain.Destroyed", "keep.Destroyed"}));
    EXPECT_EQ(world().ObjectCount(), 0u);
    EXPECT_EQ(clock().FrameCount(), 3) << "the loop ends after the frame that asked";
}

TEST_F(Scenes, FindsWalkObjectsPathsAndComponents) {
    auto& root = world().CreateObject("root");
    auto& a = world().CreateObject("a", &root.GetTransform());
    auto& b = world().CreateObject("b", &a.GetTransform());
    auto& hidden = world().CreateObject("hidden", &root.GetTransform());
    hidden.SetActive(false);
    hidden.AddComponent<Noter>(journal, "h");
    b.AddComponent<Noter>(journal, "b");

    EXPECT_EQ(world().Find("b"), &b);
    // A name with slashes is walked as a path from a root, while a plain name matches at any
    // depth.
    EXPECT_EQ(world().Find("root/a/b"), &b);
    EXPECT_EQ(world().Find("hidden"), nullptr) << "name finds see active objects only";
    EXPECT_EQ(root.GetTransform().Find("hidden"), &hidden.GetTransform())
        << "path finds include inactive children";
    EXPECT_EQ(root.GetTransform().Find("a/missing"), nullptr);
    // Inactive children keep their index: a is 0, hidden is 1, and 2 is past the end.
    EXPECT_EQ(root.GetTransform().GetChild(1), &hidden.GetTransform());
    EXPECT_EQ(root.GetTransform().GetChild(2), nullptr);

    EXPECT_EQ(root.GetComponentsInChildren<Noter>().size(), 1u);
    EXPECT_EQ(root.GetComponentsInChildren<Noter>(true).size(), 2u);
    EXPECT_EQ(world().FindComponents<Noter>().size(), 1u);
    EXPECT_EQ(world().FindComponents<Noter>(true).size(), 2u);
    // Neither root nor a has had a component added, so the first one found is the Noter on b. A
    // transform does not count as a component here.
    EXPECT_EQ(root.GetComponentInChildren<eng::Component>(), b.ComponentAt(0))
        << "a base class finds derived components";
}

struct Base : eng::Component {};
struct Derived : Base {};

TEST_F(Scenes, ComponentFindsByRegistryTypeCountDerivedClasses) {
    auto& types = engine().Types();
    // This reference is used after another type is registered, so the info must not move when the
    // registry grows.
    const eng::TypeInfo& base = types.Register<Base>("Test.Base");
    types.Register<Derived>("Test.Derived").Base<Base>();
    auto& o = world().CreateObject("o");
    auto& d = o.AddComponent<Derived>();
    EXPECT_EQ(o.GetComponent(base), &d);
    EXPECT_EQ(world().FindComponents(base).size(), 1u);
    EXPECT_EQ(o.GetComponent<Base>(), &d);
    // The registry's factory adds a component by name.
    const eng::TypeInfo* info = types.Find("Derived");
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->addTo);
    info->addTo(o);
    // One was added by class and one by the factory, which shows that an object may carry the same
    // class twice.
    EXPECT_EQ(o.GetComponents<Derived>().size(), 2u);
}

// Watchers skip their searches while the tree version stands still: every change that can alter
// a find moves it, and a frame of plain updates does not.
TEST_F(Scenes, TreeVersionMovesWithEveryChangeAFindCanSee) {
    auto& root = world().CreateObject("root");
    auto& a = world().CreateObject("a", &root.GetTransform());
    auto& b = world().CreateObject("b", &root.GetTransform());
    // Kept as a pointer for the case that marks it. It is valid only until the step in the case
    // after that.
    Noter* noter = &b.AddComponent<Noter>(journal, "b");
    Step();
    struct Case {
        const char* change;
        std::function<void()> apply;
    };
    // The cases run in this order and build on each other. The first puts c under a, which gives b
    // a sibling to move ahead of later. Each marking comes right before the step that completes
    // it, so marking and removal are seen to move the version separately. A new case must leave
    // root, a and b usable for those that follow.
    const std::vector<Case> cases = {
        {"object created", [&] { world().CreateObject("c", &a.GetTransform()); }},
        {"component added", [&] { a.AddComponent<Noter>(journal, "a"); }},
        {"deactivated", [&] { a.SetActive(false); }},
        {"activated", [&] { a.SetActive(true); }},
        {"re-parented", [&] { b.GetTransform().SetParent(&a.GetTransform()); }},
        {"sibling order", [&] { b.GetTransform().SetSiblingIndex(0); }},
        {"component marked", [&] { eng::Destroy(*noter); }},
        {"component destroyed", [&] { Step(); }},
        {"object marked", [&] { eng::Destroy(b); }},
        {"object destroyed", [&] { Step(); }},
        {"moved to the survivors", [&] { eng::MarkSurvivor(root); }},
        {"scene created", [&] { world().CreateScene("extra"); }},
        {"scenes replaced", [&] { world().ReplaceScenes("next"); }},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = world().TreeVersion();
        c.apply();
        // Only a difference is required, so one change may move the version by more than one.
        EXPECT_NE(world().TreeVersion(), before) << c.change;
    }
    // Lets the destruction left over from the replaced scenes finish, so that it cannot move the
    // version during the second half.
    Step();
    const std::uint64_t settled = world().TreeVersion();
    auto& still = world().CreateObject("still");
    still.AddComponent<QuitAtFrame>(-1);
    // The object is already active, so this call must not count as a change.
    still.SetActive(true);
    const std::uint64_t built = world().TreeVersion();
    still.GetTransform().SetPosition({1.f, 2.f, 3.f});
    Step(3);
    EXPECT_NE(built, settled);
    EXPECT_EQ(world().TreeVersion(), built) << "moves, no-op activations and frames leave it";
}

TEST_F(Scenes, ALayerOutsideTheRangeIsRefused) {
    auto& o = world().CreateObject("o");
    // Valid layers run from 0 to 31. The refused calls below must leave this value as it is.
    o.SetLayer(31);
    EXPECT_THROW(o.SetLayer(32), eng::ArgumentError);
    EXPECT_THROW(o.SetLayer(-1), eng::ArgumentError);
    EXPECT_EQ(o.Layer(), 31);
}

}  // namespace
