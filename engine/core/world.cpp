#include "engine/core/world.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/errors.h"
#include "engine/core/type_registry.h"
#include "engine/log/log.h"

namespace eng {

namespace {

// Hooks are user code: an escaping exception is logged and the walk goes on.
template <typename F>
void CallHook(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        LogException(e);
    } catch (...) {
        LogException(std::string_view("unknown exception escaped a hook"));
    }
}

World* CurrentWorld() {
    Engine* engine = Engine::Current();
    return engine ? &engine->World() : nullptr;
}

// Counts a walk over live child lists; the debug guard checks that nothing changes the tree.
class WalkScope {
public:
    explicit WalkScope(int& counter) : counter_(counter) { ++counter_; }
    ~WalkScope() { --counter_; }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

private:
    int& counter_;
};

}  // namespace

namespace detail {
WorldItem* ResolveHandle(std::uint32_t slot, std::uint32_t generation) {
    World* world = CurrentWorld();
    return world ? world->Resolve(slot, generation) : nullptr;
}
}  // namespace detail

// ---- GameObject ------------------------------------------------------------------------------

GameObject::GameObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(std::make_unique<Transform>(*this)) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31)
        throw ArgumentError(fmt::format("layer {} of object '{}' is outside 0..31", layer, name_));
    layer_ = layer;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_)
        return;
    activeSelf_ = active;
    world_->RefreshActive(*this);
}

Scene* GameObject::GetScene() const {
    const Transform* t = transform_.get();
    while (t->Parent())
        t = t->Parent();
    return t->GetObject().scene_;
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component)
        throw ArgumentError("AddComponent needs a component");
    return Attach(std::move(component), 0xffffffffu);
}

Component& GameObject::Attach(std::unique_ptr<Component> component, std::uint32_t hookMask) {
    if (destroyed_)
        throw ObjectDisposedError(fmt::format("object '{}' was destroyed", name_));
    Component& ref = *component;
    ref.object_ = this;
    components_.push_back(std::move(component));
    world_->AttachComponent(*this, ref, hookMask);
    return ref;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    Engine* engine = Engine::Current();
    if (!engine)
        return nullptr;
    for (const auto& c : components_) {
        const TypeInfo* info = engine->Types().ByType(typeid(*c));
        if (info && info->IsA(type))
            return c.get();
    }
    return nullptr;
}

Component* GameObject::ComponentAt(int index) const {
    if (index < 0 || index >= ComponentCount())
        return nullptr;
    return components_[static_cast<std::size_t>(index)].get();
}

// ---- Component -------------------------------------------------------------------------------

Component::~Component() = default;

Transform& Component::GetTransform() const {
    return object_->GetTransform();
}

World& Component::GetWorld() const {
    return object_->GetWorld();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    if (object_ && !destroyed_)
        object_->GetWorld().Reconcile(*this);
}

CancellationToken Component::DestroyToken() {
    if (!destroySource_) {
        destroySource_.emplace();
        if (destroyed_)
            destroySource_->Cancel();
    }
    return destroySource_->Token();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    Engine* engine = Engine::Current();
    if (!engine || !object_)
        return {};
    return engine->Scheduler().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (Engine* engine = Engine::Current())
        engine->Scheduler().StopRoutine(handle.Id());
}

void Component::StopAllRoutines() {
    if (Engine* engine = Engine::Current())
        engine->Scheduler().StopRoutinesOf(*this);
}

// ---- World -----------------------------------------------------------------------------------

World::World() {
    survivors_ = std::make_unique<Scene>("Survivors", nextSceneHandle_++);
    scenes_.push_back(std::make_unique<Scene>("Boot", nextSceneHandle_++));
    active_ = scenes_.back().get();
}

World::~World() {
    DestroyAll();
}

void World::Register(WorldItem& item) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[index].item = &item;
    item.slot_ = index;
    item.generation_ = slots_[index].generation;
}

