/*
 * Runs short text scripts against a small page of widgets and checks their status, error text and
 * printed lines. BuildPage makes the tree and ties its callbacks to a Page, Script reads the verbs
 * line by line and acts through the driver, and the Page then shows what really reached the
 * widgets. A run gives 0 when it passes and 1 when a line fails, with the file and line in the
 * error. The last test uses the driver without a script.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/ui/ui_fixture.h"

using namespace eng::ui;
using UiScript = UiTest;

namespace {

// Filled in by the callbacks that BuildPage attaches, so it records effects on widgets, not what
// the script claims to have done.
struct Page {
    int okClicks = 0;
    int dragged = 0;
    std::string typed;
};

// Start page-like tree: a button, a hidden panel with a button, an input, a label, a slider,
// and a cover over "Covered".
void BuildPage(UiTest& t, Page& page) {
    Canvas& canvas = t.MakeCanvas("Root");
    eng::GameObject& root = canvas.GetObject();
    // The callbacks hold a reference to the page, so it must stay alive as long as the tree can
    // still send events.
    t.MakeButton(root, "Ok", {-400, 0}, {100, 60}).OnClick().Add([&page] { ++page.okClicks; });
    eng::GameObject& panel = t.MakeBox(root, "Panel", {400, 0}, {300, 300});
    t.MakeButton(panel, "Inner", {0, 0}, {50, 50});
    // Inner stays active itself but counts as not shown, because its parent is inactive.
    panel.SetActive(false);
    eng::GameObject& f = t.MakeBox(root, "Name", {0, 300}, {200, 40});
    f.AddComponent<Image>();
    f.AddComponent<InputField>().OnValueChanged().Add(
        [&page](const std::string& s) { page.typed = s; });
    t.MakeBox(root, "Title", {0, -300}, {400, 40}).AddComponent<Label>().SetText("你好 world");
    eng::GameObject& s = t.MakeBox(root, "Bar", {0, -150}, {200, 20});
    s.AddComponent<Image>();
    // Counts value changes, not distance.
    s.AddComponent<Slider>().OnValueChanged().Add([&page](float) { ++page.dragged; });
    t.MakeButton(root, "Covered", {0, 0}, {100, 100});
    // Made after "Covered" and larger, so it takes clicks aimed at that button. Ok, 400 to the
    // left, stays free.
    t.MakeImage(root, "Cover", {0, 0}, {200, 200});
}

}  // namespace

TEST_F(UiScript, LinesRunInOrderAndFailuresNameFileLineExpectedAndActual) {
    struct Case {
        const char* name;
        const char* script;
        int status;
        const char* errorPart;  // "" when it passes
    };
    const Case cases[] = {
        {"every verb",
         "# comment line\n"
         "click Root/Ok   # trailing comment\n"
         "click-if-shown Root/Panel/Inner\n"
         "type Root/Name hello there\n"
         "submit Root/Name\n"
         "drag Root/Bar 60 0 3\n"
         "wait 2\n"
         "wait 0.5s\n"
         "expect-text Root/Title 你好 world\n"
         "expect-shown Root/Ok\n"
         "wait-hidden Root/Panel 1\n"
         "quit\n"
         "click Root/NotReached\n",
         0, ""},
        {"blocked click names the cover", "click Root/Covered\n", 1,
         "script.txt:1: click on \"Root/Covered\" was blocked by \"Root/Cover\""},
        {"unknown path names its line", "wait 1\n\nclick Root/Nope\n", 1,
         "script.txt:3: no object at path \"Root/Nope\""},
        {"unknown verb", "jump Root/Ok\n", 1, "script.txt:1: unknown verb \"jump\""},
        {"bad argument", "wait x\n", 1, "bad frame count \"x\""},
        {"failed expectation", "expect-text Root/Title bye\n", 1,
         "expected text \"bye\", actual \"你好 world\""},
        {"timeout", "wait-shown Root/Panel 0.1\n", 1, "timeout after 0.1s"},
        {"timeout with its unit", "wait-shown Root/Panel 0.1s\n", 1, "timeout after 0.1s"},
        {"bad timeout", "wait-shown Root/Panel soon\n", 1, "bad timeout \"soon\""},
        {"hidden expectation", "expect-shown Root/Panel\n", 1, "expected \"Root/Panel\" shown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh page and tree for each case keep clicks and typed text from carrying over.
        Page page;
        BuildPage(*this, page);
        Script script(driver());
        std::vector<std::string> printed;
        script.SetOutput([&](const std::string& l) { printed.push_back(l); });
        EXPECT_EQ(script.Run(c.script, "script.txt"), c.status);
        // Only a part is looked for, so some cases leave out the file and line prefix.
        EXPECT_NE(script.Error().find(c.errorPart), std::string::npos) << script.Error();
        if (c.status == 0) {
            EXPECT_EQ(page.okClicks, 1);
            EXPECT_EQ(page.typed, "hello there");
            // How many changes a drag sends depends on its steps, so the test asks just for some.
            EXPECT_GT(page.dragged, 0);
            EXPECT_TRUE(script.QuitRequested());
            ASSERT_FALSE(printed.empty());
            // The comment line prints nothing, so the first message comes from the click.
            EXPECT_EQ(printed.front(), "script: clicked Root/Ok");
            ASSERT_GT(printed.size(), 1u);
            EXPECT_EQ(printed[1], "script: Root/Panel/Inner not shown, not clicked");
            EXPECT_EQ(printed.back(), "script: quit");
        }
        // The old tree has to go before the next case builds another "Root", and before the page
        // its callbacks refer to goes out of scope.
        eng::Destroy(*driver().Find("Root"));
        Step();
    }
}

TEST_F(UiScript, ClickIfShownClicksAndSaysSoOnlyWhenShown) {
    Page page;
    BuildPage(*this, page);
    Script script(driver());
    std::vector<std::string> printed;
    script.SetOutput([&](const std::string& l) { printed.push_back(l); });
    // Unlike click, this verb treats a hidden target as a normal outcome: it prints a line and the
    // run still passes.
    EXPECT_EQ(script.Run("click-if-shown Root/Ok\nclick-if-shown Root/Panel\n"), 0);
    EXPECT_EQ(page.okClicks, 1);
    EXPECT_EQ(printed, (std::vector<std::string>{"script: clicked Root/Ok",
                                                 "script: Root/Panel not shown, not clicked"}));
}

TEST_F(UiScript, ClearEmptiesAFieldSoASecondEntryStandsAlone) {
    Page page;
    BuildPage(*this, page);
    Script script(driver());
    std::vector<std::string> printed;
    script.SetOutput([&](const std::string& l) { printed.push_back(l); });
    EXPECT_EQ(script.Run("type Root/Name first\nclear Root/Name\ntype Root/Name second\n"), 0);
    // The page holds the last value the field reported, so text left over from the first entry
    // would show here.
    EXPECT_EQ(page.typed, "second");
    EXPECT_EQ(printed[1], "script: cleared Root/Name");
    // Ok is a button without an input field, so clear must fail and say what it needed.
    EXPECT_EQ(script.Run("clear Root/Ok\n", "s"), 1);
    EXPECT_NE(script.Error().find("input field"), std::string::npos) << script.Error();
}

TEST_F(UiScript, GamesAddVerbs) {
    Page page;
    BuildPage(*this, page);
    Script script(driver());
    script.SetOutput(nullptr);
    std::vector<std::string> got;
    // The handler gets the words after the verb, split at spaces: "say a b" passes "a" and "b",
    // and "say" alone passes an empty list.
    script.RegisterVerb("say", [&](Driver&, const std::vector<std::string>& a) {
        got = a;
        if (a.empty())
            throw DriverError("say needs words");
    });
    EXPECT_EQ(script.Run("say a b\n"), 0);
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(script.Run("say\n", "s"), 1);
    // An error thrown by an added verb gets the same file and line prefix as one from a built-in
    // verb.
    EXPECT_EQ(script.Error(), "s:1: say needs words");
}

TEST_F(UiScript, DriverFindsNthSiblingsAndReadsWidgets) {
    Canvas& canvas = MakeCanvas("Root");
    MakeImage(canvas.GetObject(), "Item", {0, 0}, {10, 10});
    Image& second = MakeImage(canvas.GetObject(), "Item", {100, 50}, {20, 40});
    second.SetFillAmount(1.5f);
    // Finding by index and building a path must agree, so a path printed by the driver can be used
    // to find the object again.
    EXPECT_EQ(driver().Find("Root/Item[1]"), &second.GetObject());
    EXPECT_EQ(Driver::PathOf(second.GetObject()), "Root/Item[1]");
    // An index past the last sibling gives null, not an error.
    EXPECT_EQ(driver().Find("Root/Item[2]"), nullptr);
    EXPECT_FLOAT_EQ(driver().FillAmount("Root/Item[1]"), 1.f);
    Rect r = driver().ScreenRect("Root/Item[1]");
    // The rectangle starts at its lower left corner: the centre (1060, 590) less half of 20x40
    // gives (1050, 570).
    EXPECT_FLOAT_EQ(r.x, 960 + 100 - 10);
    EXPECT_FLOAT_EQ(r.y, 540 + 50 - 20);
    EXPECT_FLOAT_EQ(r.width, 20);
    // The group sits on the canvas, so zero alpha there must hide the items below it.
    canvas.GetObject().AddComponent<CanvasGroup>().alpha = 0.f;
    EXPECT_FALSE(driver().Shown("Root/Item"));
    canvas.GetObject().GetComponent<CanvasGroup>()->alpha = 1.f;
    EXPECT_NE(driver().Dump().find("Item[1] [1050,570 20x40]"), std::string::npos)
        << driver().Dump();
}
