/*
 * Builds live object trees from JSON, and copies live trees by writing them to JSON and building
 * that. BuildObjectTree works in stages: Planner flattens the file and the templates it uses into
 * index-linked plan entries, ReadAllFields checks the fields, the objects and components are
 * created, and ReadAllFields runs again to write the values. Malformed input is meant to surface
 * in the first two stages, before anything is created. Instantiate runs TreeWriter over the
 * original and feeds the result to the same build, with a resolver that maps outside references
 * and assets back to the originals.
 */
#include "engine/assets/object_tree.h"

#include <fmt/format.h>

#include <cstring>
#include <deque>
#include <glm/glm.hpp>
#include <unordered_map>

#include "engine/assets/field_io.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace eng {
namespace {

// Depth counts nested templates, not child levels. Depth 32 is accepted and 33 refused, which also
// stops a template that contains itself.
constexpr int kMaxInstanceDepth = 32;

// Local ids are looked up within one scope only. Each use of a template gets a scope of its own,
// so placing the same template twice causes no clash.
struct Scope {
    std::string file;
    std::unordered_map<long long, int> objects;     // local id -> plan object
    std::unordered_map<long long, int> components;  // local id -> plan component
};

// fields points into the source JSON without copying it, so that JSON must outlive the plan.
// object is an index into Planner::objects, and built stays null until the create step.
struct PlanComponent {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    const OrderedJson* fields = nullptr;
    Scope* scope = nullptr;
    int object = -1;
    Component* built = nullptr;
};

// Links are indexes, because the plan vectors reallocate as they grow. A pose part left empty
// leaves what the new object's transform has.
struct PlanObject {
    std::string name = "GameObject";
    std::string path;
    bool active = true;
    int layer = 0;
    std::string tag;
    std::optional<glm::vec3> position, rotation, scale;
    std::vector<int> components;
    std::vector<int> children;
    Scope* scope = nullptr;
    GameObject* built = nullptr;
};

struct TreeError {
    std::string message;
};

class Planner {
public:
    Planner(const TreeResolver& resolver, const TypeRegistry& types)
        : resolver_(resolver), types_(types) {}

    // A deque, since plan entries hold Scope pointers and Plan holds references while templates
    // add more scopes; emplace_back leaves those valid.
    std::deque<Scope> scopes;
    std::vector<PlanObject> objects;
    std::vector<PlanComponent> components;
    std::vector<int> roots;

    void PlanFile(const ObjectTreeAsset& tree) {
        auto& scope = scopes.emplace_back();
        scope.file = tree.Source();
        const auto& root = tree.Tree();
        if (!root.is_object() || !root.contains("objects") || !root["objects"].is_array()) {
            throw TreeError{scope.file + ": missing object list"};
        }
        for (const auto& node : root["objects"]) {
            roots.push_back(Plan(node, scope, "", 0));
        }
    }

private:
    // Separates absent from malformed: a missing key gives nullopt, anything other than three
    // numbers throws.
    static std::optional<glm::vec3> Vec(const OrderedJson& node, const char* key,
                                        const std::string& where) {
        auto it = node.find(key);
        if (it == node.end()) {
            return std::nullopt;
        }
        if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
            !(*it)[2].is_number()) {
            throw TreeError{fmt::format("{}: {} is not [x, y, z]", where, key)};
        }
        return glm::vec3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
    }

    // Changes only the members present in node. Plan relies on this when it reads an instance node
    // over a planned template root: a node with just a name and position keeps the template's
    // rotation, scale, layer and tag.
    void ReadPose(const OrderedJson& node, PlanObject& o, const std::string& where) {
        if (auto it = node.find("name"); it != node.end()) {
            if (!it->is_string()) {
                throw TreeError{where + ": name is not a string"};
            }
            o.name = it->get<std::string>();
        }
        if (auto it = node.find("active"); it != node.end()) {
            if (!it->is_boolean()) {
                throw TreeError{where + ": active is not a bool"};
            }
            o.active = it->get<bool>();
        }
        if (auto it = node.find("layer"); it != node.end()) {
            if (!it->is_number_integer() || it->get<int>() < 0 || it->get<int>() > 31) {
                throw TreeError{where + ": layer is not 0 to 31"};
            }
            o.layer = it->get<int>();
        }
        if (auto it = node.find("tag"); it != node.end()) {
            if (!it->is_string()) {
                throw TreeError{where + ": tag is not a string"};
            }
            o.tag = it->get<std::string>();
        }
        if (auto v = Vec(node, "position", where)) {
            o.position = v;
        }
        if (auto v = Vec(node, "rotation", where)) {
            o.rotation = v;
        }
        if (auto v = Vec(node, "scale", where)) {
            o.scale = v;
        }
    }

