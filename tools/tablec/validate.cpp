// Rules between tables and on the shapes of values: what the game's readers rely on.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Combat/AI/AIConditions.h"
#include "compiler.h"

namespace tablec {

namespace {

using Row = Json;

// Gives the rule functions below their view of the content: row lookup, an index of the Ids, and
// error reporting. Problems are appended to the content's error list instead of thrown, so one run
// reports many at once. It holds the content by reference and must not outlive it.
class Checker {
public:
    explicit Checker(Content& content) : c_(content) {
        for (const auto& t : c_.tables) {
            auto& keys = keys_[t.def->tableClass];
            for (const auto& row : t.rows) {
                // Integer and string Ids share one index by being stored as text, so an Id of 7
                // becomes "7". Has and RefValue convert in the same way.
                keys.insert(row["Id"].is_string() ? row["Id"].get<std::string>()
                                                  : std::to_string(row["Id"].get<int>()));
            }
        }
    }

    // The name must be a table of the content, because the result of the lookup is dereferenced at
    // once.
    const SourceTable& T(const std::string& name) const { return *c_.Find(name); }
    const std::vector<Row>& Rows(const std::string& name) const { return T(name).rows; }

    // Searches the text index. A table name that is not in it gives false, where Rows would need
    // the table to exist.
    bool Has(const std::string& table, const std::string& key) const {
        auto it = keys_.find(table);
        return it != keys_.end() && it->second.count(key) > 0;
    }
    bool Has(const std::string& table, int key) const { return Has(table, std::to_string(key)); }

    // Scans the rows in order and returns the first match or null. Usable on tables with integer
    // Ids, since get<int> throws on a string. The pointer refers into the table's own row vector,
    // which IndexOf relies on.
    const Row* Find(const std::string& table, int key) const {
        for (const auto& row : Rows(table)) {
            if (row["Id"].get<int>() == key) {
                return &row;
            }
        }
        return nullptr;
    }

    // `row` is the index in Rows(table); it picks the label that lets the reader find the row in
    // its source file.
    void Err(const std::string& table, std::size_t row, const std::string& column,
             const std::string& message) {
        const SourceTable& t = T(table);
        c_.errors.push_back(
            fmt::format("{}: {}: {}: {}", t.label, RowLabel(t, row), column, message));
    }

    // Each row's column (or each element of a list column) must be a key of `target`;
    // `allowNone` accepts "" or 0.
    void Ref(const std::string& table, const std::string& column, const std::string& target,
             bool allowNone, const std::function<bool(const Row&)>& when = nullptr) {
        const auto& rows = Rows(table);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // `when` limits the rule to the rows for which the column really holds a reference;
            // without it the whole table is tested.
            if (when && !when(rows[i])) {
                continue;
            }
            const Json& v = rows[i][column];
            // A list is tested element by element, so two bad elements give two errors and an
            // empty list gives none, whatever `allowNone` says.
            if (v.is_array()) {
                for (const auto& e : v) {
                    RefValue(table, i, column, e, target, allowNone);
                }
            } else {
                RefValue(table, i, column, v, target, allowNone);
            }
        }
    }

    // Tests one value against the Ids of `target`. Rules whose references sit at certain positions
    // of a list call it directly instead of going through Ref.
    void RefValue(const std::string& table, std::size_t row, const std::string& column,
                  const Json& v, const std::string& target, bool allowNone) {
        // Brought to the text form of the index. With `allowNone`, both "" and 0 (as "0") pass;
        // without it they must exist as Ids like other values.
        std::string key = v.is_string() ? v.get<std::string>() : std::to_string(v.get<int>());
        if (allowNone && (key.empty() || key == "0")) {
            return;
        }
        if (!Has(target, key)) {
            Err(table, row, column, fmt::format("{} is not an Id of {}", v.dump(), target));
        }
    }

    // A camera-shake reference: 0 or a switch row with at least 3 FloatParams.
    void Shake(const std::string& table, std::size_t row, const std::string& column, int id) {
        // 0 stands for no shake and needs no row.
        if (id == 0) {
            return;
        }
        const Row* cfgRow = Find("TbGameConfig", id);
        // The null test comes first, so a missing row and a row that is too short end in the same
        // message.
        if (cfgRow == nullptr || (*cfgRow)["FloatParams"].size() < 3) {
            Err(table, row, column,
                fmt::format("{} is not a TbGameConfig row with at least 3 FloatParams", id));
        }
    }

    // For columns that hold pairs in one flat list: 4 values are two pairs, 5 leave one half over.
    // An empty list passes.
    void Even(const std::string& table, const std::string& column) {
        const auto& rows = Rows(table);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i][column].size() % 2 != 0) {
                Err(table, i, column,
                    fmt::format("{} values; value and weight pairs need an even count",
                                rows[i][column].size()));
            }
        }
    }

    // The same test for flat lists of three values per entry: 6 values pass, 7 are reported, and
    // an empty list passes.
    void Triples(const std::string& table, const std::string& column) {
        const auto& rows = Rows(table);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i][column].size() % 3 != 0) {
                Err(table, i, column,
                    fmt::format("{} values; bonus triples need a multiple of 3",
                                rows[i][column].size()));
            }
        }
    }

    // Turns a pointer into a row index by its distance from the first row, so `row` must come from
    // Find on the same table and must not be null.
    std::size_t IndexOf(const std::string& table, const Row* row) const {
        return static_cast<std::size_t>(row - Rows(table).data());
    }

    Content& c_;
    // Table class to the Ids of its rows as text. Filled once in the constructor, so rows added
    // later would not be seen.
    std::map<std::string, std::set<std::string>> keys_;
};

