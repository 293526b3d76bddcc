/*
 * Gives UI tests a running engine, a driver for finding and measuring widgets, and short ways to
 * build them. A test makes a canvas first, then hangs boxes, images and buttons below its object;
 * MakeImage and MakeButton both go through MakeBox.
 */
#pragma once

#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/driver.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "tests/support/engine_fixture.h"

// An engine with a 1920x1080 screen and helpers to build widget trees.
class UiTest : public EngineTest {
public:
    // The base fixture is built before driver_, so engine() is ready for it.
    UiTest() : driver_(engine()) {
        eng::ui::SetScreenSize({1920, 1080});
        eng::ui::PointerInput::Instance().Reset();
    }
    // Screen size, pointer state and error sink live outside the fixture, so they are put back
    // here even when a test fails part way. This body runs before the base fixture is torn down.
    ~UiTest() override {
        eng::ui::SetScreenSize({1920, 1080});
        eng::ui::PointerInput::Instance().Reset();
        eng::ui::SetErrorSink(nullptr);
    }

    eng::ui::Driver& driver() { return driver_; }

    eng::ui::Canvas& MakeCanvas(const std::string& name, int sortOrder = 0) {
        eng::GameObject& o = world().CreateObject(name);
        auto& c = o.AddComponent<eng::ui::Canvas>();
        c.SetSortOrder(sortOrder);
        o.AddComponent<eng::ui::CanvasHitTester>();
        return c;
    }

    // A child with a rectangle centred at pos (from the parent's centre) of the given size.
    eng::GameObject& MakeBox(eng::GameObject& parent, const std::string& name, glm::vec2 pos,
                             glm::vec2 size) {
        // The parent is given at creation, so the size and position set below apply under the
        // final parent.
        eng::GameObject& o = world().CreateObject(name, &parent.GetTransform());
        auto& box = eng::ui::BoxOf(o);
        box.SetSizeDelta(size);
        box.SetAnchoredPosition(pos);
        return o;
    }

    eng::ui::Image& MakeImage(eng::GameObject& parent, const std::string& name, glm::vec2 pos,
                              glm::vec2 size) {
        return MakeBox(parent, name, pos, size).AddComponent<eng::ui::Image>();
    }

    eng::ui::Button& MakeButton(eng::GameObject& parent, const std::string& name, glm::vec2 pos,
                                glm::vec2 size) {
        eng::GameObject& o = MakeBox(parent, name, pos, size);
        o.AddComponent<eng::ui::Image>();
        return o.AddComponent<eng::ui::Button>();
    }

private:
    eng::ui::Driver driver_;
};
