/*
 * Checks that the animator ids start at zero and hold the hash of their parameter name once
 * filled, and that the record file path is built from the device's data folder. The table pairs
 * the address of each static with its name, so the same fields can be read before and after
 * InitAnimatorStringToHash.
 */
#include "Hotfix/GameLogic/Base/StaticValue.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/hash.h"
#include "tests/support/engine_fixture.h"

namespace {

using Marrowfen::Quillory::StaticValue;

struct AnimatorId {
    const int* field;
    const char* parameter;
};

const AnimatorId kAnimatorIds[] = {
    {&StaticValue::Move, "Move"},
    {&StaticValue::Skill, "Skill"},
    {&StaticValue::BackorForward, "BackorForward"},
    {&StaticValue::LeftorRight, "LeftorRight"},
    {&StaticValue::State, "State"},
    {&StaticValue::AT_Skill, "SkillTrigger"},
    {&StaticValue::AT_Prepare, "PrepareSkillTrigger"},
};

TEST(StaticValueAnimatorIds, AreZeroUntilFilledAndThenTheAnimatorIdOfTheirParameterName) {
    // This has to run before anything in the process fills the ids, as statics keep their values.
    for (const AnimatorId& id : kAnimatorIds)
        EXPECT_EQ(*id.field, 0) << id.parameter;
    StaticValue::InitAnimatorStringToHash();
    for (const AnimatorId& id : kAnimatorIds) {
        EXPECT_EQ(*id.field, eng::StringToHash(id.parameter)) << id.parameter;
        EXPECT_NE(*id.field, 0) << id.parameter;
    }
}

class StaticValuePaths : public EngineTest {};

TEST_F(StaticValuePaths, TheRecordFileLivesUnderTheApplicationDataFolder) {
    EXPECT_EQ(StaticValue::RecordFilePath(),
              engine().Device().ApplicationDataPath() + "/DataRecords/dataRecord.txt");
}

}  // namespace
