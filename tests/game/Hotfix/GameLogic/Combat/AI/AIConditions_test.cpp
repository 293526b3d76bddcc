// The bots' condition language: how a column's strings parse, and how a group is answered
// against a registry of fighters.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Combat/AI/AIConditions.h"
#include "fuzz/condition_fuzz.h"
#include "support/engine_fixture.h"

namespace {

namespace C = Marrowfen::Quillory::AIConditions;
namespace P = Marrowfen::Quillory::ProfileServices;
using C::ECompareType;
using cfg::Ferrowick::AIConditionType;
using Marrowfen::Quillory::CombatCamp;

// The start of the message logged for an unknown type; the tests match it as a substring because
// the offending type text follows it.
constexpr const char* kUnknownType = "------无法解析的条件类型";

// Fighters a test places by id.
class FakeFighters : public C::FighterSource {
public:
    std::map<int, C::FighterFacts> byId;
    // Mutable because Find is const. A lookup is recorded before its outcome is known, so ids of
    // empty seats appear here too.
    mutable std::vector<int> asked;
    // A miss returns false and leaves out untouched.
    bool Find(int id, C::FighterFacts& out) const override {
        asked.push_back(id);
        const auto it = byId.find(id);
        if (it == byId.end())
            return false;
        out = it->second;
        return true;
    }
    // Replaces the whole entry for id, so arguments left out go back to 100 of 100 hit points and
    // alive, even for a fighter placed earlier.
    C::FighterFacts& Put(int id, CombatCamp camp, glm::vec3 at, int hp = 100, int maxHp = 100,
                         bool dead = false) {
        return byId[id] = C::FighterFacts{id, camp, hp, maxHp, dead, at};
    }
};

// Holds is the path most tests take: it parses a column afresh, builds a context from the fighters
// as they stand now and evaluates the group. Moving or hurting a fighter between two Holds calls
// therefore changes the second answer.
class ConditionTest : public EngineTest {
protected:
    FakeFighters fighters;
    // Results for the coming integer draws, front first; once empty, a draw gives the low end of
    // its range.
    std::deque<int> draws;
    int drawCount = 0;

    // The random hooks capture this fixture. Only integer draws are scripted and counted; float
    // draws give their low end.
    ConditionTest() {
        P::SetRandom(
            [this](int a, int) {
                ++drawCount;
                if (draws.empty())
                    return a;
                const int v = draws.front();
                draws.pop_front();
                return v;
            },
            [](float a, float) { return a; });
    }
    // The hooks point into this object, so they must be gone before its members are.
    ~ConditionTest() override { P::SetRandom(nullptr, nullptr); }