    static long long IdOf(const OrderedJson& node, const std::string& where) {
        auto it = node.find("id");
        if (it == node.end() || !it->is_number_integer()) {
            throw TreeError{where + ": missing local id"};
        }
        return it->get<long long>();
    }

    // Plans one node with everything below it and returns its index in objects. A template node is
    // replaced by the template's root, planned in a new scope; a plain node adds itself, its
    // components and then its children. Elements are reached by index throughout, as each
    // recursive call can reallocate objects.
    int Plan(const OrderedJson& node, Scope& scope, std::string parentPath, int depth) {
        if (!node.is_object()) {
            throw TreeError{fmt::format("{}: {}: not an object", scope.file, parentPath)};
        }
        if (depth > kMaxInstanceDepth) {
            throw TreeError{fmt::format("{}: {}: templates nest too deep", scope.file, parentPath)};
        }
        if (auto t = node.find("template"); t != node.end()) {
            auto name = t->is_string() ? t->get<std::string>() : std::string();
            auto tmpl = resolver_.templateOf ? resolver_.templateOf(name) : nullptr;
            if (!tmpl) {
                throw TreeError{fmt::format("{}: {}: template \"{}\" is not loaded", scope.file,
                                            parentPath.empty() ? "/" : parentPath, name)};
            }
            const auto& inner = tmpl->Tree();
            if (!inner.contains("objects") || !inner["objects"].is_array() ||
                inner["objects"].size() != 1) {
                throw TreeError{tmpl->Source() + ": a template has exactly one root"};
            }
            auto& innerScope = scopes.emplace_back();
            innerScope.file = tmpl->Source();
            // Only this call raises the depth; children are planned at their parent's depth.
            int index = Plan(inner["objects"][0], innerScope, parentPath, depth + 1);
            // The instance's own name, id, active flag and pose.
            auto where = fmt::format("{}: {}", scope.file, objects[index].path);
            ReadPose(node, objects[index], where);
            objects[index].path =
                parentPath.empty() ? objects[index].name : parentPath + "/" + objects[index].name;
            // The paths below were built from the template's root name. If root Enemy with child
            // Gun is placed under Level as Boss, Level/Enemy/Gun becomes Level/Boss/Gun.
            Repath(index);
            auto id = IdOf(node, where);
            // The root is now known by two ids: its own in the template's scope, for references
            // inside the template, and this one in the enclosing scope. Other objects of the
            // template cannot be reached by id from the enclosing scope.
            if (!scope.objects.emplace(id, index).second) {
                throw TreeError{fmt::format("{}: duplicated local id {}", where, id)};
            }
            return index;
        }
        int index = static_cast<int>(objects.size());
        objects.emplace_back();
        objects[index].scope = &scope;
        // The object's own path needs its name, so errors while reading that name can give only
        // the parent's path.
        auto provisional = fmt::format("{}: {}", scope.file, parentPath);
        ReadPose(node, objects[index], provisional);
        objects[index].path =
            parentPath.empty() ? objects[index].name : parentPath + "/" + objects[index].name;
        auto where = fmt::format("{}: {}", scope.file, objects[index].path);
        auto id = IdOf(node, where);
        if (!scope.objects.emplace(id, index).second) {
            throw TreeError{fmt::format("{}: duplicated local id {}", where, id)};
        }
        if (auto comps = node.find("components"); comps != node.end()) {
            if (!comps->is_array()) {
                throw TreeError{where + ": components is not a list"};
            }
            for (const auto& comp : *comps) {
                if (!comp.is_object() || !comp.contains("type") || !comp["type"].is_string()) {
                    throw TreeError{where + ": component without type"};
                }
                auto typeName = comp["type"].get<std::string>();
                const auto* type = types_.ByFullName(typeName);
                if (type == nullptr || !type->addTo) {
                    throw TreeError{
                        fmt::format("{}: unknown component type \"{}\"", where, typeName)};
                }
                PlanComponent pc;
                pc.type = type;
                pc.scope = &scope;
                pc.object = index;
                if (auto e = comp.find("enabled"); e != comp.end()) {
                    if (!e->is_boolean()) {
                        throw TreeError{
                            fmt::format("{}: {}: enabled is not a bool", where, typeName)};
                    }
                    pc.enabled = e->get<bool>();
                }
                if (auto f = comp.find("fields"); f != comp.end()) {
                    pc.fields = &*f;
                }
                auto cid = IdOf(comp, where + ": " + typeName);
                int ci = static_cast<int>(components.size());
                if (scope.objects.contains(cid) || !scope.components.emplace(cid, ci).second) {
                    throw TreeError{
                        fmt::format("{}: {}: duplicated local id {}", where, typeName, cid)};
                }
                components.push_back(pc);
                objects[index].components.push_back(ci);
            }
        }
        if (auto children = node.find("children"); children != node.end()) {
            if (!children->is_array()) {
                throw TreeError{where + ": children is not a list"};
            }
            for (const auto& child : *children) {
                int c = Plan(child, scope, objects[index].path, depth);
                objects[index].children.push_back(c);
            }
        }
        return index;
    }

