// The role animator graphs and their clips. Every role plays the same base, shoot and prepare
// clips; only its skill clip is its own.
#include <cmath>

#include <fmt/format.h>

#include "rolegen.h"

namespace rolegen::detail {

namespace {

using ojson = nlohmann::ordered_json;

// Writes a whole value as a JSON integer, so 1.0 comes out as 1 while 0.4 stays a fraction. The
// 1e15 limit keeps the cast to long long in range; infinity fails it, and NaN fails the equality,
// so neither is ever cast.
ojson Number(double v) {
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return static_cast<long long>(v);
    return v;
}

// Null means "no default" and leaves the key out, as the two triggers need. False and 0 are not
// null, so they are still written.
ojson Param(const char* name, const char* kind, ojson value = nullptr) {
    ojson p = {{"name", name}, {"kind", kind}};
    if (!value.is_null())
        p["default"] = value;
    return p;
}

// The inner braces form one object and the outer call wraps it, so the result is a list holding a
// single condition.
ojson When(const char* parameter, const char* mode) {
    return ojson::array({{{"parameter", parameter}, {"mode", mode}}});
}

// Null conditions and a negative exit time are left out of the object. Passing null with an exit
// time of 1.0 therefore gives a transition that depends on the exit time alone.
ojson Transition(const char* from, const char* to, ojson conditions, double exitTime = -1.0) {
    ojson t = {{"from", from}, {"to", to}};
    if (!conditions.is_null())
        t["conditions"] = std::move(conditions);
    if (exitTime >= 0.0)
        t["exitTime"] = Number(exitTime);
    t["duration"] = 0.1;
    return t;
}

}  // namespace

// Events keep the order they are given in, without sorting, and a clip with none gets no "events"
// key at all.
std::string ClipText(double length, bool loop, const std::vector<ClipEvent>& events) {
    ojson clip = {{"length", Number(length)}, {"loop", loop}};
    ojson list = ojson::array();
    for (const auto& e : events)
        list.push_back({{"time", Number(e.time)}, {"function", e.function}, {"argument", ""}});
    if (!list.empty())
        clip["events"] = list;
    return clip.dump(2) + "\n";
}

// The role number enters the text in one place, the skill clip's name: role 7 names
// AC_Role7_Skill. The other clip names are fixed and must match the names the shared clips are
// written under.
std::string GraphText(int role) {
    ojson graph;
    graph["parameters"] = ojson::array({
        Param("Move", "bool", false),
        Param("Skill", "bool", false),
        Param("BackorForward", "float", 0),
        Param("LeftorRight", "float", 0),
        Param("Skillspeed", "float", 1),
        Param("SkillTrigger", "trigger"),
        Param("PrepareSkillTrigger", "trigger"),
    });
    ojson base = {
        {"name", "Base"},
        {"weight", 1},
        {"defaultState", "Idle"},
        {"states", ojson::array({{{"name", "Idle"}, {"clip", "AC_Idle"}},
                                 {{"name", "Run"}, {"clip", "AC_Run"}}})},
        {"transitions", ojson::array({Transition("Idle", "Run", When("Move", "true")),
                                      Transition("Run", "Idle", When("Move", "false"))})},
    };
    ojson shoot = {
        {"name", "Shoot"},
        {"weight", 0},
        {"defaultState", "Shoot"},
        {"states", ojson::array({{{"name", "Shoot"}, {"clip", "AC_Shoot"}}})},
    };
    // Both triggers start from Empty, a state with no clip, and both clips return there. No
    // transition joins Skill and Prepare directly, so going from one to the other passes through
    // Empty.
    ojson skill = {
        {"name", "Skill"},
        {"weight", 0},
        {"defaultState", "Empty"},
        {"states", ojson::array({{{"name", "Empty"}},
                                 {{"name", "Skill"},
                                  {"clip", fmt::format("AC_Role{}_Skill", role)},
                                  {"speedParameter", "Skillspeed"}},
                                 {{"name", "Prepare"}, {"clip", "AC_Prepare"}}})},
        {"transitions",
         ojson::array({Transition("Empty", "Skill", When("SkillTrigger", "true")),
                       Transition("Skill", "Empty", nullptr, 1.0),
                       Transition("Empty", "Prepare", When("PrepareSkillTrigger", "true")),
                       Transition("Prepare", "Empty", nullptr, 1.0)})},
    };
    graph["layers"] = ojson::array({base, shoot, skill});
    return graph.dump(2) + "\n";
}

}  // namespace rolegen::detail
