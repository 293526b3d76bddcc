/*
 * Builds small trees of boxes under a canvas, lets the layout components place them, and compares
 * the resulting sizes and edges with sums worked out by hand. Layout is triggered in two ways:
 * Step runs a frame, as in a game, while RebuildLayoutNow settles a given object at once. Edges
 * are read in the container's own space, so the results don't depend on where the container sits.
 * Where a ContentFitter is present, the container's starting size is a throwaway that the fitter
 * replaces.
 */
#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.h"

using namespace eng::ui;
using Layout = UiTest;

namespace {

// Spawns its children a frame after it wakes, as a script instantiating a template would.
class Spawner : public eng::Component {
public:
    int count = 5;
    void OnFirstFrame() override {
        for (int i = 0; i < count; ++i) {
            eng::GameObject& c = GetWorld().CreateObject("Item", &GetObject().GetTransform());
            // Widths differ per child (40, 50, 60, 70, 80), so a wrong order or a reused width
            // shows up in the edge checks.
            BoxOf(c).SetSizeDelta({40.f + 10.f * i, 30.f});
        }
    }
};

// Measures in the parent's space, so the result compares directly with the parent's LocalRect.
float LeftOf(RectBox& box, RectBox& parent) {
    return box.BoundsIn(parent.GetTransform()).XMin();
}

}  // namespace

TEST_F(Layout, HorizontalGroupWithFitterPlacesInstantiatedChildrenByTheNextFrame) {
    Canvas& canvas = MakeCanvas("Canvas");
    eng::GameObject& row = MakeBox(canvas.GetObject(), "Row", {0, 0}, {10, 10});
    RectBox& rowBox = BoxOf(row);
    rowBox.SetPivot({0, 1});
    auto& group = row.AddComponent<HorizontalLayout>();
    // The order is left, right, top, bottom: 5 and 7 add to the width, 3 and 4 to the height.
    group.padding = {5, 7, 3, 4};
    group.spacing = 2;
    auto& fit = row.AddComponent<ContentFitter>();
    fit.horizontal = ContentFitter::Fit::PreferredSize;
    fit.vertical = ContentFitter::Fit::PreferredSize;
    row.AddComponent<Spawner>();

    Step();  // frame N: children created during the first-frame hooks, laid out in this frame
    // The loop below dereferences these children, so a wrong count has to end the test here.
    ASSERT_EQ(row.GetTransform().ChildCount(), 5);
    // 5 + (40+50+60+70+80) + 4*2 + 7
    EXPECT_FLOAT_EQ(rowBox.Size().x, 5 + 300 + 8 + 7);
    // The children sit side by side and are all 30 high, so the height is one child plus the
    // vertical padding: 37.
    EXPECT_FLOAT_EQ(rowBox.Size().y, 3 + 30 + 4);
    float expected = rowBox.LocalRect().XMin() + 5;
    for (int i = 0; i < 5; ++i) {
        RectBox& child = BoxOf(row.GetTransform().GetChild(i)->GetObject());
        EXPECT_FLOAT_EQ(LeftOf(child, rowBox), expected) << i;
        // The next child starts after this one's width and the spacing: 5, then 5 + 40 + 2 = 47,
        // then 47 + 50 + 2 = 99.
        expected += 40.f + 10.f * i + 2;
    }
}

TEST_F(Layout, RebuildNowLaysOutAtOnceAndInactiveChildrenAreSkipped) {
    Canvas& canvas = MakeCanvas("Canvas");
    eng::GameObject& row = MakeBox(canvas.GetObject(), "Row", {0, 0}, {500, 50});
    auto& group = row.AddComponent<HorizontalLayout>();
    group.spacing = 10;
    auto& fit = row.AddComponent<ContentFitter>();
    fit.horizontal = ContentFitter::Fit::PreferredSize;
    eng::GameObject& a = MakeBox(row, "A", {0, 0}, {100, 20});
    eng::GameObject& hidden = MakeBox(row, "Hidden", {0, 0}, {100, 20});
    eng::GameObject& b = MakeBox(row, "B", {0, 0}, {50, 20});
    // An inactive child gives up both its width and its gap, leaving 100 + 10 + 50 = 160, with B
    // 110 to the right of A.
    hidden.SetActive(false);

    RebuildLayoutNow(row);
    RectBox& rb = BoxOf(row);
    EXPECT_FLOAT_EQ(rb.Size().x, 160.f);
    EXPECT_FLOAT_EQ(LeftOf(BoxOf(b), rb) - LeftOf(BoxOf(a), rb), 110.f);

    hidden.SetActive(true);
    // No rebuild is asked for here: activating the child must be enough for the next frame to
    // widen the row to 100 + 10 + 100 + 10 + 50.
    Step();
    EXPECT_FLOAT_EQ(rb.Size().x, 270.f);
}