    // The bot is fighter `self` (placed first).
    C::Context As(int self) {
        C::Context context;
        // The bot must have been placed already: at() throws for an id that is not in the map.
        context.self = fighters.byId.at(self);
        context.fighters = &fighters;
        context.viewDistance = 10.f;
        context.skillDistance = 6.f;
        return context;
    }
    bool Holds(const std::vector<std::string>& column, int self = 1) {
        return C::IsGroupValid(C::ParseGroup(column), As(self));
    }
    // Counts over the whole captured log, so a test that parses several texts compares the count
    // before and after.
    int Unknown() {
        const auto& messages = logs().messages;
        return static_cast<int>(
            std::count_if(messages.begin(), messages.end(), [](const eng::LogMessage& m) {
                return m.text.find(kUnknownType) != std::string::npos;
            }));
    }
};

TEST_F(ConditionTest, SegmentsParseIntoTypeCompareAndValue) {
    struct Case {
        const char* text;
        AIConditionType type;
        ECompareType compare;
        int value;
        // True when parsing must add exactly one unknown-type message.
        bool logged;
    };
    // '<' is split on before '>': "A>1<2" has the type text "A>1" and the value 2, and in
    // "PHPP<30<9" the third piece is dropped. Type names must match exactly, including case and
    // spaces, while a value may carry spaces and one sign. A value that is no whole number or does
    // not fit 32 bits becomes 0 without a message. Text with no operator gives the empty item,
    // also without a message.
    const Case cases[] = {
        {"", AIConditionType::None, ECompareType::None, 0, false},
        {"THPV", AIConditionType::None, ECompareType::None, 0, false},
        {"PHPP<3000", AIConditionType::PHPP, ECompareType::Smaller, 3000, false},
        {"EN5>1", AIConditionType::EN5, ECompareType::Bigger, 1, false},
        {" PHPP<3000", AIConditionType::None, ECompareType::Smaller, 3000, true},
        {"phpp<3000", AIConditionType::None, ECompareType::Smaller, 3000, true},
        {"A>1<2", AIConditionType::None, ECompareType::Smaller, 2, true},
        {"PHPP<30<9", AIConditionType::PHPP, ECompareType::Smaller, 30, false},
        {"PHPV<abc", AIConditionType::PHPV, ECompareType::Smaller, 0, false},
        {"NED<5.5", AIConditionType::NED, ECompareType::Smaller, 0, false},
        {"EN5< +7 ", AIConditionType::EN5, ECompareType::Smaller, 7, false},
        {"FN5>-3", AIConditionType::FN5, ECompareType::Bigger, -3, false},
        {"SDN>99999999999", AIConditionType::SDN, ECompareType::Bigger, 0, false},
        {"SDN>2147483647", AIConditionType::SDN, ECompareType::Bigger, 2147483647, false},
        {"SDN>-2147483648", AIConditionType::SDN, ECompareType::Bigger, -2147483648, false},
        {"SDN>2147483648", AIConditionType::SDN, ECompareType::Bigger, 0, false},
        {"VEN>3e2", AIConditionType::VEN, ECompareType::Bigger, 0, false},
        {"VEN>+-3", AIConditionType::VEN, ECompareType::Bigger, 0, false},
        {"VEN>", AIConditionType::VEN, ECompareType::Bigger, 0, false},
        {"None<5", AIConditionType::None, ECompareType::Smaller, 5, false},
        {"Random>7000", AIConditionType::Random, ECompareType::Bigger, 7000, false},
        {"<5", AIConditionType::None, ECompareType::Smaller, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int before = Unknown();
        const C::ConditionItem item = C::ParseItem(c.text);
        EXPECT_EQ(item.ConditionType, c.type);
        EXPECT_EQ(item.CompareType, c.compare);
        EXPECT_EQ(item.CompareValue, c.value);
        EXPECT_EQ(Unknown() - before, c.logged ? 1 : 0);
    }
    // The logged text is the type part as written.
    C::ParseItem("A>1<2");
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "------无法解析的条件类型A>1---"));
}

TEST_F(ConditionTest, ListsKeepEverySegmentAndGroupsEveryString) {
    // An empty string still yields one item, not none; that is why {""} holds while an empty group
    // does not.
    EXPECT_EQ(C::ParseList("").List.size(), 1u);
    EXPECT_EQ(C::ParseList("a##b").List.size(), 3u);
    EXPECT_EQ(C::ParseList("EN5>0#PHPP<5000").List.size(), 2u);
    EXPECT_TRUE(C::ParseGroup({}).Group.empty());
    const C::ConditionGroup group = C::ParseGroup({"EN5>1", "NED<3", ""});
    // Fatal, because the next check indexes the second list.
    ASSERT_EQ(group.Group.size(), 3u);
    EXPECT_EQ(group.Group[1].List[0],
              (C::ConditionItem{AIConditionType::NED, ECompareType::Smaller, 3}));
    // A mebibyte of separators is a mebibyte of empty items, quickly.
    const std::string hashes(1 << 20, '#');
    // n separators make n + 1 segments, here 1048577.
    EXPECT_EQ(C::ParseList(hashes).List.size(), (1u << 20) + 1);
}

