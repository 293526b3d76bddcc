/*
 * Turns pointer presses, moves and releases into calls on UI handler components. Down hit-tests
 * and records who takes the press, click and drag; Move tracks the position and starts a drag past
 * a threshold; Up ends the press and delivers up, click and end-drag in that order. Handlers may
 * call back into this class, so each method holds its pointer state through a shared_ptr, collects
 * handlers before delivering, and checks again whether the press still stands.
 */
#include <algorithm>

#include "engine/ui/controls.h"
#include "engine/ui/events.h"

namespace eng::ui {

namespace {
// Every active, enabled component implementing H on exactly this object.
template <typename H>
std::vector<Ref<Component>> HandlersOn(GameObject* object) {
    std::vector<Ref<Component>> out;
    if (!object)
        return out;
    for (int i = 0; i < object->ComponentCount(); ++i) {
        Component* c = object->ComponentAt(i);
        if (dynamic_cast<H*>(c) && c->IsActiveAndEnabled() && !c->IsPendingDestroy())
            out.emplace_back(c);
    }
    return out;
}

// The object of the first reference that still resolves, or null for an empty list.
GameObject* ObjectOf(const std::vector<Ref<Component>>& handlers) {
    for (const auto& h : handlers)
        if (Component* c = h.Get())
            return &c->GetObject();
    return nullptr;
}

template <typename H, typename Fn>
void Deliver(const std::vector<Ref<Component>>& handlers, Fn&& fn) {
    // Each reference is resolved just before its call, so one that no longer yields the component
    // is skipped.
    for (const auto& ref : handlers)
        if (auto* h = dynamic_cast<H*>(ref.Get()))
            Guarded([&] { fn(*h); });
}
}  // namespace

PointerInput& PointerInput::Instance() {
    static PointerInput input;
    return input;
}

std::shared_ptr<PointerInput::Pointer> PointerInput::Find(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second;
}

// Creates the entry on first use, unlike Find, which leaves the map untouched for an unknown id.
std::shared_ptr<PointerInput::Pointer> PointerInput::Get(int pointerId) {
    auto& slot = pointers_[pointerId];
    if (!slot)
        slot = std::make_shared<Pointer>();
    return slot;
}

bool PointerInput::IsPressed(int pointerId) const {
    auto p = Find(pointerId);
    return p && p->pressed;
}

glm::vec2 PointerInput::Position(int pointerId) const {
    auto p = Find(pointerId);
    return p ? p->data.position : glm::vec2(0.f);
}

std::vector<int> PointerInput::PressedIds() const {
    std::vector<int> ids;
    for (const auto& [id, p] : pointers_)
        if (p->pressed)
            ids.push_back(id);
    return ids;
}

GameObject* PointerInput::PressHit(int pointerId) const {
    auto p = Find(pointerId);
    return p ? p->pressHit.Get() : nullptr;
}

// Forgets the pointers without telling handlers; ReleaseAll is the way to end presses with their
// events.
void PointerInput::Reset() {
    pointers_.clear();
    lastHit_.Reset();
}

void PointerInput::ReleaseAll() {
    // PressedIds returns its own list, so handlers run by Up may change the map during this loop.
    // Up ignores an id that is no longer pressed.
    for (int id : PressedIds())
        Up(Position(id), id);
}

void PointerInput::Down(glm::vec2 screen, int pointerId) {
    // A second press without a release first ends the old one at its last position, so its
    // handlers still get their up event.
    if (IsPressed(pointerId))
        Up(Position(pointerId), pointerId);
    std::shared_ptr<Pointer> p = Get(pointerId);
    HitResult hit = HitTest(screen);
    GameObject* obj = hit ? &hit.graphic->GetObject() : nullptr;
    // Built aside and moved in whole, so nothing of the previous press, such as its drag, carries
    // over.
    Pointer fresh;
    fresh.pressed = true;
    fresh.data.pointerId = pointerId;
    fresh.data.position = screen;
    fresh.data.pressPosition = screen;
    fresh.data.pressCamera = hit.camera;
    fresh.data.hit = Ref<GameObject>(obj);
    fresh.pressHit = Ref<GameObject>(obj);
    fresh.down = FindHandlers<PointerDownHandler>(obj);
    fresh.click = FindHandlers<PointerClickHandler>(obj);
    fresh.drag = FindHandlers<BeginDragHandler>(obj);
    // Plain drag handlers are looked for only when nothing takes the start of a drag.
    if (fresh.drag.empty())
        fresh.drag = FindHandlers<DragHandler>(obj);
    fresh.clickObject = Ref<GameObject>(ObjectOf(fresh.click));
    fresh.dragObject = Ref<GameObject>(ObjectOf(fresh.drag));
    // The pressed object is the one taking the down event, else the one taking the click, else
    // whatever was hit.
    GameObject* pressed = ObjectOf(fresh.down);
    if (!pressed)
        pressed = fresh.clickObject.Get();
    fresh.data.pressed = Ref<GameObject>(pressed ? pressed : obj);
    *p = std::move(fresh);
    lastHit_ = Ref<GameObject>(obj);
    // A press elsewhere takes the keyboard focus away.
    if (InputField* focused = InputField::FocusedField()) {
        const Ref<Component> field(static_cast<Component*>(focused));
        // The focused field keeps its focus when it is among this press's click handlers.
        if (std::find(p->click.begin(), p->click.end(), field) == p->click.end())
            Guarded([&] { focused->Unfocus(); });
    }
    // Copied because a handler may press this pointer again, which replaces the list being walked.
    const auto handlers = p->down;
    Deliver<PointerDownHandler>(handlers, [&](PointerDownHandler& h) { h.OnPointerDown(p->data); });
}

void PointerInput::Move(glm::vec2 screen, int pointerId) {
    std::shared_ptr<Pointer> p = Get(pointerId);
    p->data.delta = screen - p->data.position;
    p->data.position = screen;
    if (!p->pressed)
        return;
    GameObject* dragObject = p->dragObject.Get();
    // Distance is measured from the press, not the last move, so slow movement still adds up to a
    // drag. The move that crosses the threshold sends both the begin and the first drag event.
    if (!p->data.dragging && dragObject &&
        glm::length(screen - p->data.pressPosition) >= dragThreshold_) {
        p->data.dragging = true;
        Deliver<BeginDragHandler>(HandlersOn<BeginDragHandler>(dragObject),
                                  [&](BeginDragHandler& h) { h.OnBeginDrag(p->data); });
    }
    // The begin handlers may have released the pointer or pressed it anew, so the state and drag
    // object are read again.
    if (p->data.dragging && p->pressed)
        Deliver<DragHandler>(HandlersOn<DragHandler>(p->dragObject.Get()),
                             [&](DragHandler& h) { h.OnDrag(p->data); });
    if (p->pressed)
        Deliver<PointerMoveHandler>(FindHandlers<PointerMoveHandler>(p->data.pressed.Get()),
                                    [&](PointerMoveHandler& h) { h.OnPointerMove(p->data); });
}

void PointerInput::Up(glm::vec2 screen, int pointerId) {
    std::shared_ptr<Pointer> p = Find(pointerId);
    if (!p || !p->pressed)
        return;
    // A release at a new place counts as a move first, so a drag sees its final position. Handlers
    // may end the press during it, hence the second check below.
    if (screen != p->data.position)
        Move(screen, pointerId);
    if (!p->pressed)
        return;
    HitResult hit = HitTest(screen);
    GameObject* obj = hit ? &hit.graphic->GetObject() : nullptr;
    p->data.hit = Ref<GameObject>(obj);
    GameObject* clickObject = p->clickObject.Get();
    // Compares the objects that take the click, not the graphics hit, so press and release may
    // land on different graphics of one control.
    bool clickEligible =
        clickObject && ObjectOf(FindHandlers<PointerClickHandler>(obj)) == clickObject;
    // A drag taken by another object than the pressed one cancels the click.
    GameObject* dragObject = p->dragObject.Get();
    if (p->data.dragging && dragObject && clickObject && dragObject != clickObject)
        clickEligible = false;
    std::vector<Ref<Component>> clicks;
    if (clickEligible)
        for (const auto& ref : HandlersOn<PointerClickHandler>(clickObject)) {
            // A selectable that is not interactable gets no click; click handlers that are not
            // selectables always stay.
            auto* sel = dynamic_cast<Selectable*>(ref.Get());
            if (!sel || sel->IsInteractableNow())
                clicks.push_back(ref);
        }
    // Up goes to handlers found from the object first pressed, wherever the release lands.
    const auto ups = FindHandlers<PointerUpHandler>(p->pressHit.Get());
    const auto ends =
        p->data.dragging ? HandlersOn<EndDragHandler>(dragObject) : std::vector<Ref<Component>>{};
    // The press is over before the handlers run, so one may press this pointer again.
    p->pressed = false;
    // Copied before the drag flag is cleared, so handlers still see whether this was a drag, and a
    // new press cannot alter their event.
    PointerEventData e = p->data;
    p->data.dragging = false;
    Deliver<PointerUpHandler>(ups, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
    Deliver<PointerClickHandler>(clicks, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
    Deliver<EndDragHandler>(ends, [&](EndDragHandler& h) { h.OnEndDrag(e); });
}

}  // namespace eng::ui
