/*
 * Declares the node classes a behaviour tree is made of. The base carries the state, the
 * precondition and the stack flag; action nodes do the work, and control nodes choose which child
 * runs. A node must be given its tree before it is entered, since the stack and the owner are
 * reached through it.
 */
#pragma once
// Nodes of the behaviour tree. The tree owns every node; parents, children and the running
// stack hold plain pointers into it.

#include <memory>
#include <vector>

#include "SDK/BehaviourTree/BehaviourTreeCfg.h"
#include "SDK/BehaviourTree/Precondition.h"

namespace GameBase {

class BehaviorTree;

class Node {
public:
    virtual ~Node() = default;
    virtual void Init(const BehaviourTreeNodeCfg& cfg, Node* parent);
    // Ignores the child by default, so a record placed under an action node is built but never
    // run.
    virtual void AddChild(Node*) {}
    virtual void Enter() {}
    virtual void Execute() {}
    virtual void Exit() {}

    bool PreconditionHolds() const;
    bool IsFinished() const { return State == NodeState::Faild || State == NodeState::Success; }

    NodeState State = NodeState::Executing;
    // Set by BehaviorTree::Create before Init is called.
    BehaviorTree* BelongingTree = nullptr;
    Node* Parent = nullptr;
    std::unique_ptr<Precondition> MyPrecondition;
    // True from PushSelf until the tree's PopStack has removed the node.
    bool inTreeStack = false;

protected:
    void PushSelf();
    void PopSelf();
};

class ActionNode : public Node {
public:
    explicit ActionNode(ActionType type) : Type(type) {}
    void Enter() override;
    void Execute() override;
    void Exit() override;

    ActionType Type;
};

class ControlNode : public Node {
public:
    void AddChild(Node* child) override { childrenNode.push_back(child); }
    void Exit() override;

    // Kept in record order, which decides who comes first in queue selectors and sequences.
    std::vector<Node*> childrenNode;
};

// Shares one Execute among the selectors, which differ in how Enter picks curChildNode.
class SelectorNode : public ControlNode {
public:
    void Execute() override;

    Node* curChildNode = nullptr;
};

class QueueSelectorNode : public SelectorNode {
public:
    void Enter() override;
};

class PrioritySelectorNode : public SelectorNode {
public:
    void Enter() override;
};

class NonPrioritySelectorNode : public SelectorNode {
public:
    void Enter() override;
    void Exit() override;

    // The child of the last finished run, stored by Exit and preferred by the next Enter.
    Node* lastExecutedNode = nullptr;
    int lastIndex = -1;
};

class WeightedSelectorNode : public SelectorNode {};

class SequenceNode : public ControlNode {
public:
    void Enter() override;
    void Execute() override;
    void Exit() override;

    Node* curChildNode = nullptr;
    // -1 between runs, otherwise the position of the current child.
    int curChildIndex = -1;

private:
    void CheckAndEnter();
};

class ParallelNode : public ControlNode {
public:
    void Enter() override {}
    void Execute() override {}
};

}  // namespace GameBase