// True for a text of ASCII digits with at least one digit, after one leading sign if that is
// allowed. "-12" passes with allowSign, while "", "+" and "1.5" fail.
bool IsDecimal(const std::string& s, bool allowSign) {
    std::size_t i = allowSign && !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i >= s.size()) {
        return false;
    }
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') {
            return false;
        }
    }
    return true;
}

// Keeps empty parts: "a##b" gives "a", "" and "b", and an empty text gives one empty part.
// CheckCondition depends on this to notice a doubled or trailing separator.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        auto pos = s.find(sep, start);
        // Without another separator `pos` is npos, and substr cuts the resulting length at the end
        // of the text, which yields the last part.
        out.push_back(s.substr(start, pos - start));
        if (pos == std::string::npos) {
            return out;
        }
        start = pos + 1;
    }
}

// "" when the entry follows the grammar, else what is wrong.
std::string CheckCondition(const std::string& entry) {
    // An entry is a list of items joined by '#', and the first bad item decides the result.
    // "None#" fails because the part after the separator is empty.
    for (const auto& item : Split(entry, '#')) {
        if (item == "None") {
            continue;
        }
        // '<' is looked for first and '>' only when there is none. The item is split there: "X<-5"
        // gives the type "X" and the number "-5".
        auto pos = item.find('<');
        if (pos == std::string::npos) {
            pos = item.find('>');
        }
        if (pos == std::string::npos) {
            if (item.empty()) {
                return "an empty item";
            }
            continue;  // read as a None item
        }
        std::string type = item.substr(0, pos);
        std::string number = item.substr(pos + 1);
        // The game's own parser: what passes here is what the bots read.
        cfg::Ferrowick::AIConditionType parsed{};
        if (!Marrowfen::Quillory::AIConditions::ParseType(type, parsed)) {
            return "unknown condition type \"" + type + "\" in \"" + item + "\"";
        }
        // The digits are tested before the value, so a ParseInt failure further down can be
        // reported as a number that is too large or too small, not as a malformed one.
        if (!IsDecimal(number, true)) {
            return "\"" + number + "\" is not a whole number in \"" + item + "\"";
        }
        std::int32_t value = 0;
        if (!Marrowfen::Quillory::AIConditions::ParseInt(number, value)) {
            return "\"" + number + "\" is outside the 32-bit range in \"" + item +
                   "\" (the game reads 0)";
        }
    }
    return "";
}

// Short accessors for the rules below. Both throw when the value has another JSON type, which is
// why the rows must have passed the type checks first. Enumeration columns are read with S and
// compared by member name.
int I(const Row& r, const char* column) {
    return r[column].get<int>();
}
std::string S(const Row& r, const char* column) {
    return r[column].get<std::string>();
}

