#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/AIConditionType.h"

// The little language of the bots' personalities: "PHPP<3000#EN5>0" is a list of items that
// all must hold; a column's strings form a group of which one list must hold.
namespace Marrowfen::Quillory::AIConditions {

using cfg::Ferrowick::AIConditionType;

enum class ECompareType : std::int32_t { None = 0, Bigger = 1, Smaller = 2 };

struct ConditionItem {
    AIConditionType ConditionType = AIConditionType::None;
    ECompareType CompareType = ECompareType::None;
    std::int32_t CompareValue = 0;

    friend bool operator==(const ConditionItem&, const ConditionItem&) = default;
};

struct ConditionList {
    std::vector<ConditionItem> List;
};

struct ConditionGroup {
    std::vector<ConditionList> Group;
};

// The seven questions a bot asks, each answered by one column of its personality.
enum class EConditionJudgeType : std::int32_t {
    EnterEscape = 0,
    ExitEscape = 1,
    EscapeDive = 2,
    EnterStandoff = 3,
    StandoffSkill = 4,
    StandoffDive = 5,
    PatrolDive = 6,
};
inline constexpr int kJudgeTypeCount = 7;

// A signed 32-bit decimal with optional surrounding ASCII white space and one sign; false for
// anything else.
bool ParseInt(std::string_view text, std::int32_t& out);
// The member named exactly `text` (the generated enumeration's names); false when none is.
bool ParseType(std::string_view text, AIConditionType& out);
// One segment between "#"s. An unknown type name is logged and reads as None.
ConditionItem ParseItem(std::string_view segment);
// One string of a column: every "#"-separated segment, empty ones too.
ConditionList ParseList(std::string_view text);
// A whole column, one list per string in order.
ConditionGroup ParseGroup(const std::vector<std::string>& column);

// What a condition reads of one fighter.
struct FighterFacts {
    int id = 0;
    CombatCamp camp = CombatCamp::None;
    int curHp = 0;
    int maxHp = 0;
    bool dead = false;
    glm::vec3 position{0.f};
};

// The fighters of the match by player id; the match's own reads the match controller.
class FighterSource {
public:
    virtual ~FighterSource() = default;
    // False when no fighter (or no view) has that id.
    virtual bool Find(int playerId, FighterFacts& out) const = 0;
};

// Conditions see player ids 1 to 6 only.
inline constexpr int kConditionFirstId = 1;
inline constexpr int kConditionLastId = 6;

// Everything one evaluation reads: the bot itself, the fighters and the bot's two ranges.
struct Context {
    FighterFacts self;
    const FighterSource* fighters = nullptr;
    float viewDistance = 0.f;
    float skillDistance = 0.f;
};

// The measured value of a type (NED as a float; the others are whole numbers).
double MeasureValue(AIConditionType type, const Context& context);
bool IsItemValid(const ConditionItem& item, const Context& context);
// Stops at the first item that fails.
bool IsListValid(const ConditionList& list, const Context& context);
// Stops at the first list that holds; an empty group never holds.
bool IsGroupValid(const ConditionGroup& group, const Context& context);

}  // namespace Marrowfen::Quillory::AIConditions
