#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Combat/Model/BaseCombatModel.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;
using W = EModelStateChangeType;

// A model of any kind that wishes what the test queued, frame by frame, and notes what it heard.
class Probe : public BaseCombatModel {
public:
    Probe(std::weak_ptr<CharacterSystem> system, EModelType type, EBlendType blend, int priority)
        : BaseCombatModel(std::move(system)) {
        mType = type;
        mBlend = blend;
        mPriority = priority;
    }
    std::deque<W> updateWishes;
    std::deque<W> lateWishes;
    std::vector<std::vector<EModelType>> heard;
    void ForceState(EModelState state) { mState = state; }

protected:
    EModelStateChangeType InternalUpdate(float) override {
        if (updateWishes.empty())
            return W::None;
        const W w = updateWishes.front();
        updateWishes.pop_front();
        return w;
    }
    bool InternalOnOtherModelStateChanged(const ChangedList& changed, W& wish) override {
        std::vector<EModelType> types;
        for (const auto* m : changed)
            types.push_back(m->MType());
        heard.push_back(types);
        wish = W::None;
        if (lateWishes.empty())
            return false;
        wish = lateWishes.front();
        lateWishes.pop_front();
        return wish != W::None;
    }
};

struct Kind {
    EModelType type;
    EBlendType blend;
    int priority;
    const char* name;
};
const Kind kBorn{EModelType::Born, EBlendType::Disabled, 1, "birth"};
const Kind kDead{EModelType::Dead, EBlendType::Disabled, 2, "death"};
const Kind kSkill{EModelType::Skill, EBlendType::Blend, 5, "skill"};
const Kind kDive{EModelType::Dive, EBlendType::Blend, 6, "dive"};
const Kind kShot{EModelType::Shot, EBlendType::Blend, 7, "shot"};
const Kind kMove{EModelType::Move, EBlendType::Container, 8, "move"};
const Kind kIdle{EModelType::Idle, EBlendType::Container, 9, "idle"};
const std::vector<Kind> kKinds{kBorn, kDead, kSkill, kDive, kShot, kMove, kIdle};

class ModelScheduler : public CombatTest {
protected:
    ModelScheduler() {
        InstallTables();
        Controller(GamePlayStateType::Combat);
        Seat(1, 1001, CombatCamp::Camp1, true);
    }
    // The fighter with every model replaced by a probe of the same kind; none started.
    std::shared_ptr<CharacterSystem> Probed() {
        auto& f = Build(1);
        for (const Kind& k : kKinds) {
            auto probe = std::make_unique<Probe>(f.system, k.type, k.blend, k.priority);
            probes[k.type] = probe.get();
            f.system->ReplaceModel(k.type, std::move(probe));
        }
        return f.system;
    }
    std::map<EModelType, Probe*> probes;
};

TEST_F(ModelScheduler, AFighterMakesItsSevenModelsInWalkOrderWithTheirKindsAndPriorities) {
    auto& f = Build(1);
    std::vector<EModelType> order;
    for (const auto& [type, model] : f.system->Models()) {
        order.push_back(type);
        EXPECT_EQ(model->MType(), type);
        for (const Kind& k : kKinds)
            if (k.type == type) {
                EXPECT_EQ(model->MBlend(), k.blend) << k.name;
                EXPECT_EQ(model->MPriority(), k.priority) << k.name;
            }
        EXPECT_EQ(model->MaxModelLifeTime, type == EModelType::Dead ? 5.f : 999999.f);
    }
    EXPECT_EQ(order, (std::vector<EModelType>{EModelType::Born, EModelType::Dead, EModelType::Dive,
                                              EModelType::Idle, EModelType::Move, EModelType::Shot,
                                              EModelType::Skill}));
}

