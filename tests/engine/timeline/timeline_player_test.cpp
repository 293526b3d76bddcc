/*
 * Drives TimelinePlayer step by step in a test engine and compares the order of hooks with the log
 * of a Recorder on the same object. Player() gives a built graph that is not playing yet; SetTime
 * leaves a pending jump, which the next step or Evaluate applies without adding time. An ordinary
 * step adds 1/70 s at speed 1. The stage clips may jump when they stop, so tests that need the
 * time undisturbed turn recorder->jumps off. Take empties the log, so a comparison covers what
 * happened since the last one.
 */
#include "engine/timeline/timeline_player.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/timeline/timeline_markers.h"
#include "support/engine_fixture.h"
#include "tests/engine/timeline/stage_track.h"

namespace {

using stage_track::Recorder;
using Events = std::vector<std::string>;

class TimelinePlayerTest : public EngineTest {
protected:
    TimelinePlayerTest() { stage_track::Register(engine().Types()); }

    std::shared_ptr<const eng::Timeline> Asset(const char* json) {
        auto timeline = std::make_shared<eng::Timeline>();
        const auto error = eng::ReadTimelineFields(engine().Types(), eng::OrderedJson::parse(json),
                                                   timeline.get());
        // gtest's fatal ASSERT forms need a void function, so a read error is reported here and
        // the test goes on.
        EXPECT_EQ(error, "");
        return timeline;
    }

    // A player on a new object with a recorder, playing nothing yet; the graph is built.
    eng::TimelinePlayer& Player(const char* json = stage_track::kStages,
                                const char* name = "Director") {
        auto& object = world().CreateObject(name);
        // Added ahead of the player and its graph, because the behaviours look it up while the
        // graph is built.
        recorder = &object.AddComponent<Recorder>();
        auto& player = object.AddComponent<eng::TimelinePlayer>();
        player.SetAsset(Asset(json));
        player.BuildGraph();
        recorder->Take();
        return player;
    }

    // Sets the time, plays and takes the events of the frame that applies it.
    void PlayAt(eng::TimelinePlayer& player, double t) {
        // The jump is applied without advancing, so the time ends up at t unless a hook jumps. The
        // events stay in the recorder for the caller to take.
        player.SetTime(t);
        player.Play();
        Step();
    }

