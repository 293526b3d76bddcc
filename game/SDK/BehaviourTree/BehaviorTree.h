#pragma once

#include <memory>
#include <vector>

#include "SDK/BehaviourTree/BehaviourTreeCfg.h"
#include "SDK/BehaviourTree/IBehavorTreeOwner.h"
#include "SDK/BehaviourTree/Node.h"

namespace GameBase {

class IBehaviorTreeProc {
public:
    virtual ~IBehaviorTreeProc() = default;
    virtual void Create(const BehaviourTreeItemCfg& cfg, IBehavorTreeOwner* owner) = 0;
    virtual void Start() = 0;
    virtual void Process(float tick) = 0;
    virtual void Pause() = 0;
    virtual void End() = 0;
};

class BehaviorTree : public IBehaviorTreeProc {
public:
    BehaviorTree();
    ~BehaviorTree() override;

    // Builds the nodes from the records; the owner must outlive the tree.
    void Create(const BehaviourTreeItemCfg& cfg, IBehavorTreeOwner* owner) override;
    // Enters the root.
    void Start() override;
    // Executes the root; a finished root is entered again for the next call.
    void Process(float tick) override;
    void Pause() override {}
    void End() override {}

    void PushStack(Node* node);
    // Pops only when node is on top; otherwise logs an error and leaves the stack.
    void PopStack(Node* node);

    // Set while the tree lives; action callbacks that arrive later check it.
    std::weak_ptr<bool> AliveToken() const { return alive_; }

    IBehavorTreeOwner* Owner = nullptr;
    Node* Root = nullptr;
    std::vector<std::unique_ptr<Node>> nodeList;
    std::unique_ptr<std::vector<Node*>> runningNodes;

private:
    std::shared_ptr<bool> alive_;
};

}  // namespace GameBase