TEST_F(ModelScheduler, ARunningModelAdmitsExactlyTheCandidatesOfTheAdmissionTable) {
    // Candidates in the order birth, death, skill, dive, shot, move, idle.
    const std::vector<std::pair<Kind, std::string>> table = {
        {kBorn, "-------"}, {kDead, "X------"}, {kSkill, "XX---XX"}, {kDive, "XXX--XX"},
        {kShot, "XXXX-XX"}, {kMove, "XXXXXXX"}, {kIdle, "XXXXXXX"},
    };
    std::weak_ptr<CharacterSystem> none;
    for (const auto& [running, admits] : table) {
        Probe voter(none, running.type, running.blend, running.priority);
        voter.ForceState(EModelState::Running);
        for (std::size_t c = 0; c < kKinds.size(); ++c) {
            Probe candidate(none, kKinds[c].type, kKinds[c].blend, kKinds[c].priority);
            EXPECT_EQ(voter.CanModelStart(candidate), admits[c] == 'X')
                << running.name << " running, " << kKinds[c].name << " starting";
        }
        // A model that does not run admits everything.
        for (EModelState state : {EModelState::None, EModelState::Prepare, EModelState::Disable}) {
            voter.ForceState(state);
            for (const Kind& k : kKinds) {
                Probe candidate(none, k.type, k.blend, k.priority);
                EXPECT_TRUE(voter.CanModelStart(candidate)) << running.name;
            }
        }
    }
}

TEST_F(ModelScheduler, CompareToOrdersByPriorityAndNeverAnswersEqual) {
    std::weak_ptr<CharacterSystem> none;
    Probe a(none, EModelType::Shot, EBlendType::Blend, 7);
    Probe b(none, EModelType::Move, EBlendType::Container, 8);
    Probe twin(none, EModelType::Move, EBlendType::Container, 8);
    EXPECT_EQ(a.CompareTo(b), -1);
    EXPECT_EQ(b.CompareTo(a), 1);
    EXPECT_EQ(b.CompareTo(twin), 1);
}

TEST_F(ModelScheduler, AWishOfOneFrameAppliesInTheNextAndAFinishLeavesTheModelRunningThatFrame) {
    auto system = Probed();
    probes[EModelType::Move]->updateWishes = {W::Start, W::None, W::Finish};
    Frame();
    EXPECT_FALSE(system->IsModelRunning(EModelType::Move));
    Frame();
    EXPECT_TRUE(system->IsModelRunning(EModelType::Move));
    Frame();  // wishes to finish in its update
    EXPECT_TRUE(system->IsModelRunning(EModelType::Move));
    Frame();
    EXPECT_FALSE(system->IsModelRunning(EModelType::Move));
    EXPECT_EQ(probes[EModelType::Move]->MState(), EModelState::Disable);
}

TEST_F(ModelScheduler, TheNotificationsWishReplacesTheUpdatesWishOfTheSameFrame) {
    auto system = Probed();
    probes[EModelType::Shot]->updateWishes = {W::Start};
    // The same frame's late notification asks for Prepare instead.
    probes[EModelType::Shot]->lateWishes = {W::Prepare};
    Frame(2);
    EXPECT_EQ(probes[EModelType::Shot]->MState(), EModelState::Prepare);
}

TEST_F(ModelScheduler, ARefusedStartIsDroppedAndNotRetried) {
    auto system = Probed();
    probes[EModelType::Dead]->updateWishes = {W::Start};
    Frame(2);
    ASSERT_TRUE(system->IsModelRunning(EModelType::Dead));
    probes[EModelType::Shot]->updateWishes = {W::Start};
    Frame(2);
    EXPECT_EQ(probes[EModelType::Shot]->MState(), EModelState::None);
    // Only the birth may start while the death runs.
    probes[EModelType::Born]->updateWishes = {W::Start};
    Frame(2);
    EXPECT_TRUE(system->IsModelRunning(EModelType::Born));
    EXPECT_EQ(probes[EModelType::Shot]->MState(), EModelState::None);
}

