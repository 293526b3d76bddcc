/*
 * Checks that UI components survive being cloned and being built from template data once
 * RegisterUiTypes has added them to the engine's type registry. Each test registers the types
 * first, since templates name components by their full type name. The clone test compares a copied
 * widget tree with its source; the template tests parse JSON, build the objects with
 * BuildObjectTree, and look at either the finished components or the error text. References
 * between components must end up at live objects in the new tree.
 */
#include <gtest/gtest.h>

#include "engine/assets/object_tree.h"
#include "engine/ui/register_ui_types.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace eng::ui;
using UiTypes = UiTest;

TEST_F(UiTypes, ClonedWidgetTreeKeepsRectanglesTextsAndControls) {
    RegisterUiTypes(engine().Types());
    RegisterUiTypes(engine().Types());  // a second call changes nothing
    // Templates use the same full names, so a missing one would make them fail to build as well.
    ASSERT_NE(engine().Types().ByFullName("eng.ui.Label"), nullptr);

    Canvas& canvas = MakeCanvas("Canvas");
    eng::GameObject& box = MakeBox(canvas.GetObject(), "MessgeBox", {30, 40}, {300, 200});
    auto& text = MakeBox(box, "txt_content", {0, 20}, {280, 60}).AddComponent<Label>();
    text.SetText("Failed to initialize package !");
    text.SetFontSize(28);
    Button& ok = MakeButton(box, "btn_ok", {0, -60}, {120, 50});
    // A value other than the usual state of a button: a clone that fell back to defaults would
    // come out interactable.
    ok.SetInteractable(false);
    text.SetColor({1, 0, 0, 1});

    // The clone goes under the same canvas as its source, so the two become siblings with the same
    // name.
    eng::GameObject* copy = eng::Instantiate(box, &canvas.GetObject().GetTransform());
    ASSERT_NE(copy, nullptr);
    Step();
    EXPECT_EQ(copy->Name(), "MessgeBox");
    EXPECT_EQ(BoxOf(*copy).SizeDelta(), glm::vec2(300, 200));
    EXPECT_EQ(BoxOf(*copy).AnchoredPosition(), glm::vec2(30, 40));
    // The lookup starts from the copy, so it reaches the copied label and not the source's.
    Label* copiedText = copy->GetTransform().Find("txt_content")->GetObject().GetComponent<Label>();
    ASSERT_NE(copiedText, nullptr);
    EXPECT_EQ(copiedText->Text(), "Failed to initialize package !");
    EXPECT_EQ(copiedText->FontSize(), 28);
    EXPECT_EQ(copiedText->GetColor(), (eng::Color{1, 0, 0, 1}));
    Button* copiedOk = copy->GetTransform().Find("btn_ok")->GetObject().GetComponent<Button>();
    ASSERT_NE(copiedOk, nullptr);
    EXPECT_FALSE(copiedOk->Interactable());
    // The copy sits where the original does: same screen rectangle.
    Rect a = driver().ScreenRect("Canvas/MessgeBox");
    // Siblings of the same name are told apart by an index counted from zero, so [1] is the second
    // one, the clone.
    Rect b = driver().ScreenRect("Canvas/MessgeBox[1]");
    EXPECT_EQ(a, b);
}

namespace {

// A camera canvas with a scaler, a radial fill and a toggle whose check mark is a child, all from
// template data.
constexpr const char* kFieldsTemplate = R"({"format": 1, "objects": [
  {"id": 1, "name": "UICamera", "components": [
    {"id": 2, "type": "eng.ui.Camera", "fields": {"fieldOfView": 40, "nearClip": 0.5}}]},
  {"id": 3, "name": "Canvas", "components": [
    {"id": 4, "type": "eng.ui.Canvas", "fields": {
      "renderMode": "Camera", "camera": {"ref": 2}, "planeDistance": 50, "sortOrder": -100,
      "scaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
      "matchWidthOrHeight": 1}}],
   "children": [
    {"id": 5, "name": "Fill", "components": [
      {"id": 6, "type": "eng.ui.Image", "fields": {"kind": "Filled", "fillMethod": "Radial360",
        "fillOrigin": 2, "fillClockwise": false, "fillAmount": 1.5}}]},
    {"id": 7, "name": "Box", "components": [
      {"id": 8, "type": "eng.ui.Image"},
      {"id": 9, "type": "eng.ui.Toggle", "fields": {"isOn": false, "checkmark": {"ref": 11}}}],
     "children": [
      {"id": 10, "name": "Mark", "components": [
        {"id": 11, "type": "eng.ui.Image", "fields": {"hitTarget": false}}]}]}]}]})";

}  // namespace

