/*
 * Turns the condition text of bot personalities into items, lists and groups, then answers them
 * against a Context. Parsing cuts a text at each "#" and each segment at its comparison sign, and
 * bad input becomes a default value instead of an error for the caller. Evaluation runs the other
 * way: a group needs one list to hold, a list needs all its items, and an item compares one
 * measured number with its constant. The public checks each build one Population, so the fighters
 * are looked up at most once per call however many items ask about them.
 */
#include "Hotfix/GameLogic/Combat/AI/AIConditions.h"

#include <array>
#include <cmath>
#include <limits>

#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/EnumNames.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory::AIConditions {

namespace {

constexpr std::array kAllTypes = {
    AIConditionType::None,  AIConditionType::THPV, AIConditionType::THPP, AIConditionType::PHPV,
    AIConditionType::PHPP,  AIConditionType::FN5,  AIConditionType::FN10, AIConditionType::EN5,
    AIConditionType::EN10,  AIConditionType::NED,  AIConditionType::VEN,  AIConditionType::SDN,
    AIConditionType::Random};

// What NED measures when no living enemy is found: "NED<10" then fails and "NED>10" holds.
constexpr double kNoEnemyDistance = 999.0;
constexpr std::int64_t kPercentScale = 10000;
// The least maximum HpPercent divides by, which also rules out a division by zero: 30 points with
// a maximum of 0 read as 30 * 10000 / 50 = 6000.
constexpr int kMinMaxHp = 50;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text between the first `sep` and the next one (or the end).
std::string_view SecondPart(std::string_view text, std::size_t sep) {
    // A second sign of the same kind ends the value, so "PHPP<3000<5" gives "3000". The other sign
    // stays in, so "PHPP<5>6" gives "5>6", which ParseInt refuses.
    const std::string_view rest = text.substr(sep + 1);
    const std::size_t next = rest.find(text[sep]);
    return next == std::string_view::npos ? rest : rest.substr(0, next);
}

// Ten-thousandths, rounded towards zero: 1500 of 4000 is 3750. The 64-bit `hp` keeps the
// multiplication from overflowing an int.
std::int64_t HpPercent(std::int64_t hp, int maxHp) {
    return hp * kPercentScale / std::max(maxHp, kMinMaxHp);
}

}  // namespace

// `out` is written only on success; on false the caller still has its old value.
bool ParseInt(std::string_view text, std::int32_t& out) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t digits = i;
    std::int64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // The check below runs after each digit, so `value` is at most 2147483648 before the next
        // multiplication and cannot overflow 64 bits, however long the text is.
        value = value * 10 + (text[i] - '0');
        // Past the range already: the rest cannot bring it back.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return false;
        ++i;
    }
    // Blank text or a lone sign has no digits and is refused.
    if (i == digits)
        return false;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    if (i != text.size())
        return false;
    if (negative)
        value = -value;
    // 2147483648 gets through the loop because its negative is a valid int32. With a minus it is
    // kept; without one it is refused at this point.
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

bool ParseType(std::string_view text, AIConditionType& out) {
    for (AIConditionType type : kAllTypes) {
        if (text == cfg::Ferrowick::EnumMemberName(type)) {
            out = type;
            return true;
        }
    }
    return false;
}

ConditionItem ParseItem(std::string_view segment) {
    ConditionItem item;
    // "<" is searched first and wins wherever it stands: "NED>5<8" splits at the "<", and its type
    // text "NED>5" matches no name.
    std::size_t sep = segment.find('<');
    ECompareType compare = ECompareType::Smaller;
    if (sep == std::string_view::npos) {
        sep = segment.find('>');
        compare = ECompareType::Bigger;
    }
    // Without a sign the item keeps type None, which ItemHolds accepts at once. An empty segment,
    // or a bare "PHPP", therefore never blocks its list.
    if (sep == std::string_view::npos)
        return item;
    const std::string_view typeText = segment.substr(0, sep);
    if (!ParseType(typeText, item.ConditionType)) {
        eng::LogError("------无法解析的条件类型" + std::string(typeText) + "---");
        item.ConditionType = AIConditionType::None;
    }
    item.CompareType = compare;
    // A missing or malformed number compares as 0, so "EN5>" means the same as "EN5>0".
    if (!ParseInt(SecondPart(segment, sep), item.CompareValue))
        item.CompareValue = 0;
    return item;
}

ConditionList ParseList(std::string_view text) {
    ConditionList list;
    std::size_t start = 0;
    while (true) {
        // The last segment is added even when nothing follows the final "#", so a parsed list has
        // at least one item. An empty text gives one None item, and such a list holds in any
        // situation.
        const std::size_t sep = text.find('#', start);
        if (sep == std::string_view::npos) {
            list.List.push_back(ParseItem(text.substr(start)));
            break;
        }
        list.List.push_back(ParseItem(text.substr(start, sep - start)));
        start = sep + 1;
    }
    return list;
}

ConditionGroup ParseGroup(const std::vector<std::string>& column) {
    ConditionGroup group;
    group.Group.reserve(column.size());
    for (const std::string& text : column)
        group.Group.push_back(ParseList(text));
    return group;
}

