/*
 * Feeds JSON text straight to the clip and graph parsers, without building a package. Each parser
 * gets one test that reads a good document back field by field and one table of bad documents.
 * Every table row must yield no object and an error that opens with the file name passed in and
 * contains the expected path or message. The graph parser also takes a lookup from clip address to
 * clip, which the tests supply as small local functions.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_graph.h"
#include "engine/core/hash.h"

namespace {

// The events are written at 0.6, 0.25 and 0.25 s and must come back as 0.25, 0.25 and 0.6, so the
// order in the file is not enough. The 0.6 event also shows that a time equal to the clip's length
// is accepted.
TEST(AnimationFiles, AClipReadsItsEventsInTimeOrder) {
    std::string error;
    auto clip = eng::AnimationClipFromJson(R"({"length": 0.6, "loop": true, "events": [
        {"time": 0.6, "function": "OnSkillCastEnd"},
        {"time": 0.25, "function": "OnSkillShotOnce", "argument": "a"},
        {"time": 0.25, "function": "SkillCastSfx"}]})",
                                           "c.animclip.json", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_FLOAT_EQ(clip->length, 0.6f);
    EXPECT_TRUE(clip->loop);
    ASSERT_EQ(clip->events.size(), 3u);
    EXPECT_EQ(clip->events[0].functionName, "OnSkillShotOnce");  // ties keep file order
    EXPECT_EQ(clip->events[0].stringParameter, "a");
    EXPECT_EQ(clip->events[1].functionName, "SkillCastSfx");
    EXPECT_EQ(clip->events[1].stringParameter, "");
    EXPECT_EQ(clip->events[2].functionName, "OnSkillCastEnd");
}

// Each row pairs a faulty text with a part of the error it must cause. Paths count array items
// from 0, so /events/0/time is the time of the first event. Event times must lie between 0 and the
// length: with a length of 1, both 1.5 and -0.1 are refused.
TEST(AnimationFiles, BadClipsAreRefusedNamingTheFileAndTheItem) {
    const struct {
        const char* text;
        const char* named;
    } cases[] = {
        {R"({"length": 0})", "/length: 0 is not above 0"},
        {R"({"loop": true})", "/length: missing"},
        {R"({"length": 1, "events": [{"time": 1.5, "function": "F"}]})",
         "/events/0/time: 1.5 s lies outside the clip"},
        {R"({"length": 1, "events": [{"time": -0.1, "function": "F"}]})", "/events/0/time"},
        {R"({"length": 1, "events": [{"time": 0.5}]})", "/events/0/function: missing"},
        {R"({"length": 1, "events": [{"time": 0.5, "function": ""}]})",
         "/events/0/function: empty"},
        {R"({"length": 1, "lenght": 2})", "/lenght: unknown key"},
        {R"({"length": "long"})", "/length: expected a number"},
        {R"([1, 2])", "/: expected an object"},
        {R"({"length": 1,)", "malformed JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh string for each case keeps an earlier message from satisfying a later check.
        std::string error;
        EXPECT_FALSE(eng::AnimationClipFromJson(c.text, "Anim/Bad.animclip.json", &error));
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the message begins with the file name.
        EXPECT_EQ(error.rfind("Anim/Bad.animclip.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

// Mixes written and omitted optional keys: the Base layer leaves out its weight, the Empty state
// its clip and several transitions their duration. In a transition's "from", the word "any" is a
// keyword for every state and not a state name, so the parser must map it to kAnyState without
// looking it up.
constexpr const char* kRoleGraph = R"({
  "parameters": [
    {"name": "Move", "kind": "bool"}, {"name": "Skill", "kind": "bool"},
    {"name": "BackorForward", "kind": "float"}, {"name": "Skillspeed", "kind": "float", "default": 1},
    {"name": "Level", "kind": "int", "default": 2}, {"name": "SkillTrigger", "kind": "trigger"}],
  "layers": [
    {"name": "Base", "defaultState": "Idle",
     "states": [{"name": "Idle", "clip": "AC_Idle"}, {"name": "Run", "clip": "AC_Run"}],
     "transitions": [
       {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Move", "mode": "true"}], "duration": 0.1},
       {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Move", "mode": "false"}]}]},
    {"name": "Skill", "weight": 0, "defaultState": "Empty",
     "states": [{"name": "Empty"}, {"name": "Skill", "clip": "AC_Skill", "speedParameter": "Skillspeed"}],
     "transitions": [
       {"from": "Empty", "to": "Skill", "conditions": [{"parameter": "SkillTrigger", "mode": "true"},
                                                      {"parameter": "Level", "mode": "notEquals", "threshold": 0}]},
       {"from": "any", "to": "Empty", "exitTime": 1, "conditions": [{"parameter": "BackorForward", "mode": "less", "threshold": 0.5}]}]}]})";

// Answers every address with a new clip carrying that address as its name, so each clip a graph
// names resolves.
std::shared_ptr<const eng::AnimationClip> AnyClip(const std::string& address) {
    auto clip = std::make_shared<eng::AnimationClip>();
    clip->name = address;
    clip->length = 0.5f;
    return clip;
}

TEST(AnimationFiles, AGraphReadsParametersLayersStatesAndTransitions) {
    std::string error;
    auto graph = eng::AnimatorGraphFromJson(kRoleGraph, "g", &AnyClip, nullptr, &error);
    ASSERT_TRUE(graph) << error;
    ASSERT_EQ(graph->parameters.size(), 6u);
    // FindParameter returns an index, or -1 for an unknown name, so the cast is valid only because
    // kRoleGraph declares this parameter.
    const auto& speed =
        graph->parameters[static_cast<std::size_t>(graph->FindParameter("Skillspeed"))];
    EXPECT_EQ(speed.kind, eng::AnimatorParameterKind::Float);
    EXPECT_EQ(speed.defaultFloat, 1.f);
    EXPECT_EQ(speed.id, eng::StringToHash("Skillspeed"));
    EXPECT_EQ(graph->FindParameter("Nope"), -1);
    ASSERT_EQ(graph->layers.size(), 2u);
    const auto& base = graph->layers[0];
    // Base omits its weight and gets 1. The Skill layer writes 0, which must be kept and not
    // treated as absent.
    EXPECT_EQ(base.defaultWeight, 1.f);
    EXPECT_EQ(base.states[1].clipName, "AC_Run");
    ASSERT_NE(base.states[1].clip, nullptr);
    EXPECT_EQ(base.transitions[0].duration, 0.1f);
    // A missing exit time leaves the field unset, which is distinct from any number the file could
    // give.
    EXPECT_FALSE(base.transitions[0].exitTime);
    const auto& skill = graph->layers[1];
    EXPECT_EQ(skill.defaultWeight, 0.f);
    EXPECT_EQ(skill.states[0].clip, nullptr);
    EXPECT_EQ(skill.states[0].Length(), 1.f);  // a state without a clip counts seconds
    // The state keeps the parameter's index, resolved from its name during the parse, so this must
    // equal what FindParameter returns.
    EXPECT_EQ(skill.states[1].speedParameter, graph->FindParameter("Skillspeed"));
    EXPECT_EQ(skill.transitions[0].conditions[1].mode, eng::AnimatorConditionMode::NotEquals);
    EXPECT_EQ(skill.transitions[1].from, eng::AnimatorTransition::kAnyState);
    EXPECT_EQ(*skill.transitions[1].exitTime, 1.f);
    EXPECT_EQ(skill.transitions[1].conditions[0].threshold, 0.5f);
    // Without a clip lookup the names stay and nothing is resolved (the package builder's view).
    auto unresolved = eng::AnimatorGraphFromJson(kRoleGraph, "g", {}, nullptr, &error);
    ASSERT_TRUE(unresolved) << error;
    EXPECT_EQ(unresolved->layers[0].states[0].clip, nullptr);
    EXPECT_EQ(unresolved->layers[0].states[0].clipName, "AC_Idle");
}

// Names must be unique among the parameters, among the layers and among the states of one layer,
// and each reference must point to something declared. A state may not be called "any", since a
// transition could not tell it from the keyword. Modes depend on the parameter's kind: a float
// refuses "equals" and "true", while kRoleGraph shows that it accepts "less".
TEST(AnimationFiles, BadGraphsAreRefusedNamingTheFileAndTheItem) {
    // Only the CONDITION marker keeps this graph from being valid, so a refusal can be put down to
    // the condition inserted there. Having one bool and one float parameter lets the rows pair a
    // mode with the wrong kind.
    const std::string base =
        R"({"parameters": [{"name": "Move", "kind": "bool"}, {"name": "Speed", "kind": "float"}],
      "layers": [{"name": "Base", "defaultState": "Idle", "states": [{"name": "Idle"}, {"name": "Run"}],
                  "transitions": [{"from": "Idle", "to": "Run", "conditions": [CONDITION]}]}]})";
    const auto withCondition = [&](const std::string& condition) {
        std::string text = base;
        // The 9 is the length of the word CONDITION. Working on a copy leaves the marker in base
        // for the next call.
        text.replace(text.find("CONDITION"), 9, condition);
        return text;
    };
    // The text is held as a std::string because withCondition returns a temporary, which a plain
    // character pointer would outlive.
    const struct {
        std::string what;
        std::string text;
        std::string named;
    } cases[] = {
        {"unknown parameter in a condition",
         withCondition(R"({"parameter": "Mvoe", "mode": "true"})"),
         "/layers/0/transitions/0/conditions/0/parameter: unknown parameter \"Mvoe\""},
        {"mode the kind lacks", withCondition(R"({"parameter": "Speed", "mode": "true"})"),
         "/layers/0/transitions/0/conditions/0/mode: mode \"true\" does not test the parameter "
         "\"Speed\""},
        {"equals on a float",
         withCondition(R"({"parameter": "Speed", "mode": "equals", "threshold": 1})"),
         "/conditions/0/mode"},
        {"comparison without threshold",
         withCondition(R"({"parameter": "Speed", "mode": "greater"})"),
         "/conditions/0/threshold: missing"},
        {"unknown mode", withCondition(R"({"parameter": "Move", "mode": "yes"})"),
         "unknown mode \"yes\""},
        {"no default state", R"({"layers": [{"name": "Base", "states": [{"name": "Idle"}]}]})",
         "/layers/0/defaultState: missing"},
        {"default state unknown",
         R"({"layers": [{"name": "Base", "defaultState": "Run", "states": [{"name": "Idle"}]}]})",
         "/layers/0/defaultState: unknown state \"Run\""},
        {"duplicate state name",
         R"({"layers": [{"name": "Base", "defaultState": "Idle", "states": [{"name": "Idle"}, {"name": "Idle"}]}]})",
         "/layers/0/states/1/name: duplicate state name \"Idle\""},
        {"duplicate parameter name",
         R"({"parameters": [{"name": "A", "kind": "int"}, {"name": "A", "kind": "bool"}], "layers": []})",
         "/parameters/1/name: duplicate parameter name \"A\""},
        {"duplicate layer name",
         R"({"layers": [{"name": "L", "defaultState": "S", "states": [{"name": "S"}]},
                        {"name": "L", "defaultState": "S", "states": [{"name": "S"}]}]})",
         "/layers/1/name: duplicate layer name \"L\""},
        {"no layers", R"({"parameters": []})", "/layers: a graph has at least one layer"},
        {"layer without states",
         R"({"layers": [{"name": "Base", "defaultState": "S", "states": []}]})",
         "/layers/0/states"},
        {"transition to an unknown state",
         R"({"layers": [{"name": "Base", "defaultState": "S", "states": [{"name": "S"}],
                         "transitions": [{"from": "any", "to": "T"}]}]})",
         "/layers/0/transitions/0/to: unknown state \"T\""},
        {"unknown kind", R"({"parameters": [{"name": "A", "kind": "vector"}], "layers": []})",
         "/parameters/0/kind"},
        {"speed parameter not a float",
         R"({"parameters": [{"name": "Move", "kind": "bool"}],
             "layers": [{"name": "Base", "defaultState": "S", "states": [{"name": "S", "speedParameter": "Move"}]}]})",
         "/layers/0/states/0/speedParameter"},
        {"state named any",
         R"({"layers": [{"name": "Base", "defaultState": "any", "states": [{"name": "any"}]}]})",
         "/layers/0/states/0/name"},
        {"unknown key",
         R"({"layers": [{"name": "Base", "defualtState": "S", "states": [{"name": "S"}]}]})",
         "/layers/0/defualtState: unknown key"},
        {"negative exit time",
         R"({"layers": [{"name": "Base", "defaultState": "S", "states": [{"name": "S"}],
                         "transitions": [{"from": "S", "to": "S", "exitTime": -1}]}]})",
         "/layers/0/transitions/0/exitTime: below 0"},
        {"missing clip",
         R"({"layers": [{"name": "Base", "defaultState": "S", "states": [{"name": "S", "clip": "Gone"}]}]})",
         "/layers/0/states/0/clip: clip \"Gone\" is not available"},
    };
    // Only "Gone" yields null, so the row about a missing clip fails on the lookup itself and not
    // on the graph's structure.
    const eng::AnimationClipLookup clips = [](const std::string& address) {
        return address == "Gone" ? nullptr : AnyClip(address);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(
            eng::AnimatorGraphFromJson(c.text, "Anim/AG.animgraph.json", clips, nullptr, &error));
        EXPECT_EQ(error.rfind("Anim/AG.animgraph.json: ", 0), 0u) << error;
        // Some rows give only the tail of a path, such as /conditions/0/mode, so this looks for
        // the text anywhere in the message.
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

}  // namespace