    // Belongs to the object of the latest Player() call; a second call replaces it, so keep a copy
    // when a test needs two players.
    Recorder* recorder = nullptr;
};

TEST_F(TimelinePlayerTest, TheEndsFollowTheExtrapolationPlayingEitherWay) {
    struct Case {
        const char* name;
        double speed;
        eng::TimelineExtrapolation ends;
        double from;
        double time;
        Events events;
        // With the graph flag below, the state once the end is reached: Hold and Loop keep playing
        // with their graph, None ends both.
        bool playing;
        bool graph;
    };
    using E = eng::TimelineExtrapolation;
    // Each case begins within one step of an end: 34.99 + 2/70 is 35.0186, past the length of 35.
    // Hold and None clamp to the end, while Loop carries the rest over and lands on 0.0186;
    // backward, 0.01 - 2/70 + 35 gives 34.9814. Reaching an end stops the clip there, even
    // EnterScene at time 0 when playing backward.
    const Case cases[] = {
        {"hold forward",
         1,
         E::Hold,
         34.99,
         35.0,
         {"start WaitSettlement", "stop WaitSettlement"},
         true,
         true},
        {"hold backward",
         -1,
         E::Hold,
         0.01,
         0.0,
         {"start EnterScene", "stop EnterScene"},
         true,
         true},
        {"loop forward",
         1,
         E::Loop,
         34.99,
         34.99 + 2.0 / 70.0 - 35.0,
         {"start WaitSettlement", "stop WaitSettlement", "start EnterScene"},
         true,
         true},
        {"loop backward",
         -1,
         E::Loop,
         0.01,
         0.01 - 2.0 / 70.0 + 35.0,
         {"start EnterScene", "stop EnterScene", "start WaitSettlement"},
         true,
         true},
        {"none forward",
         1,
         E::None,
         34.99,
         35.0,
         {"start WaitSettlement", "stop WaitSettlement"},
         false,
         false},
        {"none backward",
         -1,
         E::None,
         0.01,
         0.0,
         {"start EnterScene", "stop EnterScene"},
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& player = Player();
        // EnterScene would otherwise ask for time 5 as it stops and hide what the extrapolation
        // does.
        recorder->jumps = false;
        player.speed = c.speed;
        player.extrapolation = c.ends;
        PlayAt(player, c.from);
        // The start was logged in PlayAt's step; these two steps add the stop at the end and, when
        // looping, the start of the clip on the other side.
        Step(2);
        EXPECT_NEAR(player.Time(), c.time, 1e-9);
        EXPECT_EQ(recorder->Take(), c.events);
        EXPECT_EQ(player.IsPlaying(), c.playing);
        EXPECT_EQ(player.IsGraphValid(), c.graph);
        eng::Destroy(player.GetObject());
        Step();
    }
}

TEST_F(TimelinePlayerTest, StopsComeBeforeStartsAcrossTracksOnAJump) {
    // The track listed first holds the later clip. Handling the tracks one after another would log
    // "start A" before "stop B", so the test needs this order.
    auto& player = Player(R"({"tracks": [
      {"type": "Test.StageTrack", "name": "Late", "clips": [
        {"start": 5, "duration": 5, "data": {"label": "A"}}]},
      {"type": "Test.StageTrack", "name": "Early", "clips": [
        {"start": 0, "duration": 5, "data": {"label": "B"}}]}]})");
    PlayAt(player, 1.0);
    EXPECT_EQ(recorder->Take(), (Events{"start B"}));
    player.SetTime(6.0);
    Step();
    EXPECT_EQ(recorder->Take(), (Events{"stop B", "start A"}));
}

TEST_F(TimelinePlayerTest, AJumpSetInsideAStopHookDeliversNoStartOfTheAbandonedClip) {
    auto& player = Player();
    PlayAt(player, 9.99);
    EXPECT_EQ(recorder->Take(), (Events{"start FollowCharacter"}));
    Step();  // 10.004: the loop's stop jumps back to 5 before Revive starts
    EXPECT_EQ(recorder->Take(), (Events{"stop FollowCharacter", "start FollowCharacter"}));
    // Exactly 5, not 5.004: the part of the step past the clip's end is not carried into the jump.
    EXPECT_DOUBLE_EQ(player.Time(), 5.0);
    EXPECT_TRUE(player.LastEvaluationJumped());
}

TEST_F(TimelinePlayerTest, AJumpFromOutsideAppliesAtTheNextEvaluationAsAJump) {
    auto& player = Player();
    recorder->jumps = false;
    PlayAt(player, 1.0);
    recorder->Take();
    player.SetTime(12.0);
    // Reads back at once; nothing runs inside the call.
    EXPECT_DOUBLE_EQ(player.Time(), 12.0);
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_TRUE(player.HasPendingJump());
    Step();
    EXPECT_FALSE(player.HasPendingJump());
    // Compared in place, not taken, because the frames beside the events are needed below; index 1
    // is the start of Revive.
    ASSERT_EQ(recorder->events, (Events{"stop EnterScene", "start Revive"}));
    EXPECT_TRUE(recorder->frames[1].jumped);
    EXPECT_DOUBLE_EQ(recorder->frames[1].time, 12.0);
    // A jump's frame has no delta, although the time went from 1 to 12.
    EXPECT_DOUBLE_EQ(recorder->frames[1].delta, 0.0);
    EXPECT_TRUE(player.LastEvaluationJumped());
    recorder->Take();
    Step();
    EXPECT_FALSE(player.LastEvaluationJumped());
    EXPECT_NEAR(player.Time(), 12.0 + 1.0 / 70.0, 1e-12);
}

