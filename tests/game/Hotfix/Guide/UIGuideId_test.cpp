/*
 * Checks that UIGuideIdName returns the expected text for the listed ids and falls back to the
 * decimal number for values outside the enum, such as 42 and -1.
 */
#include "Hotfix/Guide/UIGuideId.h"

#include <gtest/gtest.h>

namespace {

using Marrowfen::Quillory::UIGuideId;
using Marrowfen::Quillory::UIGuideIdName;

// MainCityOpenSettings is expected to read "GuideStart", so its own enumerator name never comes
// back.
TEST(UIGuideIdName, NamesEveryValueWithGuideOneAsGuideStart) {
    const struct {
        UIGuideId id;
        const char* name;
    } cases[] = {
        {UIGuideId::None, "None"},
        {UIGuideId::GuideStart, "GuideStart"},
        {UIGuideId::MainCityOpenSettings, "GuideStart"},
        {UIGuideId::GuideChangeName, "GuideChangeName"},
        {UIGuideId::MainCityOpenMatch, "MainCityOpenMatch"},
        {UIGuideId::GuideSelectCombatMode, "GuideSelectCombatMode"},
        {UIGuideId::GuideSettlement, "GuideSettlement"},
        {UIGuideId::MainCityOpenTrophy, "MainCityOpenTrophy"},
        {UIGuideId::GuideTrophy, "GuideTrophy"},
        {UIGuideId::MainCityOpenRole, "MainCityOpenRole"},
        {UIGuideId::GuideRole, "GuideRole"},
        {UIGuideId::GuideMax, "GuideMax"},
        {static_cast<UIGuideId>(42), "42"},
        {static_cast<UIGuideId>(-1), "-1"},
    };
    // The number is streamed because two rows expect the same name.
    for (const auto& c : cases)
        EXPECT_EQ(UIGuideIdName(c.id), c.name) << static_cast<int>(c.id);
}

}  // namespace
