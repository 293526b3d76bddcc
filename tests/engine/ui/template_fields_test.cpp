// What templates can say of the toolkit's widgets: each field through the widget's own checks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/object_tree.h"
#include "engine/ui/register_ui_types.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace eng::ui;

namespace {

// References name component ids, not object ids: the slider's fillRect points to 9, the RectBox on
// Fill, which appears later in the text than the slider itself, so references must resolve
// forwards. Some values lie outside what the widget keeps, such as value 15 with maxValue 10 and
// characterLimit -3, to show that fields pass through the same cleaning as the setters.
constexpr const char* kWidgets = R"({"format": 1, "objects": [
  {"id": 1, "name": "Canvas", "components": [{"id": 2, "type": "eng.ui.Canvas"}], "children": [
    {"id": 3, "name": "Coating", "components": [
      {"id": 4, "type": "eng.ui.RawImage", "fields": {"texture": {"asset": "Tex_Coat"}}}]},
    {"id": 5, "name": "Bar", "components": [
      {"id": 6, "type": "eng.ui.RectBox", "fields": {"sizeDelta": [200, 20]}},
      {"id": 7, "type": "eng.ui.Slider", "fields": {"interactable": false, "minValue": 0,
        "maxValue": 10, "value": 15, "wholeNumbers": true, "direction": "LeftToRight",
        "fillRect": {"ref": 9}}}],
     "children": [{"id": 8, "name": "Fill", "components": [{"id": 9, "type": "eng.ui.RectBox"}]}]},
    {"id": 10, "name": "Row", "components": [
      {"id": 11, "type": "eng.ui.RectBox", "fields": {"sizeDelta": [400, 100]}},
      {"id": 12, "type": "eng.ui.HorizontalLayout", "fields": {"spacing": 10,
        "padding": {"left": 5, "top": 2}, "childAlignment": "MiddleLeft",
        "controlChildWidth": false, "expandChildWidth": false}}],
     "children": [
      {"id": 13, "name": "A", "components": [{"id": 14, "type": "eng.ui.RectBox", "fields": {"sizeDelta": [50, 50]}}]},
      {"id": 15, "name": "B", "components": [{"id": 16, "type": "eng.ui.RectBox", "fields": {"sizeDelta": [50, 50]}}]}]},
    {"id": 17, "name": "List", "components": [
      {"id": 18, "type": "eng.ui.ScrollView", "fields": {"content": {"ref": 22},
        "viewport": {"ref": 20}, "horizontal": false, "vertical": true,
        "movementType": "Clamped", "inertia": false}}],
     "children": [{"id": 19, "name": "Viewport", "components": [{"id": 20, "type": "eng.ui.RectBox"}],
       "children": [{"id": 21, "name": "Content", "components": [
         {"id": 22, "type": "eng.ui.RectBox"},
         {"id": 23, "type": "eng.ui.ContentFitter", "fields": {"verticalFit": "PreferredSize"}},
         {"id": 24, "type": "eng.ui.VerticalLayout", "fields": {"spacing": 4}}]}]}]},
    {"id": 25, "name": "Name", "components": [
      {"id": 26, "type": "eng.ui.InputField", "fields": {"label": {"ref": 28},
        "placeholder": {"ref": 30}, "characterLimit": -3, "contentKind": "Integer"}}],
     "children": [
      {"id": 27, "name": "Text", "components": [{"id": 28, "type": "eng.ui.Label"}]},
      {"id": 29, "name": "Hint", "components": [{"id": 30, "type": "eng.ui.Label", "fields": {"text": "name"}}]}]},
    {"id": 31, "name": "Cells", "components": [
      {"id": 32, "type": "eng.ui.GridLayout", "fields": {"cellSize": [64, 32], "spacing": [2, 3],
        "columnCount": 4}}]}]}]})";

// Builds object trees from inline JSON in the fixture's world, with a resolver that knows a single
// asset.
class TemplateFields : public UiTest {
protected:
    // Registration has to come before any Build, because templates name components by strings such
    // as eng.ui.Slider. The base fixture is already constructed here, so engine() is usable.
    TemplateFields() { RegisterUiTypes(engine().Types()); }