namespace {

// The fighters of ids 1 to 6 as one evaluation sees them, read once on first need: nothing
// changes them while a group is answered.
class Population {
public:
    // Keeps a reference, so the context must outlive this object.
    explicit Population(const Context& context) : context_(context) {}
    const std::array<FighterFacts, kConditionLastId>& Fighters(int& count) {
        // Reading waits for the first item that needs fighters; PHPV, PHPP and Random return from
        // Measure before that.
        if (!read_) {
            read_ = true;
            FighterFacts facts;
            for (int id = kConditionFirstId; id <= kConditionLastId; ++id)
                if (context_.fighters != nullptr && context_.fighters->Find(id, facts)) {
                    // Found fighters are packed without gaps: if only ids 2 and 5 exist, they take
                    // slots 0 and 1. A slot is therefore not an id, and only the first `count`
                    // slots are filled.
                    distances_[static_cast<std::size_t>(count_)] =
                        glm::distance(facts.position, context_.self.position);
                    fighters_[static_cast<std::size_t>(count_++)] = facts;
                }
        }
        count = count_;
        return fighters_;
    }
    // Three-dimensional, from the bot.
    double Distance(int i) const { return distances_[static_cast<std::size_t>(i)]; }

private:
    const Context& context_;
    bool read_ = false;
    int count_ = 0;
    std::array<FighterFacts, kConditionLastId> fighters_{};
    std::array<double, kConditionLastId> distances_{};
};

double Measure(AIConditionType type, const Context& context, Population& population) {
    const FighterFacts& self = context.self;
    if (type == AIConditionType::PHPV)
        return self.curHp;
    if (type == AIConditionType::PHPP)
        return static_cast<double>(HpPercent(self.curHp, self.maxHp));
    // Drawn anew for each item, so two Random items in one list test two different numbers.
    if (type == AIConditionType::Random)
        return ProfileServices::RandomRange(0, 10000);

    std::int64_t teamHp = 0;
    int count = 0;
    double nearest = kNoEnemyDistance;
    int n = 0;
    const auto& fighters = population.Fighters(n);
    for (int i = 0; i < n; ++i) {
        const FighterFacts& other = fighters[static_cast<std::size_t>(i)];
        const bool sameSide = other.camp == self.camp;
        // The team sums come before the dead check and have no distance limit. The bot's own
        // points are included when the source returns it among the ids.
        if (type == AIConditionType::THPV || type == AIConditionType::THPP) {
            if (sameSide)
                teamHp += other.curHp;
            continue;
        }
        if (other.dead)
            continue;
        const double distance = population.Distance(i);
        switch (type) {
            case AIConditionType::FN5:
            case AIConditionType::FN10: {
                const double range = type == AIConditionType::FN5 ? 5.0 : 10.0;
                // The bot would otherwise count itself at distance 0. The range includes its edge,
                // so a teammate at exactly 5.0 counts for FN5.
                if (sameSide && other.id != self.id && distance <= range)
                    ++count;
                break;
            }
            case AIConditionType::EN5:
            case AIConditionType::EN10: {
                const double range = type == AIConditionType::EN5 ? 5.0 : 10.0;
                if (!sameSide && distance <= range)
                    ++count;
                break;
            }
            case AIConditionType::NED:
                if (!sameSide && distance < nearest)
                    nearest = distance;
                break;
            case AIConditionType::VEN:
                if (!sameSide && distance <= context.viewDistance)
                    ++count;
                break;
            case AIConditionType::SDN:
                if (!sameSide && distance <= context.skillDistance)
                    ++count;
                break;
            default:
                break;
        }
    }
    switch (type) {
        case AIConditionType::THPV:
            return static_cast<double>(teamHp);
        // The divisor is the bot's own maximum, so the result can pass 10000: three teammates at
        // 4000 points each, with a bot maximum of 4000, read 30000.
        case AIConditionType::THPP:
            return static_cast<double>(HpPercent(teamHp, self.maxHp));
        case AIConditionType::NED:
            return nearest;
        default:
            return count;
    }
}

bool ItemHolds(const ConditionItem& item, const Context& context, Population& population) {
    if (item.ConditionType == AIConditionType::None)
        return true;
    // ParseItem sets a direction whenever it finds a sign, so this catches items built by hand
    // with a type but no comparison.
    if (item.CompareType == ECompareType::None)
        return false;
    const double value = Measure(item.ConditionType, context, population);
    const double compare = item.CompareValue;
    // Both comparisons are strict: "PHPP<3000" holds at 2999 and fails at 3000.
    return item.CompareType == ECompareType::Bigger ? value > compare : value < compare;
}

bool ListHolds(const ConditionList& list, const Context& context, Population& population) {
    for (const ConditionItem& item : list.List)
        if (!ItemHolds(item, context, population))
            return false;
    return true;
}

}  // namespace

double MeasureValue(AIConditionType type, const Context& context) {
    Population population(context);
    return Measure(type, context, population);
}

bool IsItemValid(const ConditionItem& item, const Context& context) {
    Population population(context);
    return ItemHolds(item, context, population);
}

bool IsListValid(const ConditionList& list, const Context& context) {
    Population population(context);
    return ListHolds(list, context, population);
}

bool IsGroupValid(const ConditionGroup& group, const Context& context) {
    // Shared by all the lists, so they judge the same snapshot of fighters and positions.
    Population population(context);
    for (const ConditionList& list : group.Group)
        if (ListHolds(list, context, population))
            return true;
    return false;
}

}  // namespace Marrowfen::Quillory::AIConditions
