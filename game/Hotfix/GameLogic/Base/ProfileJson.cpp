/*
 * Turns profile records into JSON text and back. A Write overload fills an ordered JSON object and
 * hands it to Dump; a reader runs Parse, wraps the root in an Obj and pulls members out by name
 * with type and range checks. Absent optionals are written as null and read back as absent, so an
 * absent list stays distinct from an empty one. Failed checks throw through Fail, so the caller
 * gets a whole record or an exception. Member names in a Write and its reader have to match,
 * because a missing or unknown name raises no error.
 */
#include "Hotfix/GameLogic/Base/ProfileJson.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <regex>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/platform/datetime.h"

namespace Marrowfen::Quillory::ProfileJson {

namespace {

using Json = nlohmann::ordered_json;

// An indent of -1 puts everything on one line. The replace handler writes U+FFFD for bytes that
// are not valid UTF-8, where the library's default handler would throw and the record could not be
// written.
std::string Dump(const Json& j, bool indented) {
    return indented ? j.dump(2, ' ', false, Json::error_handler_t::replace)
                    : j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

const char* SkinName(SkinType t) {
    switch (t) {
        case SkinType::Head:
            return "Head";
        case SkinType::Body:
            return "Body";
        case SkinType::Weapon:
            return "Weapon";
    }
    // Reached only by a value outside the three enumerators; it is written as "Head".
    return "Head";
}

Json OptString(const std::optional<std::string>& s) {
    return s ? Json(*s) : Json(nullptr);
}

// An absent list becomes null and an empty one []. A plain vector converts to an engaged optional,
// so the per-part skin lists passed from the account writer are never null.
Json IntList(const std::optional<std::vector<int>>& list) {
    if (!list)
        return nullptr;
    Json a = Json::array();
    for (int v : *list)
        a.push_back(v);
    return a;
}

// JSON object keys are strings, so the int key 12 is stored as "12" and IntKey parses it back. The
// ordered object keeps the entries in the map's own order.
Json IntMap(const std::optional<OrderedMap<int, int>>& map) {
    if (!map)
        return nullptr;
    Json o = Json::object();
    for (const auto& [k, v] : *map)
        o[std::to_string(k)] = v;
    return o;
}

// Shared by the seven-day and daily sign records; ReadEntries is its counterpart and needs the
// same four member names.
Json Entries(const std::optional<std::vector<SignDateData>>& list) {
    if (!list)
        return nullptr;
    Json a = Json::array();
    for (const auto& e : *list) {
        Json o = Json::object();
        o["State"] = static_cast<int>(e.State);
        o["Text"] = OptString(e.Text);
        o["Index"] = e.Index;
        o["ConfigTableId"] = e.ConfigTableId;
        a.push_back(std::move(o));
    }
    return a;
}

// Being noreturn lets Number and SkinKey end in a call to it without a return value.
[[noreturn]] void Fail(const std::string& why) {
    throw UnreadableRecordError(why);
}

// Reads the members of one JSON object with the record rules.
class Obj {
public:
    // The where text is the path put in front of error messages, such as "AccountData.RoleList".
    // Refusing a non-object here lets Member search by name without checking the kind again.
    Obj(const Json& j, std::string where) : j_(j), where_(std::move(where)) {
        if (!j_.is_object())
            Fail(where_ + " is not an object");
    }

    // Null means the name is missing. A member stored as JSON null still gives a valid pointer,
    // and the callers treat that case differently: String and Container take it as absent, while
    // Long rejects it as not a number.
    const Json* Member(const char* name) const {
        auto it = j_.find(name);
        return it == j_.end() ? nullptr : &*it;
    }

    // A missing number reads as 0, whatever default the record's field declares, because the
    // readers assign the result unconditionally.
    std::int64_t Long(const char* name, std::int64_t lo, std::int64_t hi) const {
        const Json* m = Member(name);
        return m ? Number(*m, where_ + "." + name, lo, hi) : 0;
    }
    int Int(const char* name) const {
        return static_cast<int>(Long(name, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max()));
    }
    std::int64_t Int64(const char* name) const {
        return Long(name, std::numeric_limits<std::int64_t>::min(),
                    std::numeric_limits<std::int64_t>::max());
    }
    std::optional<std::string> String(const char* name) const {
        const Json* m = Member(name);
        if (!m || m->is_null())
            return std::nullopt;
        if (!m->is_string())
            Fail(where_ + "." + name + " is not a string");
        return m->get<std::string>();
    }
    // The member as an array or object of the given kind; nullopt when missing or null.
    const Json* Container(const char* name, bool array) const {
        const Json* m = Member(name);
        if (!m || m->is_null())
            return nullptr;
        if (array ? !m->is_array() : !m->is_object())
            Fail(where_ + "." + name + (array ? " is not an array" : " is not an object"));
        return m;
    }
    const std::string& Where() const { return where_; }

    // Accepts the library's three number kinds and checks the limits before narrowing. The parser
    // stores 5 as unsigned, -5 as signed and 5.0 as floating point, and all three are valid for an
    // integer field.
    static std::int64_t Number(const Json& m, const std::string& where, std::int64_t lo,
                               std::int64_t hi) {
        // is_number_integer is also true for unsigned values, so they are excluded here; read as
        // int64, a value above its maximum would turn negative.
        if (m.is_number_integer() && !m.is_number_unsigned()) {
            auto v = m.get<std::int64_t>();
            if (v < lo || v > hi)
                Fail(where + " is out of range");
            return v;
        }
        if (m.is_number_unsigned()) {
            auto v = m.get<std::uint64_t>();
            // A negative hi is ruled out first, since its cast to unsigned would become a huge
            // limit. The lower limit needs no test because every caller passes a negative lo. With
            // the int limits, 3000000000 exceeds 2147483647 and fails.
            if (hi < 0 || v > static_cast<std::uint64_t>(hi))
                Fail(where + " is out of range");
            return static_cast<std::int64_t>(v);
        }
        if (m.is_number_float()) {
            double d = m.get<double>();
            // Whole values within 2^53 read exactly; anything else is not an integer field.
            if (std::trunc(d) != d || std::fabs(d) > 9007199254740992.0)
                Fail(where + " is not a whole number");
            auto v = static_cast<std::int64_t>(d);
            if (v < lo || v > hi)
                Fail(where + " is out of range");
            return v;
        }
        Fail(where + " is not a number");
    }

private:
    // Held by reference, so the parsed Json must outlive the Obj; the readers keep it in a local
    // declared before the Obj.
    const Json& j_;
    std::string where_;
};

int IntElement(const Json& e, const std::string& where) {
    return static_cast<int>(Obj::Number(e, where, std::numeric_limits<std::int32_t>::min(),
                                        std::numeric_limits<std::int32_t>::max()));
}

// The whole key has to be consumed: "-3" gives -3, while "12a" leaves p short of the end and
// "99999999999" sets ec for overflow. Leading zeros are allowed, so "007" and "7" are the same
// key.
int IntKey(const std::string& key, const std::string& where) {
    int v = 0;
    const char* b = key.data();
    const char* e = b + key.size();
    auto [p, ec] = std::from_chars(b, e, v);
    if (key.empty() || ec != std::errc() || p != e || (key[0] == '+'))
        Fail(where + " has a key that is not a decimal int: \"" + key + "\"");
    return v;
}

// The inverse of SkinName. The match is exact and case-sensitive, so a new skin part needs a
// branch in both functions or its stored records cannot be read.
SkinType SkinKey(const std::string& key, const std::string& where) {
    if (key == "Head")
        return SkinType::Head;
    if (key == "Body")
        return SkinType::Body;
    if (key == "Weapon")
        return SkinType::Weapon;
    Fail(where + " has a key that is not a skin part: \"" + key + "\"");
}

// Only the list itself may be null or missing, which gives nullopt. A null element inside it fails
// in IntElement.
std::optional<std::vector<int>> ReadIntList(const Obj& o, const char* name) {
    const Json* a = o.Container(name, true);
    if (!a)
        return std::nullopt;
    std::vector<int> out;
    for (const auto& e : *a)
        out.push_back(IntElement(e, o.Where() + "." + name));
    return out;
}

std::optional<OrderedMap<int, int>> ReadIntMap(const Obj& o, const char* name) {
    const Json* m = o.Container(name, false);
    if (!m)
        return std::nullopt;
    OrderedMap<int, int> out;
    std::string where = o.Where() + "." + name;
    // Set keeps the position of the first entry for an int and the value of the last, which
    // matters when two key texts parse to the same number.
    for (auto it = m->begin(); it != m->end(); ++it)
        out.Set(IntKey(it.key(), where), IntElement(it.value(), where));
    return out;
}

std::optional<std::vector<SignDateData>> ReadEntries(const Obj& o) {
    const Json* a = o.Container("DataList", true);
    if (!a)
        return std::nullopt;
    std::vector<SignDateData> out;
    for (const auto& e : *a) {
        // Each element must itself be an object. The path says "[]" without an index, so an error
        // names the list but not the position.
        Obj entry(e, o.Where() + ".DataList[]");
        SignDateData d;
        d.State = static_cast<SignState>(entry.Int("State"));
        d.Text = entry.String("Text");
        d.Index = entry.Int("Index");
        d.ConfigTableId = entry.Int("ConfigTableId");
        out.push_back(std::move(d));
    }
    return out;
}

// The false argument turns the library's own exceptions off. A syntax error then yields a
// discarded value, which becomes an UnreadableRecordError like the other failures.
Json Parse(std::string_view text) {
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded())
        Fail("the text is not JSON");
    return j;
}

}  // namespace

std::string FormatIsoLocal(std::int64_t localTicks, int utcOffsetSeconds) {
    eng::DateTime t(localTicks);
    std::string out = t.Format("yyyy-MM-dd'T'HH:mm:ss");
    std::int64_t fraction = localTicks % eng::TimeSpan::kTicksPerSecond;
    if (fraction != 0) {
        // Padding to seven digits keeps the leading zeros that give the fraction its scale: 50000
        // ticks become "0050000" and then ".005". The fraction is not zero here, so a digit always
        // remains after trimming.
        std::string digits = fmt::format("{:07}", fraction);
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        out += "." + digits;
    }
    int off = utcOffsetSeconds;
    char sign = off < 0 ? '-' : '+';
    // The sign is taken off before dividing so that hours and minutes are both positive. An offset
    // of -12600 gives '-', 12600 / 3600 = 3 and 210 % 60 = 30, hence "-03:30"; leftover seconds
    // are dropped.
    off = off < 0 ? -off : off;
    out += fmt::format("{}{:02}:{:02}", sign, off / 3600, off / 60 % 60);
    return out;
}

// The entire text must match, with the fraction and the zone each optional. Only the digit layout
// is tested, not the calendar, so a month of 13 still matches. The static regex is compiled once,
// on the first call.
bool IsIsoDateTime(std::string_view text) {
    static const std::regex iso(
        R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{1,7})?(Z|[+-]\d{2}:\d{2})?)");
    return std::regex_match(text.begin(), text.end(), iso);
}