TEST_F(TimelinePlayerTest, NineChainedJumpsInOneEvaluationLogOnceAndHold) {
    std::string clips;
    // Clip i covers i to i + 1 and asks for i + 1.5 as it starts, the middle of the next clip: C0
    // jumps to 1.5, C1 to 2.5 and so on.
    for (int i = 0; i < 10; ++i)
        clips += fmt::format(
            R"({}{{"start": {}, "duration": 1, "data": {{"label": "C{}", "jumpOnStart": {}}}}})",
            i ? ", " : "", i, i, i + 1.5);
    const std::string json =
        R"({"tracks": [{"type": "Test.StageTrack", "name": "Chain", "clips": [)" + clips + "]}]}";
    auto& player = Player(json.c_str(), "Chained");
    PlayAt(player, 0.5);
    // Eight re-targets reach C8; its own jump to 9.5 holds.
    EXPECT_DOUBLE_EQ(player.Time(), 8.5);
    const auto events = recorder->Take();
    // Nine starts, C0 to C8, and the eight stops between them.
    ASSERT_EQ(events.size(), 17u);
    EXPECT_EQ(events.front(), "start C0");
    EXPECT_EQ(events.back(), "start C8");
    EXPECT_EQ(logs().Count(eng::LogType::Error), 1);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "\"Chained\""));
    // Once per player: a second chain holds without a second line.
    player.SetTime(0.5);
    Step();
    EXPECT_DOUBLE_EQ(player.Time(), 8.5);
    EXPECT_EQ(logs().Count(eng::LogType::Error), 1);
}

TEST_F(TimelinePlayerTest, StopGraphKeepsTheGraphAndTheTimeAndPlayEntersTheClipsAgain) {
    auto& player = Player();
    // EnterScene's stop would otherwise ask for time 5, and the time is meant to stay at 2.
    recorder->jumps = false;
    PlayAt(player, 2.0);
    recorder->Take();
    player.StopGraph();
    EXPECT_EQ(recorder->Take(), (Events{"stop EnterScene"}));
    EXPECT_TRUE(player.IsGraphValid());
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_DOUBLE_EQ(player.Time(), 2.0);
    Step(5);
    EXPECT_DOUBLE_EQ(player.Time(), 2.0);
    EXPECT_TRUE(recorder->events.empty());
    // The clip was told to stop, so playing has to start it again although the time never left it.
    // The first step enters at 2 and does not advance.
    player.Play();
    Step();
    EXPECT_EQ(recorder->Take(), (Events{"start EnterScene"}));
    EXPECT_DOUBLE_EQ(player.Time(), 2.0);
}

TEST_F(TimelinePlayerTest, EvaluatingPastTheEndUnderNoneStopsTheClipsButTellsNoGraphStop) {
    // A player that never played has no playing to end: only the clip that is in stops.
    auto& player = Player();
    recorder->jumps = false;
    // On, so that a "graph stopped" line would show up below if that hook were called.
    recorder->process = true;
    player.extrapolation = eng::TimelineExtrapolation::None;
    // Play is not called: Evaluate applies the pending time within the call, without a step.
    player.SetTime(20.0);
    player.Evaluate();
    EXPECT_EQ(recorder->Take(), (Events{"start WaitSettlement", "process WaitSettlement bound none",
                                        "mix Stages bound none"}));
    // One second past the length of 35; None clamps the time to 35 and drops the graph.
    player.SetTime(36.0);
    player.Evaluate();
    EXPECT_EQ(recorder->Take(), (Events{"stop WaitSettlement"}));
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(player.IsGraphValid());
    EXPECT_DOUBLE_EQ(player.Time(), 35.0);
}

