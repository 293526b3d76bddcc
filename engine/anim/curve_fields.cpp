/*
 * Translates curves to and from JSON through one table of key fields. Reading builds a separate
 * key list and hands it to the curve only once the whole value has passed, so a rejected value
 * leaves the curve as it was. The same reader serves the registered field adapter and the direct
 * call.
 */
#include "engine/anim/curve_fields.h"

#include <string>
#include <vector>

#include "engine/anim/curve.h"
#include "engine/assets/field_io.h"

namespace eng {

namespace {

struct KeyField {
    const char* name;
    float Keyframe::*member;
    bool required;
};

// Drives reading, the required-field check and writing alike, so a row added here needs no other
// change in them. The name is both the JSON key and part of the error path.
constexpr KeyField kKeyFields[] = {
    {"time", &Keyframe::time, true},
    {"value", &Keyframe::value, true},
    {"inTangent", &Keyframe::inTangent, false},
    {"outTangent", &Keyframe::outTangent, false},
    {"inWeight", &Keyframe::inWeight, false},
    {"outWeight", &Keyframe::outWeight, false},
};

// The key arrives with Keyframe's defaults, so optional fields absent from the record keep them.
// why must not be null.
bool ReadKey(const OrderedJson& json, std::size_t index, Keyframe& key, std::string* why) {
    const std::string where = "keys/" + std::to_string(index);
    if (!json.is_object()) {
        *why = where + ": expected a key record";
        return false;
    }
    for (const auto& [name, value] : json.items()) {
        const KeyField* field = nullptr;
        for (const auto& f : kKeyFields)
            if (name == f.name)
                field = &f;
        if (field == nullptr) {
            *why = where + "/" + name + ": unknown field";
            return false;
        }
        if (!value.is_number()) {
            *why = where + "/" + name + ": expected a number";
            return false;
        }
        key.*(field->member) = value.get<float>();
    }
    // The loop above sees only names that are present, so required ones need their own pass.
    for (const auto& f : kKeyFields) {
        if (f.required && !json.contains(f.name)) {
            *why = where + "/" + f.name + ": missing";
            return false;
        }
    }
    return true;
}

bool ReadCurve(void* target, const OrderedJson& value, std::string* why) {
    if (!value.is_object()) {
        *why = "expected a curve {\"keys\": [...]}";
        return false;
    }
    for (const auto& [name, member] : value.items()) {
        if (name != "keys") {
            *why = name + ": unknown field";
            return false;
        }
    }
    std::vector<Keyframe> keys;
    // An object without "keys" passes and gives an empty curve.
    if (value.contains("keys")) {
        const auto& list = value["keys"];
        if (!list.is_array()) {
            *why = "keys: expected a list";
            return false;
        }
        keys.resize(list.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!ReadKey(list[i], i, keys[i], why))
                return false;
    }
    // A null target means the value is only being checked.
    if (target != nullptr)
        static_cast<AnimationCurve*>(target)->SetKeys(std::move(keys));
    return true;
}

bool WriteCurve(const void* source, OrderedJson* out, std::string* /*why*/) {
    const auto& curve = *static_cast<const AnimationCurve*>(source);
    OrderedJson keys = OrderedJson::array();
    // Every field is written, including those still at their defaults.
    for (const Keyframe& key : curve.Keys()) {
        OrderedJson k = OrderedJson::object();
        for (const auto& f : kKeyFields)
            k[f.name] = key.*(f.member);
        keys.push_back(std::move(k));
    }
    *out = OrderedJson::object();
    (*out)["keys"] = std::move(keys);
    return true;
}

}  // namespace

bool CurveFromJson(const OrderedJson& value, AnimationCurve* out, std::string* why) {
    // ReadCurve writes its reason without testing the pointer, so a local string lets callers pass
    // a null why.
    std::string reason;
    const bool ok = ReadCurve(out, value, &reason);
    if (!ok && why != nullptr)
        *why = std::move(reason);
    return ok;
}

const TypeInfo& RegisterAnimationCurveTypes(TypeRegistry& registry) {
    // Returning here keeps a repeat call from registering the type, its adapter and the list
    // again.
    if (const auto* existing = registry.Of<AnimationCurve>())
        return *existing;
    const TypeInfo& curve = registry.Register<AnimationCurve>("eng.AnimationCurve").Info();
    AddCustomAdapter(typeid(AnimationCurve), {&ReadCurve, &WriteCurve});
    RegisterListType<AnimationCurve>(registry, "eng.AnimationCurveList", FieldKind::Custom, &curve);
    return curve;
}

}  // namespace eng
