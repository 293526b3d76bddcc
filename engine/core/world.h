#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace eng {

struct TypeInfo;

// Owns every object and scene, hands out weak-handle slots, and runs the per-component passes of
// the frame loop. Safe against changes made by hooks: walks go by index over lists that only
// grow during a frame; removals wait for the destruction phase.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Objects ------------------------------------------------------------------------------
    // A new active root in the active scene, or a child of parent.
    GameObject& CreateObject(std::string name = "GameObject", Transform* parent = nullptr);
    // Marks at once (IsPendingDestroy) and destroys at the end of the frame: children first,
    // components last-added first, each disabled (if enabled) then destroyed.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // Moves the object's root to the survivors' scene.
    void MarkSurvivor(GameObject& object);

    // Scenes -------------------------------------------------------------------------------
    Scene& ActiveScene() { return *active_; }
    bool SetActiveScene(Scene& scene);
    Scene& SurvivorsScene() { return *survivors_; }
    // Loaded scenes, survivors' scene last.
    std::vector<Scene*> LoadedScenes() const;
    Scene* FindScene(std::string_view name) const;
    // Adds an empty loaded scene beside the others.
    Scene& CreateScene(std::string name);
    // Unloads every scene but the survivors' one: their objects are marked for destruction at
    // once (destroyed at the end of the frame with their hooks); the new scene becomes active.
    Scene& ReplaceScenes(std::string name);

    // Batch build: objects and components created meanwhile wake when the outermost batch
    // ends, in tree order (pre-order, components in order).
    void BeginBatch();
    void EndBatch();
    bool InBatch() const { return batchDepth_ > 0; }

    // Finds --------------------------------------------------------------------------------
    // An active object by name over the loaded scenes; a "/"-separated path from a root too.
    GameObject* Find(std::string_view name) const;
    template <typename T>
    T* FindComponent(bool includeInactive = false) const {
        for (Scene* s : LoadedScenes())
            for (GameObject* root : s->Roots())
                if (T* t = root->GetComponentInChildren<T>(includeInactive))
                    return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Scene* s : LoadedScenes())
            for (GameObject* root : s->Roots()) {
                auto part = root->GetComponentsInChildren<T>(includeInactive);
                out.insert(out.end(), part.begin(), part.end());
            }
        return out;
    }
    // Components whose registered type is or derives from type.
    std::vector<Component*> FindComponents(const TypeInfo& type,
                                           bool includeInactive = false) const;
    // Visits root and its descendants pre-order. The visitor must not change the tree; debug
    // builds report it when it does.
    void VisitHierarchy(GameObject& root, const std::function<void(GameObject&)>& visit);

    // Frame passes (called by the engine's loop) --------------------------------------------
    void RunFixedStep();
    void RunFirstFrames();
    void RunFrame();
    void RunLateFrame();
    void RunGui();
    void RunDestruction();
    void BroadcastPause(bool paused);
    void BroadcastQuit();
    // Destroys every object, survivors included, with hooks.
    void DestroyAll();

    std::size_t ObjectCount() const { return objects_.size(); }
    WorldItem* Resolve(std::uint32_t slot, std::uint32_t generation) const;
    // Times the debug guard caught the tree changing under a walk.
    int WalkViolations() const { return walkViolations_; }
    // Changes whenever a find could answer differently: objects or components added, marked
    // for destruction or destroyed, re-parented, re-ordered, (de)activated, scenes replaced.
    // Lets per-frame watchers skip a search of an unchanged world.
    std::uint64_t TreeVersion() const { return treeVersion_; }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    struct Slot {
        WorldItem* item = nullptr;
        std::uint32_t generation = 1;
    };
    struct PendingRef {
        std::uint32_t slot;
        std::uint32_t generation;
    };

    void Register(WorldItem& item);
    void Unregister(WorldItem& item);
    void AttachComponent(GameObject& object, Component& component, std::uint32_t mask);
    void Reconcile(Component& component);
    void RefreshActive(GameObject& object);
    void CollectSubtree(GameObject& object, std::vector<GameObject*>& out) const;
    void MarkPending(GameObject& object);
    void DestroyObjectNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void RetireComponent(Component& component);
    void AddRoot(Scene& scene, GameObject& object, int index = -1);
    void RemoveRoot(GameObject& object);
    void TreeChanged(const char* what);
    template <void (Component::*Hook)()>
    void RunPass(std::vector<Component*>& list, bool& unsorted);
    // Appends to a pass list, noting when the new entry breaks the update order.
    static void AddToPass(std::vector<Component*>& list, bool& unsorted, Component& component);
    void Compact();
    template <typename T>
    T* Lookup(const Ref<T>& ref) const {
        return dynamic_cast<T*>(Resolve(ref.Slot(), ref.Generation()));
    }

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::vector<std::unique_ptr<Scene>> unloading_;
    std::unique_ptr<Scene> survivors_;
    Scene* active_ = nullptr;
    int nextSceneHandle_ = 1;

    // Lists of components; entries are retired in the destruction phase. `all_` and the GUI
    // list keep creation order; the fixed, frame and late lists go by update order, then
    // creation order (sorted at the start of their pass when an entry broke the order).
    std::vector<Component*> all_;
    std::vector<Component*> fixedList_;
    std::vector<Component*> frameList_;
    std::vector<Component*> lateList_;
    std::vector<Component*> guiList_;
    bool fixedUnsorted_ = false;
    bool frameUnsorted_ = false;
    bool lateUnsorted_ = false;
    std::vector<Component*> startPending_;
    std::vector<PendingRef> destroyPending_;
    std::vector<std::unique_ptr<Component>> graveyard_;
    std::vector<std::unique_ptr<GameObject>> objectGraveyard_;
    bool listsDirty_ = false;
    std::uint64_t nextOrder_ = 1;

    int batchDepth_ = 0;
    std::vector<Ref<GameObject>> batchObjects_;
    std::vector<Ref<Component>> batchComponents_;

    int treeWalks_ = 0;
    int walkViolations_ = 0;
    std::uint64_t treeVersion_ = 0;
};

// Free forms used by game code.
void Destroy(GameObject& object);
void Destroy(GameObject* object);
void Destroy(Component& component);
void Destroy(Component* component);
void MarkSurvivor(GameObject& object);

// RAII form of World::BeginBatch / EndBatch.
class BuildBatch {
public:
    explicit BuildBatch(World& world) : world_(world) { world_.BeginBatch(); }
    ~BuildBatch() { world_.EndBatch(); }
    BuildBatch(const BuildBatch&) = delete;
    BuildBatch& operator=(const BuildBatch&) = delete;

private:
    World& world_;
};

}  // namespace eng