    // The file name does not have to exist on disk; it labels the tree, and the refusal test looks
    // for it in the error text. Failures come back in the result, so each caller checks ok itself.
    eng::TreeBuildResult Build(const std::string& json,
                               const char* file = "Widgets.template.json") {
        eng::TreeResolver resolver;
        resolver.assetOf = [this](const std::string& name) -> std::optional<eng::AssetObject> {
            // An unknown asset name yields no object. The Tex_None case relies on this to get an
            // error that names the asset.
            if (name != "Tex_Coat")
                return std::nullopt;
            eng::AssetObject object;
            object.value = coating;
            object.type = &typeid(CpuTexture);
            // The value is stored as a CpuTexture, and this view offers the same object as its
            // base Texture. Both share ownership with coating, so the address stays the same
            // whichever type is used.
            object.views.emplace_back(&typeid(Texture), std::shared_ptr<const Texture>(coating));
            return object;
        };
        const eng::ObjectTreeAsset tree(file, eng::OrderedJson::parse(json));
        return eng::BuildObjectTree(tree, nullptr, true, resolver);
    }

    // Gives null when either the path or the component is absent. Checks that dereference the
    // result directly depend on the template holding that object.
    template <typename T>
    T* At(const char* path) {
        auto* o = driver().Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }

    // Kept in the fixture so that a test can compare the widget's texture with it by address.
    std::shared_ptr<CpuTexture> coating = std::make_shared<CpuTexture>("Tex_Coat", 8, 4);
};

TEST_F(TemplateFields, TemplatesSetRawImageSliderLayoutsScrollViewInputFieldAndFitter) {
    const auto built = Build(kWidgets);
    ASSERT_TRUE(built.ok) << built.error;
    // The step comes before the widget state and the laid-out rectangles are read.
    Step();

    auto* raw = At<RawImage>("Canvas/Coating");
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->GetTexture().get(), coating.get()) << "the package texture by address";
    EXPECT_EQ(raw->GetTexture()->GetKind(), Texture::Kind::Cpu);

    auto* slider = At<Slider>("Canvas/Bar");
    ASSERT_NE(slider, nullptr);
    EXPECT_FALSE(slider->Interactable());
    EXPECT_EQ(slider->MaxValue(), 10.f);
    EXPECT_TRUE(slider->WholeNumbers());
    // The template asks for 15 in the range 0 to 10, so the value is held at 10. The fill fraction
    // is then 10 / 10 = 1, which is why the fill's right anchor is at 1 below.
    EXPECT_EQ(slider->Value(), 10.f) << "cleaned for the range as SetValue would";
    EXPECT_EQ(At<RectBox>("Canvas/Bar/Fill")->AnchorMax(), glm::vec2(1.f, 1.f)) << "fill placed";
    // 5 in the range 0 to 10 gives a fraction of 0.5. With LeftToRight this moves the x anchor,
    // while y stays at 1.
    slider->SetValue(5.f);
    EXPECT_EQ(At<RectBox>("Canvas/Bar/Fill")->AnchorMax(), glm::vec2(0.5f, 1.f));

    auto* row = At<HorizontalLayout>("Canvas/Row");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->spacing, 10.f);
    EXPECT_EQ(row->padding.left, 5.f);
    EXPECT_EQ(row->childAlignment, Align::MiddleLeft);
    // Left padding 5, cells 50 wide, 10 apart, in a 400-wide row centred on its pivot.
    const Rect a = driver().ScreenRect("Canvas/Row/A");
    const Rect b = driver().ScreenRect("Canvas/Row/B");
    // One cell plus one gap: 50 + 10 = 60. The padding and both cells take 5 + 50 + 10 + 50 = 115
    // of the 400 units, and as the children are neither resized nor expanded the rest stays empty
    // on the right.
    EXPECT_FLOAT_EQ(b.x - a.x, 60.f);
    EXPECT_FLOAT_EQ(a.x - driver().ScreenRect("Canvas/Row").x, 5.f);

    auto* list = At<ScrollView>("Canvas/List");
    ASSERT_NE(list, nullptr);
    // Compared by address: references 22 and 20 must arrive as the very components on Content and
    // Viewport, not as copies or as their objects.
    EXPECT_EQ(list->Content(), At<RectBox>("Canvas/List/Viewport/Content"));
    EXPECT_EQ(list->Viewport(), At<RectBox>("Canvas/List/Viewport"));
    EXPECT_FALSE(list->horizontal);
    EXPECT_EQ(list->movement, ScrollView::Movement::Clamped);
    EXPECT_FALSE(list->inertia);
    EXPECT_EQ(At<ContentFitter>("Canvas/List/Viewport/Content")->vertical,
              ContentFitter::Fit::PreferredSize);
    EXPECT_EQ(At<VerticalLayout>("Canvas/List/Viewport/Content")->spacing, 4.f);

    auto* field = At<InputField>("Canvas/Name");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->CharacterLimit(), 0) << "a negative limit reads as none, as the setter";
    EXPECT_EQ(field->GetContentKind(), InputField::ContentKind::Integer);
    EXPECT_EQ(field->TextLabel(), At<Label>("Canvas/Name/Text"));
    EXPECT_TRUE(field->Placeholder()->Enabled()) << "shown while the text is empty";
    // Integer content drops the letter, so "12a3" is stored and shown as "123". The text is then
    // no longer empty, which turns the placeholder off.
    field->SetText("12a3");
    EXPECT_EQ(At<Label>("Canvas/Name/Text")->Text(), "123");
    EXPECT_FALSE(field->Placeholder()->Enabled());

    auto* grid = At<GridLayout>("Canvas/Cells");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->cellSize, glm::vec2(64.f, 32.f));
    EXPECT_EQ(grid->spacing, glm::vec2(2.f, 3.f));
    EXPECT_EQ(grid->columnCount, 4);
}

