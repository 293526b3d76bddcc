/*
 * Turns property names into small integer ids and keeps each material's values and keywords under
 * them. The name table is shared by the whole process and guarded by a mutex; a material's own
 * lists take no lock. Setters go through Set and getters through Find, both linear scans, and a
 * getter falls back to its default when the id is absent or the stored type does not convert.
 */
#include "engine/paint/material.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace eng {

namespace {
// An id is the index of its name in names, and ids maps back. The deque never moves its elements
// when it grows at the end, so references from PropertyName stay valid.
struct PropertyTable {
    std::mutex mutex;
    std::unordered_map<std::string, int> ids;
    std::deque<std::string> names;
};
// Built on first use, so ids can be taken even while other statics are being initialised.
PropertyTable& Properties() {
    static PropertyTable table;
    return table;
}
}  // namespace

// The first new name gets 0, the next 1, and a repeated name its old id. One lock spans lookup and
// insertion, so two threads cannot give a name two ids.
int PropertyId(std::string_view name) {
    auto& t = Properties();
    std::lock_guard lock(t.mutex);
    auto it = t.ids.find(std::string(name));
    if (it != t.ids.end())
        return it->second;
    const int id = static_cast<int>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

const std::string& PropertyName(int id) {
    static const std::string none;
    auto& t = Properties();
    std::lock_guard lock(t.mutex);
    if (id < 0 || id >= static_cast<int>(t.names.size()))
        return none;
    return t.names[static_cast<std::size_t>(id)];
}

// Overwriting keeps the entry's place, which preserves the first-set order of Values.
void Material::Set(int id, MaterialValue v) {
    for (auto& [k, val] : values_) {
        if (k == id) {
            val = std::move(v);
            return;
        }
    }
    values_.emplace_back(id, std::move(v));
}

const MaterialValue* Material::Find(int id) const {
    for (const auto& [k, val] : values_) {
        if (k == id)
            return &val;
    }
    return nullptr;
}

bool Material::Has(int id) const {
    return Find(id) != nullptr;
}

float Material::GetFloat(int id, float def) const {
    const auto* v = Find(id);
    if (!v)
        return def;
    if (const auto* f = std::get_if<float>(v))
        return *f;
    if (const auto* i = std::get_if<int>(v))
        return static_cast<float>(*i);
    return def;
}

// A float is cut towards zero: 2.9 gives 2 and -2.9 gives -2.
int Material::GetInt(int id, int def) const {
    const auto* v = Find(id);
    if (!v)
        return def;
    if (const auto* i = std::get_if<int>(v))
        return *i;
    if (const auto* f = std::get_if<float>(v))
        return static_cast<int>(*f);
    return def;
}

// Vectors and colours convert both ways, component by component: r, g, b, a to x, y, z, w.
glm::vec4 Material::GetVector(int id, glm::vec4 def) const {
    const auto* v = Find(id);
    if (!v)
        return def;
    if (const auto* g = std::get_if<glm::vec4>(v))
        return *g;
    if (const auto* c = std::get_if<Color>(v))
        return {c->r, c->g, c->b, c->a};
    return def;
}

Color Material::GetColor(int id, Color def) const {
    const auto* v = Find(id);
    if (!v)
        return def;
    if (const auto* c = std::get_if<Color>(v))
        return *c;
    if (const auto* g = std::get_if<glm::vec4>(v))
        return {g->x, g->y, g->z, g->w};
    return def;
}

// Null also when the target no longer exists, since the material holds only a weak reference.
TargetPtr Material::GetTexture(int id) const {
    const auto* v = Find(id);
    if (!v)
        return nullptr;
    if (const auto* t = std::get_if<TargetRef>(v))
        return t->lock();
    return nullptr;
}

void Material::EnableKeyword(std::string_view name) {
    if (!IsKeywordEnabled(name))
        keywords_.emplace_back(name);
}

// Erasing every match leaves the other keywords in order.
void Material::DisableKeyword(std::string_view name) {
    std::erase(keywords_, name);
}

bool Material::IsKeywordEnabled(std::string_view name) const {
    return std::find(keywords_.begin(), keywords_.end(), name) != keywords_.end();
}

}  // namespace eng
