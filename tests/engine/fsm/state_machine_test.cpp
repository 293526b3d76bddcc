/*
 * Checks a state machine whose nodes are identified by their C++ type. Nodes are added, one is
 * started with Run, and Update and ChangeState then drive it, while the test nodes write each
 * callback into a call list on the machine's owner. The order of that list is the main evidence;
 * refused calls are judged by their return value, their stderr text and an unchanged current node.
 */
#include "engine/fsm/state_machine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Owner {
    std::vector<std::string> calls;
};

// The number makes each instantiation a separate type, which lets one template supply several
// nodes to a machine that tells nodes apart by type. It also ends up in the log entries, as in
// "enter1".
template <int N>
class Node : public eng::StateNode {
public:
    void OnCreate(eng::StateMachine& machine) override {
        // Log reaches the owner through this pointer, so OnCreate has to store it before the first
        // Log call.
        machine_ = &machine;
        Log("create");
    }
    void OnEnter() override { Log("enter"); }
    void OnUpdate() override { Log("update"); }
    void OnExit() override { Log("exit"); }

private:
    void Log(const char* what) {
        // Owner<T>() gives null when the machine's owner has another type, so these nodes need a
        // machine built with an Owner.
        machine_->Owner<Owner>()->calls.push_back(std::string(what) + std::to_string(N));
    }
    eng::StateMachine* machine_ = nullptr;
};

TEST(StateMachine, ChangeExitsTheCurrentNodeBeforeEnteringTheNext) {
    Owner owner;
    eng::StateMachine machine(&owner);
    EXPECT_TRUE(machine.AddNode<Node<1>>());
    EXPECT_TRUE(machine.AddNode<Node<2>>());
    EXPECT_TRUE(machine.Run<Node<1>>());
    machine.Update();
    EXPECT_TRUE(machine.ChangeState<Node<2>>());
    machine.Update();
    // There is one update entry per Update call: the first reaches Node<1>, and after the change
    // the second reaches Node<2> alone.
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"create1", "create2", "enter1", "update1",
                                                     "exit1", "enter2", "update2"}));
    // Names are full type names with namespace and template argument, so moving or renaming Node
    // changes these strings.
    EXPECT_EQ(machine.CurrentNodeName(), "(anonymous namespace)::Node<2>");
    EXPECT_EQ(machine.PreviousNodeName(), "(anonymous namespace)::Node<1>");
}

TEST(StateMachine, RefusedCallsLogAnErrorAndChangeNothing) {
    Owner owner;
    eng::StateMachine machine(&owner);
    machine.AddNode<Node<1>>();
    machine.Run<Node<1>>();
    // Drops the entries from the set-up, so that the final emptiness check covers the refused
    // calls alone.
    owner.calls.clear();

    struct Case {
        const char* what;
        bool (*call)(eng::StateMachine&);
        const char* error;
    };
    const Case cases[] = {
        {"duplicate add", [](eng::StateMachine& m) { return m.AddNode<Node<1>>(); },
         "Node<1> was already added"},
        {"unknown change", [](eng::StateMachine& m) { return m.ChangeState<Node<3>>(); },
         "Node<3> was never added"},
        {"second run", [](eng::StateMachine& m) { return m.Run<Node<1>>(); }, "already running"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(c.call(machine));
        auto err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
        EXPECT_EQ(machine.CurrentNodeName(), "(anonymous namespace)::Node<1>");
    }
    EXPECT_TRUE(owner.calls.empty());
}

TEST(StateMachine, BlackboardGivesNoneForMissingKeyOrOtherType) {
    eng::StateMachine machine;
    // The type is spelled out so that the literal is stored as a std::string, the type it is read
    // back as.
    machine.SetBlackboardValue<std::string>("PackageName", "DefaultPackage");
    machine.SetBlackboardValue("Downloader", std::make_shared<int>(7));
    EXPECT_EQ(machine.GetBlackboardValue<std::string>("PackageName"), "DefaultPackage");
    // The first star opens the optional, the second follows the shared pointer inside it.
    EXPECT_EQ(**machine.GetBlackboardValue<std::shared_ptr<int>>("Downloader"), 7);

    testing::internal::CaptureStderr();
    // The key exists but holds a string, so asking for an int gives an empty result and an error
    // that quotes the key.
    EXPECT_FALSE(machine.GetBlackboardValue<int>("PackageName"));
    auto wrongType = testing::internal::GetCapturedStderr();
    EXPECT_NE(wrongType.find("\"PackageName\""), std::string::npos) << wrongType;

    testing::internal::CaptureStderr();
    EXPECT_FALSE(machine.GetBlackboardValue<std::string>("PackageVersion"));
    auto missing = testing::internal::GetCapturedStderr();
    EXPECT_NE(missing.find("\"PackageVersion\""), std::string::npos) << missing;
}

TEST(StateMachine, OwnerOfAnotherTypeReadsAsNone) {
    Owner owner;
    eng::StateMachine machine(&owner);
    EXPECT_EQ(machine.Owner<Owner>(), &owner);
    EXPECT_EQ(machine.Owner<int>(), nullptr);
}

}  // namespace
