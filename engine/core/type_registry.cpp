/*
 * Keeps type descriptions and answers lookups by full name, short name and C++ type. Add fills the
 * owning list and the indexes together. The indexes hold plain pointers into entries owned by
 * types_, which stay valid as the list grows because each entry is allocated separately.
 */
#include "engine/core/type_registry.h"

#include <cxxabi.h>

#include <cstdlib>

#include <fmt/format.h>

#include "engine/core/errors.h"
#include "engine/log/log.h"

namespace eng {

std::string DemangledName(const std::type_info& type) {
    int status = 0;
    char* text = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = (status == 0 && text) ? text : type.name();
    // The demangler allocates its result with malloc, so it needs free, which also accepts the
    // null left by a failure.
    std::free(text);
    return out;
}

const FieldInfo* TypeInfo::Field(std::string_view name) const {
    for (const auto& f : fields)
        if (f.name == name)
            return &f;
    return nullptr;
}

const EnumMember* TypeInfo::Member(std::string_view name) const {
    for (const auto& m : members)
        if (m.name == name)
            return &m;
    return nullptr;
}

const EnumMember* TypeInfo::Member(std::int64_t value) const {
    for (const auto& m : members)
        if (m.value == value)
            return &m;
    return nullptr;
}

TypeInfo& TypeRegistry::Add(std::string fullName, const std::type_info* cppType) {
    if (fullName.empty())
        throw ArgumentError("a type needs a full name");
    // Both duplicate checks run before anything is stored, so a rejected registration leaves the
    // registry unchanged.
    if (auto it = byFull_.find(fullName); it != byFull_.end()) {
        throw ArgumentError(fmt::format(
            "type name '{}' registered twice: by {} and by {}", fullName,
            it->second->cppType ? DemangledName(*it->second->cppType) : std::string("?"),
            cppType ? DemangledName(*cppType) : std::string("?")));
    }
    if (cppType) {
        if (auto it = byType_.find(std::type_index(*cppType)); it != byType_.end()) {
            throw ArgumentError(fmt::format("C++ type {} registered twice: as '{}' and as '{}'",
                                            DemangledName(*cppType), it->second->fullName,
                                            fullName));
        }
    }
    auto info = std::make_unique<TypeInfo>();
    info->fullName = std::move(fullName);
    auto dot = info->fullName.rfind('.');
    // A name without a dot serves as its own short name.
    info->shortName = dot == std::string::npos ? info->fullName : info->fullName.substr(dot + 1);
    info->cppType = cppType;
    // Taken before the move below empties info; the entry itself keeps its address.
    TypeInfo& ref = *info;
    types_.push_back(std::move(info));
    byFull_.emplace(ref.fullName, &ref);
    // Short names may repeat: "A.Item" and "B.Item" are both kept under "Item", and the lookups
    // decide what that means.
    byShort_.emplace(ref.shortName, &ref);
    // An entry without a C++ type can be found by name only.
    if (cppType)
        byType_.emplace(std::type_index(*cppType), &ref);
    return ref;
}

const TypeInfo* TypeRegistry::ByFullName(std::string_view fullName) const {
    auto it = byFull_.find(fullName);
    return it == byFull_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::AllByShortName(std::string_view shortName) const {
    std::vector<const TypeInfo*> out;
    auto [from, to] = byShort_.equal_range(shortName);
    for (auto it = from; it != to; ++it)
        out.push_back(it->second);
    return out;
}

const TypeInfo* TypeRegistry::ByShortName(std::string_view shortName) const {
    auto all = AllByShortName(shortName);
    // Absent and ambiguous names both give null, without a log entry; Find reports the ambiguous
    // case.
    return all.size() == 1 ? all.front() : nullptr;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    // A full name wins even when other types share it as their short name.
    if (const TypeInfo* t = ByFullName(name))
        return t;
    auto all = AllByShortName(name);
    if (all.size() == 1)
        return all.front();
    if (all.size() > 1) {
        std::string names;
        for (const TypeInfo* t : all)
            names += (names.empty() ? "" : ", ") + t->fullName;
        LogError(fmt::format("type name '{}' is ambiguous: {}", name, names));
    }
    return nullptr;
}

const TypeInfo* TypeRegistry::ByType(const std::type_info& type) const {
    auto it = byType_.find(std::type_index(type));
    return it == byType_.end() ? nullptr : it->second;
}

}  // namespace eng