// Checks that values naming a row of another table find that row. The last argument of Ref tells
// whether "" or 0 may stand for no reference.
void CheckReferences(Checker& k) {
    for (const char* col : {"NormalAtkId", "Skill"}) {
        k.Ref("TbRole", col, "TbSkill", false);
    }
    for (const char* col : {"ShotEft", "LoopedShotEft", "SkillEft", "BornEft", "DeadEft"}) {
        k.Ref("TbRole", col, "TbEffect", true);
    }
    for (const char* col : {"BornSfx", "DeadSfx", "DiveSfx", "ShotSfx", "SkillExpandSfx",
                            "SkillSfx", "SkillSoundEffect", "BulletHitSfx"}) {
        k.Ref("TbRole", col, "TbAudio", true);
    }
    k.Ref("TbRole", "BornBuff", "TbBuff", false);
    k.Ref("TbSkill", "Attachedbuff", "TbBuff", false);
    // Properties holds buff Ids on pickups and traps. A box uses the same column for other values,
    // which CheckCombat tests.
    k.Ref("TbCombatItem", "Properties", "TbBuff", false,
          [](const Row& r) { return S(r, "Type") == "Pickup" || S(r, "Type") == "Trap"; });

    // A skill that some role uses as its normal attack needs a trajectory in Param1 even if its
    // SkillType is not ShotBullet, so these Ids are collected before the rule runs.
    std::set<int> normalAttacks;
    for (const auto& r : k.Rows("TbRole")) {
        normalAttacks.insert(I(r, "NormalAtkId"));
    }
    k.Ref("TbSkill", "Param1", "TbTrajectory", false, [&](const Row& r) {
        return S(r, "SkillType") == "ShotBullet" || normalAttacks.count(I(r, "Id")) > 0;
    });
    for (const char* col : {"BulletEffectName", "FlameEffectName", "BombEftName"}) {
        k.Ref("TbTrajectory", col, "TbEffect", true);
    }
    // Collected before the trajectories are read, because BombItem must name an item of type Trap;
    // being some row of TbCombatItem is not enough.
    std::set<std::string> traps;
    const auto& items = k.Rows("TbCombatItem");
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (S(items[i], "Type") == "Trap") {
            traps.insert(S(items[i], "Id"));
            if (S(items[i], "MainEftName").empty()) {
                k.Err("TbCombatItem", i, "MainEftName", "a trap needs its effect");
            }
        }
    }
    const auto& trajectories = k.Rows("TbTrajectory");
    for (std::size_t i = 0; i < trajectories.size(); ++i) {
        std::string bomb = S(trajectories[i], "BombItem");
        // An empty BombItem means no trap and is accepted.
        if (!bomb.empty() && traps.count(bomb) == 0) {
            k.Err("TbTrajectory", i, "BombItem", "\"" + bomb + "\" is not a Trap of TbCombatItem");
        }
        k.Shake("TbTrajectory", i, "BombShake", I(trajectories[i], "BombShake"));
    }
    const auto& buffs = k.Rows("TbBuff");
    for (std::size_t i = 0; i < buffs.size(); ++i) {
        k.Shake("TbBuff", i, "StartShake", I(buffs[i], "StartShake"));
        // Params is a reference just for buffs of type CombatItem; for other types its text is not
        // looked up.
        if (S(buffs[i], "Type") == "CombatItem" && !k.Has("TbCombatItem", S(buffs[i], "Params"))) {
            k.Err("TbBuff", i, "Params",
                  "\"" + S(buffs[i], "Params") + "\" is not an Id of TbCombatItem");
        }
    }
    const auto& skills = k.Rows("TbSkill");
    for (std::size_t i = 0; i < skills.size(); ++i) {
        if (S(skills[i], "SkillComponentName") == "ShellSkill") {
            const Json& ints = skills[i]["IntParamAry"];
            if (ints.empty()) {
                k.Err("TbSkill", i, "IntParamAry",
                      "a ShellSkill needs its camera-shake row at [0]");
            } else {
                // The first entry follows the camera-shake rule, so 0 is accepted here as well.
                // The list must hold at least that entry.
                k.Shake("TbSkill", i, "IntParamAry", ints[0].get<int>());
            }
        }
    }
    for (const char* col : {"StartEffect", "LoopEffect", "EndEffect"}) {
        k.Ref("TbBuff", col, "TbEffect", false);
    }
    for (const char* col : {"StartSFX", "EndSFX"}) {
        k.Ref("TbBuff", col, "TbAudio", true);
    }
    k.Ref("TbRobot", "AICharacterId", "TbAICharacter", false);
    k.Ref("TbFirstCombat", "RobotId", "TbRobot", false);
    k.Ref("TbFirstCombat", "RoleLevelId", "TbRoleLevel", false);
    k.Ref("TbScene", "Bgm", "TbAudio", true);

    k.Ref("TbRoleLevel", "CostItemId", "TbItem", true);
    k.Ref("TbMall", "CostItemId", "TbItem", false);
    k.Ref("TbMall", "ItemId", "TbItem", false);
    k.Ref("TbShop", "ItemId", "TbItem", true);
    k.Ref("TbShop", "CostItemId", "TbItem", true);
    k.Ref("TbRewardLib", "ItemId", "TbItem", false);
    k.Ref("TbSign", "RewardId", "TbItem", false);
    k.Ref("TbTrophy", "ItemId", "TbItem", true);
    k.Ref("TbGachaPool", "Itemid", "TbItem", false);
    k.Ref("TbItem", "OverflowItemId", "TbItem", true);
    // RewardItemNums is a flat list of item and number pairs, so the Ids sit at even positions: of
    // [5, 10, 7, 2] the values 5 and 7 are looked up. CheckEconomy reports an odd count.
    const auto& gifts = k.Rows("TbGift");
    for (std::size_t i = 0; i < gifts.size(); ++i) {
        const Json& v = gifts[i]["RewardItemNums"];
        for (std::size_t j = 0; j < v.size(); j += 2) {
            k.RefValue("TbGift", i, "RewardItemNums", v[j], "TbItem", false);
        }
    }
    k.Ref("TbReward", "SubId", "TbReward", false);
    k.Ref("TbShop", "RewardId", "TbReward", true);
    k.Ref("TbTrophy", "RewardBoxId", "TbReward", true);
    k.Ref("TbRewardDistribute", "RewardId", "TbReward", false);
    // Rate names groups by the RewardId column of TbRewardLib, not by its Id. The Id index cannot
    // answer that, so the group numbers are collected here.
    std::set<int> groups;
    for (const auto& r : k.Rows("TbRewardLib")) {
        groups.insert(I(r, "RewardId"));
    }
    const auto& rewards = k.Rows("TbReward");
    for (std::size_t i = 0; i < rewards.size(); ++i) {
        const Json& rate = rewards[i]["Rate"];
        // Steps over the weights: in [3, 70, 4, 30] the groups 3 and 4 must each have a row.
        for (std::size_t j = 0; j < rate.size(); j += 2) {
            if (groups.count(rate[j].get<int>()) == 0) {
                k.Err("TbReward", i, "Rate",
                      fmt::format("group {} has no TbRewardLib row", rate[j].get<int>()));
            }
        }
    }
}

