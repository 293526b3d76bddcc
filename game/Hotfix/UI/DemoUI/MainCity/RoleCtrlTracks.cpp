/*
 * Builds two kinds of timeline track and the marker receivers used with them. On the scale track,
 * each clip asset makes a behaviour that holds its two scales, and the track's mixer asks those
 * behaviours for their values and writes the blend to the bound object. On the role track, a
 * clip's behaviour receives the RoleUICtrl its reference resolves to, and the mixer adds no
 * processing. The receivers only write log lines.
 */
#include "Hotfix/UI/DemoUI/MainCity/RoleCtrlTracks.h"

#include <algorithm>

#include "Hotfix/UI/DemoUI/MainCity/RoleUICtrl.h"
#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/log/log.h"
#include "engine/timeline/timeline_graph.h"

namespace Marrowfen::Quillory {

std::unique_ptr<eng::TimelineBehaviour> RoleCtrlPlayableAsset::CreateBehaviour(
    const eng::TimelineClipBuild&) const {
    eng::LogInfo("-TimelineTest-RoleCtrlPlayableAsset-CreatePlayable--");
    auto b = std::make_unique<RoleCtrlPlayableBehaviour>();
    // The scales are copied, so a later change to the asset shows only in behaviours created
    // afterwards.
    b->startScale = startScale;
    b->endScale = endScale;
    return b;
}

// Interpolates linearly, with the time clamped to the clip. From scale 1 to 3, local time 0.5 of a
// duration of 2 gives t = 0.25 and scale 1.5. A duration of zero or less gives startScale and
// avoids the division.
glm::vec3 RoleCtrlPlayableBehaviour::ValueAt(double localTime, double duration) const {
    const float t =
        duration > 0.0 ? std::clamp(static_cast<float>(localTime / duration), 0.f, 1.f) : 0.f;
    return startScale + (endScale - startScale) * t;
}

void RoleCtrlPlayableBehaviour::OnProcess(const eng::TimelineFrame& frame) {
    if (frame.bound == nullptr)
        return;
    // Writes the clip's full value without regard to its weight; weighting is left to the mixer.
    frame.bound->GetTransform().SetLocalScale(ValueAt(frame.localTime, frame.duration));
    eng::LogInfo("-TimelineTest-RoleCtrlPlayableBehaviour-ProcessFrame--");
}

void RoleCtrlPlayableMixBehaviour::OnProcess(const eng::TimelineFrame& frame) {
    if (frame.bound == nullptr)
        return;
    glm::vec3 sum(0.f);
    // Weights are used as they come, so the sum is a true blend when they add up to 1: values 1
    // and 3 at 0.5 each give 2. Inputs with another kind of behaviour are passed over.
    for (const auto& input : frame.inputs)
        if (const auto* clip = dynamic_cast<const RoleCtrlPlayableBehaviour*>(input.behaviour))
            sum += clip->ValueAt(input.localTime, input.duration) * input.weight;
    frame.bound->GetTransform().SetLocalScale(sum);
}

std::unique_ptr<eng::TimelineBehaviour> RoleCtrlTrackAsset::CreateMixer(
    eng::TimelineTrackBuild&) const {
    eng::LogInfo("-TimelineTest-RoleCtrlTrackAsset-CreateTrackMixer--");
    return std::make_unique<RoleCtrlPlayableMixBehaviour>();
}

std::unique_ptr<eng::TimelineBehaviour> RoleCtrlClip::CreateBehaviour(
    const eng::TimelineClipBuild& build) const {
    auto b = std::make_unique<RoleCtrlBehaviour>();
    // The asset stores only a reference; the graph being built turns it into a component, so this
    // has to happen for each build.
    b->roleUICtrl = eng::Ref<RoleUICtrl>(build.graph.ResolveAs<RoleUICtrl>(role));
    return b;
}

std::unique_ptr<eng::TimelineBehaviour> RoleCtrlTrack::CreateMixer(eng::TimelineTrackBuild&) const {
    return std::make_unique<RoleCtrlMixerBehaviour>();
}

void RoleCtrlNotifyReceiver::OnTimelineMarker(eng::TimelinePlayer&, const eng::TimelineMarker&) {
    eng::LogInfo("-TimelineTest-RoleCtrlNotifyReceiver-OnNotify--");
}

void RoleUICtrl::OnTimelineMarker(eng::TimelinePlayer&, const eng::TimelineMarker&) {
    eng::LogInfo("-----OnNotify---");
}

void RoleUICtrl::OnNNN() {
    eng::LogInfo("-----OnNNN0000---");
}

void RegisterRoleCtrlTypes(eng::TypeRegistry& types) {
    // This one type stands for the whole group: once it is known, nothing below is registered
    // again.
    if (types.Of<RoleCtrlTrackAsset>() != nullptr)
        return;
    using K = eng::FieldKind;
    eng::RegisterTimelineClip<RoleCtrlPlayableAsset>(types,
                                                     "Marrowfen.Quillory.RoleCtrlPlayableAsset")
        .Field("startScale", &RoleCtrlPlayableAsset::startScale, K::Vec3)
        .Field("endScale", &RoleCtrlPlayableAsset::endScale, K::Vec3);
    eng::RegisterTimelineTrack<RoleCtrlTrackAsset>(types, "Marrowfen.Quillory.RoleCtrlTrackAsset");
    eng::RegisterTimelineClip<RoleCtrlClip>(types, "Marrowfen.Quillory.RoleCtrlClip")
        .Field("role", &RoleCtrlClip::role, K::Custom, types.Of<eng::TimelineReference>());
    eng::RegisterTimelineTrack<RoleCtrlTrack>(types, "Marrowfen.Quillory.RoleCtrlTrack");
    types.Register<RoleCtrlNotifyReceiver>("Marrowfen.Quillory.RoleCtrlNotifyReceiver");
    types.Register<RoleUICtrl>("Marrowfen.Quillory.RoleUICtrl")
        .Field("Anim", &RoleUICtrl::Anim, K::ComponentRef, types.Of<eng::Animator>());
}

}  // namespace Marrowfen::Quillory
