#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "TinyGameGUI/Runtime/UIScreen.h"

namespace KpTinyGameGUI::Runtime {

// One screen class: full name ("Hotfix.UI.UIGain"), short name, a class id and the factory
// that adds the screen component to an object.
struct UIScreenClass {
    std::string fullName;
    std::string shortName;
    int classId = 0;
    const std::type_info* type = nullptr;
    std::function<UIScreen&(eng::GameObject&)> addTo;
};

class UIScreenRegistry {
public:
    static UIScreenRegistry& Instance();

    // Throws eng::ArgumentError for an empty or already registered full name.
    const UIScreenClass& Register(std::string fullName, const std::type_info& type,
                                  std::function<UIScreen&(eng::GameObject&)> addTo);
    template <typename T>
    const UIScreenClass& Register(std::string fullName) {
        return Register(std::move(fullName), typeid(T),
                        [](eng::GameObject& o) -> UIScreen& { return o.AddComponent<T>(); });
    }
    bool Unregister(std::string_view fullName);

    const UIScreenClass* ByFullName(std::string_view fullName) const;
    // Null when no class, or more than one, has that short name.
    const UIScreenClass* ByShortName(std::string_view shortName) const;
    const UIScreenClass* ById(int classId) const;
    const UIScreenClass* ByType(const std::type_info& type) const;
    std::vector<const UIScreenClass*> All() const;

private:
    std::map<std::string, std::unique_ptr<UIScreenClass>, std::less<>> byName_;
    int nextId_ = 1;
};

// Registers a screen class from its own source file.
template <typename T>
struct UIScreenRegistration {
    explicit UIScreenRegistration(const char* fullName) {
        UIScreenRegistry::Instance().template Register<T>(fullName);
    }
};

}  // namespace KpTinyGameGUI::Runtime
