/*
 * Implements the button, toggle, slider, scroll view and text field. A value change is cleaned
 * where the widget needs it, stored and shown before its event fires, so listeners read the new
 * state. Waking a slider or text field cleans its saved value without firing. The scroll view also
 * works per frame in OnLateFrame, where inertia, spring-back and moves made by other code are
 * handled. Text fields share one focus reference, so focusing one first ends editing in another.
 */
#include "engine/ui/controls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"

namespace eng::ui {

// Button -------------------------------------------------------------------------------------

void Button::OnWake() {
    if (!target_)
        target_ = Ref<Graphic>(GetObject().GetComponent<Graphic>());
    Tint(false);
}

void Button::SetTransition(Transition t) {
    transition_ = t;
    Tint(false);
}

void Button::SetTargetGraphic(Graphic* g) {
    target_ = Ref<Graphic>(g);
    Tint(false);
}

void Button::Tint(bool pressed) {
    // The tint multiplies the drawn colour; the base colour stays the graphic's own.
    pressed_ = pressed;
}

Color Button::CurrentTint() const {
    if (transition_ != Transition::ColorTint)
        return Color::White();
    // Disabled is tested first, so a button disabled while held down shows the disabled colour.
    return !Interactable() ? disabledColor : pressed_ ? pressedColor : normalColor;
}

void Button::Click() {
    if (IsInteractableNow())
        onClick_.Invoke();
}

void Button::OnPointerClick(PointerEventData&) {
    Click();
}
void Button::OnPointerDown(PointerEventData&) {
    Tint(true);
}
void Button::OnPointerUp(PointerEventData&) {
    Tint(false);
}

// Toggle -------------------------------------------------------------------------------------

void Toggle::SetIsOn(bool on) {
    // An unchanged value fires nothing, which also ends the recursion when a listener sets the
    // same state again.
    if (on == isOn_)
        return;
    isOn_ = on;
    Show();
    onValueChanged_.Invoke(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    Show();
}

void Toggle::SetCheckmark(Graphic* g) {
    checkmark_ = Ref<Graphic>(g);
    Show();
}

void Toggle::OnWake() {
    Selectable::OnWake();
    Show();
}

void Toggle::Show() {
    if (Graphic* g = checkmark_.Get())
        g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractableNow())
        SetIsOn(!isOn_);
}

// Slider -------------------------------------------------------------------------------------

void Slider::SetRange(float min, float max) {
    min_ = min;
    max_ = max;
    // Cleans the current value against the new range: 8 in a range cut to 0..5 becomes 5 and fires
    // the event.
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool on) {
    whole_ = on;
    Set(value_, true);
}

void Slider::SetDirection(Direction d) {
    direction_ = d;
    Place();
}

float Slider::Clean(float v) const {
    // Sorted because std::clamp needs lo <= hi; a range given backwards still works.
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    // NaN fails every comparison, so the clamp would let it through.
    if (std::isnan(v))
        v = lo;
    v = std::clamp(v, lo, hi);
    if (whole_)
        v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    v = Clean(v);
    if (v == value_) {
        // The range or direction may have changed even though the value did not, so the fill and
        // handle are placed again.
        Place();
        return;
    }
    value_ = v;
    Place();
    if (notify)
        onValueChanged_.Invoke(value_);
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

float Slider::NormalizedValue() const {
    // An empty range would divide by zero. Otherwise 15 in 10..20 gives 0.5, and so does 15 in a
    // reversed 20..10.
    if (max_ == min_)
        return 0.f;
    return (value_ - min_) / (max_ - min_);
}

void Slider::SetNormalizedValue(float n) {
    if (std::isnan(n))
        n = 0.f;
    Set(min_ + (max_ - min_) * std::clamp(n, 0.f, 1.f), true);
}

void Slider::OnWake() {
    Selectable::OnWake();
    value_ = Clean(value_);
    Place();
}

void Slider::SetFillRect(RectBox* fill) {
    fill_ = Ref<RectBox>(fill);
    Place();
}

void Slider::SetHandleRect(RectBox* handle) {
    handle_ = Ref<RectBox>(handle);
    Place();
}

// Shows the value through anchors alone. At 0.25 a left-to-right fill spans 0 to 0.25 and a
// right-to-left one spans 0.75 to 1.
void Slider::Place() {
    float n = NormalizedValue();
    bool reverse = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    int axis = direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1;
    if (RectBox* f = fill_.Get()) {
        glm::vec2 lo(0.f), hi(1.f);
        if (reverse)
            lo[axis] = 1.f - n;
        else
            hi[axis] = n;
        f->SetAnchors(lo, hi);
    }
    if (RectBox* h = handle_.Get()) {
        glm::vec2 lo(0.f), hi(1.f);
        // Both anchors meet at one point along the slide axis, while across it they stay at 0 and
        // 1.
        lo[axis] = hi[axis] = reverse ? 1.f - n : n;
        h->SetAnchors(lo, hi);
    }
}

void Slider::FromPointer(const PointerEventData& e) {
    if (!IsInteractableNow())
        return;
    RectBox& box = BoxOf(GetObject());
    glm::vec2 local;
    // Uses the camera of the press, so a whole drag is measured through the same view.
    if (!ScreenToLocalPointInRectangle(box, e.position, e.pressCamera, local))
        return;
    Rect r = box.LocalRect();
    int axis = direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1;
    float size = r.Size()[axis];
    if (size <= 0.f)
        return;
    // In a rectangle from -100 to 100, a pointer at 50 gives 150 / 200 = 0.75, or 0.25 when
    // reversed. Positions past the ends are clamped by SetNormalizedValue.
    float n = (local[axis] - r.Min()[axis]) / size;
    if (direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom)
        n = 1.f - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    FromPointer(e);
}
void Slider::OnDrag(PointerEventData& e) {
    FromPointer(e);
}

// ScrollView ---------------------------------------------------------------------------------

RectBox* ScrollView::Viewport() const {
    if (RectBox* v = viewport_.Get())
        return v;
    return GetObject().GetComponent<RectBox>();
}

// Takes a planned move and returns the correction to add to it, in the viewport's local space.
// With a viewport of 0..100 and content at -50..100, a move of +60 gives 10..160, which leaves a
// gap of 10, so the result is -10. An axis with scrolling off gives 0.
glm::vec2 ScrollView::Offset(glm::vec2 delta) const {
    RectBox* content = content_.Get();
    RectBox* view = Viewport();
    if (!content || !view)
        return glm::vec2(0.f);
    Rect vr = view->LocalRect();
    Rect cr = content->BoundsIn(view->GetObject().GetTransform());
    glm::vec2 cmin = cr.Min() + delta, cmax = cr.Max() + delta;
    glm::vec2 offset(0.f);
    for (int a = 0; a < 2; ++a) {
        if ((a == 0 && !horizontal) || (a == 1 && !vertical))
            continue;
        // Content larger than the viewport can leave only one edge uncovered at a time, so one
        // correction per axis is enough.
        float extra = cr.Size()[a] - vr.Size()[a];
        if (extra <= 0.f) {
            // Smaller content rests at the viewport's top (y) or left (x) edge.
            offset[a] = a == 0 ? vr.Min()[a] - cmin[a] : vr.Max()[a] - cmax[a];
        } else if (cmin[a] > vr.Min()[a]) {
            offset[a] = vr.Min()[a] - cmin[a];
        } else if (cmax[a] < vr.Max()[a]) {
            offset[a] = vr.Max()[a] - cmax[a];
        }
    }
    return offset;
}

void ScrollView::SetContentPosition(glm::vec2 p) {
    RectBox* content = content_.Get();
    if (!content)
        return;
    glm::vec2 cur = content->AnchoredPosition();
    // An axis with scrolling off keeps its position whatever the caller asked for.
    if (!horizontal)
        p.x = cur.x;
    if (!vertical)
        p.y = cur.y;
    if (p == cur)
        return;
    content->SetAnchoredPosition(p);
    // Recorded before the event fires, so ReportOutsideMove does not report this same move again.
    reported_ = p;
    hasReported_ = true;
    onValueChanged_.Invoke(NormalizedPosition());
}

void ScrollView::ReportOutsideMove() {
    RectBox* content = content_.Get();
    if (!content)
        return;
    glm::vec2 pos = content->AnchoredPosition();
    // The first position seen is only a baseline and fires no event.
    if (!hasReported_) {
        reported_ = pos;
        hasReported_ = true;
        return;
    }
    if (pos == reported_)
        return;
    reported_ = pos;
    onValueChanged_.Invoke(NormalizedPosition());
}

// 0 means the content's left or bottom edge meets the viewport's, 1 the right or top edge. Content
// of 150 in a viewport of 100 has 50 to spare, so a lower edge 25 below the viewport's gives 0.5.
// The result is not clamped, so an elastic overshoot goes outside 0..1.
glm::vec2 ScrollView::NormalizedPosition() const {
    RectBox* content = content_.Get();
    RectBox* view = Viewport();
    if (!content || !view)
        return glm::vec2(0.f);
    Rect vr = view->LocalRect();
    Rect cr = content->BoundsIn(view->GetObject().GetTransform());
    glm::vec2 out(0.f);
    for (int a = 0; a < 2; ++a) {
        float extra = cr.Size()[a] - vr.Size()[a];
        // Content that fits has no range to divide by, so it reports one end or the other.
        out[a] = extra <= 0.f ? (vr.Min()[a] > cr.Min()[a] ? 1.f : 0.f)
                              : (vr.Min()[a] - cr.Min()[a]) / extra;
    }
    return out;
}

void ScrollView::SetNormalizedPosition(glm::vec2 n) {
    RectBox* content = content_.Get();
    RectBox* view = Viewport();
    if (!content || !view)
        return;
    Rect vr = view->LocalRect();
    Rect cr = content->BoundsIn(view->GetObject().GetTransform());
    glm::vec2 p = content->AnchoredPosition();
    for (int a = 0; a < 2; ++a) {
        float extra = cr.Size()[a] - vr.Size()[a];
        if (extra <= 0.f)
            continue;
        // The inverse of NormalizedPosition: 0.5 with 50 to spare puts the content's lower edge 25
        // below the viewport's. The anchored position then moves by the difference from where that
        // edge is now.
        float wantMin = vr.Min()[a] - std::clamp(n[a], 0.f, 1.f) * extra;
        p[a] += wantMin - cr.Min()[a];
    }
    SetContentPosition(p);
}

void ScrollView::OnBeginDrag(PointerEventData& e) {
    RectBox* view = Viewport();
    if (!Enabled() || !content_ || !view)
        return;
    glm::vec2 local;
    // From the press, so the drag threshold's distance is not lost.
    if (!ScreenToLocalPointInRectangle(*view, e.pressPosition, e.pressCamera, local))
        return;
    dragging_ = true;
    // Kept in the viewport's space, because the content moves under the pointer during the drag.
    pointerStart_ = local;
    contentStart_ = content_.Get()->AnchoredPosition();
    velocity_ = glm::vec2(0.f);
}

void ScrollView::OnDrag(PointerEventData& e) {
    RectBox* view = Viewport();
    if (!dragging_ || !Enabled() || !content_ || !view)
        return;
    glm::vec2 local;
    if (!ScreenToLocalPointInRectangle(*view, e.position, e.pressCamera, local))
        return;
    // Measured from the start of the drag and not from the last event, so the edge resistance does
    // not build up from event to event.
    glm::vec2 target = contentStart_ + (local - pointerStart_);
    glm::vec2 cur = content_.Get()->AnchoredPosition();
    // Offset measures the content where it is now, so it needs the step from the current position.
    // Under elastic movement a pointer 40 units past the edge shows the content 20 past it.
    glm::vec2 offset = Offset(target - cur);
    if (movement == Movement::Clamped)
        target += offset;
    else if (movement == Movement::Elastic)
        target += offset * 0.5f;  // resistance past the edge
    SetContentPosition(target);
}

void ScrollView::ScrollBy(glm::vec2 delta) {
    RectBox* content = content_.Get();
    if (!Enabled() || !content || !Viewport())
        return;
    glm::vec2 target = content->AnchoredPosition() + delta;
    const glm::vec2 offset = Offset(delta);
    if (movement == Movement::Clamped)
        target += offset;
    else if (movement == Movement::Elastic)
        target += offset * 0.5f;
    SetContentPosition(target);
}

void ScrollView::OnEndDrag(PointerEventData&) {
    // The velocity stays, and OnLateFrame carries the content on with it.
    dragging_ = false;
}

void ScrollView::OnLateFrame() {
    RectBox* content = content_.Get();
    Engine* e = Engine::Current();
    if (!content || !e)
        return;
    // Comes before this frame's own move and before the time check, so a move by other code is
    // reported even when no time has passed.
    ReportOutsideMove();
    float dt = static_cast<float>(e->Clock().UnscaledDeltaTime());
    if (dt <= 0.f)
        return;
    glm::vec2 pos = content->AnchoredPosition();
    if (dragging_) {
        // The first dragged frame has no earlier sample. After that each sample counts for half:
        // 10 units in 0.02 s is 500 per second, which lifts a velocity of 0 to 250.
        if (hasPrev_)
            velocity_ = glm::mix(velocity_, (pos - prevPosition_) / dt, 0.5f);
        prevPosition_ = pos;
        hasPrev_ = true;
        return;
    }
    // Stops the next drag from measuring its speed against a position from this one.
    hasPrev_ = false;
    glm::vec2 offset = Offset(glm::vec2(0.f));
    glm::vec2 next = pos;
    for (int a = 0; a < 2; ++a) {
        if (movement == Movement::Elastic && offset[a] != 0.f) {
            // Spring back towards the edge over about `elasticity` seconds.
            float k = std::min(1.f, dt / std::max(elasticity, 1e-4f));
            next[a] += offset[a] * k;
            velocity_[a] = 0.f;
        } else if (inertia) {
            // The rate is the share of velocity left after one second, so the slowdown does not
            // depend on frame length.
            velocity_[a] *= std::pow(decelerationRate, dt);
            // A decaying velocity would never reach zero, and each tiny move would fire the event.
            if (std::abs(velocity_[a]) < 1.f)
                velocity_[a] = 0.f;
            next[a] += velocity_[a] * dt;
        } else {
            velocity_[a] = 0.f;
        }
    }
    if (movement == Movement::Clamped) {
        // Corrects the planned position before it is applied, then stops the axis that hit an edge
        // so it does not keep pushing.
        glm::vec2 over = Offset(next - pos);
        next += over;
        for (int a = 0; a < 2; ++a)
            if (over[a] != 0.f)
                velocity_[a] = 0.f;
    }
    SetContentPosition(next);
}

// InputField ---------------------------------------------------------------------------------

namespace {
// Focus and Unfocus keep this in step with each field's focused_ flag.
Ref<InputField> g_focused;
}

InputField* InputField::FocusedField() {
    return g_focused.Get();
}

std::string InputField::Clean(std::string text) const {
    // Works on code points, so the limit counts characters and never cuts through a multi-byte
    // sequence.
    std::u32string cps = DecodeUtf8(text);
    if (kind_ == ContentKind::Integer) {
        std::u32string kept;
        for (char32_t c : cps)
            if ((c >= U'0' && c <= U'9') || (c == U'-' && kept.empty()))
                kept.push_back(c);
        cps = std::move(kept);
    }
    // Runs after the filter, so dropped characters do not use up the limit. A limit of 0 means
    // none.
    if (limit_ > 0 && static_cast<int>(cps.size()) > limit_)
        cps.resize(limit_);
    return EncodeUtf8(cps);
}

void InputField::SetText(std::string text) {
    text = Clean(std::move(text));
    // Typing that is filtered out or over the limit fires nothing, and a handler that sets the
    // same text again does not recurse.
    if (text == text_)
        return;
    text_ = std::move(text);
    Show();
    onValueChanged_.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string text) {
    text_ = Clean(std::move(text));
    Show();
}

void InputField::SetCharacterLimit(int limit) {
    limit_ = std::max(limit, 0);
    // Cleans the present text again: "hello" with a limit of 3 becomes "hel" and fires the event.
    SetText(text_);
}

void InputField::SetContentKind(ContentKind k) {
    kind_ = k;
    SetText(text_);
}

void InputField::SetTextLabel(Label* l) {
    label_ = Ref<Label>(l);
    Show();
}

void InputField::SetPlaceholder(Graphic* g) {
    placeholder_ = Ref<Graphic>(g);
    Show();
}

void InputField::Show() {
    if (Label* l = label_.Get())
        l->SetText(text_);
    if (Graphic* p = placeholder_.Get())
        p->SetEnabled(text_.empty());
}

void InputField::Focus() {
    if (focused_ || !IsInteractableNow())
        return;
    // The other field's end-edit listeners run before this field is marked as focused.
    if (InputField* other = g_focused.Get(); other && other != this)
        other->Unfocus();
    focused_ = true;
    g_focused = Ref<InputField>(this);
}

void InputField::Unfocus() {
    if (!focused_)
        return;
    // Cleared before the event, so a listener that calls Unfocus or Submit returns at once and
    // end-edit fires once.
    focused_ = false;
    if (g_focused.Get() == this)
        g_focused.Reset();
    onEndEdit_.Invoke(text_);
}

void InputField::Type(std::string_view text) {
    if (focused_)
        SetText(text_ + std::string(text));
}

void InputField::Submit() {
    Unfocus();
}

void InputField::OnPointerClick(PointerEventData&) {
    Focus();
}

void InputField::OnDisabled() {
    // A disabled field gives up the keyboard, and its end-edit fires here too if it was focused.
    Unfocus();
}

void InputField::OnWake() {
    Selectable::OnWake();
    limit_ = std::max(limit_, 0);
    text_ = Clean(std::move(text_));
    Show();
}

}  // namespace eng::ui
