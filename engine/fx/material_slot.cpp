/*
 * Gives a renderer slot a shared material plus a private copy made on demand, and converts
 * materials to and from scene JSON. Reads of the slot go through Current, which prefers the copy;
 * colour changes go through Own, so they land on the copy. ReadMaterial and WriteMaterial do the
 * conversion, and RegisterMaterialTypes binds them to two field types, a bare shared material and
 * a slot, and adds a list type for each.
 */
#include "engine/fx/material_slot.h"

#include <fmt/format.h>

#include <cmath>
#include <variant>

#include "engine/assets/field_io.h"
#include "engine/core/type_registry.h"
#include "engine/present/display_shader.h"

namespace eng {

int MainColorProperty() {
    // The name is turned into an id once, on the first call; later calls reuse it.
    static const int id = PropertyId("_Color");
    return id;
}

void MaterialSlot::SetShared(std::shared_ptr<const Material> material) {
    shared_ = std::move(material);
    // Without this reset Current would go on returning the old copy and the new shared material
    // would not show.
    own_.reset();
}

Material& MaterialSlot::Own() {
    // Only the first call creates the copy; later calls return the same object. It lives on the
    // heap, so a reference to it survives the slot being moved, but not SetShared dropping the
    // last owner.
    if (!own_)
        own_ = shared_ ? std::make_shared<Material>(*shared_) : std::make_shared<Material>(nullptr);
    return *own_;
}

const Material* MaterialSlot::Current() const {
    return own_ ? own_.get() : shared_.get();
}

Color MaterialSlot::GetColor() const {
    // Reads through Current rather than Own, so asking for the colour never creates a copy.
    const Material* m = Current();
    return m != nullptr ? m->GetColor(MainColorProperty(), Color::White()) : Color::White();
}

void MaterialSlot::SetColor(const Color& color) {
    Own().SetColor(MainColorProperty(), color);
}

namespace {

bool ReadNumbers(const OrderedJson& value, float* out, std::size_t count) {
    if (!value.is_array() || value.size() != count)
        return false;
    // Elements are written as they are checked, so a failure can leave `out` partly filled: [1, 2,
    // "x", 4] stores 1 and 2, then returns false. Callers must go by the result.
    for (std::size_t i = 0; i < count; ++i) {
        if (!value[i].is_number() || !std::isfinite(value[i].get<double>()))
            return false;
        out[i] = value[i].get<float>();
    }
    return true;
}

// Reads the scene-data form; a null target only checks.
bool ReadMaterial(std::shared_ptr<const Material>* target, const OrderedJson& value,
                  std::string* why) {
    // Null is a valid value meaning no material, so it clears the target and counts as success.
    if (value.is_null()) {
        if (target != nullptr)
            target->reset();
        return true;
    }
    if (!value.is_object()) {
        *why = "expected a material {\"colors\": ..., \"floats\": ...} or null";
        return false;
    }
    std::shared_ptr<const FragmentShader> shader;
    if (const auto it = value.find("shader"); it != value.end()) {
        if (!it->is_string() || it->get<std::string>().empty()) {
            *why = "shader: expected the name of a display program";
            return false;
        }
        // The registry's shader of the name, so every material naming it shares one; a name
        // it does not know stays a shader of its own, which the presenter reports and draws
        // as "Lit".
        const std::string name = it->get<std::string>();
        if (auto known = FindDisplayShader(name))
            shader = std::move(known);
        else
            shader = std::make_shared<DisplayShader>(name);
    }
    // The material is built locally and handed over only after the last key has passed, so a
    // failure part way leaves the target as it was.
    auto material = std::make_shared<Material>(std::move(shader));
    for (const auto& [group, members] : value.items()) {
        if (group == "shader")
            continue;
        if (group == "renderQueue") {
            if (!members.is_number_integer()) {
                *why = "renderQueue: expected a whole number";
                return false;
            }
            material->SetRenderQueue(members.get<int>());
            continue;
        }
        // An unknown key fails the whole read, so a misspelt "color" is reported instead of being
        // silently ignored.
        const bool known =
            group == "colors" || group == "floats" || group == "ints" || group == "vectors";
        if (!known) {
            *why = fmt::format(
                "{}: unknown key (shader, colors, floats, ints, vectors or renderQueue)", group);
            return false;
        }
        if (!members.is_object()) {
            *why = fmt::format("{}: expected an object of properties", group);
            return false;
        }
        for (const auto& [name, v] : members.items()) {
            const int id = PropertyId(name);
            float n[4] = {0.f, 0.f, 0.f, 0.f};
            bool ok = true;
            // Each branch sets the property even when its value has the wrong form, using zeros or
            // the numbers read so far. That value goes no further, because the check of `ok` below
            // returns before the material is handed over.
            if (group == "colors") {
                ok = ReadNumbers(v, n, 4);
                material->SetColor(id, {n[0], n[1], n[2], n[3]});
            } else if (group == "vectors") {
                ok = ReadNumbers(v, n, 4);
                material->SetVector(id, {n[0], n[1], n[2], n[3]});
            } else if (group == "floats") {
                ok = v.is_number() && std::isfinite(v.get<double>());
                material->SetFloat(id, ok ? v.get<float>() : 0.f);
            } else {
                ok = v.is_number_integer();
                material->SetInt(id, ok ? v.get<int>() : 0);
            }
            if (!ok) {
                *why = fmt::format("{}/{}: expected {}", group, name,
                                   group == "colors"    ? "[r, g, b, a]"
                                   : group == "vectors" ? "[x, y, z, w]"
                                   : group == "floats"  ? "a number"
                                                        : "a whole number");
                return false;
            }
        }
    }
    // A check-only call has gone through the same parsing and now just discards the material.
    if (target != nullptr)
        *target = std::move(material);
    return true;
}

bool WriteMaterial(const std::shared_ptr<const Material>& material, OrderedJson* out) {
    if (!material) {
        *out = nullptr;
        return true;
    }
    OrderedJson json = OrderedJson::object();
    if (const DisplayShader* shader = AsDisplayShader(material->Shader().get()))
        json["shader"] = shader->Name();
    // The default queue is left out of the JSON; ReadMaterial then makes no SetRenderQueue call
    // for it.
    if (material->RenderQueue() != Material::kDefaultRenderQueue)
        json["renderQueue"] = material->RenderQueue();
    // Indexing `json` creates a group when its first property is written, so unused groups do not
    // appear. A material whose one value is a `_Color` of 1, 0, 0, 1 adds just {"colors":
    // {"_Color": [1, 0, 0, 1]}}.
    for (const auto& [id, value] : material->Values()) {
        const std::string& name = PropertyName(id);
        if (const auto* c = std::get_if<Color>(&value))
            json["colors"][name] = {c->r, c->g, c->b, c->a};
        else if (const auto* v = std::get_if<glm::vec4>(&value))
            json["vectors"][name] = {v->x, v->y, v->z, v->w};
        else if (const auto* f = std::get_if<float>(&value))
            json["floats"][name] = *f;
        else if (const auto* i = std::get_if<int>(&value))
            json["ints"][name] = *i;
        // Render targets exist only at run time.
    }
    *out = std::move(json);
    return true;
}

}  // namespace

MaterialTypes RegisterMaterialTypes(TypeRegistry& types) {
    using SharedMaterial = std::shared_ptr<const Material>;
    MaterialTypes out;
    // The material type stands for all four: it is registered first, so finding it means an
    // earlier call did the work and the other three need only be looked up.
    if ((out.material = types.Of<SharedMaterial>()) != nullptr) {
        out.materialList = types.Of<std::vector<SharedMaterial>>();
        out.slot = types.Of<MaterialSlot>();
        out.slotList = types.Of<std::vector<MaterialSlot>>();
        return out;
    }
    out.material = &types.Register<SharedMaterial>("eng.Material").Info();
    AddCustomAdapter(typeid(SharedMaterial),
                     {[](void* target, const OrderedJson& value, std::string* why) {
                          return ReadMaterial(static_cast<SharedMaterial*>(target), value, why);
                      },
                      [](const void* source, OrderedJson* out, std::string*) {
                          return WriteMaterial(*static_cast<const SharedMaterial*>(source), out);
                      }});
    // The list refers to its element's type info, so the element has to be registered before it.
    out.materialList = &RegisterListType<SharedMaterial>(types, "eng.MaterialList",
                                                         FieldKind::Custom, out.material);
    out.slot = &types.Register<MaterialSlot>("eng.MaterialSlot").Info();
    AddCustomAdapter(typeid(MaterialSlot),
                     {[](void* target, const OrderedJson& value, std::string* why) {
                          // Reads into a local first, because SetShared also drops the slot's own
                          // copy and must run only once the value has proved valid.
                          SharedMaterial material;
                          if (!ReadMaterial(target != nullptr ? &material : nullptr, value, why))
                              return false;
                          if (target != nullptr)
                              static_cast<MaterialSlot*>(target)->SetShared(std::move(material));
                          return true;
                      },
                      [](const void* source, OrderedJson* out, std::string*) {
                          // Writes Shared rather than Current, so changes made to the slot's own
                          // copy at run time are not saved.
                          return WriteMaterial(static_cast<const MaterialSlot*>(source)->Shared(),
                                               out);
                      }});
    out.slotList =
        &RegisterListType<MaterialSlot>(types, "eng.MaterialSlotList", FieldKind::Custom, out.slot);
    return out;
}

}  // namespace eng