// Checks that texts exist in TbLanguage, whether a column names the key, the key is built from an
// Id, or it comes from the list of required keys.
void CheckLanguage(Checker& k) {
    for (auto [table, col] : {std::pair{"TbItem", "Name"}, std::pair{"TbMall", "Name"},
                              std::pair{"TbSign", "Text"}, std::pair{"TbTrophy", "SegText"}}) {
        k.Ref(table, col, "TbLanguage", true);
    }
    // The key is the prefix followed by the row's Id, so role 12 needs the rows "RoleName12" and
    // "RoleDesc12". No column holds these keys, and the error is placed on Id.
    auto need = [&](const char* table, const char* prefix) {
        const auto& rows = k.Rows(table);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            std::string key = fmt::format("{}{}", prefix, I(rows[i], "Id"));
            if (!k.Has("TbLanguage", key)) {
                k.Err(table, i, "Id", "\"" + key + "\" is not a row of TbLanguage");
            }
        }
    };
    need("TbRole", "RoleName");
    need("TbRole", "RoleDesc");
    need("TbRobot", "RobotName");
    // These keys come with a line number of their own source and have no table row, so the message
    // is built here instead of in Err.
    for (const auto& req : k.c_.requiredLanguageKeys) {
        if (!k.Has("TbLanguage", req.key)) {
            k.c_.errors.push_back(fmt::format("{}: line {}: \"{}\" is not a row of TbLanguage",
                                              k.c_.requiredLabel, req.line, req.key));
        }
    }
    const auto& rows = k.Rows("TbLanguage");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (const char* col : {"Cn", "En"}) {
            if (S(rows[i], col).empty()) {
                k.Err("TbLanguage", i, col, "must not be empty");
            }
        }
    }
}

void CheckConditions(Checker& k) {
    // Used as keys into the rows, so each string must equal the column name letter for letter,
    // including its spelling.
    static const char* columns[] = {"EscapeCondition",         "EscapeExitCondition",
                                    "EscapeDiveCondition",     "StandoffCondition",
                                    "StandoffSkillCondintion", "StandoffDiveCondition",
                                    "PatrolDiveCondition"};
    const auto& rows = k.Rows("TbAICharacter");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (const char* col : columns) {
            for (const auto& entry : rows[i][col]) {
                // Each entry of a list is checked by itself, so one column can report several
                // problems.
                std::string problem = CheckCondition(entry.get<std::string>());
                if (!problem.empty()) {
                    k.Err("TbAICharacter", i, col, problem);
                }
            }
        }
        const auto& aim = rows[i]["AimAccuracy"];
        // The length is tested first because the next branch reads [0] and [1]. Equal bounds are
        // accepted: [0.5, 0.5] passes and [0.8, 0.5] does not.
        if (aim.size() != 2) {
            k.Err("TbAICharacter", i, "AimAccuracy",
                  fmt::format("{} values; exactly 2 needed", aim.size()));
        } else if (aim[0].get<double>() > aim[1].get<double>()) {
            k.Err("TbAICharacter", i, "AimAccuracy",
                  fmt::format("{} is above {}", aim[0].get<double>(), aim[1].get<double>()));
        }
        if (rows[i]["AIViewDistance"].get<double>() < 0) {
            k.Err("TbAICharacter", i, "AIViewDistance",
                  fmt::format("{} is negative", rows[i]["AIViewDistance"].get<double>()));
        }
    }
    const auto& roles = k.Rows("TbRole");
    for (std::size_t i = 0; i < roles.size(); ++i) {
        for (const char* col :
             {"AISkillDistance", "AIStandoffMinDistance", "AIStandoffMaxDistance"}) {
            if (roles[i][col].get<double>() < 0) {
                k.Err("TbRole", i, col, fmt::format("{} is negative", roles[i][col].get<double>()));
            }
        }
        const double min = roles[i]["AIStandoffMinDistance"].get<double>();
        const double max = roles[i]["AIStandoffMaxDistance"].get<double>();
        // Compared even if one of the two was reported as negative above, so one row can give both
        // errors. Equal distances pass.
        if (min > max) {
            k.Err("TbRole", i, "AIStandoffMinDistance",
                  fmt::format("{} is above AIStandoffMaxDistance {}", min, max));
        }
    }
}

void CheckSkinsAndOutfits(Checker& k) {
    k.Triples("TbNewSkin", "AddPropsAry");
    k.Triples("TbOutfit", "AddPropsAry");
    // Part name to the last digit of a skin's Id: a skin with Id 121 must be a "Body". The lookup
    // by at() throws for other names, so Type must be one of these three.
    static const std::map<std::string, int> parts = {{"Head", 0}, {"Body", 1}, {"Weapon", 2}};
    const auto& skins = k.Rows("TbNewSkin");
    std::map<std::pair<int, int>, int> defaults;
    std::set<int> roles;
    for (std::size_t i = 0; i < skins.size(); ++i) {
        int id = I(skins[i], "Id");
        int part = parts.at(S(skins[i], "Type"));
        // The remainder of a negative number is negative in C++, so 10 is added and the remainder
        // taken again: -8 gives -8, then 2.
        if (((id % 10) + 10) % 10 != part) {
            k.Err("TbNewSkin", i, "Type",
                  fmt::format("{} (part {}) does not match the last digit of Id {}",
                              S(skins[i], "Type"), part, id));
        }
        roles.insert(I(skins[i], "RoleId"));
        if (I(skins[i], "IsDefault") == 1) {
            // Counts the default skins for each role and part; the first access creates the count
            // at 0.
            defaults[{I(skins[i], "RoleId"), part}]++;
        }
        if (!k.Has("TbRole", I(skins[i], "RoleId"))) {
            k.Err("TbNewSkin", i, "RoleId",
                  fmt::format("{} is not an Id of TbRole", I(skins[i], "RoleId")));
        }
    }
    for (int role : roles) {
        for (const auto& [name, part] : parts) {
            // A pair with no default skin reads as 0 and is reported just like one with two.
            int n = defaults[{role, part}];
            if (n != 1) {
                // The count belongs to a group of rows, so the error goes on the first skin of
                // that role and part, and the break keeps it to one message.
                for (std::size_t i = 0; i < skins.size(); ++i) {
                    if (I(skins[i], "RoleId") == role && S(skins[i], "Type") == name) {
                        k.Err("TbNewSkin", i, "IsDefault",
                              fmt::format("role {} has {} default {} skins; exactly 1 needed", role,
                                          n, name));
                        break;
                    }
                }
            }
        }
    }
    // Skin Id to the number of times the outfits list it. It has to be complete before the last
    // loop looks for skins that no outfit lists.
    std::map<int, int> owners;
    const auto& outfits = k.Rows("TbOutfit");
    for (std::size_t i = 0; i < outfits.size(); ++i) {
        for (const auto& v : outfits[i]["ItemIdAry"]) {
            int skin = v.get<int>();
            if (!k.Has("TbNewSkin", skin)) {
                k.Err("TbOutfit", i, "ItemIdAry",
                      fmt::format("{} is not an Id of TbNewSkin", skin));
            }
            // The Id without its last digit is the outfit: skins 120, 121 and 122 belong to outfit
            // 12.
            if (skin / 10 != I(outfits[i], "Id")) {
                k.Err("TbOutfit", i, "ItemIdAry",
                      fmt::format("skin {} belongs to outfit {}, not {}", skin, skin / 10,
                                  I(outfits[i], "Id")));
            }
            // Compares the count before the increment, so the second listing is reported and later
            // ones add no further message.
            if (owners[skin]++ == 1) {
                k.Err("TbOutfit", i, "ItemIdAry", fmt::format("skin {} is in two outfits", skin));
            }
        }
    }
    for (std::size_t i = 0; i < skins.size(); ++i) {
        if (owners[I(skins[i], "Id")] == 0) {
            k.Err("TbNewSkin", i, "Id", "the skin is in no outfit");
        }
    }
}

