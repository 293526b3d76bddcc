/*
 * Conditions that can be nested into a boolean expression. The leaf types answer IsTrue
 * themselves, while the AND, OR, NOT and XOR types own their operands and work out their answer
 * from them. Nothing is cached, so a query asks the operands again. Operands must not be null,
 * because they are dereferenced unchecked.
 */
#pragma once

#include <memory>

#include "SDK/BehaviourTree/BehaviourTreeCfg.h"

namespace GameBase {

class Node;

class Precondition {
public:
    virtual ~Precondition() = default;
    // The default answer is yes, so PreconditionNone, which adds nothing, holds unconditionally.
    virtual bool IsTrue() { return true; }
    virtual void SetNode(Node*) {}

    Node* BelongingNode = nullptr;
    int priority = 0;
};

class PreconditionNone : public Precondition {};

// Asks the tree's owner.
class PreconditionLogicChecker : public Precondition {
public:
    explicit PreconditionLogicChecker(ConditionType id) : preconditionId(id) {}
    bool IsTrue() override;
    void SetNode(Node* node) override { BelongingNode = node; }

    ConditionType preconditionId;
};

class PreconditionAND : public Precondition {
public:
    PreconditionAND(std::unique_ptr<Precondition> lhs, std::unique_ptr<Precondition> rhs)
        : m_lhs(std::move(lhs)), m_rhs(std::move(rhs)) {}
    // A false left side settles the answer and the right side is then not asked.
    bool IsTrue() override { return m_lhs->IsTrue() && m_rhs->IsTrue(); }

    std::unique_ptr<Precondition> m_lhs;
    std::unique_ptr<Precondition> m_rhs;
};

class PreconditionOR : public Precondition {
public:
    PreconditionOR(std::unique_ptr<Precondition> lhs, std::unique_ptr<Precondition> rhs)
        : m_lhs(std::move(lhs)), m_rhs(std::move(rhs)) {}
    // The right side is asked only when the left is false.
    bool IsTrue() override { return m_lhs->IsTrue() || m_rhs->IsTrue(); }

    std::unique_ptr<Precondition> m_lhs;
    std::unique_ptr<Precondition> m_rhs;
};

class PreconditionNOT : public Precondition {
public:
    explicit PreconditionNOT(std::unique_ptr<Precondition> rhs) : m_rhs(std::move(rhs)) {}
    bool IsTrue() override { return !m_rhs->IsTrue(); }

    std::unique_ptr<Precondition> m_rhs;
};

class PreconditionXOR : public Precondition {
public:
    PreconditionXOR(std::unique_ptr<Precondition> lhs, std::unique_ptr<Precondition> rhs)
        : m_lhs(std::move(lhs)), m_rhs(std::move(rhs)) {}
    // Both sides are always asked.
    bool IsTrue() override {
        const bool lhs = m_lhs->IsTrue();
        const bool rhs = m_rhs->IsTrue();
        // For two bools inequality is exclusive or: true and false give true, true and true give
        // false.
        return lhs != rhs;
    }

    std::unique_ptr<Precondition> m_lhs;
    std::unique_ptr<Precondition> m_rhs;
};

}  // namespace GameBase
