/*
 * Drives behaviour trees built from flat node lists, with the test playing the owner. Create links
 * the rows into nodes by parent index, Start enters the root, and an entered leaf hands its action
 * and a callback to the owner. The test keeps that callback, answers it with true or false, and
 * then calls Process or Execute before it looks at the node states. Running nodes are held on a
 * stack in the tree, whose size shows whether entering and leaving stay balanced. Preconditions
 * are checked at the end, mostly without a tree.
 */
#include "SDK/BehaviourTree/BehaviorTree.h"

#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using namespace GameBase;

// An owner whose conditions are set by the test and whose actions wait for the test to answer.
class ScriptedOwner : public IBehavorTreeOwner {
public:
    bool CheckPrecondition(ConditionType type) override {
        asked.push_back(type);
        // A condition the test never set reads as false, because operator[] inserts a default
        // value for a missing key.
        return conditions[type];
    }
    void HandleAction(ActionType type, std::function<void(bool)> callback) override {
        started.push_back(type);
        // There is one slot per action type, so starting the same action again before it is
        // answered replaces the earlier callback.
        pending[type] = std::move(callback);
    }
    void Answer(ActionType type, bool ok) {
        // The callback is taken out and its entry erased before the call, because the call may
        // lead to the same action being started again. Erasing afterwards would throw away the
        // callback stored by that new start. Answering an action that is not pending makes at()
        // throw std::out_of_range.
        auto callback = std::move(pending.at(type));
        pending.erase(type);
        callback(ok);
    }

    std::map<ConditionType, bool> conditions;
    std::map<ActionType, std::function<void(bool)>> pending;
    std::vector<ActionType> started;
    std::vector<ConditionType> asked;
};

// Node rows carry plain ints, so the enum values are cast once here.
constexpr int kQueue = static_cast<int>(NodeType::Root);
constexpr int kPrior = static_cast<int>(NodeType::PriorSel);
constexpr int kSeq = static_cast<int>(NodeType::Squence);
constexpr int kLeaf = static_cast<int>(NodeType::Leaf);
constexpr int kMove = static_cast<int>(ActionType::Move);
constexpr int kAttack = static_cast<int>(ActionType::Attack);
constexpr int kIdle = static_cast<int>(ActionType::Idle);
constexpr int kHasTarget = static_cast<int>(ConditionType::HasAtkTarget);
constexpr int kNoTarget = static_cast<int>(ConditionType::NoAtkTarget);

// A row reads index, condition, node type, action, parent index, label. For example {1,
// kHasTarget, 4, kAttack, 0, "attack"} is node 1, a leaf under node 0 that runs Attack if
// HasAtkTarget holds. Condition 0 holds without the owner having been given an answer for it.
BehaviourTreeItemCfg Item(std::vector<BehaviourTreeNodeCfg> nodes) {
    BehaviourTreeItemCfg item;
    item.Id = "test";
    item.NodeList = std::move(nodes);
    return item;
}

