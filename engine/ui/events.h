#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/delegate.h"
#include "engine/core/ref.h"
#include "engine/ui/camera.h"
#include "engine/ui/graphic.h"

namespace eng {
class TypeRegistry;
}

namespace eng::ui {

class Canvas;

void RegisterUiTypes(TypeRegistry& types);

// Where UI handler errors are reported besides the log (the game points it at its unhandled-
// error notice). Callable from any thread.
using ErrorSink = std::function<void(std::exception_ptr)>;
void SetErrorSink(ErrorSink sink);
// Runs fn; an exception is logged as an error with its message and passed to the sink.
void Guarded(const std::function<void()>& fn);

// Listeners of one UI event. A listener added or removed while the event runs takes effect at
// the next run; each listener runs guarded, so one that throws does not stop the others.
template <typename... Args>
class UiEvent {
public:
    using Listener = Delegate<void(Args...)>;

    void Add(Listener listener) { listeners_.push_back(std::move(listener)); }
    // An anonymous listener (removable only with RemoveAll).
    void Add(std::function<void(Args...)> fn) {
        auto* key = new char;  // unique identity for this listener
        keys_.emplace_back(key);
        listeners_.push_back(Listener(static_cast<const void*>(key), "listener", std::move(fn)));
    }
    // Removes the first listener equal to this one.
    void Remove(const Listener& listener) {
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
            if (*it == listener) {
                listeners_.erase(it);
                return;
            }
    }
    void RemoveAll() { listeners_.clear(); }
    int Count() const { return static_cast<int>(listeners_.size()); }
    void Invoke(Args... args) {
        auto copy = listeners_;
        for (auto& l : copy)
            Guarded([&] { l(args...); });
    }

private:
    std::vector<Listener> listeners_;
    std::vector<std::unique_ptr<char>> keys_;
};

struct PointerEventData {
    int pointerId = 0;
    glm::vec2 position{0.f};
    glm::vec2 pressPosition{0.f};
    glm::vec2 delta{0.f};
    Camera* pressCamera = nullptr;
    Ref<GameObject> pressed;
    Ref<GameObject> hit;
    bool dragging = false;
};

// Handler kinds: a component receives an event when the hit graphic is its object or the
// nearest ancestor that has a handler of that kind.
struct PointerDownHandler {
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct PointerUpHandler {
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct PointerClickHandler {
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct BeginDragHandler {
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct DragHandler {
    virtual ~DragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct EndDragHandler {
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct PointerMoveHandler {
    virtual ~PointerMoveHandler() = default;
    virtual void OnPointerMove(PointerEventData& e) = 0;
};

// Controls that can be switched off for input.
class Selectable : public Component {
public:
    friend void RegisterUiTypes(TypeRegistry& types);
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    // Interactable, active, enabled and not under a non-interactable group.
    bool IsInteractableNow() const;

private:
    bool interactable_ = true;
};

struct HitResult {
    Graphic* graphic = nullptr;
    Camera* camera = nullptr;  // the canvas's event camera (null for overlay)
    explicit operator bool() const { return graphic != nullptr; }
};

// Root overlay and camera-mode canvases, top first: overlay ones, then camera ones by stack
// rank, sort order, plane distance and find order. Hit testing takes only those with a
// CanvasHitTester; drawing takes them all, bottom first.
std::vector<Canvas*> RootCanvasesTopFirst(bool hitTestersOnly);
// Graphics in hit order, top first, with the camera of their canvas.
std::vector<HitResult> GraphicsTopFirst();
// The topmost graphic that takes a hit at the screen point.
HitResult HitTest(glm::vec2 screen);
// Whether a graphic would take a hit at the point (ignoring what lies above it).
bool GraphicAccepts(Graphic& graphic, glm::vec2 screen, Camera* camera);

// The nearest component at or above the object implementing H, active and enabled.
template <typename H>
H* FindHandler(GameObject* object) {
    for (Transform* t = object ? &object->GetTransform() : nullptr; t; t = t->Parent()) {
        GameObject& o = t->GetObject();
        for (int i = 0; i < o.ComponentCount(); ++i) {
            Component* c = o.ComponentAt(i);
            if (auto* h = dynamic_cast<H*>(c);
                h && c->IsActiveAndEnabled() && !c->IsPendingDestroy())
                return h;
        }
    }
    return nullptr;
}

// Every active, enabled component implementing H on the receiving object (the nearest at or
// above `object` that has one), in component order; empty when none has one.
template <typename H>
std::vector<Ref<Component>> FindHandlers(GameObject* object) {
    std::vector<Ref<Component>> out;
    for (Transform* t = object ? &object->GetTransform() : nullptr; t && out.empty();
         t = t->Parent()) {
        GameObject& o = t->GetObject();
        for (int i = 0; i < o.ComponentCount(); ++i) {
            Component* c = o.ComponentAt(i);
            if (dynamic_cast<H*>(c) && c->IsActiveAndEnabled() && !c->IsPendingDestroy())
                out.emplace_back(c);
        }
    }
    return out;
}

// The pointers: per pointer id one press with its own position, hit, handlers and drag state;
// a press of one pointer never touches another. Each event goes to every handler of its kind on
// the receiving object. One per process; the driver, the input layer's backends and a windowed
// presenter feed it.
class PointerInput {
public:
    static PointerInput& Instance();

    // A second Down of a held id first ends that id's earlier press.
    void Down(glm::vec2 screen, int pointerId = 0);
    void Move(glm::vec2 screen, int pointerId = 0);
    void Up(glm::vec2 screen, int pointerId = 0);

    bool IsPressed(int pointerId = 0) const;
    // Where the pointer was last seen (pressed or not); the origin for one never seen.
    glm::vec2 Position(int pointerId = 0) const;
    // Ids of the pointers held down, ascending.
    std::vector<int> PressedIds() const;
    float DragThreshold() const { return dragThreshold_; }
    void SetDragThreshold(float pixels) { dragThreshold_ = pixels; }
    // What the last press of any pointer hit (for the driver's reports).
    GameObject* LastPressHit() const { return lastHit_.Get(); }
    // What the pointer's current or last press hit.
    GameObject* PressHit(int pointerId) const;
    // Lifts every held pointer where it is, with its up, click and end-drag events.
    void ReleaseAll();
    // Forgets every pointer and press without sending anything.
    void Reset();

private:
    struct Pointer {
        bool pressed = false;
        PointerEventData data;
        std::vector<Ref<Component>> down;
        std::vector<Ref<Component>> click;
        std::vector<Ref<Component>> drag;
        Ref<GameObject> clickObject;
        Ref<GameObject> dragObject;
        Ref<GameObject> pressHit;
    };
    std::shared_ptr<Pointer> Find(int pointerId) const;
    std::shared_ptr<Pointer> Get(int pointerId);

    std::map<int, std::shared_ptr<Pointer>> pointers_;
    Ref<GameObject> lastHit_;
    float dragThreshold_ = 10.f;
};

}  // namespace eng::ui
