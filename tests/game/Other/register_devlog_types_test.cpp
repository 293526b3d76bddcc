/*
 * Checks that the development log components can be found in a type registry by name and added to
 * an object.
 */
#include "Other/register_devlog_types.h"

#include <gtest/gtest.h>

#include "Other/LogManager.h"
#include "Other/RuntimeLog.h"
#include "tests/support/engine_fixture.h"

namespace {

TEST_F(EngineTest, DevelopmentLogComponentsAreBuiltFromTheirNames) {
    eng::TypeRegistry types;
    RegisterDevelopmentLogTypes(types);
    for (const char* name : {"LogManager", "RuntimeLog", "KpLogger"}) {
        const eng::TypeInfo* info = types.Find(name);
        ASSERT_NE(info, nullptr) << name;
        // addTo is tested before any call, so a type without it fails here under its own name.
        ASSERT_TRUE(info->addTo) << name;
    }
    auto& object = world().CreateObject("Boot");
    eng::Component& console = types.Find("RuntimeLog")->addTo(object);
    EXPECT_NE(dynamic_cast<RuntimeLog*>(&console), nullptr);
    const eng::FieldInfo* max = types.Find("RuntimeLog")->Field("maxLogs");
    ASSERT_NE(max, nullptr);
    types.Find("LogManager")->addTo(object);
    // Adding the component is what has to set the shared instance.
    EXPECT_NE(LogManager::Instance, nullptr);
}

}  // namespace