std::string Write(const AccountData& r) {
    Json j = Json::object();
    j["RoleList"] = IntList(r.RoleList);
    j["SelectedRoleLevelId"] = r.SelectedRoleLevelId;
    j["ItemInfoDic"] = IntMap(r.ItemInfoDic);
    j["UnrecordItemInfoDic"] = IntMap(r.UnrecordItemInfoDic);
    j["FetchedTrophyIdList"] = IntList(r.FetchedTrophyIdList);
    j["LastLoginTime"] = r.LastLoginTime;
    j["TodayPlayTimes"] = r.TodayPlayTimes;
    j["TodayLookAdvTimes"] = r.TodayLookAdvTimes;
    j["AccountName"] = OptString(r.AccountName);
    j["UserRobotScores"] = r.UserRobotScores;
    j["EnemyRobotScores"] = r.EnemyRobotScores;
    j["BrawlEnemyRobotScores"] = r.BrawlEnemyRobotScores;
    // Nested as role id, then part name, then one skin id, for example {"3": {"Head": 7}}. An
    // empty map is written as {} and only an absent one as null.
    if (r.WornNewSkinDic) {
        Json o = Json::object();
        for (const auto& [role, parts] : *r.WornNewSkinDic) {
            Json p = Json::object();
            for (const auto& [part, skin] : parts)
                p[SkinName(part)] = skin;
            o[std::to_string(role)] = std::move(p);
        }
        j["WornNewSkinDic"] = std::move(o);
    } else {
        j["WornNewSkinDic"] = nullptr;
    }
    // Same nesting as the worn skins, but with a list of skin ids under each part.
    if (r.UnlockedNewSkinDic) {
        Json o = Json::object();
        for (const auto& [role, parts] : *r.UnlockedNewSkinDic) {
            Json p = Json::object();
            for (const auto& [part, skins] : parts)
                p[SkinName(part)] = IntList(skins);
            o[std::to_string(role)] = std::move(p);
        }
        j["UnlockedNewSkinDic"] = std::move(o);
    } else {
        j["UnlockedNewSkinDic"] = nullptr;
    }
    j["CachedTrophyNum"] = r.CachedTrophyNum;
    return Dump(j, true);
}

