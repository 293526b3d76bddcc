#pragma once

#include <map>
#include <memory>
#include <string>

#include "Hotfix/Timeline/HubTimelineHolder.h"
#include "Hotfix/Timeline/HubTimelineTrack.h"
#include "engine/timeline/timeline.h"

namespace Marrowfen::Quillory {

enum class UITypeName {
    None = 0,
    MainCity = 1,
    CreateRoom = 2,
    JoinRoom = 3,
    Role = 4,
    Combat = 5,
    Settlement = 6
};

class MainCityProcessControlTimelineHolder;

// The clip while it plays: hands its starts and ends to the holder beside the player.
class MainCityProcessControlBehaviour
    : public HubClipBehaviour<MainCityProcessControlBehaviour,
                              MainCityProcessControlTimelineHolder> {
public:
    enum class ControlClipAction {
        OpenUI = 0,
        Loop = 1,
        MainCityRoleEnter = 2,
        RoleUIRoleEnter = 3,
        JumpTo = 4
    };
    enum class Condition { Always = 0, Never = 1 };

    ControlClipAction action = ControlClipAction::OpenUI;
    Condition condition = Condition::Always;
    std::string labelToJumpToForward;
    std::string labelToJumpToBackward;
    std::string label;
    UITypeName uiTypeName = UITypeName::None;

    bool ConditionMet() const { return condition == Condition::Always; }
};

// A clip of the screen-flow timeline: a screen's entry or loop under a label.
class MainCityProcessControlClip : public eng::TimelineClip {
public:
    using ControlClipAction = MainCityProcessControlBehaviour::ControlClipAction;
    using Condition = MainCityProcessControlBehaviour::Condition;
    ControlClipAction action = ControlClipAction::OpenUI;
    Condition condition = Condition::Always;
    std::string labelToJumpToForward;
    std::string labelToJumpToBackward;
    std::string label;
    UITypeName uiTypeName = UITypeName::None;

    std::unique_ptr<eng::TimelineBehaviour> CreateBehaviour(
        const eng::TimelineClipBuild& build) const override;
};

class MainCityProcessControlMixerBehaviour : public HubTimelineMixer {};

class MainCityProcessControlTrack : public HubTimelineTrack<MainCityProcessControlClip> {
public:
    std::unique_ptr<eng::TimelineBehaviour> CreateMixer(
        eng::TimelineTrackBuild& build) const override;
};

// Beside the screen-flow timeline's player: switches screens by playing the current one's entry
// backward, then the next one's forward, and tells the others when the role screen is entered
// (23) and left (24).
class MainCityProcessControlTimelineHolder : public HubTimelineHolder<std::string> {
public:
    // The first label registered for each screen type.
    std::map<UITypeName, std::string> uiTypeNameLabelDic;
    UITypeName StartOpenUIName = UITypeName::None;
    UITypeName curUIName = UITypeName::None;
    UITypeName nextUIName = UITypeName::None;

    void AddClipTime(const std::string& label, UITypeName type, double start, double end);
    void ReleaseTimelineData();
    void OpenUI(UITypeName type);
    void OpenUIById(int type);
    // Leaves out the main screen's tracks: muted, rebuilt and evaluated once.
    void PlayBack() { PlayWithoutMainScreenTrack(); }

    void OnClipStart(MainCityProcessControlBehaviour& clip);
    void OnClipEnd(MainCityProcessControlBehaviour& clip);

protected:
    void OnFirstFrame() override;

private:
    const std::string* LabelOf(UITypeName type) const;
};

}  // namespace Marrowfen::Quillory