    void Repath(int index) {
        for (int c : objects[index].children) {
            objects[c].path = objects[index].path + "/" + objects[c].name;
            Repath(c);
        }
    }

    const TreeResolver& resolver_;
    const TypeRegistry& types_;
};

// Reads every component's fields: checking only (build false) or writing into the built tree.
void ReadAllFields(Planner& plan, const TreeResolver& resolver, const TypeRegistry& types,
                   bool build) {
    for (auto& pc : plan.components) {
        // No fields in the file: the component keeps the values it was created with.
        if (pc.fields == nullptr) {
            continue;
        }
        FieldContext context;
        // Resolves one reference by id in the scope of the component's own file. In the checking
        // pass the built pointers are still null, so what counts is whether the id exists and fits
        // the field.
        context.ref = [&](long long id, FieldKind kind, const TypeInfo* fieldType, void* target,
                          std::string* why) {
            WorldItem* item = nullptr;
            // Negative ids are what TreeWriter gives to items outside the copied tree. Without an
            // externalRef resolver they are looked up like other local ids.
            if (resolver.externalRef && id < 0) {
                item = resolver.externalRef(id);
                // dynamic_cast of null is null, so an item that no longer exists fails here as
                // well as one of the wrong sort.
                bool fits = kind == FieldKind::ObjectRef
                                ? dynamic_cast<GameObject*>(item) != nullptr
                                : dynamic_cast<Component*>(item) != nullptr;
                if (!fits) {
                    *why = fmt::format("outside reference {} is gone", id);
                    return false;
                }
            } else if (kind == FieldKind::ObjectRef) {
                auto it = pc.scope->objects.find(id);
                if (it == pc.scope->objects.end()) {
                    *why = fmt::format("no object has local id {}", id);
                    return false;
                }
                item = plan.objects[it->second].built;
            } else {
                auto it = pc.scope->components.find(id);
                if (it == pc.scope->components.end()) {
                    *why = fmt::format("no component has local id {}", id);
                    return false;
                }
                const auto& referenced = plan.components[it->second];
                if (fieldType != nullptr && !referenced.type->IsA(*fieldType)) {
                    *why = fmt::format("component {} is a {}, not a {}", id,
                                       referenced.type->fullName, fieldType->fullName);
                    return false;
                }
                item = referenced.built;
            }
            if (target != nullptr) {
                // Every Ref<T> is the same slot and generation.
                static_assert(sizeof(Ref<WorldItem>) == sizeof(Ref<GameObject>));
                // The field's own Ref type is not known here, so a Ref<WorldItem> is built and its
                // bytes are copied into the field. This depends on the Ref types sharing one
                // layout.
                Ref<WorldItem> ref(item);
                std::memcpy(target, static_cast<void*>(&ref), sizeof ref);
            }
            return true;
        };
        context.asset = [&](const std::string& name, void* target, std::string* why) {
            auto object = resolver.assetOf ? resolver.assetOf(name) : std::nullopt;
            if (!object) {
                *why = fmt::format("asset \"{}\" is not loaded", name);
                return false;
            }
            if (target != nullptr) {
                *static_cast<AssetObject*>(target) = *object;
            }
            return true;
        };
        FieldError error;
        // dynamic_cast<void*> gives the start of the complete object, which can differ from the
        // address of its Component base. A null instance means check only.
        void* instance = build ? dynamic_cast<void*>(pc.built) : nullptr;
        if (!ReadFields(*pc.type, instance, *pc.fields, &error, &context)) {
            throw TreeError{fmt::format("{}: {}: {}: field \"{}\": {}", pc.scope->file,
                                        plan.objects[pc.object].path, pc.type->fullName,
                                        error.field, error.what)};
        }
    }
    (void)types;
}