TEST_F(ConditionTest, HitPointTypesCompareOwnAndTeamHitPoints) {
    // Percentages are in ten-thousandths: 29 × 10000 ÷ 100 = 2900 lies under 3000, while 30 hit
    // points give exactly 3000 and the strict comparison fails.
    fighters.Put(1, CombatCamp::Camp1, {0, 0, 0}, 29, 100);
    EXPECT_TRUE(Holds({"PHPP<3000"}));
    fighters.byId[1].curHp = 30;
    EXPECT_FALSE(Holds({"PHPP<3000"}));
    // A small maximum is measured against 50: 20 of 40 is 4000, not 5000.
    fighters.Put(1, CombatCamp::Camp1, {0, 0, 0}, 20, 40);
    EXPECT_TRUE(Holds({"PHPP<4001"}));
    EXPECT_FALSE(Holds({"PHPP<4000"}));
    // The language has no equality, so a pair of strict bounds pins a whole number: above 19 and
    // below 21 means 20.
    EXPECT_TRUE(Holds({"PHPV>19#PHPV<21"}));
    // Alone on its side the team is the bot; friends count dead or alive, ids 1 to 6 only.
    EXPECT_TRUE(Holds({"THPV>19#THPV<21"}));
    // A dead friend 50 m away still adds its 7, making 27. The enemy in seat 4 and the friend in
    // seat 7 must add nothing.
    fighters.Put(3, CombatCamp::Camp1, {50, 0, 0}, 7, 100, true);
    fighters.Put(4, CombatCamp::Camp2, {1, 0, 0}, 500);
    fighters.Put(7, CombatCamp::Camp1, {1, 0, 0}, 500);
    EXPECT_TRUE(Holds({"THPV>26#THPV<28"}));
    // The divisor is the bot's own maximum of 40 raised to 50, not the team's summed maximum: 27 ×
    // 10000 ÷ 140 would give only 1928.
    EXPECT_TRUE(Holds({"THPP>5399#THPP<5401"}));  // 27 × 10000 ÷ 50
    // Huge hit points do not overflow the percentage.
    fighters.Put(1, CombatCamp::Camp1, {0, 0, 0}, 2000000000, 60);
    // 2000000000 × 10000 is far beyond 32 bits, so a product kept in an int could not pass this.
    EXPECT_TRUE(Holds({"PHPP>2000000000"}));
}

TEST_F(ConditionTest, CountsAndDistancesSeeLivingFightersOfIdsOneToSix) {
    fighters.Put(1, CombatCamp::Camp1, {0, 0, 0});
    // The bot stands at distance 0 from itself and is still not counted as a friend.
    EXPECT_TRUE(Holds({"FN10<1"}));
    EXPECT_TRUE(Holds({"NED>20"}));  // no living enemy: 999
    EXPECT_TRUE(Holds({"NED>998#NED<1000"}));
    fighters.Put(2, CombatCamp::Camp1, {3, 0, 4});                  // 5 m: within 5
    fighters.Put(3, CombatCamp::Camp2, {0, 0, 1}, 100, 100, true);  // dead enemy at 1 m
    // Straight overhead: measured on the ground plane it would be 0 m away and the EN5 check below
    // would fail.
    fighters.Put(4, CombatCamp::Camp2, {0, 6, 0});                  // 6 m, three-dimensional
    fighters.Put(7, CombatCamp::Camp2, {0, 0, 0.5f});               // brawl seats count for nothing
    fighters.Put(8, CombatCamp::Camp1, {0, 0, 0.5f});
    // Exactly one friend, so a distance equal to the limit counts; the friend in seat 8, though
    // nearer, does not.
    EXPECT_TRUE(Holds({"FN5>0#FN5<2"}));
    // The dead enemy at 1 m and the one in seat 7 at 0.5 m are both passed over, leaving the
    // living one at 6 m.
    EXPECT_TRUE(Holds({"EN5<1"}));
    EXPECT_TRUE(Holds({"EN10>0#EN10<2"}));
    EXPECT_TRUE(Holds({"NED>5#NED<7"}));
    EXPECT_TRUE(Holds({"VEN>0#SDN>0"}));  // view 10, skill 6: the enemy at exactly 6 is within
    fighters.Put(4, CombatCamp::Camp2, {0, 6.01f, 0});
    EXPECT_TRUE(Holds({"SDN<1"}));
    // Covers each lookup made by the Holds calls above, including those for seats that are empty.
    for (int id : fighters.asked)
        EXPECT_LE(id, 6);
    // A bot in seat 7 is not among the fighters its team sums.
    fighters.Put(7, CombatCamp::Camp3, {0, 0, 0}, 80);
    // No fighter of Camp3 sits in seats 1 to 6, so the team sum is 0 although the bot itself has
    // 80.
    EXPECT_TRUE(Holds({"THPV<1#PHPV>79"}, 7));
}

