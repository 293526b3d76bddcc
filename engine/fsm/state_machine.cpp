/*
 * Keeps nodes in a list keyed by their class and moves a current pointer among them, calling their
 * hooks on the way. Nodes are added first; RunImpl is then a ChangeStateImpl allowed only while no
 * node is current, and Update forwards to the current node. Refused moves are logged and return
 * false before a hook runs.
 */
#include "engine/fsm/state_machine.h"

#include <cxxabi.h>
#include <fmt/format.h>

#include <cstdlib>

#include "engine/log/log.h"

namespace eng {

std::string TypeDisplayName(std::type_index type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = (status == 0 && name != nullptr) ? name : type.name();
    // The demangler allocates its result with malloc, so it is released with free, which accepts
    // null.
    std::free(name);
    return out;
}

bool StateMachine::AddNodeImpl(std::type_index type, std::unique_ptr<StateNode> node) {
    for (const auto& [t, n] : nodes_) {
        if (t == type) {
            LogError(fmt::format("StateMachine: node {} was already added", TypeDisplayName(type)));
            return false;
        }
    }
    auto* raw = node.get();
    nodes_.emplace_back(type, std::move(node));
    // Runs after the node is stored, so the hook can already find it in the machine. The raw
    // pointer stays valid as the list grows, because the node itself lives on the heap.
    raw->OnCreate(*this);
    return true;
}

bool StateMachine::RunImpl(std::type_index type) {
    if (current_ != nullptr) {
        LogError(fmt::format("StateMachine: cannot run {}, the machine is already running {}",
                             TypeDisplayName(type), CurrentNodeName()));
        return false;
    }
    return ChangeStateImpl(type);
}

bool StateMachine::ChangeStateImpl(std::type_index type) {
    StateNode* next = nullptr;
    for (const auto& [t, n] : nodes_) {
        if (t == type) {
            next = n.get();
        }
    }
    // Checked before OnExit, so an unknown class leaves the current node entered.
    if (next == nullptr) {
        LogError(fmt::format("StateMachine: node {} was never added", TypeDisplayName(type)));
        return false;
    }
    // During OnExit both pointers name the node being left; OnEnter sees the new current one.
    // Changing to the current class exits and re-enters the same node.
    previous_ = current_;
    if (previous_ != nullptr) {
        previous_->OnExit();
    }
    current_ = next;
    current_->OnEnter();
    return true;
}

void StateMachine::Update() {
    if (current_ != nullptr) {
        current_->OnUpdate();
    }
}

// Null matches no stored node, so a machine that has not run gives an empty name.
std::string StateMachine::NameOf(const StateNode* node) const {
    for (const auto& [t, n] : nodes_) {
        if (n.get() == node) {
            return TypeDisplayName(t);
        }
    }
    return "";
}

std::string StateMachine::CurrentNodeName() const {
    return NameOf(current_);
}
std::string StateMachine::PreviousNodeName() const {
    return NameOf(previous_);
}

void StateMachine::ReportMissingKey(const std::string& key) const {
    LogError(fmt::format("StateMachine: blackboard has no value \"{}\"", key));
}

void StateMachine::ReportWrongType(const std::string& key, std::type_index asked) const {
    LogError(fmt::format("StateMachine: blackboard value \"{}\" is not a {}", key,
                         TypeDisplayName(asked)));
}

}  // namespace eng
