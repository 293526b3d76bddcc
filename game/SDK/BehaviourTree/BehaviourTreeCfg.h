/*
 * Holds the data a behaviour tree is built from, and the numbers that data uses. Records carry
 * plain ints that are cast to these enumerations when nodes are built, so renumbering an
 * enumerator changes the meaning of existing records.
 */
#pragma once
// Configuration records and enumerations of the framework's behaviour tree.

#include <string>
#include <utility>
#include <vector>

namespace GameBase {

enum class NodeType { Root = 0, PriorSel = 1, SquSel = 2, Squence = 3, Leaf = 4 };

// Faild and Success both count as finished; Executing keeps a node running.
enum class NodeState { Executing = 0, Faild = 1, Success = 2 };

// None gives a node a precondition that does not ask the owner; other values are passed to the
// owner's CheckPrecondition.
enum class ConditionType {
    None = 0,
    HpIsZero = 1,
    NoBlockTowardTarget = 2,
    AtkDeltaFull = 3,
    PatrolDeltaFull = 4,
    NoAtkTarget = 5,
    HasAtkTarget = 6,
    HasBlockTowardTarget = 7,
    HasEnemyInLockRange = 8,
    TargetInAtkRange = 9,
    TargetNotInAtkRange = 10,
    TargetInAtkRangeMin = 11,
    TargetInAtkRangeMax = 12,
    BeingHit = 13,
    NoPatrolPos = 14,
    HasPatrolPos = 15,
    PatrolMoveOver = 16,
    NoOperate = 17,
    HasOperate = 18,
    AlreadyLookatTarget = 19,
    NotLookatTarget = 20,
};

// The cast from a record is not range-checked, so HandleAction may receive a number that is not
// listed here.
enum class ActionType {
    None = 0,
    Idle = 1,
    Move = 2,
    Attack = 3,
    OnHit = 4,
    Dead = 5,
    Revive = 6,
    FindPatrolPos = 7,
    FindAtkTarget = 8,
    FindRushTarget = 9,
    LookatAtkTarget = 10,
    RushToTarget = 11,
    MoveToEnd = 12,
};

// One node record; ParentIndex is the position of an earlier record in the same list.
struct BehaviourTreeNodeCfg {
    // Only tested for being above 0, which means the node has a parent; it is not used to look
    // nodes up.
    int NodeIndex = 0;
    int Precondition = 0;
    int NodeType = 0;
    // Read only when the record becomes an action node.
    int ActionType = 0;
    int ParentIndex = 0;
    std::string Name;

    BehaviourTreeNodeCfg() = default;
    // Five ints in a row compile in any order, so mind the sequence: (3, 1, 4, 1, 0, "x") is node
    // 3 with condition HpIsZero, a Leaf doing Idle, under the first record.
    BehaviourTreeNodeCfg(int idx, int p, int t, int a, int pi, std::string name)
        : NodeIndex(idx),
          Precondition(p),
          NodeType(t),
          ActionType(a),
          ParentIndex(pi),
          Name(std::move(name)) {}
};

// The first record becomes the tree's root, whatever its type.
struct BehaviourTreeItemCfg {
    std::string Id;
    std::string Name;
    std::vector<BehaviourTreeNodeCfg> NodeList;  // parents before children
};

struct AICfg {
    std::vector<BehaviourTreeItemCfg> ItemList;
};

}  // namespace GameBase