void World::Unregister(WorldItem& item) {
    if (item.slot_ >= slots_.size())
        return;
    Slot& slot = slots_[item.slot_];
    if (slot.item != &item)
        return;
    slot.item = nullptr;
    ++slot.generation;
    freeSlots_.push_back(item.slot_);
}

WorldItem* World::Resolve(std::uint32_t slot, std::uint32_t generation) const {
    if (slot >= slots_.size())
        return nullptr;
    const Slot& s = slots_[slot];
    return s.generation == generation ? s.item : nullptr;
}

void World::TreeChanged(const char* what) {
    ++treeVersion_;
#ifndef NDEBUG
    if (treeWalks_ > 0) {
        ++walkViolations_;
        LogError(fmt::format("object tree changed during a walk: {}", what));
    }
#else
    (void)what;
#endif
}

GameObject& World::CreateObject(std::string name, Transform* parent) {
    TreeChanged("object created");
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& object = *owned;
    owned->ownerIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    Register(object);
    Register(object.GetTransform());
    if (parent) {
        Transform& t = object.GetTransform();
        t.parent_ = parent;
        parent->children_.push_back(&t);
        object.activeInHierarchy_ = parent->GetObject().activeInHierarchy_;
    } else {
        AddRoot(*active_, object);
    }
    if (batchDepth_ > 0) {
        object.batched_ = true;
        batchObjects_.emplace_back(object);
    }
    return object;
}

void World::AddRoot(Scene& scene, GameObject& object, int index) {
    object.scene_ = &scene;
    if (index < 0 || index >= static_cast<int>(scene.roots_.size()))
        scene.roots_.push_back(&object);
    else
        scene.roots_.insert(scene.roots_.begin() + index, &object);
}

void World::RemoveRoot(GameObject& object) {
    if (!object.scene_)
        return;
    auto& roots = object.scene_->roots_;
    roots.erase(std::remove(roots.begin(), roots.end(), &object), roots.end());
    object.scene_ = nullptr;
}

void World::AttachComponent(GameObject& object, Component& component, std::uint32_t mask) {
    Register(component);
    ++treeVersion_;
    component.hookMask_ = mask;
    component.order_ = nextOrder_++;
    component.updateOrder_ = component.UpdateOrder();
    all_.push_back(&component);
    if (mask & detail::kHookFixed)
        AddToPass(fixedList_, fixedUnsorted_, component);
    if (mask & detail::kHookFrame)
        AddToPass(frameList_, frameUnsorted_, component);
    if (mask & detail::kHookLate)
        AddToPass(lateList_, lateUnsorted_, component);
    if (mask & detail::kHookGui)
        guiList_.push_back(&component);
    if (object.pendingDestroy_)
        component.pendingDestroy_ = true;
    if (batchDepth_ > 0) {
        component.batched_ = true;
        batchComponents_.emplace_back(component);
        return;
    }
    Reconcile(component);
}

// Brings a component's hooks in line with its state: wake once when its object is active in
// the hierarchy, then enabled/disabled as (enabled && active) changes.
void World::Reconcile(Component& c) {
    if (c.destroyed_ || !c.object_)
        return;
    GameObject& object = *c.object_;
    if (!c.woken_) {
        if (!object.activeInHierarchy_ || batchDepth_ > 0)
            return;
        c.woken_ = true;
        startPending_.push_back(&c);
        CallHook([&] { c.OnWake(); });
        if (c.destroyed_)
            return;
    }
    bool want = c.enabled_ && object.activeInHierarchy_;
    if (want && !c.enabledCalled_) {
        if (c.pendingDestroy_)
            return;  // about to go: no fresh enable
        c.enabledCalled_ = true;
        CallHook([&] { c.OnEnabled(); });
    } else if (!want && c.enabledCalled_) {
        c.enabledCalled_ = false;
        CallHook([&] { c.OnDisabled(); });
    }
}