// Writes a live subtree as an object-tree file.
class TreeWriter {
public:
    explicit TreeWriter(const TypeRegistry& types) : types_(types) {}

    // Outside items and assets cannot be expressed as local ids, so they are collected here and
    // the JSON holds only their position: the first outside item is -1, the second -2, and the
    // first asset is #0. The caller needs both lists to resolve them again.
    std::vector<WorldItem*> externals;
    std::vector<AssetObject> assets;
    std::string error;

    bool Write(GameObject& root, OrderedJson* out) {
        // Numbering the whole subtree first lets a reference to an object or component written
        // later find its id.
        Number(root);
        OrderedJson node;
        if (!WriteObject(root, &node)) {
            return false;
        }
        *out = {{"format", 1}, {"objects", OrderedJson::array({node})}};
        return true;
    }

private:
    // Pre-order, with components before children: a root with two components and one child gets 1,
    // then 2 and 3, and the child 4. Starting at 1 keeps local ids apart from the negative outside
    // ones.
    void Number(GameObject& object) {
        ids_[&object] = next_++;
        for (int i = 0; i < object.ComponentCount(); ++i) {
            ids_[object.ComponentAt(i)] = next_++;
        }
        for (auto* child : object.GetTransform().Children()) {
            Number(child->GetObject());
        }
    }

    bool WriteObject(GameObject& object, OrderedJson* out) {
        const auto& t = object.GetTransform();
        auto p = t.LocalPosition();
        auto r = t.LocalEulerAngles();
        auto s = t.LocalScale();
        *out = {{"id", ids_[&object]},
                {"name", object.Name()},
                {"active", object.ActiveSelf()},
                {"layer", object.Layer()},
                {"tag", object.Tag()},
                {"position", {p.x, p.y, p.z}},
                {"rotation", {r.x, r.y, r.z}},
                {"scale", {s.x, s.y, s.z}},
                {"components", OrderedJson::array()},
                {"children", OrderedJson::array()}};
        FieldWriteContext context;
        context.ref = [this](WorldItem* item) -> std::optional<OrderedJson> {
            if (auto it = ids_.find(item); it != ids_.end()) {
                return OrderedJson{{"ref", it->second}};
            }
            externals.push_back(item);
            return OrderedJson{{"ref", -static_cast<long long>(externals.size())}};
        };
        context.asset = [this](const AssetObject& asset) {
            assets.push_back(asset);
            return OrderedJson{{"asset", "#" + std::to_string(assets.size() - 1)}};
        };
        for (int i = 0; i < object.ComponentCount(); ++i) {
            Component* component = object.ComponentAt(i);
            // typeid on the dereferenced pointer gives the component's actual class. Components
            // whose type is unregistered or has no addTo are left out.
            const TypeInfo* type = types_.ByType(typeid(*component));
            if (type == nullptr || !type->addTo) {
                continue;
            }
            OrderedJson fields;
            if (!WriteFields(*type, dynamic_cast<void*>(component), &fields, context, &error)) {
                error = fmt::format("{}: {}: {}", object.Name(), type->fullName, error);
                return false;
            }
            (*out)["components"].push_back({{"id", ids_[component]},
                                            {"type", type->fullName},
                                            {"enabled", component->Enabled()},
                                            {"fields", std::move(fields)}});
        }
        for (auto* child : object.GetTransform().Children()) {
            OrderedJson node;
            if (!WriteObject(child->GetObject(), &node)) {
                return false;
            }
            (*out)["children"].push_back(std::move(node));
        }
        return true;
    }

    const TypeRegistry& types_;
    std::unordered_map<const WorldItem*, long long> ids_;
    long long next_ = 1;
};

}  // namespace