std::string Write(const LinkedWinData& r) {
    Json j = Json::object();
    j["SavedDate"] = r.SavedDate;
    j["WinTimes"] = r.WinTimes;
    j["FetchMaskData"] = r.FetchMaskData;
    return Dump(j, true);
}

std::string Write(const CountdownRewardBag& r) {
    Json j = Json::object();
    // Keeps a bag with no list (null) apart from one whose list is empty ([]).
    if (r.ItemList) {
        Json a = Json::array();
        for (const auto& item : *r.ItemList) {
            Json o = Json::object();
            o["RewardId"] = item.RewardId;
            o["Seconds"] = item.Seconds;
            o["StartTime"] = item.StartTime;
            a.push_back(std::move(o));
        }
        j["ItemList"] = std::move(a);
    } else {
        j["ItemList"] = nullptr;
    }
    return Dump(j, true);
}

std::string Write(const TryUseData& r) {
    Json j = Json::object();
    j["TryUseRoleId"] = r.TryUseRoleId;
    j["TryUseSetTimeTicks"] = r.TryUseSetTimeTicks;
    j["TodayUsedTimes"] = r.TodayUsedTimes;
    j["TodayDay"] = r.TodayDay;
    j["LastDismissTicks"] = r.LastDismissTicks;
    return Dump(j, true);
}