void World::CollectSubtree(GameObject& object, std::vector<GameObject*>& out) const {
    out.push_back(&object);
    for (Transform* child : object.GetTransform().children_)
        CollectSubtree(child->GetObject(), out);
}

void World::RefreshActive(GameObject& object) {
    // Flags first for the whole subtree, then hooks over a snapshot: a hook may change the tree.
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    std::vector<Ref<GameObject>> changed;
    for (GameObject* o : subtree) {
        Transform* parent = o->GetTransform().Parent();
        bool parentActive = parent ? parent->GetObject().activeInHierarchy_ : true;
        bool now = parentActive && o->activeSelf_;
        if (now != o->activeInHierarchy_) {
            o->activeInHierarchy_ = now;
            ++treeVersion_;
            changed.emplace_back(*o);
        }
    }
    Engine* engine = Engine::Current();
    for (const auto& ref : changed) {
        GameObject* o = Lookup(ref);
        if (!o)
            continue;
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (!o->activeInHierarchy_ && engine)
                engine->Scheduler().StopRoutinesOf(c);
            Reconcile(c);
        }
    }
}

void World::BeginBatch() {
    ++batchDepth_;
}

void World::EndBatch() {
    if (batchDepth_ == 0)
        return;
    if (--batchDepth_ > 0)
        return;
    auto objects = std::move(batchObjects_);
    auto components = std::move(batchComponents_);
    batchObjects_.clear();
    batchComponents_.clear();
    std::unordered_set<const GameObject*> inBatch;
    inBatch.reserve(objects.size());
    for (const auto& ref : objects)
        if (GameObject* o = Lookup(ref)) {
            o->batched_ = false;
            inBatch.insert(o);
        }
    for (const auto& ref : components)
        if (Component* c = Lookup(ref))
            c->batched_ = false;
    // Tree order over the batch's top objects, then any component added to an older object.
    std::vector<GameObject*> order;
    for (const auto& ref : objects) {
        GameObject* o = Lookup(ref);
        if (!o)
            continue;
        Transform* parent = o->GetTransform().Parent();
        if (!parent || !inBatch.contains(&parent->GetObject()))
            CollectSubtree(*o, order);
    }
    std::vector<Ref<Component>> wake;
    for (GameObject* o : order)
        for (const auto& c : o->components_)
            wake.emplace_back(*c);
    for (const auto& ref : components)
        wake.push_back(ref);
    for (const auto& ref : wake)
        if (Component* c = Lookup(ref))
            Reconcile(*c);
}

void World::MarkPending(GameObject& object) {
    ++treeVersion_;
    object.pendingDestroy_ = true;
    for (auto& c : object.components_)
        c->pendingDestroy_ = true;
    for (Transform* child : object.GetTransform().children_)
        MarkPending(child->GetObject());
}

void World::Destroy(GameObject& object) {
    if (object.destroyed_)
        return;
    MarkPending(object);
    destroyPending_.push_back({object.HandleSlot(), object.HandleGeneration()});
}

void World::Destroy(Component& component) {
    if (component.destroyed_ || component.pendingDestroy_)
        return;
    component.pendingDestroy_ = true;
    ++treeVersion_;
    destroyPending_.push_back({component.HandleSlot(), component.HandleGeneration()});
}

void World::MarkSurvivor(GameObject& object) {
    GameObject& root = object.GetTransform().Root().GetObject();
    if (root.scene_ == survivors_.get())
        return;
    TreeChanged("object moved to the survivors");
    RemoveRoot(root);
    AddRoot(*survivors_, root);
}

std::vector<Scene*> World::LoadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : scenes_)
        out.push_back(s.get());
    out.push_back(survivors_.get());
    return out;
}

Scene* World::FindScene(std::string_view name) const {
    for (Scene* s : LoadedScenes())
        if (s->Name() == name)
            return s;
    return nullptr;
}

bool World::SetActiveScene(Scene& scene) {
    for (const auto& s : scenes_)
        if (s.get() == &scene) {
            active_ = &scene;
            return true;
        }
    return false;
}