TEST(BehaviorTree, BuildsNodeKindsFromTheNodeType) {
    BehaviorTree tree;
    ScriptedOwner owner;
    // Rows 0 and 2 use different type numbers but both become queue selectors. Type 9 in the last
    // row still gives an action node, the same as type 4.
    tree.Create(Item({{0, 0, 0, 0, 0, "root"},
                      {1, 0, 1, 0, 0, "prior"},
                      {2, 0, 2, 0, 0, "queue"},
                      {3, 0, 3, 0, 0, "seq"},
                      {4, 0, 4, kMove, 3, "leaf"},
                      {5, 0, 9, kAttack, 3, "other"}}),
                &owner);
    ASSERT_EQ(tree.nodeList.size(), 6u);
    EXPECT_EQ(tree.Root, tree.nodeList[0].get());
    EXPECT_NE(dynamic_cast<QueueSelectorNode*>(tree.nodeList[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<PrioritySelectorNode*>(tree.nodeList[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<QueueSelectorNode*>(tree.nodeList[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<SequenceNode*>(tree.nodeList[3].get()), nullptr);
    auto* leaf = dynamic_cast<ActionNode*>(tree.nodeList[4].get());
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->Type, ActionType::Move);
    EXPECT_EQ(leaf->Parent, tree.nodeList[3].get());
    EXPECT_NE(dynamic_cast<ActionNode*>(tree.nodeList[5].get()), nullptr);
    auto* seq = static_cast<SequenceNode*>(tree.nodeList[3].get());
    EXPECT_EQ(seq->childrenNode.size(), 2u);
    auto* root = static_cast<QueueSelectorNode*>(tree.Root);
    // The three are rows 1, 2 and 3. The root row also names 0 as its parent, yet it does not
    // become its own child.
    EXPECT_EQ(root->childrenNode.size(), 3u);
}

TEST(BehaviorTree, ParentIndexThatIsNotAnEarlierNodeLeavesTheNodeWithoutParent) {
    BehaviorTree tree;
    ScriptedOwner owner;
    tree.Create(
        Item({{0, 0, 0, 0, 0, "root"}, {1, 0, 4, kMove, 7, "bad"}, {2, 0, 4, kIdle, -3, "neg"}}),
        &owner);
    // Index 7 is past the end of the three rows and -3 is negative. Both nodes are still built and
    // stay in the list, but no control node will reach them.
    ASSERT_EQ(tree.nodeList.size(), 3u);
    EXPECT_EQ(tree.nodeList[1]->Parent, nullptr);
    EXPECT_EQ(tree.nodeList[2]->Parent, nullptr);
    EXPECT_TRUE(static_cast<ControlNode*>(tree.Root)->childrenNode.empty());
}

TEST(BehaviorTree, QueueSelectorEntersTheFirstChildWhosePreconditionHolds) {
    BehaviorTree tree;
    ScriptedOwner owner;
    owner.conditions[ConditionType::HasAtkTarget] = false;
    tree.Create(Item({{0, 0, 0, 0, 0, "root"},
                      {1, kHasTarget, 4, kAttack, 0, "attack"},
                      {2, 0, 4, kMove, 0, "move"}}),
                &owner);
    tree.Start();
    // The attack leaf comes first but its condition is false, so the selector goes on to the move
    // leaf, whose condition 0 holds.
    EXPECT_EQ(owner.started, std::vector<ActionType>{ActionType::Move});
    EXPECT_EQ(tree.Root->State, NodeState::Executing);
    ASSERT_TRUE(tree.runningNodes);
    // The two entries are the root and the move leaf.
    EXPECT_EQ(tree.runningNodes->size(), 2u);
}

TEST(BehaviorTree, SequenceSucceedsOnlyAfterEveryActionReportedTrue) {
    BehaviorTree tree;
    ScriptedOwner owner;
    tree.Create(Item({{0, 0, kSeq, 0, 0, "seq"},
                      {1, 0, kLeaf, kMove, 0, "move"},
                      {2, 0, kLeaf, kAttack, 0, "attack"}}),
                &owner);
    auto* seq = static_cast<SequenceNode*>(tree.Root);
    tree.Start();
    EXPECT_EQ(owner.started, std::vector<ActionType>{ActionType::Move});
    // With no answer given yet, a tick leaves the sequence waiting on its first action.
    tree.Process(0.1f);
    EXPECT_EQ(seq->State, NodeState::Executing);

    owner.Answer(ActionType::Move, true);
    // One tick both takes in the result of Move and enters Attack.
    tree.Process(0.1f);
    EXPECT_EQ(seq->State, NodeState::Executing);
    EXPECT_EQ(owner.started, (std::vector<ActionType>{ActionType::Move, ActionType::Attack}));

    owner.Answer(ActionType::Attack, true);
    // The address is kept to show that a restart goes on using the same stack object instead of
    // allocating another.
    const auto* stackBefore = tree.runningNodes.get();
    tree.Process(0.1f);
    // Finished, then entered again: the first action runs anew.
    EXPECT_EQ(owner.started.size(), 3u);
    EXPECT_EQ(owner.started.back(), ActionType::Move);
    EXPECT_EQ(stackBefore, tree.runningNodes.get());
    // A sequence and its running action account for one entry here, while a queue selector and its
    // running leaf account for two.
    EXPECT_EQ(tree.runningNodes->size(), 1u);
}

TEST(BehaviorTree, SequenceFailsWithoutEnteringTheNextActionWhenOneReportsFalse) {
    BehaviorTree tree;
    ScriptedOwner owner;
    tree.Create(Item({{0, 0, kQueue, 0, 0, "root"},
                      {1, 0, kSeq, 0, 0, "seq"},
                      {2, 0, kLeaf, kMove, 1, "move"},
                      {3, 0, kLeaf, kAttack, 1, "attack"}}),
                &owner);
    auto* seq = static_cast<SequenceNode*>(tree.nodeList[1].get());
    tree.Start();
    owner.Answer(ActionType::Move, false);
    // The sequence is executed directly, not through Process. A Process call that sees the root
    // finish enters it again, so the Faild state might already be overwritten when it is checked.
    seq->Execute();
    EXPECT_EQ(seq->State, NodeState::Faild);
    EXPECT_EQ(owner.started, std::vector<ActionType>{ActionType::Move});
    // A failed sequence drops its position, so -1 means no child is current.
    EXPECT_EQ(seq->curChildIndex, -1);
}

TEST(BehaviorTree, PrioritySelectorWithAllPrioritiesZeroFailsAtOnce) {
    BehaviorTree tree;
    ScriptedOwner owner;
    tree.Create(Item({{0, 0, kPrior, 0, 0, "prior"},
                      {1, 0, kLeaf, kMove, 0, "move"},
                      {2, 0, kLeaf, kAttack, 0, "attack"}}),
                &owner);
    // Nothing has raised a priority above zero, and zero is not enough to be picked even though
    // condition 0 holds for both leaves.
    tree.Start();
    EXPECT_EQ(tree.Root->State, NodeState::Faild);
    EXPECT_TRUE(owner.started.empty());
}

TEST(BehaviorTree, PrioritySelectorPicksTheHighestPriorityThatHolds) {
    BehaviorTree tree;
    ScriptedOwner owner;
    owner.conditions[ConditionType::HasAtkTarget] = false;
    owner.conditions[ConditionType::NoAtkTarget] = true;
    tree.Create(Item({{0, 0, kPrior, 0, 0, "prior"},
                      {1, kNoTarget, kLeaf, kIdle, 0, "idle"},
                      {2, kNoTarget, kLeaf, kMove, 0, "move"},
                      {3, kHasTarget, kLeaf, kAttack, 0, "attack"}}),
                &owner);
    // Priorities are not part of the row, so they are set on the built nodes, and before Start
    // because that is when the choice is made. Attack with 9 is ruled out by its condition, Idle
    // and Move tie at 2, and Idle wins as the earlier one.
    tree.nodeList[1]->MyPrecondition->priority = 2;
    tree.nodeList[2]->MyPrecondition->priority = 2;  // a tie keeps the earlier child
    tree.nodeList[3]->MyPrecondition->priority = 9;  // highest, but its condition fails
    tree.Start();
    EXPECT_EQ(owner.started, std::vector<ActionType>{ActionType::Idle});
    EXPECT_EQ(tree.Root->State, NodeState::Executing);
}

TEST(BehaviorTree, NonPrioritySelectorRepeatsItsLastChildWhileItHoldsThenMovesOn) {
    BehaviorTree tree;
    ScriptedOwner owner;
    owner.conditions[ConditionType::HasAtkTarget] = true;
    BehaviourTreeItemCfg item = Item({{0, 0, kLeaf, kIdle, 0, "placeholder"}});
    // This tree is never started. It supplies the owner and the running stack to the nodes made
    // below.
    tree.Create(item, &owner);
    // Build by hand: no node type maps to the non-priority selector.
    auto selector = std::make_unique<NonPrioritySelectorNode>();
    selector->BelongingTree = &tree;
    selector->Init({0, 0, 0, 0, 0, "sel"}, nullptr);
    // The vector owns the children. The selector knows them through the parent pointer given to
    // Init, so they have to stay alive while the selector runs.
    std::vector<std::unique_ptr<Node>> children;
    for (auto [idx, cond, action] : {std::tuple{1, kHasTarget, kAttack}, std::tuple{2, 0, kMove}}) {
        auto child = std::make_unique<ActionNode>(static_cast<ActionType>(action));
        child->BelongingTree = &tree;
        child->Init({idx, cond, kLeaf, action, 0, "child"}, selector.get());
        children.push_back(std::move(child));
    }
    // One full round: enter, answer the action that was started, execute, and end in Success. The
    // ASSERT inside returns from the lambda alone, so later rounds still run after a failure.
    auto run = [&](ActionType expected) {
        selector->Enter();
        ASSERT_FALSE(owner.started.empty());
        EXPECT_EQ(owner.started.back(), expected);
        owner.Answer(expected, true);
        selector->Execute();
        EXPECT_EQ(selector->State, NodeState::Success);
    };
    run(ActionType::Attack);
    run(ActionType::Attack);  // repeated while its precondition holds
    owner.conditions[ConditionType::HasAtkTarget] = false;
    // Attack no longer holds, so the choice passes to Move. Its condition 0 goes on holding, which
    // is why the next round repeats it.
    run(ActionType::Move);
    run(ActionType::Move);
    EXPECT_EQ(owner.started.size(), 4u);
    ASSERT_TRUE(tree.runningNodes);
    // Four rounds have been entered and finished, so whatever they pushed has been popped again.
    EXPECT_TRUE(tree.runningNodes->empty());
}

TEST(BehaviorTree, FinishedRootIsEnteredAgainByTheNextProcess) {
    BehaviorTree tree;
    ScriptedOwner owner;
    tree.Create(Item({{0, 0, kQueue, 0, 0, "root"}, {1, 0, kLeaf, kMove, 0, "move"}}), &owner);
    tree.Start();
    for (int round = 0; round < 3; ++round) {
        // The answers go true, false, true, so the root is seen to restart after a success as well
        // as after a failure.
        owner.Answer(ActionType::Move, round % 2 == 0);
        tree.Process(0.02f);
        EXPECT_EQ(tree.Root->State, NodeState::Executing) << round;
        EXPECT_EQ(tree.runningNodes->size(), 2u) << round;
    }
    // One start comes from Start and three from the rounds.
    EXPECT_EQ(owner.started.size(), 4u);
}

class BehaviorTreeLogTest : public EngineTest {};

TEST_F(BehaviorTreeLogTest, PopOfANodeNotOnTopLogsAndLeavesTheStack) {
    BehaviorTree tree;
    ScriptedOwner owner;
    tree.Create(Item({{0, 0, kQueue, 0, 0, "root"}, {1, 0, kLeaf, kMove, 0, "move"}}), &owner);
    tree.Start();
    ASSERT_EQ(tree.runningNodes->size(), 2u);
    // The root lies beneath the running leaf, so this pop is refused. Popping the leaf further
    // down succeeds and takes the size from 2 to 1.
    tree.PopStack(tree.Root);
    EXPECT_EQ(tree.runningNodes->size(), 2u);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "--------------行为树节点弹出栈出错--------"));
    tree.PopStack(tree.nodeList[1].get());
    EXPECT_EQ(tree.runningNodes->size(), 1u);
}

TEST(BehaviorTree, ActionCallbackAfterTheTreeIsGoneDoesNothing) {
    ScriptedOwner owner;
    {
        // The owner is declared outside this block, so the pending callback outlives the tree it
        // was made for.
        BehaviorTree tree;
        tree.Create(Item({{0, 0, kLeaf, kMove, 0, "move"}}), &owner);
        tree.Start();
    }
    owner.Answer(ActionType::Move, true);  // must not touch freed nodes (ASan guards this)
}

// A precondition with a fixed answer that counts how often it was asked.
class Fixed : public Precondition {
public:
    // The counter stays with the caller, because the combinator takes ownership of this object and
    // the test still needs the count.
    Fixed(bool value, int* counter) : value_(value), counter_(counter) {}
    bool IsTrue() override {
        ++*counter_;
        return value_;
    }

private:
    bool value_;
    int* counter_;
};

TEST(Precondition, CombinatorsAnswerAndAskAsTheyShould) {
    enum Kind { And, Or, Xor };
    struct Case {
        Kind kind;
        bool lhs, rhs, expected;
        // This is 0 where the left side settles the answer: a false left for And, a true left for
        // Or. Xor needs both sides, so it is 1 in all its rows.
        int rhsAsked;
    };
    const Case cases[] = {
        {And, true, true, true, 1},  {And, true, false, false, 1}, {And, false, true, false, 0},
        {Or, true, false, true, 0},  {Or, false, true, true, 1},   {Or, false, false, false, 1},
        {Xor, true, true, false, 1}, {Xor, true, false, true, 1},  {Xor, false, false, false, 1},
        {Xor, false, true, true, 1},
    };
    for (const auto& c : cases) {
        int lhsCount = 0;
        int rhsCount = 0;
        auto lhs = std::make_unique<Fixed>(c.lhs, &lhsCount);
        auto rhs = std::make_unique<Fixed>(c.rhs, &rhsCount);
        std::unique_ptr<Precondition> p;
        if (c.kind == And) {
            p = std::make_unique<PreconditionAND>(std::move(lhs), std::move(rhs));
        } else if (c.kind == Or) {
            p = std::make_unique<PreconditionOR>(std::move(lhs), std::move(rhs));
        } else {
            p = std::make_unique<PreconditionXOR>(std::move(lhs), std::move(rhs));
        }
        EXPECT_EQ(p->IsTrue(), c.expected) << c.kind << c.lhs << c.rhs;
        // The left side is asked exactly once whatever the combinator.
        EXPECT_EQ(lhsCount, 1);
        EXPECT_EQ(rhsCount, c.rhsAsked) << c.kind << c.lhs << c.rhs;
    }
    int count = 0;
    EXPECT_FALSE(PreconditionNOT(std::make_unique<Fixed>(true, &count)).IsTrue());
    EXPECT_TRUE(PreconditionNOT(std::make_unique<Fixed>(false, &count)).IsTrue());
    EXPECT_TRUE(PreconditionNone().IsTrue());
}

TEST(Precondition, LogicCheckerAsksTheOwnerOfItsNodesTree) {
    BehaviorTree tree;
    ScriptedOwner owner;
    owner.conditions[ConditionType::BeingHit] = true;
    tree.Create(Item({{0, static_cast<int>(ConditionType::BeingHit), kLeaf, kMove, 0, "a"}}),
                &owner);
    // The int in the row became a ConditionType, and asking the precondition goes from its node to
    // the tree and on to the owner, which recorded the question.
    EXPECT_TRUE(tree.Root->MyPrecondition->IsTrue());
    EXPECT_EQ(owner.asked.back(), ConditionType::BeingHit);
    EXPECT_EQ(tree.Root->MyPrecondition->BelongingNode, tree.Root);
}

}  // namespace
