/*
 * Takes UI settings from command line to running toolkit: Parse reads the arguments,
 * UiSettingsFrom picks out the UI values, and StartUi applies them. StartUi changes the
 * process-wide font path and drag threshold, so the tests share a fixture that puts both back.
 */
#include "engine/ui/ui_settings.h"

#include <gtest/gtest.h>

#include "engine/settings/engine_settings.h"
#include "engine/ui/events.h"
#include "engine/ui/text.h"

namespace {

// The lookup passed as the last argument finds no value for any name, so results depend on the
// given arguments and the defaults in the tables.
eng::ParsedCommandLine Parse(std::vector<std::string> args) {
    static const auto tables = eng::EngineSettingsTables();
    return eng::ParseCommandLine(
        tables, args, [](const std::string&) -> std::optional<std::string> { return {}; });
}

// Puts the process-wide font and pointer back for the next test.
class UiStart : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a missing font path cannot leak into the next test.
    ~UiStart() override {
        eng::ui::SetFontPath(eng::ui::kDefaultFontPath);
        eng::ui::PointerInput::Instance().SetDragThreshold(10.f);
    }
};

TEST_F(UiStart, DefaultsAreTheCjkFontAndTenPixelsAndShowInTheHelp) {
    auto parsed = Parse({});
    ASSERT_EQ(parsed.action, eng::ParsedCommandLine::Action::Run) << parsed.error;
    auto ui = eng::ui::UiSettingsFrom(parsed.values);
    EXPECT_EQ(ui.fontPath, "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
    EXPECT_EQ(ui.dragThreshold, 10.f);
    EXPECT_NO_THROW(eng::ui::StartUi(ui));

    const auto tables = eng::EngineSettingsTables();
    const auto help = eng::HelpText(tables, "ferrowick");
    for (const char* name : {"--font-path", "--drag-threshold", "wqy-microhei.ttc"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
}

TEST_F(UiStart, GivenValuesAreAppliedAtStart) {
    auto parsed = Parse({"--drag-threshold=24"});
    ASSERT_EQ(parsed.action, eng::ParsedCommandLine::Action::Run) << parsed.error;
    eng::ui::StartUi(eng::ui::UiSettingsFrom(parsed.values));
    EXPECT_EQ(eng::ui::PointerInput::Instance().DragThreshold(), 24.f);

    // A negative threshold is refused while parsing, before any setting is applied.
    EXPECT_EQ(Parse({"--drag-threshold=-1"}).action, eng::ParsedCommandLine::Action::Error);
}

TEST_F(UiStart, AMissingFontStopsTheStartNamingThePathAndThePackage) {
    auto parsed = Parse({"--font-path=/nonexistent/fonts/none.ttc"});
    // Parsing accepts the path without opening it; the missing font is reported when StartUi runs.
    ASSERT_EQ(parsed.action, eng::ParsedCommandLine::Action::Run) << parsed.error;
    try {
        eng::ui::StartUi(eng::ui::UiSettingsFrom(parsed.values));
        FAIL() << "no error for a missing font";
    } catch (const eng::ui::FontError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("/nonexistent/fonts/none.ttc"), std::string::npos) << what;
        EXPECT_NE(what.find("fonts-wqy-microhei"), std::string::npos) << what;
    }
}

}  // namespace
