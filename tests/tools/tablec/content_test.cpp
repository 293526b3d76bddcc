// The authored content holds every id and key that the game's code names.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "compiler.h"

namespace {

using namespace cfg::Ferrowick;

// Takes the authored content through the same steps a build would: load the schema, load the
// tables against it, encode each to bytes, then read those bytes back through the generated config
// classes. The work happens on the first call and the result is kept for the rest of the process,
// so references and row pointers taken from it stay valid across tests.
const cfg::Tables& ContentTables() {
    static const cfg::Tables* tables = [] {
        auto schema = *tablec::LoadSchema(TABLEC_SCHEMA_FILE).schema;
        tablec::Content content = tablec::LoadContent(schema, TABLEC_CONTENT_DIR);
        std::map<std::string, std::vector<std::uint8_t>> files;
        for (const auto& t : content.tables) {
            files[t.def->fileName] = tablec::EncodeTable(schema, t);
        }
        // The tables ask for their data by file name, and at throws if a name was not encoded.
        // files is a local captured by reference, so the callback may only be used while the
        // constructor runs.
        return new cfg::Tables(
            [&](const std::string& name) { return cfg::TableByteReader(files.at(name)); });
    }();
    return *tables;
}

// One requirement on the content: what is the label printed when it is broken, holds the check
// itself, returning true when the content is right.
struct Fixed {
    const char* what;
    std::function<bool(const cfg::Tables&)> holds;
};

// Turns a missing row into false, so a case can fail under its own label. Key is deduced from the
// argument, which is why string-keyed tables are passed a std::string and not a char pointer.
template <class Table, class Key>
bool Has(const Table& table, const Key& key) {
    return table.GetOrDefault(key) != nullptr;
}

// A missing row counts as zero parameters, the same as a row with an empty list, so the
// minimum-length checks below need no null test of their own.
std::size_t SwitchInts(const cfg::Tables& t, int id) {
    auto* row = t.TbGameConfig().GetOrDefault(id);
    return row == nullptr ? 0 : row->IntParams.size();
}

std::size_t SwitchFloats(const cfg::Tables& t, int id) {
    auto* row = t.TbGameConfig().GetOrDefault(id);
    return row == nullptr ? 0 : row->FloatParams.size();
}

// Each case is a separate predicate over the whole set of tables, run by the loop at the end. A
// predicate reports only true or false, so its label has to say enough to find the row at fault.
TEST(Content, EveryFixedIdExistsWithItsConstraint) {
    const Fixed cases[] = {
        {"roles 1001-1006 playable, 1007 coming soon",
         [](const cfg::Tables& t) {
             for (int r = 1001; r <= 1006; ++r) {
                 auto* role = t.TbRole().GetOrDefault(r);
                 // The null test must come first, as Locked is read through the pointer. Roles
                 // 1001 to 1006 need Locked 0, while 1007 has to exist with Locked 1.
                 if (role == nullptr || role->Locked != 0) {
                     return false;
                 }
             }
             return t.TbRole().Get(1007).Locked == 1;
         }},
        {"starting role 1001 with level row 1001001 and no level-0 row",
         [](const cfg::Tables& t) {
             // The level row's id is the role id followed by a three-digit level: 1001 and level 1
             // give 1001001, and level 0 would be 1001000, which must not exist. Config row 2003
             // has to begin with that same level row id.
             return t.TbRole().Get(1001).AcquisitionType == RoleAcquisitionType::Default &&
                    t.TbRoleLevel().Get(1001001).Level == 1 && !Has(t.TbRoleLevel(), 1001000) &&
                    t.TbGameConfig().Get(2003).IntParams.front() == 1001001;
         }},
        {"robots 1 and 2 seat the beginner bots",
         [](const cfg::Tables& t) {
             return t.TbRobot().Get(1).AICharacterId == 201 &&
                    t.TbRobot().Get(2).AICharacterId == 202;
         }},
        {"AI characters 1 (splash default) and 105 (brawl default)",
         [](const cfg::Tables& t) {
             return t.TbAICharacter().Get(1).GamePlayType == 2 &&
                    t.TbAICharacter().Get(105).GamePlayType == 5 &&
                    t.TbAICharacter().Get(105).Scores == 50;
         }},
        {"scenes 1-5 with their first screens",
         [](const cfg::Tables& t) {
             // Listed in scene id order, so scene id matches screens[id - 1]; scene 3, for
             // example, must open with UICombatGuide.
             const char* screens[] = {"UIMainCityMain", "UICombatMain", "UICombatGuide",
                                      "UICombatArena", "UICombatBrawl"};
             for (int id = 1; id <= 5; ++id) {
                 auto* scene = t.TbScene().GetOrDefault(id);
                 // The order of these tests matters: the row must exist and its list must have an
                 // entry before element 0 is read. Only the first screen is fixed, and further
                 // entries are free.
                 if (scene == nullptr || scene->PreloadUIArray.empty() ||
                     scene->PreloadUIArray[0] != screens[id - 1]) {
                     return false;
                 }
             }
             return t.TbScene().Get(3).Name.find("Guide_") != std::string::npos &&
                    t.TbScene().Get(1).Type == "MainCity" && t.TbScene().Get(2).Type == "Combat";
         }},
        {"items 1-5 and the brawl key 102",
         [](const cfg::Tables& t) {
             return t.TbItem().Get(1).Type == ItemType::Money &&
                    t.TbItem().Get(2).Type == ItemType::Diamond &&
                    t.TbItem().Get(3).Type == ItemType::Trophy &&
                    t.TbItem().Get(4).Type == ItemType::Ticket &&
                    t.TbItem().Get(5).Type == ItemType::ADS &&
                    t.TbItem().Get(102).Type == ItemType::GameMode;
         }},
        {"combat item \"101\" is the brawl death drop",
         [](const cfg::Tables& t) {
             // Combat items are keyed by string, so this "101" has nothing to do with the integer
             // ids of the other tables.
             auto& drop = t.TbCombatItem().Get("101");
             return drop.Type == CombatItemType::Pickup && !drop.Properties.empty();
         }},
        {"buffs 666666, 1004001, 1004002",
         [](const cfg::Tables& t) {
             return Has(t.TbBuff(), 666666) && Has(t.TbBuff(), 1004001) && Has(t.TbBuff(), 1004002);
         }},
        {"effects and sounds named by the code",
         [](const cfg::Tables& t) {
             for (const char* e :
                  {"divestart001", "diveing001", "bomb001", "block001", "gatlingskillindicator",
                   "gatlingskillprepare", "gatlingskillfire", "gatlingskillfall"}) {
                 if (!Has(t.TbEffect(), std::string(e))) {
                     return false;
                 }
             }
             // Only the presence of a row is checked here. Whether its templates load and carry a
             // clip is covered by the sound content test.
             for (const char* a :
                  {"error_popup_001", "get_item_001", "commonclick001", "levelup001",
                   "skin_lottery_001", "gettrophyanim", "end5s001", "battleResult1SFX",
                   "postBattleResult2SFX", "preBattle1SFX", "preBattle2SFX", "combatwin001",
                   "combatlose001", "revive5s001", "grenade_vortex_loop", "victoryBGM"}) {
                 if (!Has(t.TbAudio(), std::string(a))) {
                     return false;
                 }
             }
             return true;
         }},
        {"switch rows with the lengths their readers take",
         [](const cfg::Tables& t) {
             // Three kinds of rule are mixed here: a minimum where extra values are harmless to
             // the check, an exact count for 1002 and 2005, and a parity for 1003 (even) and 2003
             // (odd). Rows 1001, 1101 and 1102 only have to exist. Shortening a list in the
             // content therefore needs a look at this case.
             return SwitchFloats(t, 101) >= 8 && SwitchFloats(t, 102) >= 7 &&
                    SwitchFloats(t, 103) >= 8 && SwitchFloats(t, 104) >= 7 &&
                    Has(t.TbGameConfig(), 1001) && SwitchInts(t, 1002) == 30 &&
                    SwitchInts(t, 1003) % 2 == 0 && SwitchFloats(t, 1005) >= 5 &&
                    SwitchInts(t, 1008) >= 2 && SwitchInts(t, 1009) >= 2 &&
                    SwitchFloats(t, 1010) >= 3 && Has(t.TbGameConfig(), 1101) &&
                    Has(t.TbGameConfig(), 1102) && SwitchInts(t, 2001) >= 19 &&
                    SwitchInts(t, 2002) >= 8 && SwitchInts(t, 2003) % 2 == 1 &&
                    SwitchInts(t, 2004) >= 2 && SwitchInts(t, 2005) == 4;
         }},
        {"reward boxes of type FirstReward and Random",
         [](const cfg::Tables& t) {
             // Each flag stays set once a matching row is seen, so the two types may appear in any
             // order and any number of times.
             bool first = false, random = false;
             for (auto* r : t.TbReward().DataList()) {
                 first |= r->Type == RewardType::FirstReward;
                 random |= r->Type == RewardType::Random;
             }
             return first && random;
         }},
        {"distribution rows 1-3",
         [](const cfg::Tables& t) {
             return Has(t.TbRewardDistribute(), 1) && Has(t.TbRewardDistribute(), 2) &&
                    Has(t.TbRewardDistribute(), 3);
         }},
        {"seven sign-in rows with a role on day 3",
         [](const cfg::Tables& t) {
             // Collects the rows of SignType 1 in table order, so day 3 is week[2]. Moving rows in
             // the content changes which one that is.
             std::vector<const Sign*> week;
             for (auto* s : t.TbSign().DataList()) {
                 if (s->SignType == 1) {
                     week.push_back(s);
                 }
             }
             // The size test comes first so that week[2] is not reached with fewer than three
             // rows. Id 1002 must also be an item of type Role, since the reward is looked up in
             // the item table.
             return week.size() == 7 && week[2]->RewardId == 1002 &&
                    t.TbItem().Get(week[2]->RewardId).Type == ItemType::Role;
         }},
        {"a trophy tier gives the brawl key 102",
         [](const cfg::Tables& t) {
             for (auto* tier : t.TbTrophy().DataList()) {
                 // One matching tier is enough, but the same tier must have both the item id 102
                 // and a RewardBoxId of 0.
                 if (tier->ItemId == 102 && tier->RewardBoxId == 0) {
                     return true;
                 }
             }
             return false;
         }},
        {"first match: seats 2-6 with their robots and role levels",
         [](const cfg::Tables& t) {
             // Five rows cover seats 2 to 6. Each one must then point at a robot and a role level
             // that exist.
             if (t.TbFirstCombat().DataList().size() != 5) {
                 return false;
             }
             for (auto* seat : t.TbFirstCombat().DataList()) {
                 if (!Has(t.TbRobot(), seat->RobotId) || !Has(t.TbRoleLevel(), seat->RoleLevelId)) {
                     return false;
                 }
             }
             return true;
         }},
    };
    const cfg::Tables& tables = ContentTables();
    for (const auto& c : cases) {
        // Does not stop at the first failure, so one run lists every broken requirement.
        EXPECT_TRUE(c.holds(tables)) << c.what;
    }
}

// Reads the required keys one per line and looks each up as written, so a stray space at the end
// of a line becomes part of the key.
TEST(Content, EveryRequiredLanguageKeyIsARow) {
    std::ifstream in(std::string(TABLEC_CONTENT_DIR) + "/TbLanguage.required.txt");
    // Without the file the loop would have nothing to read, so the test stops here.
    ASSERT_TRUE(in);
    std::string key;
    int count = 0;
    while (std::getline(in, key)) {
        if (key.empty()) {
            continue;
        }
        ++count;
        EXPECT_NE(ContentTables().TbLanguage().GetOrDefault(key), nullptr) << key;
    }
    // An empty list, or one holding only blank lines, would otherwise pass without checking a
    // single key.
    EXPECT_GT(count, 0);
    // These pieces are required whether or not the file lists them; the single space is a key in
    // its own right.
    for (const char* piece : {"0", "9", "+", "-", "%", ".", ":", "/", " ", "X", "出错了"}) {
        EXPECT_NE(ContentTables().TbLanguage().GetOrDefault(piece), nullptr) << piece;
    }
}

}  // namespace