TEST_F(ConditionTest, ListsNeedEveryItemAndGroupsAnyList) {
    fighters.Put(1, CombatCamp::Camp1, {0, 0, 0}, 40);
    fighters.Put(4, CombatCamp::Camp2, {2, 0, 0});
    // '#' joins items that must all hold: one enemy at 2 m, and 40 of 100 is 4000. At 60 hit
    // points the second item reads 6000 and the list fails.
    EXPECT_TRUE(Holds({"EN5>0#PHPP<5000"}));
    fighters.byId[1].curHp = 60;
    EXPECT_FALSE(Holds({"EN5>0#PHPP<5000"}));
    // Either string of the array.
    EXPECT_TRUE(Holds({"EN5>1", "NED<3"}));
    // At 2 m the second string carried the group, since one enemy is not more than one. At 4 m
    // neither string holds.
    fighters.Put(4, CombatCamp::Camp2, {4, 0, 0});
    EXPECT_FALSE(Holds({"EN5>1", "NED<3"}));
    // An item of type None holds, so a blank string is an unconditional yes; a group without
    // strings has no list that could hold.
    EXPECT_TRUE(Holds({""}));
    EXPECT_FALSE(Holds({}));
    // Without an operator this parses to the empty item, so it holds whatever the team's hit
    // points are.
    EXPECT_TRUE(Holds({"THPV"}));
    // The unreadable value became 0 at parsing, and 60 is not below 0. Likewise 5.5 becomes 0 in
    // the next check, so an enemy at 4 m does not satisfy it.
    EXPECT_FALSE(Holds({"PHPV<abc"}));
    EXPECT_FALSE(Holds({"NED<5.5"}));
}

TEST_F(ConditionTest, RandomDrawsAtEveryEvaluationAndOnlyWhenReached) {
    fighters.Put(1, CombatCamp::Camp1, {0, 0, 0});
    const struct {
        const char* text;
        int draw;
        bool holds;
    } cases[] = {{"Random>7000", 7000, false},
                 {"Random>7000", 7001, true},
                 {"Random>7000", 9999, true},
                 {"Random<1", 0, true},
                 {"Random<1", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.draw));
        // One value for the one draw of this evaluation. Both comparisons are strict, so drawing
        // the bound itself fails.
        draws = {c.draw};
        EXPECT_EQ(Holds({c.text}), c.holds);
    }
    // The cases above drew as well; the checks below need a count from zero.
    drawCount = 0;
    // The bot has 100 hit points, so the first item fails and the draw after it must not happen.
    EXPECT_FALSE(Holds({"PHPV<1#Random>0"}));
    EXPECT_EQ(drawCount, 0);
    // The first holding list ends the group: the second list's draw never comes.
    EXPECT_TRUE(Holds({"Random<10000", "Random<10000"}));
    EXPECT_EQ(drawCount, 1);
}

TEST_F(ConditionTest, AMisspeltTypeIsLoggedOnceAtParseAndThenHolds) {
    fighters.Put(1, CombatCamp::Camp1, {0, 0, 0});
    const C::ConditionGroup group = C::ParseGroup({"XYZ<3"});
    // The message comes from parsing; the type is then None, which holds regardless of the "<3",
    // and the repeated evaluations below add no message.
    EXPECT_EQ(Unknown(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(C::IsGroupValid(group, As(1)));
    EXPECT_EQ(Unknown(), 1);
}

TEST_F(ConditionTest, TheFuzzCorpusParsesAndEvaluates) {
    const auto dir =
        std::filesystem::path(FERROWICK_SOURCE_DIR) / "fuzz" / "corpus" / "fuzz_condition_parser";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files.push_back(entry.path());
    // Directory order is unspecified; sorting makes each run visit the files in the same order.
    std::sort(files.begin(), files.end());
    // Without this an empty directory would pass with nothing tried.
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        // The extra parentheses keep this from being read as a function declaration.
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        // Its result is not inspected here: the test asks that each input gets through parsing and
        // evaluation.
        condition_fuzz::Column(bytes.data(), bytes.size());
    }
    // No bytes at all, with a null pointer, is valid input too.
    condition_fuzz::Column(nullptr, 0);
}

}  // namespace
