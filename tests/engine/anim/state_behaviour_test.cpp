#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/anim/state_behaviour.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "tests/support/engine_fixture.h"

namespace {

struct Entry {
    int behaviour;
    int nameHash;
    int layer;
};

class Recorder : public eng::StateBehaviour {
public:
    Recorder(int id, std::vector<Entry>& log) : id_(id), log_(&log) {}
    void OnStateEnter(eng::Animator&, const eng::AnimatorStateInfo& info, int layer) override {
        log_->push_back({id_, info.nameHash, layer});
    }

private:
    int id_;
    std::vector<Entry>* log_;
};

// Drops every state of its animator while being told of an entry.
class Clearer : public eng::StateBehaviour {
public:
    void OnStateEnter(eng::Animator& animator, const eng::AnimatorStateInfo&, int) override {
        animator.states.clear();
    }
};

using AnimatorStateTest = EngineTest;

TEST_F(AnimatorStateTest, EnteringAStateTellsItsBehavioursInOrder) {
    std::vector<Entry> log;
    auto& animator = world().CreateObject("fighter").AddComponent<eng::Animator>();
    eng::Animator::State idle{{11, 1.f}, {std::make_shared<Recorder>(1, log)}};
    eng::Animator::State run{
        {22, 0.5f}, {std::make_shared<Recorder>(2, log), std::make_shared<Recorder>(3, log)}};
    animator.states = {idle, run};
    EXPECT_TRUE(animator.EnterState(1, 2));
    EXPECT_TRUE(animator.EnterState(0));
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].behaviour, 2);
    EXPECT_EQ(log[0].nameHash, 22);
    EXPECT_EQ(log[0].layer, 2);
    EXPECT_EQ(log[1].behaviour, 3);
    EXPECT_EQ(log[2].behaviour, 1);
    EXPECT_EQ(log[2].layer, 0);
    EXPECT_FALSE(animator.EnterState(2));
    EXPECT_FALSE(animator.EnterState(-1));
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(AnimatorStateTest, BehaviourChangingTheStatesDuringEntryIsSafe) {
    std::vector<Entry> log;
    auto& animator = world().CreateObject("fighter").AddComponent<eng::Animator>();
    animator.states = {
        {{5, 1.f}, {std::make_shared<Clearer>(), std::make_shared<Recorder>(9, log), nullptr}}};
    EXPECT_TRUE(animator.EnterState(0));
    EXPECT_TRUE(animator.states.empty());
    ASSERT_EQ(log.size(), 1u);  // the rest of the entry still ran
    EXPECT_EQ(log[0].behaviour, 9);
}

}  // namespace
