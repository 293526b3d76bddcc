#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace eng {

class StateMachine;

// One state of a StateMachine. The machine creates it once (OnCreate) and then enters and
// leaves it as the state changes.
class StateNode {
public:
    virtual ~StateNode() = default;
    virtual void OnCreate(StateMachine& machine) { (void)machine; }
    virtual void OnEnter() {}
    virtual void OnUpdate() {}
    virtual void OnExit() {}
};

// A finite state machine over node classes with a blackboard of named values of any type.
// Refused calls log an error and change nothing.
class StateMachine {
public:
    // The owner is kept as given and read back by type through Owner<T>().
    template <typename T>
    explicit StateMachine(T* owner) : owner_(owner) {}
    StateMachine() = default;
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    template <typename T>
    T* Owner() const {
        auto* p = std::any_cast<T*>(&owner_);
        return p == nullptr ? nullptr : *p;
    }

    // Creates the node and calls its OnCreate; a class added twice is refused.
    template <typename T, typename... Args>
    bool AddNode(Args&&... args) {
        return AddNodeImpl(typeid(T), std::make_unique<T>(std::forward<Args>(args)...));
    }
    // Enters the first node; refused while the machine is already running.
    template <typename T>
    bool Run() {
        return RunImpl(typeid(T));
    }
    // Leaves the current node and enters T; a class never added is refused.
    template <typename T>
    bool ChangeState() {
        return ChangeStateImpl(typeid(T));
    }
    void Update();

    StateNode* CurrentNode() const { return current_; }
    StateNode* PreviousNode() const { return previous_; }
    std::string CurrentNodeName() const;
    std::string PreviousNodeName() const;
    bool IsRunning() const { return current_ != nullptr; }

    template <typename T>
    void SetBlackboardValue(const std::string& key, T value) {
        blackboard_[key] = std::any(std::move(value));
    }
    // None, and an error naming the key, when the key is missing or holds another type.
    template <typename T>
    std::optional<T> GetBlackboardValue(const std::string& key) const {
        auto it = blackboard_.find(key);
        if (it == blackboard_.end()) {
            ReportMissingKey(key);
            return std::nullopt;
        }
        if (const T* value = std::any_cast<T>(&it->second)) {
            return *value;
        }
        ReportWrongType(key, typeid(T));
        return std::nullopt;
    }
    bool HasBlackboardValue(const std::string& key) const { return blackboard_.contains(key); }

private:
    bool AddNodeImpl(std::type_index type, std::unique_ptr<StateNode> node);
    bool RunImpl(std::type_index type);
    bool ChangeStateImpl(std::type_index type);
    std::string NameOf(const StateNode* node) const;
    void ReportMissingKey(const std::string& key) const;
    void ReportWrongType(const std::string& key, std::type_index asked) const;

    std::any owner_;
    std::vector<std::pair<std::type_index, std::unique_ptr<StateNode>>> nodes_;
    StateNode* current_ = nullptr;
    StateNode* previous_ = nullptr;
    std::unordered_map<std::string, std::any> blackboard_;
};

// Readable class name of a type ("FsmStartGame", "eng::Foo").
std::string TypeDisplayName(std::type_index type);

}  // namespace eng