TEST_F(TimelinePlayerTest, StopDestroysTheGraphAndResetsTheTimeAndPlayBuildsItAgain) {
    auto& player = Player();
    PlayAt(player, 2.0);
    recorder->Take();
    // Jumps are on here, so EnterScene's stop hook asks for 5 during this call; the reset to 0 has
    // to win over it.
    player.Stop();
    EXPECT_EQ(recorder->Take(), (Events{"stop EnterScene"}));
    EXPECT_FALSE(player.IsGraphValid());
    EXPECT_DOUBLE_EQ(player.Time(), 0.0);
    player.Play();
    EXPECT_TRUE(player.IsGraphValid());
    Step();
    const auto events = recorder->Take();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "mixer Stages of 4 clips bound none");
    EXPECT_EQ(events.back(), "start EnterScene");
}

TEST_F(TimelinePlayerTest, ARebuildRunsTheTracksRegistrationAgainAndPlaysOn) {
    auto& player = Player();
    PlayAt(player, 6.0);
    recorder->Take();
    player.RebuildGraph();
    const Events rebuilt = {"stop FollowCharacter",
                            "mixer Stages of 4 clips bound none",
                            "register EnterScene 0-5",
                            "made EnterScene bound none target none",
                            "made FollowCharacter bound none target none",
                            "made Revive bound none target none",
                            "made WaitSettlement bound none target none"};
    auto events = recorder->Take();
    // Registrations come with the mixer, before the clips' instances.
    ASSERT_EQ(events.size(), 10u);
    EXPECT_EQ(events[0], rebuilt[0]);
    EXPECT_EQ(events[1], rebuilt[1]);
    EXPECT_EQ(events[2], rebuilt[2]);
    EXPECT_EQ(events[5], "register WaitSettlement 15-35");
    EXPECT_EQ(events[6], rebuilt[3]);
    EXPECT_TRUE(player.IsPlaying());
    // The player is still playing after the rebuild, so this step starts the clip again without a
    // call to Play. The stop hook's own jump, to 5, stays inside the same clip.
    Step();
    EXPECT_EQ(recorder->Take(), (Events{"start FollowCharacter"}));
    EXPECT_EQ(player.ClipsIn(), (std::vector<std::string>{"FollowCharacter"}));
}

TEST_F(TimelinePlayerTest, AMutedTrackNeverStartsAndMutingByNameIsThePlayersOwn) {
    constexpr const char* kTwo = R"({"tracks": [
      {"type": "Test.StageTrack", "name": "Main", "clips": [{"start": 0, "duration": 5, "data": {"label": "M"}}]},
      {"type": "Test.StageTrack", "name": "Side", "clips": [{"start": 0, "duration": 5, "data": {"label": "S"}}]},
      {"type": "Test.StageTrack", "name": "Off", "muted": true, "clips": [{"start": 0, "duration": 5, "data": {"label": "O"}}]}]})";
    // One Timeline shared by both players, so a mute written into the asset would show up in the
    // second.
    auto asset = Asset(kTwo);
    auto& first = Player(kTwo, "First");
    // Kept because the next Player() call overwrites recorder.
    Recorder* firstRecorder = recorder;
    first.SetAsset(asset);
    auto& second = Player(kTwo, "Second");
    second.SetAsset(asset);
    first.MuteTracks("Main");
    const std::vector<std::string> names = {"Main", "Side", "Off"};
    const auto out = first.OutputTracks();
    ASSERT_EQ(out.size(), 3u);
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i].name, names[i]);
    EXPECT_TRUE(out[0].muted);
    EXPECT_FALSE(out[1].muted);
    EXPECT_TRUE(out[2].muted);
    EXPECT_FALSE(second.OutputTracks()[0].muted);
    first.RebuildGraph();
    first.SetTime(1.0);
    first.Play();
    second.SetTime(1.0);
    second.Play();
    firstRecorder->Take();
    recorder->Take();
    Step(3);
    // M is muted by the player and O by the asset, which leaves S; the second player has just the
    // asset's mute.
    EXPECT_EQ(first.ClipsIn(), (std::vector<std::string>{"S"}));
    EXPECT_EQ(second.ClipsIn(), (std::vector<std::string>{"M", "S"}));
}