void CheckRoleLevels(Checker& k) {
    const auto& rows = k.Rows("TbRoleLevel");
    // Pointers into the row vector. They stay valid because the checks append to the error list
    // and leave the rows alone.
    std::map<int, const Row*> byId;
    for (const auto& r : rows) {
        byId[I(r, "Id")] = &r;
    }
    std::set<int> levelOne;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        // Other rules compute level rows from this formula, for example role 12 at level 3 is row
        // 12003, so an Id that departs from it would not be found.
        if (I(r, "Id") != I(r, "RoleId") * 1000 + I(r, "Level")) {
            k.Err("TbRoleLevel", i, "Id",
                  fmt::format("must be RoleId × 1000 + Level = {}",
                              I(r, "RoleId") * 1000 + I(r, "Level")));
        }
        if (!k.Has("TbRole", I(r, "RoleId"))) {
            k.Err("TbRoleLevel", i, "RoleId",
                  fmt::format("{} is not an Id of TbRole", I(r, "RoleId")));
        }
        if (I(r, "Level") == 1) {
            levelOne.insert(I(r, "RoleId"));
        }
        int next = I(r, "NextId");
        // 0 or below ends the chain. A row with a successor must name an existing one and have a
        // price above 0.
        if (next > 0) {
            if (byId.count(next) == 0) {
                k.Err("TbRoleLevel", i, "NextId",
                      fmt::format("{} is not an Id of TbRoleLevel", next));
            }
            if (I(r, "CostItemNum") <= 0) {
                k.Err("TbRoleLevel", i, "CostItemNum",
                      "must be above 0 on a row with a next level");
            }
        }
        // Walk the chain: it must end at 0 or below without coming back.
        std::set<int> seen;
        // Starts at each row in turn, so a row that merely leads into a loop is reported too. With
        // 1001 leading to 1002 and back, the second visit to 1001 fails to insert and stops the
        // walk. An Id without a row also ends it, having been reported above.
        int at = I(r, "Id");
        while (at > 0 && byId.count(at) > 0) {
            if (!seen.insert(at).second) {
                k.Err("TbRoleLevel", i, "NextId",
                      fmt::format("the chain from {} loops", I(r, "Id")));
                break;
            }
            at = I(*byId[at], "NextId");
        }
    }
    const auto& roles = k.Rows("TbRole");
    for (std::size_t i = 0; i < roles.size(); ++i) {
        // `levelOne` holds the roles that have a row with Level 1, gathered by the loop above, so
        // this test must follow it.
        if (levelOne.count(I(roles[i], "Id")) == 0) {
            k.Err("TbRole", i, "Id", "the role has no level-1 row in TbRoleLevel");
        }
        if (S(roles[i], "NormalAtkType") == "AutoShot" &&
            !(roles[i]["NormalAtkDelay"].get<double>() > 0)) {
            k.Err("TbRole", i, "NormalAtkDelay", "an AutoShot role needs a delay above 0");
        }
    }
}

// The first match seats the player on seat 1 and one bot on each of seats 2-6; a row outside
// them or on a seat already taken would seat nobody.
void CheckFirstCombat(Checker& k) {
    const auto& rows = k.Rows("TbFirstCombat");
    std::set<int> seats;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The set holds the accepted seats. The first row on a seat keeps it and later ones are
        // reported; a seat out of range is not entered.
        const int seat = I(rows[i], "SeatId");
        if (seat < 2 || seat > 6) {
            k.Err("TbFirstCombat", i, "SeatId",
                  fmt::format("{} is outside the bot seats 2-6", seat));
        } else if (!seats.insert(seat).second) {
            k.Err("TbFirstCombat", i, "SeatId",
                  fmt::format("seat {} is already taken by an earlier row", seat));
        }
    }
}

