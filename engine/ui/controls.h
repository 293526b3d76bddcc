#pragma once

#include <limits>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/ref.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace eng::ui {

class Button : public Selectable,
               public PointerClickHandler,
               public PointerDownHandler,
               public PointerUpHandler {
public:
    enum class Transition { None, ColorTint };

    UiEvent<>& OnClick() { return onClick_; }
    // A click from code: the listeners run when the button is interactable.
    void Click();

    Transition GetTransition() const { return transition_; }
    void SetTransition(Transition t);
    Graphic* TargetGraphic() const { return target_.Get(); }
    void SetTargetGraphic(Graphic* g);
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // What the target graphic's drawn colour is multiplied by now: disabled, pressed or normal
    // (white without the colour-tint transition).
    Color CurrentTint() const;

    void OnPointerClick(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnWake() override;

private:
    void Tint(bool pressed);
    UiEvent<> onClick_;
    Transition transition_ = Transition::ColorTint;
    Ref<Graphic> target_;
    bool pressed_ = false;
};

// A click flips the on flag; the check mark graphic is enabled while on.
class Toggle : public Selectable, public PointerClickHandler {
public:
    friend void RegisterUiTypes(TypeRegistry& types);
    bool IsOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    UiEvent<bool>& OnValueChanged() { return onValueChanged_; }
    Graphic* Checkmark() const { return checkmark_.Get(); }
    void SetCheckmark(Graphic* g);

    // A check mark set from data shows the saved state.
    void OnWake() override;
    void OnPointerClick(PointerEventData& e) override;

private:
    void Show();
    bool isOn_ = false;
    UiEvent<bool> onValueChanged_;
    Ref<Graphic> checkmark_;
};

class Slider : public Selectable, public PointerDownHandler, public DragHandler {
public:
    friend void RegisterUiTypes(TypeRegistry& types);
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float MinValue() const { return min_; }
    float MaxValue() const { return max_; }
    void SetRange(float min, float max);
    bool WholeNumbers() const { return whole_; }
    void SetWholeNumbers(bool on);
    Direction GetDirection() const { return direction_; }
    void SetDirection(Direction d);
    float Value() const { return value_; }
    // Clamped to the range: +inf gives max, -inf and NaN give min; rounded for whole numbers.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;
    void SetNormalizedValue(float n);
    UiEvent<float>& OnValueChanged() { return onValueChanged_; }
    void SetFillRect(RectBox* fill);
    void SetHandleRect(RectBox* handle);

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    // Template values go through the setters' checks: the value is cleaned for the range and
    // the fill placed.
    void OnWake() override;

private:
    float Clean(float v) const;
    void Set(float v, bool notify);
    void Place();
    void FromPointer(const PointerEventData& e);
    float min_ = 0.f;
    float max_ = 1.f;
    bool whole_ = false;
    Direction direction_ = Direction::LeftToRight;
    float value_ = 0.f;
    UiEvent<float> onValueChanged_;
    Ref<RectBox> fill_;
    Ref<RectBox> handle_;
};

class ScrollView : public Component,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler {
public:
    friend void RegisterUiTypes(TypeRegistry& types);
    enum class Movement { Unrestricted, Elastic, Clamped };

    RectBox* Content() const { return content_.Get(); }
    void SetContent(RectBox* c) { content_ = Ref<RectBox>(c); }
    // The viewport; its own rectangle when unset.
    RectBox* Viewport() const;
    void SetViewport(RectBox* v) { viewport_ = Ref<RectBox>(v); }
    bool horizontal = true;
    bool vertical = true;
    Movement movement = Movement::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;

    glm::vec2 Velocity() const { return velocity_; }
    void SetVelocity(glm::vec2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = glm::vec2(0.f); }
    glm::vec2 NormalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 n);
    // Moves the content by `delta` canvas units (the mouse wheel), clamped as a drag is.
    void ScrollBy(glm::vec2 delta);
    // Fires on the scroll view's own moves, and in its late-frame step for any other change of
    // the content's anchored position since the last report (a tween, code placing it).
    UiEvent<glm::vec2>& OnValueChanged() { return onValueChanged_; }
    bool IsDragging() const { return dragging_; }

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnLateFrame() override;

private:
    // How far the content must move to cover the viewport again (0 when inside).
    glm::vec2 Offset(glm::vec2 delta) const;
    void SetContentPosition(glm::vec2 p);
    void ReportOutsideMove();
    Ref<RectBox> content_;
    Ref<RectBox> viewport_;
    UiEvent<glm::vec2> onValueChanged_;
    glm::vec2 velocity_{0.f};
    glm::vec2 pointerStart_{0.f};
    glm::vec2 contentStart_{0.f};
    glm::vec2 prevPosition_{0.f};
    glm::vec2 reported_{0.f};
    bool dragging_ = false;
    bool hasPrev_ = false;
    bool hasReported_ = false;
};

// Text entry. A click focuses; typed text comes from the driver (or a windowed presenter).
class InputField : public Selectable, public PointerClickHandler {
public:
    friend void RegisterUiTypes(TypeRegistry& types);
    enum class ContentKind { Standard, Integer };

    const std::string& Text() const { return text_; }
    // Cleans the text (content kind, character limit) and fires value-changed when it changed,
    // also from inside a value-changed handler.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    int CharacterLimit() const { return limit_; }
    void SetCharacterLimit(int limit);
    ContentKind GetContentKind() const { return kind_; }
    void SetContentKind(ContentKind k);
    void SetTextLabel(Label* l);
    void SetPlaceholder(Graphic* g);
    Label* TextLabel() const { return label_.Get(); }
    Graphic* Placeholder() const { return placeholder_.Get(); }
    UiEvent<const std::string&>& OnValueChanged() { return onValueChanged_; }
    UiEvent<const std::string&>& OnEndEdit() { return onEndEdit_; }

    bool IsFocused() const { return focused_; }
    void Focus();
    // Loses focus, firing end-edit.
    void Unfocus();
    // Appends typed text while focused.
    void Type(std::string_view text);
    // Ends editing (end-edit) and loses focus.
    void Submit();

    void OnPointerClick(PointerEventData& e) override;
    void OnDisabled() override;
    // Template values go through the setters' checks (the limit at least 0) and the label and
    // placeholder show the text.
    void OnWake() override;

    // The field that has the keyboard focus (null when none).
    static InputField* FocusedField();

private:
    std::string Clean(std::string text) const;
    void Show();
    std::string text_;
    int limit_ = 0;
    ContentKind kind_ = ContentKind::Standard;
    bool focused_ = false;
    UiEvent<const std::string&> onValueChanged_;
    UiEvent<const std::string&> onEndEdit_;
    Ref<Label> label_;
    Ref<Graphic> placeholder_;
};

}  // namespace eng::ui
