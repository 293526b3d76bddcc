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

std::vector<HitResult> GraphicsTopFirst() {
    std::vector<HitResult> out;
    Engine* e = Engine::Current();
    if (!e)
        return out;
    std::vector<CanvasEntry> entries;
    auto canvases = e->World().FindComponents<Canvas>();
    Camera* main = Camera::Main();
    CameraStack& stack = e->MainCameraStack();
    for (std::size_t i = 0; i < canvases.size(); ++i) {
        Canvas* c = canvases[i];
        // Canvases in the world take no pointer events.
        if (!c->IsActiveAndEnabled() || !IsRootCanvas(*c) ||
            c->GetRenderMode() == Canvas::RenderMode::World)
            continue;
        auto* tester = c->GetObject().GetComponent<CanvasHitTester>();
        if (!tester || !tester->Enabled())
            continue;
        CanvasEntry entry{c, 0, 0, i};
        if (c->DrawsWithCamera()) {
            entry.group = 1;
            Camera* cam = c->GetCamera();
            int idx = stack.IndexOf(*cam);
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
                         return a.order > b.order;
                     });
    for (const auto& entry : entries) {
        auto graphics = entry.canvas->GetObject().GetComponentsInChildren<Graphic>(false);
        Camera* cam = entry.canvas->EventCamera();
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
    for (Transform* t = o.GetTransform().Parent(); t; t = t->Parent()) {
        auto* mask = t->GetObject().GetComponent<RectMask>();
        if (mask && mask->IsActiveAndEnabled()) {
            if (!RectangleContainsScreenPoint(BoxOf(t->GetObject()), screen, camera))
                return false;
        }
    }
    for (int i = 0; i < o.ComponentCount(); ++i) {
        Component* c = o.ComponentAt(i);
        if (auto* f = dynamic_cast<HitFilter*>(c); f && c->Enabled())
            if (!f->AcceptsHit(screen, camera))
                return false;
    }
    return true;
}

HitResult HitTest(glm::vec2 screen) {
    for (const HitResult& r : GraphicsTopFirst())
        if (GraphicAccepts(*r.graphic, screen, r.camera))
            return r;
    return {};
}

PointerInput& PointerInput::Instance() {
    static PointerInput input;
    return input;
}

void PointerInput::Reset() {
    pressed_ = false;
    data_ = {};
    downHandler_.Reset();
    clickHandler_.Reset();
    dragHandler_.Reset();
}

namespace {
template <typename H>
Ref<Component> HandlerRef(GameObject* from) {
    H* h = FindHandler<H>(from);
    return Ref<Component>(dynamic_cast<Component*>(h));
}

template <typename H, typename Fn>
void Deliver(const Ref<Component>& ref, Fn&& fn) {
    Component* c = ref.Get();
    if (!c)
        return;
    if (auto* h = dynamic_cast<H*>(c))
        Guarded([&] { fn(*h); });
}
}  // namespace

void PointerInput::Down(glm::vec2 screen, int pointerId) {
    if (pressed_)
        Up(data_.position);
    Reset();
    HitResult hit = HitTest(screen);
    GameObject* obj = hit ? &hit.graphic->GetObject() : nullptr;
    pressed_ = true;
    data_.pointerId = pointerId;
    data_.position = screen;
    data_.pressPosition = screen;
    data_.pressCamera = hit.camera;
    data_.hit = Ref<GameObject>(obj);
    data_.pressed = Ref<GameObject>(obj);
    lastHit_ = Ref<GameObject>(obj);
    downHandler_ = HandlerRef<PointerDownHandler>(obj);
    clickHandler_ = HandlerRef<PointerClickHandler>(obj);
    dragHandler_ = HandlerRef<BeginDragHandler>(obj);
    if (!dragHandler_)
        dragHandler_ = HandlerRef<DragHandler>(obj);
    if (downHandler_.Get())
        data_.pressed = Ref<GameObject>(&downHandler_.Get()->GetObject());
    else if (clickHandler_.Get())
        data_.pressed = Ref<GameObject>(&clickHandler_.Get()->GetObject());
    // A press elsewhere takes the keyboard focus away.
    if (InputField* focused = InputField::FocusedField();
        focused && clickHandler_.Get() != static_cast<Component*>(focused))
        Guarded([&] { focused->Unfocus(); });
    Deliver<PointerDownHandler>(downHandler_,
                                [&](PointerDownHandler& h) { h.OnPointerDown(data_); });
}

void PointerInput::Move(glm::vec2 screen) {
    data_.delta = screen - data_.position;
    data_.position = screen;
    if (!pressed_)
        return;
    if (!data_.dragging && dragHandler_ &&
        glm::length(screen - data_.pressPosition) >= dragThreshold_) {
        data_.dragging = true;
        Deliver<BeginDragHandler>(dragHandler_, [&](BeginDragHandler& h) { h.OnBeginDrag(data_); });
    }
    if (data_.dragging)
        Deliver<DragHandler>(dragHandler_, [&](DragHandler& h) { h.OnDrag(data_); });
    Deliver<PointerMoveHandler>(HandlerRef<PointerMoveHandler>(data_.pressed.Get()),
                                [&](PointerMoveHandler& h) { h.OnPointerMove(data_); });
}

void PointerInput::Up(glm::vec2 screen) {
    if (!pressed_)
        return;
    if (screen != data_.position)
        Move(screen);
    HitResult hit = HitTest(screen);
    GameObject* obj = hit ? &hit.graphic->GetObject() : nullptr;
    data_.hit = Ref<GameObject>(obj);
    Ref<Component> upClick = HandlerRef<PointerClickHandler>(obj);
    bool clickEligible = clickHandler_ && upClick == clickHandler_;
    if (clickEligible) {
        auto* sel = dynamic_cast<Selectable*>(clickHandler_.Get());
        if (sel && !sel->IsInteractableNow())
            clickEligible = false;
    }
    // A drag taken by another object than the pressed one cancels the click.
    if (data_.dragging && dragHandler_ && clickHandler_ &&
        &dragHandler_.Get()->GetObject() != &clickHandler_.Get()->GetObject())
        clickEligible = false;
    Ref<Component> click = clickHandler_;
    Ref<Component> drag = dragHandler_;
    bool dragging = data_.dragging;
    Deliver<PointerUpHandler>(HandlerRef<PointerUpHandler>(lastHit_.Get()),
                              [&](PointerUpHandler& h) { h.OnPointerUp(data_); });
    if (clickEligible)
        Deliver<PointerClickHandler>(click,
                                     [&](PointerClickHandler& h) { h.OnPointerClick(data_); });
    if (dragging)
        Deliver<EndDragHandler>(drag, [&](EndDragHandler& h) { h.OnEndDrag(data_); });
    pressed_ = false;
    data_.dragging = false;
    downHandler_.Reset();
    clickHandler_.Reset();
    dragHandler_.Reset();
}

}  // namespace eng::ui