void CheckCombat(Checker& k) {
    // Filled from the trajectories before the effects are read, since an effect row does not show
    // by itself that a bullet uses it.
    std::set<std::string> bulletEffects;
    const auto& trajectories = k.Rows("TbTrajectory");
    for (std::size_t i = 0; i < trajectories.size(); ++i) {
        bulletEffects.insert(S(trajectories[i], "BulletEffectName"));
        // The flight time is the distance over this speed, and a bullet of speed 0 never
        // leaves the muzzle.
        if (trajectories[i]["HoriSpeed"].get<double>() == 0) {
            k.Err("TbTrajectory", i, "HoriSpeed", "a trajectory needs a speed other than 0");
        }
    }
    const auto& effects = k.Rows("TbEffect");
    for (std::size_t i = 0; i < effects.size(); ++i) {
        if (bulletEffects.count(S(effects[i], "Id")) > 0 &&
            effects[i]["Showtime"].get<double>() != 0) {
            k.Err("TbEffect", i, "Showtime", "a bullet effect must have Showtime 0");
        }
        if (I(effects[i], "Preloadnum") < 1) {
            k.Err("TbEffect", i, "Preloadnum", "must be at least 1");
        }
    }
    const auto& audio = k.Rows("TbAudio");
    for (std::size_t i = 0; i < audio.size(); ++i) {
        if (I(audio[i], "MaxNum") < 1) {
            k.Err("TbAudio", i, "MaxNum", "must be at least 1");
        }
    }
    // Collected in a pass of its own, so a box may refer to a pickup that comes later in the
    // table.
    std::set<std::string> pickups;
    const auto& items = k.Rows("TbCombatItem");
    for (const auto& r : items) {
        if (S(r, "Type") == "Pickup") {
            pickups.insert(S(r, "Id"));
        }
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A box names its pickup by an integer, which is turned into text for the lookup, so a
        // pickup whose Id is not a number could not be referred to. No sign is allowed.
        if (S(items[i], "Type") == "Pickup" && !IsDecimal(S(items[i], "Id"), false)) {
            k.Err("TbCombatItem", i, "Id", "a pickup's Id must be a decimal number");
        }
        // Both kinds are loaded by their template's address: an empty one never loads.
        if ((S(items[i], "Type") == "Box" || S(items[i], "Type") == "Pickup") &&
            S(items[i], "PrefabName").empty()) {
            k.Err("TbCombatItem", i, "PrefabName",
                  "a " + std::string(S(items[i], "Type") == "Box" ? "box" : "pickup") +
                      " needs the address of its template");
        }
        if (S(items[i], "Type") == "Box") {
            const Json& p = items[i]["Properties"];
            if (p.size() < 4) {
                // The size test guards the read of [2] in the next branch, which must be the Id of
                // a pickup and not of another kind of item.
                k.Err("TbCombatItem", i, "Properties", "a box needs at least 4 values");
            } else if (pickups.count(std::to_string(p[2].get<int>())) == 0) {
                k.Err("TbCombatItem", i, "Properties",
                      fmt::format("[2] {} is not a pickup of TbCombatItem", p[2].get<int>()));
            }
        }
    }
    // The empty name is in the set, so a skill without a component passes.
    static const std::set<std::string> components = {"", "DashSkill", "GrenadeSkill", "ShellSkill"};
    const auto& skills = k.Rows("TbSkill");
    for (std::size_t i = 0; i < skills.size(); ++i) {
        if (components.count(S(skills[i], "SkillComponentName")) == 0) {
            k.Err("TbSkill", i, "SkillComponentName",
                  "\"" + S(skills[i], "SkillComponentName") +
                      "\" is not one of \"\", \"DashSkill\", \"GrenadeSkill\", \"ShellSkill\"");
        }
        // What each component reads of FloatParamAry; a dash with a zero speed or interval
        // would never end or paint a splash every frame.
        const std::string component = S(skills[i], "SkillComponentName");
        const Json& floats = skills[i]["FloatParamAry"];
        // The smallest length of FloatParamAry for each component. Other names, the empty one
        // included, need 0 entries, so they cannot fail the length test.
        const std::size_t need = component == "DashSkill"      ? 7
                                 : component == "ShellSkill"   ? 4
                                 : component == "GrenadeSkill" ? 2
                                                               : 0;
        if (floats.size() < need) {
            k.Err("TbSkill", i, "FloatParamAry",
                  fmt::format("a {} needs at least {} entries, it has {}", component, need,
                              floats.size()));
        } else if (component == "DashSkill") {
            // Reached when at least 7 entries exist, so these positions are valid. The negated
            // comparison rejects NaN along with 0 and negative values.
            for (std::size_t at : {2, 3, 4})
                if (!(floats[at].get<double>() > 0))
                    k.Err("TbSkill", i, "FloatParamAry",
                          fmt::format("a DashSkill's entry {} (distance, speed, trail interval) "
                                      "must be above 0",
                                      at));
        }
    }
}

