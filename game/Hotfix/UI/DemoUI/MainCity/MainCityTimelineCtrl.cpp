/*
 * Switches the main city between its main screen and its role screen by playing lists of timelines
 * forward to show a set and backward to hide it. The first frame starts the backdrop, takes the
 * destroy token and shows the main screen. ShowRoleUI and CloseRoleUI start the hiding of one set
 * and pass a callback that shows the other, which a detached task runs after a wait. The waits
 * last MainUIShowTime or RoleUIShowTime and do not watch the timelines, so these fields have to
 * cover the longest entry of their set.
 */
#include "Hotfix/UI/DemoUI/MainCity/MainCityTimelineCtrl.h"

#include "engine/assets/field_io.h"
#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/log/log.h"
#include "engine/timeline/timeline_player.h"

namespace Marrowfen::Quillory {

namespace {
using Self = MainCityTimelineCtrl;

// Each entry from its first frame, holding its last one.
void PlayForward(const Self::Players& players) {
    for (const auto& ref : players) {
        eng::TimelinePlayer* p = ref.Get();
        if (p == nullptr)
            continue;
        if (!p->IsGraphValid())
            p->RebuildGraph();
        // The hide tasks leave these objects inactive, so they are switched on again before Play.
        p->GetObject().SetActive(true);
        // PlayBackward leaves other values in extrapolation, time and speed, so all three are set
        // anew on every showing.
        p->extrapolation = eng::TimelineExtrapolation::Hold;
        p->SetTime(0.0);
        p->speed = 1.0;
        p->Play();
    }
}

// Each entry from just before its end back to its start, where it stops.
void PlayBackward(const Self::Players& players) {
    for (const auto& ref : players) {
        eng::TimelinePlayer* p = ref.Get();
        if (p == nullptr)
            continue;
        if (!p->IsGraphValid())
            p->RebuildGraph();
        p->extrapolation = eng::TimelineExtrapolation::None;
        // Starts 0.001 short of the end, so a timeline of length 2 runs from 1.999 down to 0.
        p->SetTime(p->Duration() - 0.001);
        p->speed = -1.0;
        p->Play();
    }
}

void SetActive(const Self::Objects& objects, bool active) {
    for (const auto& ref : objects)
        if (eng::GameObject* o = ref.Get())
            o->SetActive(active);
}

void SetPlayersActive(const Self::Players& players, bool active) {
    for (const auto& ref : players)
        if (eng::TimelinePlayer* p = ref.Get())
            p->GetObject().SetActive(active);
}
}  // namespace

void Self::OnFirstFrame() {
    if (eng::TimelinePlayer* bg = BGGoDircetor.Get())
        bg->GetObject().SetActive(true);
    if (eng::GameObject* bg = BGGo.Get())
        bg->SetActive(true);
    if (eng::TimelinePlayer* bg = BGGoDircetor.Get())
        bg->Play();
    // Taken before ShowMainUI, whose delayed task already waits on this token.
    mDestroyToken = DestroyToken();
    ShowMainUI();
}

void Self::ShowMainUI() {
    SetActive(MainUIGOes, true);
    // Only the objects are switched on here; AfterMainUIOpendAsync calls Play on the loops once
    // the entries have had MainUIShowTime to finish.
    SetPlayersActive(MainUILoopDircetor, true);
    PlayForward(MainUIDircetor);
    AfterMainUIOpendAsync(MainUIShowTime).Forget();
}

eng::Task<> Self::AfterMainUIOpendAsync(float seconds) {
    // Taken before the wait, so that the resumed coroutine can tell whether the component still
    // exists before it touches a member. Suppressed cancellation comes back as true instead of an
    // exception, and either case ends the task quietly.
    eng::Ref<Self> self(this);
    if (co_await eng::Delay(seconds, mDestroyToken).SuppressCancellation() || !self)
        co_return;
    for (const auto& ref : MainUILoopDircetor)
        if (eng::TimelinePlayer* p = ref.Get()) {
            p->GetObject().SetActive(true);
            p->Play();
        }
}

void Self::ShowRoleUI() {
    eng::LogInfo("角色界面-------Start--");
    // The callback holds a bare this; AfterMainUIHideAsync runs it only after checking that the
    // component still exists.
    HideMainUI([this] { ShowRoleUIImpl(); });
}

void Self::HideMainUI(std::function<void()> callback) {
    eng::LogInfo("HideMainUI-------Start--");
    // The loops stop first, so they do not keep animating while the entries run backward.
    for (const auto& ref : MainUILoopDircetor)
        if (eng::TimelinePlayer* p = ref.Get())
            p->Stop();
    PlayBackward(MainUIDircetor);
    eng::LogInfo("HideMainUI-------End--");
    // The opening time serves for closing too, since the entries run back at the same rate, speed
    // -1 against 1.
    AfterMainUIHideAsync(MainUIShowTime, std::move(callback)).Forget();
}

eng::Task<> Self::AfterMainUIHideAsync(float seconds, std::function<void()> callback) {
    eng::Ref<Self> self(this);
    eng::LogInfo("AfterMainUIHideAsync-------Start--");
    if (co_await eng::Delay(seconds, mDestroyToken).SuppressCancellation() || !self)
        co_return;
    // The old set goes off before the callback shows the next one, so an object listed in both
    // sets ends up active. A cancelled wait never gets here, and the callback is then dropped.
    SetActive(MainUIGOes, false);
    SetPlayersActive(MainUIDircetor, false);
    SetPlayersActive(MainUILoopDircetor, false);
    eng::LogInfo("AfterMainUIHideAsync-------End--");
    if (callback)
        callback();
}

void Self::ShowRoleUIImpl() {
    eng::LogInfo("ShowRoleUIImpl-------Start--");
    SetActive(RoleUIGOes, true);
    PlayForward(RoleUIDircetor);
    eng::LogInfo("ShowRoleUIImpl-------End--");
}

void Self::CloseRoleUI() {
    HideRoleUI([this] { ShowMainUI(); });
}

void Self::HideRoleUI(std::function<void()> callback) {
    PlayBackward(RoleUIDircetor);
    AfterRoleUIHideAsync(RoleUIShowTime, std::move(callback)).Forget();
}

eng::Task<> Self::AfterRoleUIHideAsync(float seconds, std::function<void()> callback) {
    eng::Ref<Self> self(this);
    if (co_await eng::Delay(seconds, mDestroyToken).SuppressCancellation() || !self)
        co_return;
    SetActive(RoleUIGOes, false);
    SetPlayersActive(RoleUIDircetor, false);
    if (callback)
        callback();
}

void Self::RegisterType(eng::TypeRegistry& types) {
    // Makes a repeated call harmless: the list types and the class are registered together or not
    // at all.
    if (types.Of<Self>() != nullptr)
        return;
    using K = eng::FieldKind;
    const eng::TypeInfo* playerType = types.Of<eng::TimelinePlayer>();
    // A list field needs a description of its list type, so these two come before the class. One
    // serves the three player lists, the other the two object lists.
    const eng::TypeInfo& players = eng::RegisterListType<eng::Ref<eng::TimelinePlayer>>(
        types, "Marrowfen.Quillory.TimelinePlayerRefList", K::ComponentRef, playerType);
    const eng::TypeInfo& objects = eng::RegisterListType<eng::Ref<eng::GameObject>>(
        types, "Marrowfen.Quillory.ObjectRefList", K::ObjectRef);
    types.Register<Self>("Marrowfen.Quillory.MainCityTimelineCtrl")
        .Field("BGGoDircetor", &Self::BGGoDircetor, K::ComponentRef, playerType)
        .Field("BGGo", &Self::BGGo, K::ObjectRef)
        .Field("MainUIDircetor", &Self::MainUIDircetor, K::List, &players)
        .Field("MainUIGOes", &Self::MainUIGOes, K::List, &objects)
        .Field("MainUILoopDircetor", &Self::MainUILoopDircetor, K::List, &players)
        .Field("MainUIShowTime", &Self::MainUIShowTime, K::Float)
        .Field("RoleUIDircetor", &Self::RoleUIDircetor, K::List, &players)
        .Field("RoleUIGOes", &Self::RoleUIGOes, K::List, &objects)
        .Field("RoleUIShowTime", &Self::RoleUIShowTime, K::Float);
}

}  // namespace Marrowfen::Quillory
