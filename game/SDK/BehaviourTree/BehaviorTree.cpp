/*
 * Builds a tree of nodes from a flat list of records and drives it from the root. Create has to
 * come first, then Start to enter the root, then Process on each tick. The tree owns the nodes
 * through nodeList, while the root, the parent links and the stack of running nodes point into
 * that list.
 */
#include "SDK/BehaviourTree/BehaviorTree.h"

#include <string>

#include "engine/log/log.h"

namespace GameBase {
namespace {

// Root and SquSel share one node class. A type number without a case of its own, Leaf included,
// becomes an action node.
std::unique_ptr<Node> MakeNode(const BehaviourTreeNodeCfg& cfg) {
    switch (static_cast<NodeType>(cfg.NodeType)) {
        case NodeType::Root:
        case NodeType::SquSel:
            return std::make_unique<QueueSelectorNode>();
        case NodeType::PriorSel:
            return std::make_unique<PrioritySelectorNode>();
        case NodeType::Squence:
            return std::make_unique<SequenceNode>();
        default:
            return std::make_unique<ActionNode>(static_cast<ActionType>(cfg.ActionType));
    }
}

}  // namespace

BehaviorTree::BehaviorTree() : alive_(std::make_shared<bool>(true)) {}

BehaviorTree::~BehaviorTree() = default;

// Old stack and root pointers are dropped along with the nodes they point to, so Create can be
// called again with other records.
void BehaviorTree::Create(const BehaviourTreeItemCfg& cfg, IBehavorTreeOwner* owner) {
    nodeList.clear();
    runningNodes.reset();
    Root = nullptr;
    Owner = owner;
    for (const BehaviourTreeNodeCfg& record : cfg.NodeList) {
        std::unique_ptr<Node> node = MakeNode(record);
        node->BelongingTree = this;
        Node* parent = nullptr;
        // A NodeIndex of 0 or less means no parent. Otherwise ParentIndex is a position in
        // nodeList: the record at position 3 can name 0 to 2, as only three nodes exist by then. A
        // bad index is logged and the node is kept without a parent, so the tree never reaches it.
        if (record.NodeIndex > 0) {
            // Records come from data: a parent must be one of the nodes already built.
            if (record.ParentIndex >= 0 && record.ParentIndex < static_cast<int>(nodeList.size())) {
                parent = nodeList[static_cast<std::size_t>(record.ParentIndex)].get();
            } else {
                eng::LogError("行为树节点父节点不存在: " + record.Name +
                              " ParentIndex=" + std::to_string(record.ParentIndex));
            }
        }
        node->Init(record, parent);
        // Parents hold plain pointers to their children. These stay valid as the vector grows,
        // because only the unique_ptrs move, not the nodes.
        nodeList.push_back(std::move(node));
    }
    if (!nodeList.empty()) {
        Root = nodeList.front().get();
    }
}

void BehaviorTree::Start() {
    if (Root != nullptr) {
        Root->Enter();
    }
}

void BehaviorTree::Process(float /*tick*/) {
    if (Root == nullptr) {
        return;
    }
    Root->Execute();
    // Success and failure both restart the root within the same call, so the next Process works on
    // a fresh run.
    if (Root->IsFinished()) {
        Root->Enter();
    }
}

void BehaviorTree::PushStack(Node* node) {
    if (!runningNodes) {
        runningNodes = std::make_unique<std::vector<Node*>>();
    }
    runningNodes->push_back(node);
}

void BehaviorTree::PopStack(Node* node) {
    if (runningNodes && !runningNodes->empty() && runningNodes->back() == node) {
        runningNodes->pop_back();
        // Cleared together with the pop and not by the caller, so a refused pop leaves the node
        // marked as stacked.
        node->inTreeStack = false;
        return;
    }
    eng::LogError("--------------行为树节点弹出栈出错--------");
}

}  // namespace GameBase