void CheckEconomy(Checker& k) {
    k.Even("TbReward", "Rate");
    k.Even("TbRewardLib", "ADRate");
    k.Even("TbGift", "RewardItemNums");
    const auto& pool = k.Rows("TbGachaPool");
    for (std::size_t i = 0; i < pool.size(); ++i) {
        // `i` counts from 0 and the Ids from 1, so the third row must have Id 3. A gap or a
        // swapped row shows up here.
        if (I(pool[i], "Id") != static_cast<int>(i) + 1) {
            k.Err("TbGachaPool", i, "Id",
                  fmt::format("pool ids run 1..N in file order; {} expected", i + 1));
        }
        const Row* item = k.Find("TbItem", I(pool[i], "Itemid"));
        // An item that is not found is skipped, because CheckReferences has already reported it.
        // For the others both overflow columns must be filled.
        if (item != nullptr && (I(*item, "OverflowItemId") == 0 || I(*item, "OverflowNum") == 0)) {
            k.Err("TbGachaPool", i, "Itemid",
                  fmt::format("item {} needs a non-zero OverflowItemId and OverflowNum",
                              I(pool[i], "Itemid")));
        }
    }
    const auto& trophies = k.Rows("TbTrophy");
    for (std::size_t i = 0; i < trophies.size(); ++i) {
        if (i == 0 && I(trophies[i], "TrophyNum") != 0) {
            k.Err("TbTrophy", i, "TrophyNum", "row 1 is the base tier with TrophyNum 0");
        }
        // Each tier must be strictly above the one before it: with 0, 100, 100 the third row is
        // reported.
        if (i > 0 && I(trophies[i], "TrophyNum") <= I(trophies[i - 1], "TrophyNum")) {
            k.Err("TbTrophy", i, "TrophyNum", "tiers must be in ascending order");
        }
    }
}

// The poison circle's outer, start and minimum radius, shrink speed, damage and period: a period
// of 0 hurts nobody, a negative one heals, a minimum above the start grows the circle.
void CheckPoisonCircle(Checker& k, std::size_t i, const Json& v) {
    // A short list is left to the length rule for row 102 in CheckSwitches; the return keeps the
    // reads below within the list.
    if (v.size() < 6) {
        return;
    }
    // In the order of the list, where the shrink speed stands at [2], between the start and the
    // minimum radius.
    static const char* const names[6] = {"outer radius",   "start radius", "shrink speed",
                                         "minimum radius", "damage",       "damage period"};
    double f[6];
    for (std::size_t j = 0; j < 6; ++j) {
        // A value that is not a number becomes NaN, so one finite test covers both cases. The
        // function stops there, because comparisons with NaN would tell nothing useful.
        f[j] = v[j].is_number() ? v[j].get<double>() : std::nan("");
        if (!std::isfinite(f[j])) {
            k.Err("TbGameConfig", i, "FloatParams",
                  fmt::format("[{}] the {} is not a finite number", j, names[j]));
            return;
        }
    }
    // The positions of the three radii; 0 is rejected as well.
    for (std::size_t j : {0u, 1u, 3u}) {
        if (!(f[j] > 0.0)) {
            k.Err("TbGameConfig", i, "FloatParams",
                  fmt::format("[{}] the {} {} must be above 0", j, names[j], f[j]));
        }
    }
    // Equal radii pass. A start of 10 with a minimum of 12 is reported.
    if (f[3] > f[1]) {
        k.Err("TbGameConfig", i, "FloatParams",
              fmt::format("[3] the minimum radius {} lies above the start radius {}", f[3], f[1]));
    }
    // 0 is accepted: the circle then keeps its size.
    if (f[2] < 0.0) {
        k.Err("TbGameConfig", i, "FloatParams",
              fmt::format("[2] the shrink speed {} is negative", f[2]));
    }
    if (!(f[5] > 0.0)) {
        k.Err("TbGameConfig", i, "FloatParams",
              fmt::format("[5] the damage period {} must be above 0", f[5]));
    }
}

