#include <gtest/gtest.h>

#include "engine/assets/object_tree.h"
#include "engine/ui/register_ui_types.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace eng::ui;
using UiTypes = UiTest;

TEST_F(UiTypes, ClonedWidgetTreeKeepsRectanglesTextsAndControls) {
    RegisterUiTypes(engine().Types());
    RegisterUiTypes(engine().Types());  // a second call changes nothing
    ASSERT_NE(engine().Types().ByFullName("eng.ui.Label"), nullptr);

    Canvas& canvas = MakeCanvas("Canvas");
    eng::GameObject& box = MakeBox(canvas.GetObject(), "MessgeBox", {30, 40}, {300, 200});
    auto& text = MakeBox(box, "txt_content", {0, 20}, {280, 60}).AddComponent<Label>();
    text.SetText("Failed to initialize package !");
    text.SetFontSize(28);
    Button& ok = MakeButton(box, "btn_ok", {0, -60}, {120, 50});
    ok.SetInteractable(false);
    text.SetColor({1, 0, 0, 1});

    eng::GameObject* copy = eng::Instantiate(box, &canvas.GetObject().GetTransform());
    ASSERT_NE(copy, nullptr);
    Step();
    EXPECT_EQ(copy->Name(), "MessgeBox");
    EXPECT_EQ(BoxOf(*copy).SizeDelta(), glm::vec2(300, 200));
    EXPECT_EQ(BoxOf(*copy).AnchoredPosition(), glm::vec2(30, 40));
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
    Rect b = driver().ScreenRect("Canvas/MessgeBox[1]");
    EXPECT_EQ(a, b);
}