TEST_F(ModelScheduler, WhileTheBirthRunsNothingStartsButPrepareGoesThroughUnreported) {
    auto system = Probed();
    probes[EModelType::Born]->updateWishes = {W::Start};
    Frame(2);
    ASSERT_TRUE(system->IsModelRunning(EModelType::Born));
    probes[EModelType::Dead]->updateWishes = {W::Start};
    probes[EModelType::Idle]->updateWishes = {W::Start};
    probes[EModelType::Skill]->updateWishes = {W::Prepare};
    probes[EModelType::Move]->heard.clear();
    Frame(2);
    EXPECT_EQ(probes[EModelType::Dead]->MState(), EModelState::None);
    EXPECT_EQ(probes[EModelType::Idle]->MState(), EModelState::None);
    EXPECT_EQ(probes[EModelType::Skill]->MState(), EModelState::Prepare);
    for (const auto& changed : probes[EModelType::Move]->heard)
        EXPECT_TRUE(changed.empty());
}

TEST_F(ModelScheduler, ChangesAreReportedInPriorityOrderToEveryModelInTheSameFrame) {
    auto system = Probed();
    probes[EModelType::Idle]->updateWishes = {W::Start};
    probes[EModelType::Shot]->updateWishes = {W::Start};
    probes[EModelType::Move]->updateWishes = {W::Start};
    Frame(2);
    for (const Kind& k : kKinds) {
        const auto& heard = probes[k.type]->heard;
        ASSERT_EQ(heard.size(), 2u) << k.name;
        EXPECT_TRUE(heard[0].empty());
        EXPECT_EQ(heard[1],
                  (std::vector<EModelType>{EModelType::Shot, EModelType::Move, EModelType::Idle}))
            << k.name;
    }
}

TEST_F(ModelScheduler, TheFirstBirthIsNotReportedAndItsEndIs) {
    auto& f = Build(1);
    auto probe = std::make_unique<Probe>(f.system, EModelType::Shot, EBlendType::Blend, 7);
    Probe* shot = probe.get();
    f.system->ReplaceModel(EModelType::Shot, std::move(probe));
    ASSERT_TRUE(f.system->IsModelRunning(EModelType::Born));
    Frame();  // the birth wishes to finish
    Frame();  // it ends
    ASSERT_EQ(shot->heard.size(), 2u);
    EXPECT_TRUE(shot->heard[0].empty());
    EXPECT_EQ(shot->heard[1], std::vector<EModelType>{EModelType::Born});
    Frame();
    EXPECT_TRUE(f.system->IsModelRunning(EModelType::Idle));
}

TEST_F(ModelScheduler, TheCommonEndRuleFinishesARunningModelWhenABirthOrDeathRuns) {
    std::weak_ptr<CharacterSystem> none;
    Probe born(none, EModelType::Born, EBlendType::Disabled, 1);
    Probe dead(none, EModelType::Dead, EBlendType::Disabled, 2);
    Probe move(none, EModelType::Move, EBlendType::Container, 8);
    // The base rule, through a plain model.
    class Plain : public BaseCombatModel {
    public:
        explicit Plain(EModelState state) : BaseCombatModel({}) {
            mType = EModelType::Dive;
            mState = state;
        }
    };
    struct Case {
        std::vector<EModelState> states;  // born, dead
        EModelState self;
        bool fires;
    };
    const std::vector<Case> cases = {
        {{EModelState::Running, EModelState::None}, EModelState::Running, true},
        {{EModelState::None, EModelState::Running}, EModelState::Running, true},
        {{EModelState::Disable, EModelState::Disable}, EModelState::Running, false},
        {{EModelState::Running, EModelState::Running}, EModelState::Disable, false},
    };
    for (const Case& c : cases) {
        born.ForceState(c.states[0]);
        dead.ForceState(c.states[1]);
        Plain self(c.self);
        W wish = W::Start;
        EXPECT_EQ(self.OnOtherModelStateChanged({&move, &born, &dead}, wish), c.fires);
        EXPECT_EQ(wish, c.fires ? W::Finish : W::None);
    }
}

}  // namespace
