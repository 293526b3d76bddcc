/*
 * Checks and registers the data that declares UI screens. CheckUIAttributeConfigFields walks the
 * raw JSON list and hands each entry to CheckEntry, which returns an empty string or one reason
 * prefixed with the path of the bad value; the first reason found ends the walk.
 * RegisterUIAttributeConfigTypes works apart from this and describes the same fields to the type
 * registry. The field names are string literals in both halves, so a renamed or added field has to
 * be changed in each.
 */
#include "Hotfix/UI/Base/UIAttributeConfig.h"

#include <fmt/format.h>

#include <cstdint>

#include "engine/assets/field_io.h"
#include "engine/core/type_registry.h"

namespace Marrowfen::Quillory {

namespace {

// Tail of the UIType messages. It is plain text, so it has to be edited together with EUIType and
// the bounds in IsCategory.
constexpr const char* kCategories = "(0 Common, 1 MainCity, 2 Combat)";

// Unsigned values are compared as unsigned first, because a huge one such as 18446744073709551615
// would turn into -1 if read as a signed number.
bool IsCategory(const eng::OrderedJson& value) {
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(EUIType::Combat);
    // Reached by integers stored as signed, such as -1, so this branch needs the lower bound as
    // well.
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        return n >= static_cast<std::int64_t>(EUIType::Common) &&
               n <= static_cast<std::int64_t>(EUIType::Combat);
    }
    return false;
}

// The string under `key`; null and the reason when it is missing or not a string.
const std::string* StringField(const eng::OrderedJson& entry, const char* key,
                               const std::string& at, std::string* error) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_string()) {
        *error = fmt::format("{}/{}: {}", at, key, it == entry.end() ? "missing" : "not a string");
        return nullptr;
    }
    // Points into the entry itself, so the result is good only while that JSON value is alive and
    // unchanged.
    return &it->get_ref<const std::string&>();
}

// "" or the reason, for one entry at `at` ("/fields/dataList/3").
std::string CheckEntry(const eng::OrderedJson& entry, const std::string& at) {
    if (!entry.is_object())
        return at + ": not an object";
    std::string error;
    const std::string* typeName = StringField(entry, "TypeName", at, &error);
    if (typeName == nullptr)
        return error;
    const auto& name = *typeName;
    // Must come before the suffix test below: every string ends in the empty string, so an empty
    // name would pass it.
    if (name.empty())
        return at + "/TypeName: empty name";
    const std::string* fullName = StringField(entry, "FullTypeName", at, &error);
    if (fullName == nullptr)
        return error;
    const auto& full = *fullName;
    // With TypeName "Bag", "Hotfix.UI.Bag" passes and "Hotfix.UI.Shop" is refused.
    if (!full.ends_with(name))
        return fmt::format("{}/FullTypeName: \"{}\" does not end in its TypeName \"{}\"", at, full,
                           name);
    auto category = entry.find("UIType");
    if (category == entry.end())
        return fmt::format("{}/UIType: missing category {}", at, kCategories);
    // Tests the stored kind, not the value: 1 passes, while 1.0 is a floating-point number and is
    // refused, as is the string "1".
    if (!category->is_number_integer())
        return fmt::format("{}/UIType: category {} is not a whole number {}", at, category->dump(),
                           kCategories);
    if (!IsCategory(*category))
        return fmt::format("{}/UIType: unknown category {} {}", at, category->dump(), kCategories);
    // CanvasName and DisplayOrder may be absent, but a present null is refused because it has the
    // wrong type.
    if (auto canvas = entry.find("CanvasName"); canvas != entry.end() && !canvas->is_string())
        return at + "/CanvasName: not a string";
    if (auto order = entry.find("DisplayOrder");
        order != entry.end() && !order->is_number_integer())
        return at + "/DisplayOrder: not a whole number";
    return "";
}

}  // namespace

std::string CheckUIAttributeConfigFields(const eng::OrderedJson& fields) {
    if (!fields.is_object())
        return "/fields: not an object";
    auto list = fields.find("dataList");
    if (list == fields.end())
        return "/fields/dataList: missing list of screen declarations";
    if (!list->is_array())
        return "/fields/dataList: not a list";
    // An empty list runs no checks and is accepted.
    for (std::size_t i = 0; i < list->size(); ++i) {
        auto error = CheckEntry((*list)[i], fmt::format("/fields/dataList/{}", i));
        if (!error.empty())
            return error;
    }
    return "";
}

void RegisterUIAttributeConfigTypes(eng::TypeRegistry& types) {
    // UIAttributeConfig is registered last, so finding it means the other two types are there too
    // and a repeated call can stop.
    if (types.Of<UIAttributeConfig>() != nullptr)
        return;
    auto& data = types.Register<UIAttributeData>("Marrowfen.Quillory.UIAttributeData")
                     .Creatable()
                     .Field("TypeName", &UIAttributeData::TypeName, eng::FieldKind::String)
                     .Field("FullTypeName", &UIAttributeData::FullTypeName, eng::FieldKind::String)
                     .Field("CanvasName", &UIAttributeData::CanvasName, eng::FieldKind::String)
                     .Field("UIType", &UIAttributeData::UIType, eng::FieldKind::Int)
                     .Field("DisplayOrder", &UIAttributeData::DisplayOrder, eng::FieldKind::Int)
                     .Info();
    // The order is fixed by the links: the list type needs the entry's info, and the config's
    // dataList field needs the list's.
    auto& list = eng::RegisterListType<UIAttributeData>(
        types, "Marrowfen.Quillory.UIAttributeDataList", eng::FieldKind::Struct, &data);
    types.Register<UIAttributeConfig>("UIAttributeConfig")
        .Creatable()
        .Field("dataList", &UIAttributeConfig::dataList, eng::FieldKind::List, &list);
}

}  // namespace Marrowfen::Quillory