Scene& World::CreateScene(std::string name) {
    ++treeVersion_;
    scenes_.push_back(std::make_unique<Scene>(std::move(name), nextSceneHandle_++));
    return *scenes_.back();
}

Scene& World::ReplaceScenes(std::string name) {
    ++treeVersion_;
    auto old = std::move(scenes_);
    scenes_.clear();
    scenes_.push_back(std::make_unique<Scene>(std::move(name), nextSceneHandle_++));
    active_ = scenes_.back().get();
    for (auto& scene : old) {
        scene->loaded_ = false;
        for (GameObject* root : scene->roots_)
            Destroy(*root);
        unloading_.push_back(std::move(scene));
    }
    return *active_;
}

GameObject* World::Find(std::string_view name) const {
    std::string_view first = name;
    std::string_view rest;
    if (auto slash = name.find('/'); slash != std::string_view::npos) {
        first = name.substr(0, slash);
        rest = name.substr(slash + 1);
        if (first.empty()) {  // "/Root/Child": from a root
            auto next = rest.find('/');
            first = rest.substr(0, next);
            rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
        }
        for (Scene* s : LoadedScenes())
            for (GameObject* root : s->Roots()) {
                if (root->Name() != first)
                    continue;
                Transform* t =
                    rest.empty() ? &root->GetTransform() : root->GetTransform().Find(rest);
                if (t && t->GetObject().ActiveInHierarchy())
                    return &t->GetObject();
            }
        return nullptr;
    }
    // Depth-first over every loaded scene's roots, active objects only.
    std::vector<const Transform*> stack;
    for (Scene* s : LoadedScenes())
        for (GameObject* root : s->Roots()) {
            stack.assign(1, &root->GetTransform());
            while (!stack.empty()) {
                const Transform* t = stack.back();
                stack.pop_back();
                GameObject& o = t->GetObject();
                if (!o.ActiveInHierarchy())
                    continue;
                if (o.Name() == name)
                    return &o;
                for (auto it = t->Children().rbegin(); it != t->Children().rend(); ++it)
                    stack.push_back(*it);
            }
        }
    return nullptr;
}

std::vector<Component*> World::FindComponents(const TypeInfo& type, bool includeInactive) const {
    std::vector<Component*> out;
    Engine* engine = Engine::Current();
    if (!engine)
        return out;
    for (Component* c : FindComponents<Component>(includeInactive)) {
        const TypeInfo* info = engine->Types().ByType(typeid(*c));
        if (info && info->IsA(type))
            out.push_back(c);
    }
    return out;
}

void World::VisitHierarchy(GameObject& root, const std::function<void(GameObject&)>& visit) {
    WalkScope scope(treeWalks_);
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        visit(o);
        auto& children = o.GetTransform().children_;
        for (std::size_t i = 0; i < children.size(); ++i)
            walk(children[i]->GetObject());
    };
    walk(root);
}

// ---- Frame passes ----------------------------------------------------------------------------

void World::AddToPass(std::vector<Component*>& list, bool& unsorted, Component& component) {
    // Creation order only rises, so an append keeps the order unless the class runs earlier.
    if (!list.empty() && list.back()->updateOrder_ > component.updateOrder_)
        unsorted = true;
    list.push_back(&component);
}

// The hook is a template argument so the call compiles to a plain virtual call.
template <void (Component::*Hook)()>
void World::RunPass(std::vector<Component*>& list, bool& unsorted) {
    // Sorted only here, never under a walk: entries added meanwhile wait for the next pass.
    if (unsorted) {
        std::sort(list.begin(), list.end(), [](const Component* a, const Component* b) {
            if (a->updateOrder_ != b->updateOrder_)
                return a->updateOrder_ < b->updateOrder_;
            return a->order_ < b->order_;
        });
        unsorted = false;
    }
    // Index walk; components added meanwhile are appended and have not started yet.
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (!c->started_ || !c->enabledCalled_ || c->pendingDestroy_)
            continue;
        try {
            (c->*Hook)();
        } catch (const std::exception& e) {
            LogException(e);
        } catch (...) {
            LogException(std::string_view("unknown exception escaped a hook"));
        }
    }
}