TEST_F(TimelinePlayerTest, AnInactiveObjectDoesNotAdvance) {
    auto& player = Player();
    PlayAt(player, 1.0);
    recorder->Take();
    player.GetObject().SetActive(false);
    // Twenty steps would add 20/70, about 0.29 s, if the object still ran.
    Step(20);
    EXPECT_DOUBLE_EQ(player.Time(), 1.0);
    player.GetObject().SetActive(true);
    Step();
    EXPECT_NEAR(player.Time(), 1.0 + 1.0 / 70.0, 1e-12);
    // Neither going inactive nor coming back stops or restarts the clip.
    EXPECT_TRUE(recorder->events.empty());
}

TEST_F(TimelinePlayerTest, ClipsProcessBeforeTheirMixerWhichSeesEveryInput) {
    auto& player = Player();
    recorder->process = true;
    player.SetTime(6.0);
    player.Play();
    // Told inside Play itself; the clip's start waits for the step.
    EXPECT_EQ(recorder->Take(), (Events{"graph started Stages", "played Stages"}));
    Step();
    ASSERT_EQ(recorder->events,
              (Events{"start FollowCharacter", "process FollowCharacter bound none",
                      "mix Stages bound none"}));
    const auto& clipFrame = recorder->frames[1];
    EXPECT_DOUBLE_EQ(clipFrame.localTime, 1.0);
    EXPECT_DOUBLE_EQ(clipFrame.duration, 5.0);
    EXPECT_FLOAT_EQ(clipFrame.weight, 1.f);
    EXPECT_DOUBLE_EQ(recorder->frames[2].duration, 35.0);
    const auto& inputs = recorder->lastInputs;
    ASSERT_EQ(inputs.size(), 4u);
    const float weights[] = {0.f, 1.f, 0.f, 0.f};
    // Time 6 minus each clip's start: 6 - 0, 6 - 5, 6 - 10 and 6 - 15. The mixer also gets the
    // clips that are out, with weight 0 and a local time that is not clamped to the clip.
    const double local[] = {6.0, 1.0, -4.0, -9.0};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(inputs[i].weight, weights[i]) << i;
        EXPECT_DOUBLE_EQ(inputs[i].localTime, local[i]) << i;
    }
    EXPECT_DOUBLE_EQ(inputs[3].duration, 20.0);
    recorder->Take();
    player.Pause();
    EXPECT_EQ(recorder->Take(), (Events{"paused Stages"}));
    Step(3);
    EXPECT_DOUBLE_EQ(player.Time(), 6.0);
    player.Resume();
    player.StopGraph();
    // Resuming tells "played" but no second "graph started", and StopGraph stops the clip before
    // it tells the mixer.
    EXPECT_EQ(recorder->Take(),
              (Events{"played Stages", "stop FollowCharacter", "graph stopped Stages"}));
}