TEST_F(UiTypes, TemplateDataSetsCanvasModeScalerImageFillAndToggleCheckmark) {
    RegisterUiTypes(engine().Types());
    // In the template each {"ref": n} names the component with that id. The toggle refers to 11
    // before the image with that id appears, so references must also work forwards.
    const eng::ObjectTreeAsset tree("Fields.template.json",
                                    eng::OrderedJson::parse(kFieldsTemplate));
    const auto built = eng::BuildObjectTree(tree, nullptr, true, {});
    // On failure the builder's own message is printed, and the test stops before it uses the
    // roots.
    ASSERT_TRUE(built.ok) << built.error;
    // Only the two top-level objects count as roots, in template order: the camera, then the
    // canvas. Fill, Box and Mark are reached through the canvas.
    ASSERT_EQ(built.roots.size(), 2u);
    auto* camera = built.roots[0]->GetComponent<Camera>();
    auto* canvas = built.roots[1]->GetComponent<Canvas>();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(canvas, nullptr);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40.f);
    EXPECT_FLOAT_EQ(camera->nearClip, 0.5f);

    EXPECT_EQ(canvas->GetRenderMode(), Canvas::RenderMode::Camera);
    // The reference crosses from one root to the other, and must give the very component that was
    // built, not a copy of it.
    EXPECT_EQ(canvas->GetCamera(), camera);
    EXPECT_TRUE(canvas->DrawsWithCamera());
    EXPECT_FLOAT_EQ(canvas->PlaneDistance(), 50.f);
    EXPECT_EQ(canvas->SortOrder(), -100);
    EXPECT_EQ(canvas->GetScaleMode(), Canvas::ScaleMode::ScaleWithScreenSize);
    // Matched to height: 1080 / 720.
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.5f);
    // Placed on the camera's view at the plane distance when it woke.
    const glm::vec3 expected =
        camera->GetTransform().Position() + camera->GetTransform().Forward() * 50.f;
    EXPECT_NEAR(glm::distance(canvas->GetTransform().Position(), expected), 0.f, 1e-4f);

    auto* fill = canvas->GetTransform().Find("Fill")->GetObject().GetComponent<Image>();
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->GetKind(), Image::Kind::Filled);
    EXPECT_EQ(fill->GetFillMethod(), Image::FillMethod::Radial360);
    EXPECT_EQ(fill->FillOrigin(), 2);
    EXPECT_FALSE(fill->FillClockwise());
    // The template holds 1.5, so loading has to apply the same upper limit of 1 as the setter.
    EXPECT_FLOAT_EQ(fill->FillAmount(), 1.f) << "saved amounts are clamped like set ones";

    auto* toggle = canvas->GetTransform().Find("Box")->GetObject().GetComponent<Toggle>();
    auto* mark = canvas->GetTransform().Find("Box/Mark")->GetObject().GetComponent<Image>();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->Checkmark(), mark);
    // The image's own data says nothing about being disabled; the toggle's isOn value of false has
    // to reach it.
    EXPECT_FALSE(mark->Enabled()) << "an off toggle hides its check mark from the start";
    // Switched on before cloning, so the copy has to carry the current state and not the false
    // stored in the template.
    toggle->SetIsOn(true);
    EXPECT_TRUE(mark->Enabled());

    // A clone's toggle points at the clone's own check mark.
    eng::GameObject* copy = eng::Instantiate(toggle->GetObject(), &canvas->GetTransform());
    ASSERT_NE(copy, nullptr);
    auto* copiedToggle = copy->GetComponent<Toggle>();
    auto* copiedMark = copy->GetTransform().Find("Mark")->GetObject().GetComponent<Image>();
    // The mark lies inside the cloned subtree, so the copied reference has to be redirected. If it
    // still pointed at the source's mark, switching one toggle would change the other's picture.
    EXPECT_EQ(copiedToggle->Checkmark(), copiedMark);
    EXPECT_TRUE(copiedToggle->IsOn());
}

TEST_F(UiTypes, UnknownModeOrFillNamesTheFieldAndBuildsNothing) {
    RegisterUiTypes(engine().Types());
    // Each pair holds the type and fields of a component, and the field name the error must
    // mention. The last case fails on the kind of value, a number where a name is expected.
    const std::pair<const char*, const char*> cases[] = {
        {R"("eng.ui.Canvas", "fields": {"renderMode": "Screen"})", "renderMode"},
        {R"("eng.ui.Canvas", "fields": {"scaleMode": "Stretch"})", "scaleMode"},
        {R"("eng.ui.Image", "fields": {"fillMethod": "Diagonal"})", "fillMethod"},
        {R"("eng.ui.Image", "fields": {"kind": 2})", "kind"},
    };
    for (const auto& [component, field] : cases) {
        // The case's text is put in right after "type": and supplies both the type name and the
        // fields; the closing part then ends the component, the object and the document.
        const std::string json = std::string(R"({"format": 1, "objects": [{"id": 1, "name": "Bad",
            "components": [{"id": 2, "type": )") +
                                 component + "}]}]}";
        const eng::ObjectTreeAsset tree("Bad.template.json", eng::OrderedJson::parse(json));
        const auto built = eng::BuildObjectTree(tree, nullptr, true, {});
        EXPECT_FALSE(built.ok) << component;
        EXPECT_NE(built.error.find(field), std::string::npos) << built.error;
        // Naming the template as well as the field lets an author find the bad value among many
        // assets.
        EXPECT_NE(built.error.find("Bad.template.json"), std::string::npos) << built.error;
        // A failed build must leave nothing behind, not even the object that held the bad
        // component.
        EXPECT_EQ(engine().World().Find("Bad"), nullptr) << component;
    }
}