void World::RunFixedStep() {
    RunPass<&Component::OnFixedStep>(fixedList_, fixedUnsorted_);
}
void World::RunFrame() {
    RunPass<&Component::OnFrame>(frameList_, frameUnsorted_);
}
void World::RunLateFrame() {
    RunPass<&Component::OnLateFrame>(lateList_, lateUnsorted_);
}
void World::RunGui() {
    bool creationOrder = false;
    RunPass<&Component::OnGui>(guiList_, creationOrder);
}

void World::RunFirstFrames() {
    // Only components woken before the phase began: later ones start next frame.
    std::size_t count = startPending_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = startPending_[i];
        if (!c || c->destroyed_ || c->pendingDestroy_ || !c->enabledCalled_)
            continue;
        startPending_[i] = nullptr;
        c->started_ = true;
        CallHook([&] { c->OnFirstFrame(); });
    }
    startPending_.erase(std::remove_if(startPending_.begin(), startPending_.end(),
                                       [](Component* c) { return c == nullptr || c->destroyed_; }),
                        startPending_.end());
}

void World::BroadcastPause(bool paused) {
    for (std::size_t i = 0; i < all_.size(); ++i) {
        Component* c = all_[i];
        if (c->destroyed_ || !c->enabledCalled_)
            continue;
        CallHook([&] { c->OnPause(paused); });
    }
}

void World::BroadcastQuit() {
    for (std::size_t i = 0; i < all_.size(); ++i) {
        Component* c = all_[i];
        if (c->destroyed_ || !c->enabledCalled_)
            continue;
        CallHook([&] { c->OnQuit(); });
    }
}

void World::RetireComponent(Component& c) {
    // Hooks first (disabled, then destroyed), then the handle and the routines.
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        CallHook([&] { c.OnDisabled(); });
    }
    if (Engine* engine = Engine::Current())
        engine->Scheduler().StopRoutinesOf(c);
    if (c.destroySource_ && !c.destroySource_->IsCancellationRequested())
        CallHook([&] { c.destroySource_->Cancel(); });
    if (c.woken_)
        CallHook([&] { c.OnDestroyed(); });
    c.destroyed_ = true;
    // A hook may have started a routine on its own dying host.
    if (Engine* engine = Engine::Current())
        engine->Scheduler().StopRoutinesOf(c);
    Unregister(c);
    listsDirty_ = true;
}

void World::DestroyComponentNow(Component& component) {
    if (component.destroyed_)
        return;
    GameObject& object = *component.object_;
    ++treeVersion_;
    RetireComponent(component);
    auto& list = object.components_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == &component) {
            graveyard_.push_back(std::move(*it));
            list.erase(it);
            break;
        }
}

void World::DestroyObjectNow(GameObject& object) {
    if (object.destroyed_)
        return;
    object.pendingDestroy_ = true;
    // Children before parents, over a snapshot (hooks may re-parent or create).
    std::vector<Ref<GameObject>> children;
    for (Transform* child : object.GetTransform().children_)
        children.emplace_back(child->GetObject());
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (GameObject* child = Lookup(*it))
            DestroyObjectNow(*child);
    // Components in reverse order of addition; any added by a hook meanwhile go too.
    while (!object.components_.empty()) {
        Component* last = nullptr;
        for (auto it = object.components_.rbegin(); it != object.components_.rend(); ++it)
            if (!(*it)->destroyed_) {
                last = it->get();
                break;
            }
        if (!last)
            break;
        last->pendingDestroy_ = true;
        DestroyComponentNow(*last);
    }
    // Children a hook attached meanwhile go as well.
    while (!object.GetTransform().children_.empty())
        DestroyObjectNow(object.GetTransform().children_.back()->GetObject());
    TreeChanged("object destroyed");
    object.destroyed_ = true;
    Transform& t = object.GetTransform();
    if (t.parent_) {
        auto& siblings = t.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &t), siblings.end());
        t.parent_ = nullptr;
    } else {
        RemoveRoot(object);
    }
    Unregister(t);
    Unregister(object);
    std::size_t index = object.ownerIndex_;
    if (index < objects_.size() && objects_[index].get() == &object) {
        objectGraveyard_.push_back(std::move(objects_[index]));
        if (index + 1 != objects_.size()) {
            objects_[index] = std::move(objects_.back());
            objects_[index]->ownerIndex_ = index;
        }
        objects_.pop_back();
    }
}