TEST_F(TimelinePlayerTest, BindingsReachTheMixerAndTheClipsAndReferencesResolveByName) {
    // Set up by hand, because the bindings and references have to be in place before the graph is
    // built, and Player() builds at once.
    auto& camera = world().CreateObject("Camera");
    auto& object = world().CreateObject("Director");
    recorder = &object.AddComponent<Recorder>();
    recorder->process = true;
    auto& player = object.AddComponent<eng::TimelinePlayer>();
    player.bindings = {{"Stages", &camera}};
    auto& holder = world().CreateObject("Holder").AddComponent<Recorder>();
    // One entry gives an object and the other a component, which lead to the two forms of target
    // text below.
    player.references = {{"cam", &camera, nullptr}, {"rec", nullptr, &holder}};
    player.SetAsset(Asset(R"({"tracks": [
      {"type": "Test.StageTrack", "name": "Stages", "clips": [
        {"start": 0, "duration": 5, "data": {"label": "A", "target": "cam"}},
        {"start": 5, "duration": 5, "data": {"label": "B", "target": "rec"}}]},
      {"type": "Test.StageTrack", "name": "Loose", "clips": [
        {"start": 0, "duration": 5, "data": {"label": "C", "target": "missing"}}]}]})"));
    player.BuildGraph();
    // The tracks are built one after the other, each with its mixer, registrations and clip
    // instances. An unknown reference and a track without a binding both come out as "none" and do
    // not fail the build.
    EXPECT_EQ(recorder->Take(), (Events{"mixer Stages of 2 clips bound Camera", "register A 0-5",
                                        "register B 5-10", "made A bound Camera target Camera",
                                        "made B bound Camera target component of Holder",
                                        "mixer Loose of 1 clips bound none", "register C 0-5",
                                        "made C bound none target none"}));
    PlayAt(player, 1.0);
    // Starts are told for both tracks before processing begins; then each track's clip runs just
    // ahead of its own mixer.
    EXPECT_EQ(recorder->Take(),
              (Events{"graph started Stages", "graph started Loose", "played Stages",
                      "played Loose", "start A", "start C", "process A bound Camera",
                      "mix Stages bound Camera", "process C bound none", "mix Loose bound none"}));
}

// Two of these sit on one object, which shows that a marker reaches both and not just the first
// one found.
class Ears : public eng::Component, public eng::TimelineMarkerReceiver {
public:
    std::vector<std::string> heard;
    void OnTimelineMarker(eng::TimelinePlayer& player, const eng::TimelineMarker& marker) override {
        heard.push_back(fmt::format("{} {}", player.GetObject().Name(), marker.name));
    }
};

TEST_F(TimelinePlayerTest, MarkersNotifyEachReceiverOncePerPassEitherWayAndNoneOnAJump) {
    // The markers are listed b before a, yet have to be heard in order of time.
    auto& player = Player(R"({"duration": 4, "tracks": [
      {"type": "eng.MarkerTrack", "name": "Marks", "markers": [{"time": 2, "name": "b"}, {"time": 1, "name": "a"}]}]})");
    auto& ears = player.GetObject().AddComponent<Ears>();
    auto& more = player.GetObject().AddComponent<Ears>();
    player.Play();
    // 210 steps of 1/70 s are 3 s, enough to pass 1 and 2 but short of the end at 4.
    for (int i = 0; i < 70 * 3; ++i)
        Step();
    EXPECT_EQ(ears.heard, (std::vector<std::string>{"Director a", "Director b"}));
    EXPECT_EQ(more.heard, ears.heard);
    ears.heard.clear();
    player.speed = -1.0;
    for (int i = 0; i < 70 * 3; ++i)
        Step();
    EXPECT_EQ(ears.heard, (std::vector<std::string>{"Director b", "Director a"}));
    ears.heard.clear();
    player.speed = 1.0;
    player.SetTime(0.5);
    Step();
    // Both markers lie between 0.5 and 3.5, but a jump does not count as passing them.
    player.SetTime(3.5);
    Step();
    EXPECT_TRUE(ears.heard.empty());
    // A loop's wrap passes the markers on both sides of it.
    player.extrapolation = eng::TimelineExtrapolation::Loop;
    player.SetTime(1.5);
    Step();
    // Four seconds from 1.5 is one full lap: b at 2, the wrap at 4, a at 1, and back to 1.5, short
    // of b again.
    for (int i = 0; i < 70 * 4; ++i)
        Step();
    EXPECT_EQ(ears.heard, (std::vector<std::string>{"Director b", "Director a"}));
}

