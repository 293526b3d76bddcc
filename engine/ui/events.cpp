/*
 * Runs UI handlers behind an exception barrier and works out which graphic a screen point hits.
 * HitTest walks the list from GraphicsTopFirst, which flattens the canvases sorted by
 * RootCanvasesTopFirst, and stops at the first graphic that GraphicAccepts lets through. The order
 * is built from the scene again on each call, so changes to canvases or sort orders count at the
 * next hit test. The error sink is the one piece of state kept here, and its mutex covers both
 * setting and copying it.
 */
#include "engine/ui/events.h"

#include <algorithm>
#include <mutex>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"

namespace eng::ui {

namespace {
std::mutex g_sinkMutex;
ErrorSink g_sink;
}  // namespace

void SetErrorSink(ErrorSink sink) {
    std::lock_guard lock(g_sinkMutex);
    g_sink = std::move(sink);
}

void Guarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        LogError(fmt::format("UI handler failed: {}", e.what()));
        ErrorSink sink;
        {
            std::lock_guard lock(g_sinkMutex);
            // Copied under the lock and called after it is released: the mutex is not recursive,
            // so a sink that calls SetErrorSink would otherwise deadlock.
            sink = g_sink;
        }
        if (sink)
            sink(std::current_exception());
    } catch (...) {
        LogError("UI handler failed: unknown error");
        ErrorSink sink;
        {
            std::lock_guard lock(g_sinkMutex);
            sink = g_sink;
        }
        if (sink)
            sink(std::current_exception());
    }
}

bool Selectable::IsInteractableNow() const {
    return interactable_ && IsActiveAndEnabled() && !IsPendingDestroy() &&
           GroupsAllowInteraction(GetObject());
}

namespace {
bool IsRootCanvas(const Canvas& c) {
    // Starts at the parent, so the canvas does not count as its own ancestor. A canvas higher up
    // makes this one nested even if that component is switched off.
    for (Transform* t = c.GetObject().GetTransform().Parent(); t; t = t->Parent())
        if (t->GetObject().GetComponent<Canvas>())
            return false;
    return true;
}

struct CanvasEntry {
    Canvas* canvas;
    int group;  // 0 overlay, 1 camera
    int cameraRank;
    std::size_t order;
};
}  // namespace

std::vector<Canvas*> RootCanvasesTopFirst(bool hitTestersOnly) {
    std::vector<Canvas*> out;
    Engine* e = Engine::Current();
    if (!e)
        return out;
    std::vector<CanvasEntry> entries;
    auto canvases = e->World().FindComponents<Canvas>();
    Camera* main = Camera::Main();
    CameraStack& stack = e->MainCameraStack();
    for (std::size_t i = 0; i < canvases.size(); ++i) {
        Canvas* c = canvases[i];
        // Canvases in the world take no pointer events; they draw in the scene.
        if (!c->IsActiveAndEnabled() || !IsRootCanvas(*c) ||
            c->GetRenderMode() == Canvas::RenderMode::World)
            continue;
        if (hitTestersOnly) {
            auto* tester = c->GetObject().GetComponent<CanvasHitTester>();
            if (!tester || !tester->Enabled())
                continue;
        }
        // Overlay canvases all keep rank 0, so sort order is the first thing that separates them.
        CanvasEntry entry{c, 0, 0, i};
        if (c->DrawsWithCamera()) {
            entry.group = 1;
            Camera* cam = c->GetCamera();
            int idx = stack.IndexOf(*cam);
            // Later cameras in the stack rank higher: index 0 gives 1 and index 2 gives 3. The
            // main camera outside the stack gets 0, below every stacked one, and any other camera
            // gets -1.
            entry.cameraRank = idx >= 0 ? idx + 1 : (cam == main ? 0 : -1);
        }
        entries.push_back(entry);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CanvasEntry& a, const CanvasEntry& b) {
                         if (a.group != b.group)
                             return a.group < b.group;
                         if (a.cameraRank != b.cameraRank)
                             return a.cameraRank > b.cameraRank;
                         if (a.canvas->SortOrder() != b.canvas->SortOrder())
                             return a.canvas->SortOrder() > b.canvas->SortOrder();
                         if (a.group == 1 && a.canvas->PlaneDistance() != b.canvas->PlaneDistance())
                             return a.canvas->PlaneDistance() < b.canvas->PlaneDistance();
                         // The last tie goes to the canvas found later: of two equal ones at 0 and
                         // 1, the one at 1 comes first.
                         return a.order > b.order;
                     });
    for (const auto& entry : entries)
        out.push_back(entry.canvas);
    return out;
}

std::vector<HitResult> GraphicsTopFirst() {
    std::vector<HitResult> out;
    for (Canvas* canvas : RootCanvasesTopFirst(true)) {
        auto graphics = canvas->GetObject().GetComponentsInChildren<Graphic>(false);
        Camera* cam = canvas->EventCamera();
        // Walked backwards so that graphics found later in the canvas's tree are tried before
        // earlier ones.
        for (auto it = graphics.rbegin(); it != graphics.rend(); ++it)
            out.push_back({*it, cam});
    }
    return out;
}

bool GraphicAccepts(Graphic& g, glm::vec2 screen, Camera* camera) {
    GameObject& o = g.GetObject();
    if (!g.IsActiveAndEnabled() || g.IsPendingDestroy() || !g.HitTarget())
        return false;
    if (!GroupsBlockHits(o))
        return false;
    if (!RectangleContainsScreenPoint(g.Box(), screen, camera))
        return false;
    // The walk begins at the parent, so a mask on the graphic's own object does not limit its
    // hits. Every enclosing active mask must contain the point, which leaves only their overlap.
    for (Transform* t = o.GetTransform().Parent(); t; t = t->Parent()) {
        auto* mask = t->GetObject().GetComponent<RectMask>();
        if (mask && mask->IsActiveAndEnabled()) {
            if (!RectangleContainsScreenPoint(BoxOf(t->GetObject()), screen, camera))
                return false;
        }
    }
    // Filters count only on the graphic's own object, and one refusal is enough.
    for (int i = 0; i < o.ComponentCount(); ++i) {
        Component* c = o.ComponentAt(i);
        if (auto* f = dynamic_cast<HitFilter*>(c); f && c->Enabled())
            if (!f->AcceptsHit(screen, camera))
                return false;
    }
    return true;
}

// A graphic that refuses lets the point fall through to the next one below. On a miss both
// pointers are null; a null camera alone can also mean an overlay hit.
HitResult HitTest(glm::vec2 screen) {
    for (const HitResult& r : GraphicsTopFirst())
        if (GraphicAccepts(*r.graphic, screen, r.camera))
            return r;
    return {};
}

}  // namespace eng::ui
