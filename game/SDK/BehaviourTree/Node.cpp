/*
 * Runs the nodes of a behaviour tree. Enter checks the precondition and starts a node, Execute
 * advances it, and Exit takes it off the running stack once it has finished. Control nodes pass
 * Execute down to their current child and derive their own state from the child's. At the leaves
 * an action goes to the tree's owner, whose callback sets the state that is read on the way back
 * up.
 */
#include "SDK/BehaviourTree/Node.h"

#include "SDK/BehaviourTree/BehaviorTree.h"

namespace GameBase {

// A missing node, tree or owner counts as false, so a node with a condition is then refused.
bool PreconditionLogicChecker::IsTrue() {
    if (BelongingNode == nullptr || BelongingNode->BelongingTree == nullptr ||
        BelongingNode->BelongingTree->Owner == nullptr) {
        return false;
    }
    return BelongingNode->BelongingTree->Owner->CheckPrecondition(preconditionId);
}

void Node::Init(const BehaviourTreeNodeCfg& cfg, Node* parent) {
    if (cfg.Precondition != 0) {
        MyPrecondition = std::make_unique<PreconditionLogicChecker>(
            static_cast<ConditionType>(cfg.Precondition));
    } else {
        MyPrecondition = std::make_unique<PreconditionNone>();
    }
    MyPrecondition->SetNode(this);
    Parent = parent;
    if (parent != nullptr) {
        parent->AddChild(this);
    }
}

bool Node::PreconditionHolds() const {
    return MyPrecondition == nullptr || MyPrecondition->IsTrue();
}

void Node::PushSelf() {
    inTreeStack = true;
    BelongingTree->PushStack(this);
}

// The flag check matters for nodes that were never pushed: SequenceNode does not push itself, nor
// does a node whose precondition failed.
void Node::PopSelf() {
    if (inTreeStack) {
        BelongingTree->PopStack(this);
    }
}

void ActionNode::Enter() {
    if (!PreconditionHolds()) {
        State = NodeState::Faild;
        return;
    }
    // Set before HandleAction, because the owner may answer at once and a later assignment would
    // overwrite that result.
    State = NodeState::Executing;
    PushSelf();
    // The owner may answer long after this tick, or after the tree is gone.
    std::weak_ptr<bool> alive = BelongingTree->AliveToken();
    BelongingTree->Owner->HandleAction(Type, [this, alive](bool ok) {
        // Must come before State is touched: once the tree is gone, so is this node.
        if (alive.expired()) {
            return;
        }
        State = ok ? NodeState::Success : NodeState::Faild;
    });
}

// Only watches for the result; the action is not sent again while it runs.
void ActionNode::Execute() {
    if (IsFinished()) {
        Exit();
    }
}

void ActionNode::Exit() {
    PopSelf();
}

void ControlNode::Exit() {
    PopSelf();
}

void SelectorNode::Execute() {
    if (State == NodeState::Executing && curChildNode != nullptr) {
        // The child goes first, so that it has left the stack before this node pops itself. If
        // Enter already failed, the child is skipped and only Exit runs.
        curChildNode->Execute();
        State = curChildNode->State;
    }
    if (IsFinished()) {
        Exit();
    }
}

// Picks the first child in list order whose precondition holds. If that child later fails, the
// selector fails with it and does not try the next one.
void QueueSelectorNode::Enter() {
    if (!PreconditionHolds()) {
        State = NodeState::Faild;
        return;
    }
    // Pushed before the child is entered, so the child lies on top and can be popped first.
    PushSelf();
    curChildNode = nullptr;
    for (Node* child : childrenNode) {
        if (child->PreconditionHolds()) {
            curChildNode = child;
            break;
        }
    }
    if (curChildNode != nullptr) {
        curChildNode->Enter();
        // A child that finished inside its own Enter is noticed on the next Execute.
        State = NodeState::Executing;
    } else {
        State = NodeState::Faild;
    }
}

void PrioritySelectorNode::Enter() {
    if (!PreconditionHolds()) {
        State = NodeState::Faild;
        return;
    }
    PushSelf();
    curChildNode = nullptr;
    // Starting from 0 with a strict comparison, a child with priority 0 or less is not chosen and
    // the earliest wins a tie: 2, 5, 5 picks the second child.
    int best = 0;
    for (Node* child : childrenNode) {
        if (!child->PreconditionHolds()) {
            continue;
        }
        const int priority = child->MyPrecondition ? child->MyPrecondition->priority : 0;
        if (priority > best) {
            best = priority;
            curChildNode = child;
        }
    }
    if (curChildNode != nullptr) {
        curChildNode->Enter();
        State = NodeState::Executing;
    } else {
        State = NodeState::Faild;
    }
}

void NonPrioritySelectorNode::Enter() {
    if (!PreconditionHolds()) {
        State = NodeState::Faild;
        return;
    }
    PushSelf();
    State = NodeState::Executing;
    // The previous child is entered again as long as its precondition holds; lastIndex does not
    // move in that case.
    if (lastExecutedNode != nullptr && lastExecutedNode->PreconditionHolds()) {
        curChildNode = lastExecutedNode;
        curChildNode->Enter();
        return;
    }
    if (childrenNode.empty()) {
        curChildNode = nullptr;
        State = NodeState::Faild;
        return;
    }
    // Wraps round the list: with three children, -1 leads to 0 and 2 leads back to 0. Only this
    // one child is tried per Enter.
    lastIndex = (lastIndex + 1) % static_cast<int>(childrenNode.size());
    curChildNode = childrenNode[static_cast<std::size_t>(lastIndex)];
    if (curChildNode->PreconditionHolds()) {
        curChildNode->Enter();
    } else {
        State = NodeState::Faild;
    }
}

void NonPrioritySelectorNode::Exit() {
    lastExecutedNode = curChildNode;
    SelectorNode::Exit();
}

void SequenceNode::Enter() {
    // An index other than -1 means a run is under way, and entering again must not throw it back
    // to the first child.
    if (curChildIndex != -1) {
        return;
    }
    curChildIndex = 0;
    CheckAndEnter();
}

// Fails the sequence when the index is out of range, which covers a node without children, or when
// the child's precondition does not hold.
void SequenceNode::CheckAndEnter() {
    if (curChildIndex < 0 || curChildIndex >= static_cast<int>(childrenNode.size())) {
        curChildNode = nullptr;
        State = NodeState::Faild;
        return;
    }
    curChildNode = childrenNode[static_cast<std::size_t>(curChildIndex)];
    if (curChildNode->PreconditionHolds()) {
        curChildNode->Enter();
        State = NodeState::Executing;
    } else {
        State = NodeState::Faild;
    }
}

void SequenceNode::Execute() {
    if (State != NodeState::Faild && curChildNode != nullptr) {
        curChildNode->Execute();
        if (curChildNode->State == NodeState::Success) {
            // With three children, success at index 2 ends the sequence, since 2 + 1 reaches the
            // count. Before that the next child is entered in this call but executed in the next
            // one.
            if (curChildIndex + 1 >= static_cast<int>(childrenNode.size())) {
                State = NodeState::Success;
            } else {
                ++curChildIndex;
                CheckAndEnter();
            }
        } else if (curChildNode->State == NodeState::Faild) {
            State = NodeState::Faild;
        }
    }
    if (IsFinished()) {
        Exit();
    }
}

void SequenceNode::Exit() {
    curChildNode = nullptr;
    // Back to -1, without which the next Enter would return at once.
    curChildIndex = -1;
    ControlNode::Exit();
}

}  // namespace GameBase