// Checks the rows of TbGameConfig that are addressed by fixed Ids: first that they exist with the
// expected length, then what the values of some of them mean.
void CheckSwitches(Checker& k) {
    struct Need {
        int id;
        const char* column;  // null: the row only has to exist
        int length;          // exact length; -1: odd; 0: not checked
    };
    static const Need needs[] = {
        {3, "FloatParams", 3},    {4, "FloatParams", 3},   {5, "FloatParams", 3},
        {6, "FloatParams", 3},    {7, "FloatParams", 3},   {8, "FloatParams", 3},
        {9, "FloatParams", 3},    {101, "FloatParams", 8}, {102, "FloatParams", 7},
        {103, "FloatParams", 8},  {104, "FloatParams", 7}, {1001, nullptr, 0},
        {1002, "IntParams", 30},  {1003, "IntParams", 10}, {1004, nullptr, 0},
        {1005, "FloatParams", 5}, {1006, nullptr, 0},      {1007, nullptr, 0},
        {1008, "IntParams", 2},   {1009, "IntParams", 6},  {1010, "FloatParams", 3},
        {1101, nullptr, 0},       {1102, nullptr, 0},      {2001, "IntParams", 19},
        {2002, "IntParams", 8},   {2003, "IntParams", -1}, {2004, "IntParams", 2},
        {2005, "IntParams", 4},
    };
    const SourceTable& t = k.T("TbGameConfig");
    for (const auto& n : needs) {
        const Row* row = k.Find("TbGameConfig", n.id);
        if (row == nullptr) {
            // There is no row to label, so the message names the table and the Id and bypasses
            // Err.
            k.c_.errors.push_back(fmt::format("{}: switch {} is missing", t.label, n.id));
            continue;
        }
        std::size_t i = k.IndexOf("TbGameConfig", row);
        if (n.column == nullptr) {
            continue;
        }
        std::size_t size = (*row)[n.column].size();
        // A positive length must match exactly, so extra values are reported as well as missing
        // ones.
        if (n.length > 0 && size != static_cast<std::size_t>(n.length)) {
            k.Err("TbGameConfig", i, n.column,
                  fmt::format("{} values; {} expected", size, n.length));
        }
        if (n.length < 0 && size % 2 == 0) {
            k.Err("TbGameConfig", i, n.column,
                  fmt::format(
                      "{} values; the starting role-level id and item pairs make an odd count",
                      size));
        }
    }
    // The rules from here on look their row up again and pass over a missing one, which the loop
    // above has reported.
    if (const Row* r = k.Find("TbGameConfig", 102)) {
        CheckPoisonCircle(k, k.IndexOf("TbGameConfig", r), (*r)["FloatParams"]);
    }
    if (const Row* r = k.Find("TbGameConfig", 1003)) {
        if ((*r)["IntParams"].size() % 2 != 0) {
            k.Err("TbGameConfig", k.IndexOf("TbGameConfig", r), "IntParams",
                  "camp pairs need an even count");
        }
    }
    if (const Row* r = k.Find("TbGameConfig", 1009)) {
        std::size_t i = k.IndexOf("TbGameConfig", r);
        const Json& v = (*r)["IntParams"];
        // Reads the first value of each complete pair as a TbReward Id. The bound j + 1 leaves out
        // a value without a partner.
        for (std::size_t j = 0; j + 1 < v.size(); j += 2) {
            k.RefValue("TbGameConfig", i, "IntParams", v[j], "TbReward", false);
        }
    }
    if (const Row* r = k.Find("TbGameConfig", 2003)) {
        std::size_t i = k.IndexOf("TbGameConfig", r);
        const Json& v = (*r)["IntParams"];
        // [0] is the starting role-level Id, followed by item pairs. With [1001, 5, 10, 6, 2] the
        // start is 1001 and the items are 5 and 6.
        if (!v.empty()) {
            int start = v[0].get<int>();
            const Row* level = k.Find("TbRoleLevel", start);
            // The null test must come first, since the Level is read from the same row. The branch
            // after it can then use `level` freely.
            if (level == nullptr || I(*level, "Level") < 1) {
                k.Err("TbGameConfig", i, "IntParams",
                      fmt::format("[0] {} is not a TbRoleLevel row of level 1 or above", start));
            } else if (k.Find("TbRoleLevel", I(*level, "RoleId") * 1000) != nullptr) {
                // A level-0 row has the Id RoleId × 1000, so for a start at 1001 the row 1000 must
                // not exist.
                k.Err("TbGameConfig", i, "IntParams",
                      fmt::format("the starting role {} must have no level-0 row",
                                  I(*level, "RoleId")));
            }
            // Holds the items seen so far; a repeated one is reported at its second place in the
            // list.
            std::set<int> seen;
            for (std::size_t j = 1; j + 1 < v.size(); j += 2) {
                k.RefValue("TbGameConfig", i, "IntParams", v[j], "TbItem", false);
                if (!seen.insert(v[j].get<int>()).second) {
                    k.Err("TbGameConfig", i, "IntParams",
                          fmt::format("item {} is given twice", v[j].get<int>()));
                }
            }
        }
    }
    if (const Row* r = k.Find("TbGameConfig", 1002)) {
        std::size_t i = k.IndexOf("TbGameConfig", r);
        const Json& v = (*r)["IntParams"];
        std::set<int> botLevels;
        // The list is made of triples: the level, then the lowest and highest bot level. The
        // triple at [3] must begin with 2, because 3 / 3 + 1 is 2.
        for (std::size_t j = 0; j + 2 < v.size(); j += 3) {
            int level = static_cast<int>(j / 3) + 1;
            if (v[j].get<int>() != level) {
                k.Err("TbGameConfig", i, "IntParams",
                      fmt::format("[{}] must be level {}", j, level));
            }
            int lo = v[j + 1].get<int>(), hi = v[j + 2].get<int>();
            // An invalid range is skipped after its error. The limit of 1000 also bounds the loop
            // below, which enters each level of the range in the set.
            if (lo < 0 || hi < lo || hi > 1000) {
                k.Err("TbGameConfig", i, "IntParams",
                      fmt::format("[{}..{}] is not a bot level range ({}..{})", j + 1, j + 2, lo,
                                  hi));
                continue;
            }
            // Ranges may overlap; the set keeps each bot level once, so a missing row is not
            // reported twice for a role.
            for (int b = lo; b <= hi; ++b) {
                botLevels.insert(b);
            }
        }
        for (const auto& role : k.Rows("TbRole")) {
            // Roles with a non-zero Locked need no rows for the bot levels.
            if (I(role, "Locked") != 0) {
                continue;
            }
            for (int b : botLevels) {
                // Uses the Id formula of CheckRoleLevels: role 12 at bot level 5 needs row 12005.
                int id = I(role, "Id") * 1000 + b;
                if (k.Find("TbRoleLevel", id) == nullptr) {
                    k.Err("TbGameConfig", i, "IntParams",
                          fmt::format("bot level {} needs TbRoleLevel row {}", b, id));
                }
            }
        }
    }
}

}  // namespace

// Expects rows that have passed the type checks, since the accessors throw on a wrong type. The
// Checker indexes the Ids first; after that the groups depend on one another only through the
// error list, so their order decides just the order of the messages.
void ValidateContent(Content& content) {
    Checker k(content);
    CheckReferences(k);
    CheckLanguage(k);
    CheckConditions(k);
    CheckSkinsAndOutfits(k);
    CheckRoleLevels(k);
    CheckFirstCombat(k);
    CheckCombat(k);
    CheckEconomy(k);
    CheckSwitches(k);
}

}  // namespace tablec