// Copies by way of JSON, so a copy goes through the same checks as a loaded file. Returns null
// without an engine, and null with a log entry when writing or building fails.
GameObject* Instantiate(GameObject& original, Transform* parent) {
    auto* engine = Engine::Current();
    if (engine == nullptr) {
        return nullptr;
    }
    TreeWriter writer(engine->Types());
    OrderedJson json;
    if (!writer.Write(original, &json)) {
        LogError("Instantiate " + original.Name() + ": " + writer.error);
        return nullptr;
    }
    ObjectTreeAsset tree("copy of " + original.Name(), std::move(json));
    TreeResolver resolver;
    // Held as Refs, so each lookup asks again through Get(); a null answer is refused as a
    // reference that is gone.
    std::vector<Ref<WorldItem>> externals(writer.externals.begin(), writer.externals.end());
    resolver.externalRef = [&externals](long long id) -> WorldItem* {
        // Undoes the writer's numbering: -1 gives index 0 and -3 gives 2.
        auto index = static_cast<std::size_t>(-id - 1);
        return index < externals.size() ? externals[index].Get() : nullptr;
    };
    resolver.assetOf = [&writer](const std::string& name) -> std::optional<AssetObject> {
        // #3 gives 3. A name without the mark or with nothing after it gives SIZE_MAX, which fails
        // the range check.
        auto index = name.size() > 1 && name[0] == '#' ? std::stoul(name.substr(1)) : SIZE_MAX;
        if (index >= writer.assets.size()) {
            return std::nullopt;
        }
        return writer.assets[index];
    };
    auto result = BuildObjectTree(tree, parent, true, resolver);
    if (!result.ok) {
        LogError(result.error);
        return nullptr;
    }
    return result.roots.front();
}

TreeBuildResult BuildObjectTree(const ObjectTreeAsset& tree, Transform* parent, bool active,
                                const TreeResolver& resolver) {
    TreeBuildResult result;
    auto* engine = Engine::Current();
    if (engine == nullptr) {
        result.error = tree.Source() + ": no engine";
        return result;
    }
    Planner plan(resolver, engine->Types());
    try {
        plan.PlanFile(tree);
        // Checks the fields without instances, so a bad value or id is found while there is
        // nothing to undo.
        ReadAllFields(plan, resolver, engine->Types(), false);
    } catch (const TreeError& e) {
        result.error = e.message;
        return result;
    } catch (const nlohmann::json::exception& e) {
        result.error = tree.Source() + ": " + e.what();
        return result;
    }
    auto& world = engine->World();
    {
        // Stays open until the fields are written, so creation and field writing fall into one
        // batch.
        BuildBatch batch(world);
        // Creates parents before children, since a child needs its parent's transform. Filling in
        // built is what lets the second ReadAllFields turn ids into references. Fields are not
        // written here, because one may name an object not yet created.
        std::function<void(int, Transform*)> create = [&](int index, Transform* under) {
            auto& o = plan.objects[index];
            auto& object = world.CreateObject(o.name, under);
            o.built = &object;
            object.SetLayer(o.layer);
            object.SetTag(o.tag);
            auto& t = object.GetTransform();
            if (o.position) {
                t.SetLocalPosition(*o.position);
            }
            if (o.rotation) {
                t.SetLocalEulerAngles(*o.rotation);
            }
            if (o.scale) {
                t.SetLocalScale(*o.scale);
            }
            for (int ci : o.components) {
                auto& pc = plan.components[ci];
                pc.built = &pc.type->addTo(object);
                pc.built->SetEnabled(pc.enabled);
            }
            for (int c : o.children) {
                create(c, &t);
            }
            // The object is switched off only once its components and children are in place.
            if (!o.active) {
                object.SetActive(false);
            }
        };
        try {
            for (int r : plan.roots) {
                create(r, parent);
                // The active argument can only switch a root off; with true, the root keeps the
                // flag from the file.
                if (!active) {
                    plan.objects[r].built->SetActive(false);
                }
                result.roots.push_back(plan.objects[r].built);
            }
        } catch (const std::exception& e) {
            // A component that cannot be made fails the build; the half-built copy goes.
            for (int r : plan.roots) {
                // Walks plan.roots and not result.roots, because the root that failed midway was
                // never added to the result. Roots not reached yet have a null built.
                if (plan.objects[r].built != nullptr) {
                    Destroy(*plan.objects[r].built);
                }
            }
            result.roots.clear();
            result.error = tree.Source() + ": " + e.what();
            return result;
        }
        try {
            // The whole tree exists by now, so a field can refer to an object created after its
            // own.
            ReadAllFields(plan, resolver, engine->Types(), true);
        } catch (const TreeError& e) {
            // Checked above; a failure here is a programming error, but leave nothing behind.
            for (auto* root : result.roots) {
                Destroy(*root);
            }
            result.roots.clear();
            result.error = e.message;
            return result;
        }
    }
    result.ok = true;
    return result;
}

}  // namespace eng
