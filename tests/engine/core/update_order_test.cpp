/*
 * Checks the order in which component hooks run within a frame. Every component writes its label
 * and the hook's name into one shared journal, and Only picks out a single pass. Fixed, frame and
 * late passes sort by UpdateOrder and then by creation, while the GUI pass goes by creation alone.
 * Changes to the set of components, during a pass or between frames, must keep that order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "tests/support/engine_fixture.h"

namespace {

using Journal = std::vector<std::string>;

// Notes "<label> <hook>" for the three ordered passes and the GUI pass.
class Noter : public eng::Component {
public:
    // The journal is held by reference and must outlive the component.
    Noter(Journal& j, std::string label) : j_(j), label_(std::move(label)) {}
    void OnFixedStep() override { j_.push_back(label_ + " fixed"); }
    void OnFrame() override { j_.push_back(label_ + " frame"); }
    void OnLateFrame() override { j_.push_back(label_ + " late"); }
    void OnGui() override { j_.push_back(label_ + " gui"); }

protected:
    Journal& j_;
    std::string label_;
};

// The order is a template argument, so each value makes a class of its own.
template <int Order>
class OrderedNoter : public Noter {
public:
    using Noter::Noter;
    int UpdateOrder() const override { return Order; }
};

// Creates a component from its frame hook, as a hook may.
class Spawner : public Noter {
public:
    using Noter::Noter;
    void OnFrame() override {
        Noter::OnFrame();
        // Spawns once only; otherwise every frame would add another component.
        if (!spawned_) {
            spawned_ = true;
            GetWorld().CreateObject("late").AddComponent<OrderedNoter<-50>>(j_, "spawned");
        }
    }

private:
    bool spawned_ = false;
};

class UpdateOrder : public EngineTest {
public:
    // Ends the engine while j still exists, since hooks write into it.
    ~UpdateOrder() override { engine().Shutdown(); }
    Journal j;
    template <typename T>
    void Add(const char* label) {
        world().CreateObject(label).AddComponent<T>(j, label);
    }
    // Keeps the lines that end in the hook's name and cuts that off: "a0 frame" gives "a0" for
    // "frame".
    Journal Only(const std::string& hook) const {
        Journal out;
        for (const auto& line : j)
            if (line.size() > hook.size() && line.ends_with(" " + hook))
                out.push_back(line.substr(0, line.size() - hook.size() - 1));
        return out;
    }
};

TEST_F(UpdateOrder, FixedFrameAndLateHooksRunByAscendingOrderThenCreation) {
    engine().SetFixedFrameDelta(0.02);  // one fixed step a frame
    Add<Noter>("a0");
    Add<OrderedNoter<100>>("b100");
    Add<OrderedNoter<-100>>("c-100");
    Add<Noter>("d0");
    Add<OrderedNoter<-100>>("e-100");
    // Lets the new components settle for two frames. The journal is then cleared so that exactly
    // one frame is compared.
    Step(2);
    // Components of equal order keep their creation order: c-100 before e-100, and a0 before d0.
    const Journal byOrder{"c-100", "e-100", "a0", "d0", "b100"};
    j.clear();
    Step();
    EXPECT_EQ(Only("fixed"), byOrder);
    EXPECT_EQ(Only("frame"), byOrder);
    EXPECT_EQ(Only("late"), byOrder);
    // The GUI pass is not ordered: creation order.
    EXPECT_EQ(Only("gui"), (Journal{"a0", "b100", "c-100", "d0", "e-100"}));
}

TEST_F(UpdateOrder, ClassesWithoutAnOrderKeepCreationOrder) {
    for (const char* label : {"x", "y", "z"})
        Add<Noter>(label);
    Step(2);
    EXPECT_EQ(Only("frame"), (Journal{"x", "y", "z", "x", "y", "z"}));
}

TEST_F(UpdateOrder, AComponentMadeDuringAPassJoinsTheNextPassInItsPlace) {
    Add<Noter>("first");
    Add<Spawner>("spawner");
    Add<Noter>("last");
    Step();
    // Made during the frame pass: it waits for its first frame, then runs ahead of order 0.
    EXPECT_EQ(Only("frame"), (Journal{"first", "spawner", "last"}));
    j.clear();
    Step();
    EXPECT_EQ(Only("frame"), (Journal{"spawned", "first", "spawner", "last"}));
}

TEST_F(UpdateOrder, DestroyedComponentsLeaveTheOrderIntact) {
    Add<OrderedNoter<5>>("five");
    Add<Noter>("zero");
    Add<OrderedNoter<-5>>("minus");
    Step();
    // Add gives the object the same name as the label, so it can be found by it.
    eng::Destroy(*world().Find("zero"));
    Step();
    // Added after the removal, it must still be sorted in between minus and five.
    Add<OrderedNoter<1>>("one");
    j.clear();
    Step(2);
    EXPECT_EQ(Only("frame"), (Journal{"minus", "one", "five", "minus", "one", "five"}));
}

}  // namespace