TEST_F(TimelinePlayerTest, TheTransformTrackMovesItsBoundObjectBetweenKeysAndHoldsOutsideThem) {
    auto& moved = world().CreateObject("Moved");
    // A position that no key uses, so an untouched object can be told from a moved one.
    moved.GetTransform().SetLocalPosition({9, 9, 9});
    auto& object = world().CreateObject("Director");
    auto& player = object.AddComponent<eng::TimelinePlayer>();
    player.bindings = {{"Move", &moved}};
    player.SetAsset(Asset(R"({"tracks": [
      {"type": "eng.TransformTrack", "name": "Move", "clips": [{"start": 1, "duration": 2, "data": {"keys": [
        {"time": 0.5, "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1]},
        {"time": 1.5, "position": [2, 4, 0], "rotation": [0, 90, 0], "scale": [3, 1, 1]}]}}]},
      {"type": "eng.TransformTrack", "name": "Unbound", "clips": [{"start": 0, "duration": 4, "data": {"keys": [
        {"time": 0, "position": [5, 5, 5]}]}}]}]})"));
    struct Case {
        double time;
        glm::vec3 position;
        float yaw;
        float scaleX;
    };
    // Keys count from the clip's start at 1: time 1.2 is 0.2, before the key at 0.5; 2.0 is 1.0,
    // halfway between 0.5 and 1.5; 2.9 is 1.9, after the last key. The first row has to run first,
    // while the object still has the position set above.
    const Case cases[] = {{0.5, {9, 9, 9}, 0, 1},    // no clip in: untouched
                          {1.2, {0, 0, 0}, 0, 1},    // before the first key: held
                          {2.0, {1, 2, 0}, 45, 2},   // halfway between the keys
                          {2.9, {2, 4, 0}, 90, 3}};  // after the last key: held
    player.Play();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        player.SetTime(c.time);
        Step();
        const auto& t = moved.GetTransform();
        EXPECT_NEAR(glm::distance(t.LocalPosition(), c.position), 0.f, 1e-5f);
        EXPECT_NEAR(t.LocalEulerAngles().y, c.yaw, 1e-3f);
        EXPECT_NEAR(t.LocalScale().x, c.scaleX, 1e-5f);
    }
    // The Unbound track has a clip in at each of these times, yet it does not fall back to moving
    // the player's own object.
    EXPECT_EQ(object.GetTransform().LocalPosition(), glm::vec3(0.f));
}

TEST_F(TimelinePlayerTest, DescribeSaysTimeSpeedStateEndsAndTheClipsIn) {
    auto& player = Player();
    EXPECT_EQ(player.Describe(), "time 0.00/35.00 speed +1 stopped hold clips -");
    PlayAt(player, 6.0);
    EXPECT_EQ(player.Describe(), "time 6.00/35.00 speed +1 playing hold clips FollowCharacter");
    // The text shows -1 for a speed of -2: the direction, not the rate. Both changed fields show
    // at once, without a step.
    player.speed = -2.0;
    player.extrapolation = eng::TimelineExtrapolation::None;
    EXPECT_EQ(player.Describe(), "time 6.00/35.00 speed -1 playing none clips FollowCharacter");
}

TEST_F(TimelinePlayerTest, AGraphWithoutAPlayerTellsItsBehavioursSo) {
    // This owner has no Recorder, so nothing is logged; the test looks at the mixer's own flag.
    auto& owner = world().CreateObject("Owner");
    eng::TimelineGraph graph(Asset(stage_track::kStages), &owner, nullptr);
    ASSERT_EQ(graph.Tracks().size(), 1u);
    const auto* mixer = dynamic_cast<stage_track::StageMixer*>(graph.Tracks()[0].mixer.get());
    ASSERT_NE(mixer, nullptr);
    EXPECT_FALSE(mixer->hasPlayer_);
    EXPECT_EQ(graph.Player(), nullptr);
    // The asset gives no display name; this is the label copied by StageTrack::CreateMixer, which
    // renames without a Recorder too.
    EXPECT_EQ(graph.Tracks()[0].clips[1].displayName, "FollowCharacter");
}

}  // namespace