void World::RunDestruction() {
    // Destroyed hooks may destroy more; keep going until nothing is pending.
    for (int round = 0; !destroyPending_.empty() && round < 1000; ++round) {
        auto pending = std::move(destroyPending_);
        destroyPending_.clear();
        for (const PendingRef& p : pending) {
            WorldItem* item = Resolve(p.slot, p.generation);
            if (!item)
                continue;
            if (auto* object = dynamic_cast<GameObject*>(item))
                DestroyObjectNow(*object);
            else if (auto* component = dynamic_cast<Component*>(item))
                DestroyComponentNow(*component);
        }
    }
    // Scenes being unloaded go once their roots are gone.
    unloading_.erase(std::remove_if(unloading_.begin(), unloading_.end(),
                                    [](const auto& s) { return s->roots_.empty(); }),
                     unloading_.end());
    Compact();
}

void World::Compact() {
    if (!listsDirty_) {
        objectGraveyard_.clear();
        return;
    }
    auto dead = [](Component* c) { return c == nullptr || c->destroyed_; };
    for (auto* list : {&all_, &fixedList_, &frameList_, &lateList_, &guiList_, &startPending_})
        list->erase(std::remove_if(list->begin(), list->end(), dead), list->end());
    listsDirty_ = false;
    graveyard_.clear();
    objectGraveyard_.clear();
}

void World::DestroyAll() {
    for (int round = 0; round < 1000; ++round) {
        std::vector<GameObject*> roots;
        for (const auto& s : scenes_)
            roots.insert(roots.end(), s->roots_.begin(), s->roots_.end());
        for (const auto& s : unloading_)
            roots.insert(roots.end(), s->roots_.begin(), s->roots_.end());
        roots.insert(roots.end(), survivors_->roots_.begin(), survivors_->roots_.end());
        if (roots.empty() && objects_.empty())
            break;
        std::vector<Ref<GameObject>> refs(roots.begin(), roots.end());
        for (const auto& ref : refs)
            if (GameObject* o = Lookup(ref))
                MarkPending(*o);
        for (const auto& ref : refs)
            if (GameObject* o = Lookup(ref))
                DestroyObjectNow(*o);
        // Objects that are not under any scene root (should not happen) still go.
        if (roots.empty()) {
            std::vector<Ref<GameObject>> rest;
            for (const auto& o : objects_)
                rest.emplace_back(*o);
            for (const auto& ref : rest)
                if (GameObject* o = Lookup(ref))
                    DestroyObjectNow(*o);
        }
    }
    destroyPending_.clear();
    unloading_.clear();
    Compact();
}

// ---- Free forms ------------------------------------------------------------------------------

void Destroy(GameObject& object) {
    object.GetWorld().Destroy(object);
}
void Destroy(GameObject* object) {
    if (object)
        Destroy(*object);
}
void Destroy(Component& component) {
    component.GetWorld().Destroy(component);
}
void Destroy(Component* component) {
    if (component)
        Destroy(*component);
}
void MarkSurvivor(GameObject& object) {
    object.GetWorld().MarkSurvivor(object);
}

}  // namespace eng