TEST_F(Layout, VerticalGroupStacksFromTheTopAndControlsWidths) {
    Canvas& canvas = MakeCanvas("Canvas");
    eng::GameObject& col = MakeBox(canvas.GetObject(), "Col", {0, 0}, {200, 500});
    auto& group = col.AddComponent<VerticalLayout>();
    group.padding = {10, 10, 20, 0};
    group.spacing = 5;
    // With both width flags on, the children's own widths of 50 and 70 give way to the inner
    // width, 200 - 10 - 10 = 180.
    group.controlChildWidth = true;
    group.expandChildWidth = true;
    eng::GameObject& a = MakeBox(col, "A", {0, 0}, {50, 40});
    eng::GameObject& b = MakeBox(col, "B", {0, 0}, {70, 60});
    RebuildLayoutNow(col);
    RectBox& cb = BoxOf(col);
    Rect ra = BoxOf(a).BoundsIn(col.GetTransform());
    Rect rbx = BoxOf(b).BoundsIn(col.GetTransform());
    // Y grows upwards, so the first child's top lies the top padding below the container's top,
    // and the next child follows below it.
    EXPECT_FLOAT_EQ(ra.YMax(), cb.LocalRect().YMax() - 20);
    EXPECT_FLOAT_EQ(rbx.YMax(), ra.YMin() - 5);
    EXPECT_FLOAT_EQ(ra.width, 180.f);
    EXPECT_FLOAT_EQ(rbx.width, 180.f);
}

TEST_F(Layout, GridFillsRowsOfFixedCells) {
    Canvas& canvas = MakeCanvas("Canvas");
    eng::GameObject& grid = MakeBox(canvas.GetObject(), "Grid", {0, 0}, {10, 10});
    auto& g = grid.AddComponent<GridLayout>();
    g.cellSize = {50, 40};
    g.spacing = {5, 6};
    g.columnCount = 3;
    auto& fit = grid.AddComponent<ContentFitter>();
    fit.horizontal = fit.vertical = ContentFitter::Fit::PreferredSize;
    // Seven cells in three columns need three rows (3 + 3 + 1), and their 1x1 size gives way to
    // cellSize.
    for (int i = 0; i < 7; ++i)
        MakeBox(grid, "Cell", {0, 0}, {1, 1});
    RebuildLayoutNow(grid);
    RectBox& gb = BoxOf(grid);
    EXPECT_FLOAT_EQ(gb.Size().x, 3 * 50 + 2 * 5);
    EXPECT_FLOAT_EQ(gb.Size().y, 3 * 40 + 2 * 6);
    // Index 4 is the second cell of the second row, so it starts one cell and one gap in on both
    // axes: 50 + 5 = 55 and 40 + 6 = 46.
    Rect fifth = BoxOf(grid.GetTransform().GetChild(4)->GetObject()).BoundsIn(grid.GetTransform());
    EXPECT_FLOAT_EQ(fifth.XMin(), gb.LocalRect().XMin() + 55);
    EXPECT_FLOAT_EQ(fifth.YMax(), gb.LocalRect().YMax() - 46);
    EXPECT_FLOAT_EQ(fifth.width, 50.f);
}

TEST_F(Layout, NestedFittedRowsSizeTheColumnThatHoldsThem) {
    Canvas& canvas = MakeCanvas("Canvas");
    eng::GameObject& col = MakeBox(canvas.GetObject(), "Col", {0, 0}, {10, 10});
    col.AddComponent<VerticalLayout>().spacing = 4;
    col.AddComponent<ContentFitter>().horizontal = ContentFitter::Fit::PreferredSize;
    col.GetComponent<ContentFitter>()->vertical = ContentFitter::Fit::PreferredSize;
    for (int r = 0; r < 2; ++r) {
        eng::GameObject& row = MakeBox(col, "Row", {0, 0}, {1, 1});
        row.AddComponent<HorizontalLayout>();
        auto& f = row.AddComponent<ContentFitter>();
        f.horizontal = f.vertical = ContentFitter::Fit::PreferredSize;
        // Row r gets r + 1 cells, so the rows are 30 and 60 wide.
        for (int i = 0; i <= r; ++i)
            MakeBox(row, "Cell", {0, 0}, {30, 20});
    }
    // One call on the outer column must also size the inner rows. Measured from their starting 1x1
    // boxes, the column would come out far too small.
    RebuildLayoutNow(col);
    EXPECT_FLOAT_EQ(BoxOf(col).Size().x, 60.f);  // the wider row: two cells
    EXPECT_FLOAT_EQ(BoxOf(col).Size().y, 20 + 4 + 20);
}