std::string Write(const SevenSignData& r) {
    Json j = Json::object();
    j["FirstSignDate"] = r.FirstSignDate;
    j["DataList"] = Entries(r.DataList);
    return Dump(j, true);
}

std::string Write(const DailySignData& r) {
    Json j = Json::object();
    j["AccumulatedDays"] = r.AccumulatedDays;
    j["Year"] = r.Year;
    j["Month"] = r.Month;
    j["DataList"] = Entries(r.DataList);
    return Dump(j, true);
}

std::string Write(const SuppriseReward& r) {
    Json j = Json::object();
    j["Date"] = r.Date;
    j["UsedTimes"] = r.UsedTimes;
    return Dump(j, false);
}

AccountData ReadAccountData(std::string_view text) {
    Json j = Parse(text);
    Obj o(j, "AccountData");
    AccountData r;
    r.RoleList = ReadIntList(o, "RoleList");
    r.SelectedRoleLevelId = o.Int("SelectedRoleLevelId");
    r.ItemInfoDic = ReadIntMap(o, "ItemInfoDic");
    r.UnrecordItemInfoDic = ReadIntMap(o, "UnrecordItemInfoDic");
    r.FetchedTrophyIdList = ReadIntList(o, "FetchedTrophyIdList");
    // Goes through Member rather than String, so an explicit null is an error here while a missing
    // member keeps the record's default. The text is stored as it was read, without conversion to
    // ticks.
    if (const Json* m = o.Member("LastLoginTime")) {
        if (!m->is_string() || !IsIsoDateTime(m->get<std::string>()))
            Fail("AccountData.LastLoginTime is not an ISO 8601 date-time");
        r.LastLoginTime = m->get<std::string>();
    }
    r.TodayPlayTimes = o.Int("TodayPlayTimes");
    r.TodayLookAdvTimes = o.Int("TodayLookAdvTimes");
    r.AccountName = o.String("AccountName");
    r.UserRobotScores = o.Int("UserRobotScores");
    r.EnemyRobotScores = o.Int("EnemyRobotScores");
    r.BrawlEnemyRobotScores = o.Int("BrawlEnemyRobotScores");
    if (const Json* m = o.Container("WornNewSkinDic", false)) {
        OrderedMap<int, SkinMap> out;
        for (auto it = m->begin(); it != m->end(); ++it) {
            // Inner errors carry the role in their path, such as "AccountData.WornNewSkinDic.3".
            // The role key itself is checked against the parent path.
            std::string where = "AccountData.WornNewSkinDic." + it.key();
            int role = IntKey(it.key(), "AccountData.WornNewSkinDic");
            if (!it.value().is_object())
                Fail(where + " is not an object");
            SkinMap parts;
            for (auto p = it.value().begin(); p != it.value().end(); ++p)
                parts.Set(SkinKey(p.key(), where), IntElement(p.value(), where));
            out.Set(role, std::move(parts));
        }
        r.WornNewSkinDic = std::move(out);
    }
    if (const Json* m = o.Container("UnlockedNewSkinDic", false)) {
        OrderedMap<int, OrderedMap<SkinType, std::vector<int>>> out;
        for (auto it = m->begin(); it != m->end(); ++it) {
            std::string where = "AccountData.UnlockedNewSkinDic." + it.key();
            int role = IntKey(it.key(), "AccountData.UnlockedNewSkinDic");
            if (!it.value().is_object())
                Fail(where + " is not an object");
            OrderedMap<SkinType, std::vector<int>> parts;
            for (auto p = it.value().begin(); p != it.value().end(); ++p) {
                SkinType part = SkinKey(p.key(), where);
                // A null list of a part reads as an empty one: the map holds lists, not options.
                std::vector<int> skins;
                // An element that is null inside the array still fails; only the list as a whole
                // may be null.
                if (!p.value().is_null()) {
                    if (!p.value().is_array())
                        Fail(where + "." + p.key() + " is not an array");
                    for (const auto& e : p.value())
                        skins.push_back(IntElement(e, where));
                }
                parts.Set(part, std::move(skins));
            }
            out.Set(role, std::move(parts));
        }
        r.UnlockedNewSkinDic = std::move(out);
    }
    r.CachedTrophyNum = o.Int("CachedTrophyNum");
    return r;
}