TEST_F(TemplateFields, UnknownFieldNamesAreRefusedNamingFileAndField) {
    // Each pair holds a component fragment and the text its error must contain. Besides unknown
    // names, the cases cover an asset that cannot be resolved (Tex_None) and an enum value that
    // does not exist (Diagonal). A nested field is reported by its path, as in padding/inner.
    const std::pair<const char*, const char*> cases[] = {
        {R"("eng.ui.RawImage", "fields": {"image": {"asset": "Tex_Coat"}})", "image"},
        {R"("eng.ui.RawImage", "fields": {"texture": {"asset": "Tex_None"}})", "Tex_None"},
        {R"("eng.ui.Slider", "fields": {"maximum": 3})", "maximum"},
        {R"("eng.ui.Slider", "fields": {"direction": "Diagonal"})", "direction"},
        {R"("eng.ui.HorizontalLayout", "fields": {"gap": 3})", "gap"},
        {R"("eng.ui.HorizontalLayout", "fields": {"padding": {"inner": 1}})", "padding/inner"},
        {R"("eng.ui.GridLayout", "fields": {"rows": 3})", "rows"},
        {R"("eng.ui.ScrollView", "fields": {"speed": 3})", "speed"},
        {R"("eng.ui.InputField", "fields": {"limit": 3})", "limit"},
        {R"("eng.ui.ContentFitter", "fields": {"fit": "MinSize"})", "fit"},
    };
    for (const auto& [component, field] : cases) {
        // The fragment supplies the type string and its fields, closing its own fields brace. The
        // tail then closes the component, the component list, the object, the object list and the
        // document, in that order. The line break inside the raw string is plain JSON whitespace.
        const std::string json = std::string(R"({"format": 1, "objects": [{"id": 1, "name": "Bad",
            "components": [{"id": 2, "type": )") +
                                 component + "}]}]}";
        const auto built = Build(json, "Bad.template.json");
        EXPECT_FALSE(built.ok) << component;
        EXPECT_NE(built.error.find(field), std::string::npos) << built.error;
        EXPECT_NE(built.error.find("Bad.template.json"), std::string::npos) << built.error;
        // A refused template must leave nothing behind in the world. As the cases share the object
        // name Bad, a leftover from one would also show up in the next.
        EXPECT_EQ(world().Find("Bad"), nullptr) << component;
    }
}

}  // namespace