LinkedWinData ReadLinkedWinData(std::string_view text) {
    Json j = Parse(text);
    Obj o(j, "LinkedWinData");
    LinkedWinData r;
    r.SavedDate = o.Int("SavedDate");
    r.WinTimes = o.Int("WinTimes");
    r.FetchMaskData = o.Int("FetchMaskData");
    return r;
}

CountdownRewardBag ReadCountdownRewardBag(std::string_view text) {
    Json j = Parse(text);
    Obj o(j, "CountdownRewardBag");
    CountdownRewardBag r;
    if (const Json* a = o.Container("ItemList", true)) {
        std::vector<CountdownRewardBagItem> items;
        for (const auto& e : *a) {
            Obj item(e, "CountdownRewardBag.ItemList[]");
            CountdownRewardBagItem i;
            i.RewardId = item.Int("RewardId");
            i.Seconds = item.Int("Seconds");
            // Read with the 64-bit limits, while the two fields before it must fit an int.
            i.StartTime = item.Int64("StartTime");
            items.push_back(i);
        }
        r.ItemList = std::move(items);
    }
    return r;
}

TryUseData ReadTryUseData(std::string_view text) {
    Json j = Parse(text);
    Obj o(j, "TryUseData");
    TryUseData r;
    r.TryUseRoleId = o.Int("TryUseRoleId");
    // At 100 ns a tick, an int would overflow after about 215 seconds, so both tick fields need
    // Int64.
    r.TryUseSetTimeTicks = o.Int64("TryUseSetTimeTicks");
    r.TodayUsedTimes = o.Int("TodayUsedTimes");
    r.TodayDay = o.Int("TodayDay");
    r.LastDismissTicks = o.Int64("LastDismissTicks");
    return r;
}

SevenSignData ReadSevenSignData(std::string_view text) {
    Json j = Parse(text);
    Obj o(j, "SevenSignData");
    SevenSignData r;
    r.FirstSignDate = o.Int64("FirstSignDate");
    // A missing or null DataList leaves the optional absent, which a later Write stores as null
    // again.
    r.DataList = ReadEntries(o);
    return r;
}

DailySignData ReadDailySignData(std::string_view text) {
    Json j = Parse(text);
    Obj o(j, "DailySignData");
    DailySignData r;
    r.AccumulatedDays = o.Int("AccumulatedDays");
    r.Year = o.Int("Year");
    r.Month = o.Int("Month");
    r.DataList = ReadEntries(o);
    return r;
}

// The parser skips whitespace, so an indented text reads just as well as the compact one Write
// produces.
SuppriseReward ReadSuppriseReward(std::string_view text) {
    Json j = Parse(text);
    Obj o(j, "SuppriseReward");
    SuppriseReward r;
    r.Date = o.Int64("Date");
    r.UsedTimes = o.Int("UsedTimes");
    return r;
}

}  // namespace Marrowfen::Quillory::ProfileJson
