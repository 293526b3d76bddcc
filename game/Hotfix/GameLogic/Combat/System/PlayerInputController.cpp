/*
 * Builds one InputData per GetInputData call from sticks, input actions and two press flags. Stick
 * vectors are scaled, replaced by actions on desktop when at rest, and bent by AutoAim before they
 * are stored. The press messages only set the flags and show or hide indicators; the next
 * GetInputData turns the flags into mask bits, with mSkillInputType remembering whether a skill is
 * being held. A fighter must be bound through InitializeInputController first, otherwise presses
 * are ignored and the input stays empty except for the last skill bearing.
 */
#include "Hotfix/GameLogic/Combat/System/PlayerInputController.h"

#include <algorithm>
#include <cmath>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/Model/ModelTypes.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/GrenadeAtkIndicator.h"
#include "Hotfix/GameLogic/Combat/View/GrenadeSkillIndicator.h"
#include "Hotfix/GameLogic/Combat/View/IIndicator.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Combat/View/ShotFanIndicator.h"
#include "Hotfix/GameLogic/Combat/View/ShotIndicator.h"
#include "Hotfix/GameLogic/Combat/View/SkillIndicator.h"
#include "Hotfix/InputSystem/PlayerInput.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbRole.h"
#include "Other/GameConfig.h"
#include "engine/assets/asset_handle.h"
#include "engine/assets/asset_system.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/input/touch_stick.h"
#include "engine/log/log.h"
#include "engine/platform/device.h"

namespace Marrowfen::Quillory {

namespace {

// Compared with squared lengths, so it stands for a length of 1e-5, the same limit Normalized
// uses.
constexpr float kZeroSqr = 1e-10f;
constexpr float kRadToDeg = 57.29578f;

bool IsZero(glm::vec2 v) {
    return v.x * v.x + v.y * v.y < kZeroSqr;
}

glm::vec2 Normalized(glm::vec2 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 1e-5f ? v / length : glm::vec2(0.f);
}

// The unsigned angle between two vectors in degrees; 0 when either is (nearly) zero.
float AngleBetween(glm::vec2 a, glm::vec2 b) {
    const float denominator = std::sqrt((a.x * a.x + a.y * a.y) * (b.x * b.x + b.y * b.y));
    if (denominator < 1e-15f)
        return 0.f;
    // Rounding can push the quotient slightly past 1 or -1, where acos would return NaN.
    const float cosine = std::clamp((a.x * b.x + a.y * b.y) / denominator, -1.f, 1.f);
    return std::acos(cosine) * kRadToDeg;
}

eng::input::TouchStick* StickOf(eng::Component* component) {
    return dynamic_cast<eng::input::TouchStick*>(component);
}

bool IsRecordVideo() {
    const auto& config = GameDataMgr::Instance().GameConfig;
    return config && config->IsRecordVideo;
}

// The fold runs left to right and stops looking once something is found, so the order of the types
// is their priority.
template <typename... Ts>
eng::Component* FirstOf(eng::GameObject& object) {
    eng::Component* found = nullptr;
    ((found = found ? found : static_cast<eng::Component*>(object.GetComponent<Ts>())), ...);
    return found;
}

}  // namespace

// The listeners are active before a fighter is bound; until then IgnoresPress answers true and
// messages change nothing.
PlayerInputController::PlayerInputController(std::shared_ptr<PlayerInput> input)
    : mPlayerInput(std::move(input)) {
    if (mPlayerInput)
        mPlayerInput->Enable();
    mEventGroup = std::make_unique<eng::ListenerGroup>();
    mEventGroup->Add<CombatEventDefine::ShotJoyPressChanged>(
        ENG_METHOD(this, &PlayerInputController::EH_OnShotJoyPressChanged));
    mEventGroup->Add<CombatEventDefine::SkillJoyPressChanged>(
        ENG_METHOD(this, &PlayerInputController::EH_OnSkillJoyPressChanged));
}

// Covers a controller destroyed without Dispose; the check avoids cancelling twice.
PlayerInputController::~PlayerInputController() {
    if (!mLoads.IsCancellationRequested())
        mLoads.Cancel();
}

// A cross cast from the component to its indicator interface; a destroyed object makes the Ref
// null, and the cast passes that null on.
IIndicator* PlayerInputController::ShotIndicatorOf() const {
    return dynamic_cast<IIndicator*>(mShotIndicator.Get());
}

IIndicator* PlayerInputController::SkillIndicatorOf() const {
    return dynamic_cast<IIndicator*>(mSkillIndicator.Get());
}

// The fighter is stored before the early returns, so one that isn't the local player still gets
// input, just no indicators. The loads run unawaited, which means GetInputData can be called for
// some frames before an indicator exists.
void PlayerInputController::InitializeInputController(
    const std::shared_ptr<CharacterSystem>& system) {
    mSystem = system;
    if (!system || !system->IsLocalPlayer)
        return;
    const cfg::Ferrowick::Role* role = system->RoleCfg();
    if (role == nullptr)
        return;
    if (!role->ShotIndicator.empty())
        LoadIndicator(IndicatorKind::Shot, role->ShotIndicator).Forget();
    if (!role->SkillIndicator.empty())
        LoadIndicator(IndicatorKind::Skill, role->SkillIndicator).Forget();
}

// The location is taken by value because the coroutine can outlive the caller's string.
eng::Task<> PlayerInputController::LoadIndicator(IndicatorKind kind, std::string location) {
    const eng::CancellationToken token = mLoads.Token();
    const bool shot = kind == IndicatorKind::Shot;
    eng::GameObject* instance = nullptr;
    eng::Engine* engine = eng::Engine::Current();
    if (eng::Package* package = engine ? engine->Assets().DefaultPackage() : nullptr) {
        std::shared_ptr<eng::AssetHandle> handle = package->LoadAssetAsync(location);
        co_await eng::AwaitOperation(handle, token);
        // Looked up after the wait, since the fighter or its view may have gone while the asset
        // loaded.
        std::shared_ptr<CharacterSystem> system = mSystem.lock();
        PlayerView* view = system ? system->MPlayerView() : nullptr;
        if (handle->Succeeded() && view != nullptr)
            instance = handle->Instantiate(&view->GetTransform(), true);
        handle->Release();
    }
    // Reached for a missing engine or package, a failed load and a vanished view alike.
    if (instance == nullptr) {
        eng::LogError(shot ? "----_initializeShotIndicator----"
                           : "----_initializeSkillIndicator----");
        co_return;
    }
    eng::Component* indicator =
        shot ? FirstOf<ShotIndicator, ShotFanIndicator, GrenadeAtkIndicator>(*instance)
             : FirstOf<SkillIndicator, GrenadeSkillIndicator>(*instance);
    auto* aim = dynamic_cast<IIndicator*>(indicator);
    if (aim == nullptr) {
        eng::LogError("----" + location + " carries no " + (shot ? "shot" : "skill") +
                      " indicator----");
        co_return;
    }
    (shot ? mShotIndicator : mSkillIndicator) = eng::Ref<eng::Component>(indicator);
    aim->InitializeIndicator(mSystem.lock());
}

bool PlayerInputController::UsesDesktopFallback(const eng::DeviceServices& device) {
    switch (device.Platform()) {
        case eng::PlatformProfile::WindowsPlayer:
        case eng::PlatformProfile::WindowsEditor:
        case eng::PlatformProfile::Browser:
            return true;
        default:
            return device.IsLinuxDesktopBuild();
    }
}

// Picks the target with the smallest angle to v; distance only filters. With a cone of 30, targets
// at 20 and then 10 degrees lower minAngle to 20 and then 10, and the second wins. The angle
// counts to either side of v, so 30 covers a spread of 60 degrees.
std::optional<glm::vec2> PlayerInputController::AutoAim(glm::vec2 v, float rangeSqr, float angle) {
    std::shared_ptr<CharacterSystem> system = mSystem.lock();
    PlayerView* view = system ? system->MPlayerView() : nullptr;
    if (view == nullptr || !CombatLogicSingleton::isInstanceAlive())
        return std::nullopt;
    const glm::vec3 origin = view->GetTransform().Position();
    CombatLogicSingleton::Instance().GetOtherCampCharacterSystem(*system, mOtherCampSystem);
    // Starting the running minimum at the cone limit lets one comparison both reject targets
    // outside the cone and rank those inside.
    minAngle = angle;
    glm::vec2 best(0.f);
    auto consider = [&](glm::vec3 position) {
        const glm::vec3 d = position - origin;
        // Range is measured in three dimensions, while the angle below uses the ground plane only.
        // The negated form also rejects a NaN distance.
        if (!(glm::dot(d, d) < rangeSqr))
            return;
        const glm::vec2 u = Normalized(glm::vec2(d.x, d.z));
        const float a = AngleBetween(v, u);
        if (a < minAngle) {
            minAngle = a;
            best = u;
        }
    };
    for (const auto& other : mOtherCampSystem) {
        PlayerView* otherView = other ? other->MPlayerView() : nullptr;
        if (otherView == nullptr || other->IsDead())
            continue;
        consider(otherView->GetTransform().Position());
    }
    // Boxes are a second choice, tried only when no fighter gave a direction, even if a box lies
    // closer to the aim.
    if (IsZero(best))
        for (CombatBox* box : CombatBox::GetAliveCombox())
            if (box != nullptr)
                consider(box->GetTransform().Position());
    if (IsZero(best))
        return std::nullopt;
    return best;
}

// The unsigned angle is mirrored for negative x and then shifted into the positive range: (1, 0)
// gives 90, (0, -1) gives 180, and (-1, 0) gives -90 and so 270. A zero vector gives 0.
float PlayerInputController::Bearing(glm::vec2 v) {
    const float angle = AngleBetween(glm::vec2(0.f, 1.f), v);
    const float signedAngle = v.x >= 0.f ? angle : -angle;
    return signedAngle < 0.f ? signedAngle + 360.f : signedAngle;
}

// The preparing bit is sent only on the frame that enters Prepare; later frames of the same hold
// return true without adding a bit.
bool PlayerInputController::ApplyPress(std::int32_t& mask) {
    if (mSkillInputType == ESkillInputType::None) {
        mSkillInputType = ESkillInputType::Prepare;
        mask |= 1 << StaticValue::NewOptMaskSkillPreparing;
        return true;
    }
    return mSkillInputType == ESkillInputType::Prepare;
}

// The start bit is sent on release, and only out of Prepare, so calling this on every idle frame
// does nothing. Press, hold, release over three frames yields preparing, no skill bit, start.
void PlayerInputController::ApplyRelease(std::int32_t& mask) {
    if (mSkillInputType == ESkillInputType::Prepare) {
        mSkillInputType = ESkillInputType::None;
        mask |= 1 << StaticValue::NewOptMaskSkillStart;
    }
}

InputData PlayerInputController::GetInputData() {
    InputData data;
    std::shared_ptr<CharacterSystem> system = mSystem.lock();
    if (!system || !mPlayerInput || mPlayerInput->asset->IsDisposed()) {
        // Keeps the last bearing, so the aim doesn't jump to 0 when input is unavailable.
        data.SkillAngle = SkillAngle;
        return data;
    }
    // Applied to every stick vector before AutoAim, which compares them with directions taken from
    // world positions.
    const float f = static_cast<float>(system->MFactor());
    PlayerInput::PlayerActions actions = mPlayerInput->Player();

    glm::vec2 move(0.f);
    glm::vec2 shot(0.f);
    if (CombatLogicSingleton::isInstanceAlive()) {
        CombatLogicSingleton& match = CombatLogicSingleton::Instance();
        // The move stick gives direction only, while the shot stick keeps its length.
        if (eng::input::TouchStick* stick = StickOf(match.MoveJoyStick()))
            move = Normalized(stick->Direction()) * f;
        if (eng::input::TouchStick* stick = StickOf(match.ShotJoyStick()))
            shot = glm::vec2(stick->Horizontal(), stick->Vertical()) * f;
    }
    eng::Engine* engine = eng::Engine::Current();
    // Actions only stand in for a stick at rest, so a touched stick takes precedence.
    if (engine != nullptr && UsesDesktopFallback(engine->Device())) {
        if (IsZero(move))
            move = actions.MoveJoyStick().ReadVector2() * f;
        if (IsZero(shot))
            shot = actions.ShotJoyStick().ReadVector2() * f;
    }
    // A distance or angle of 0 switches the lock off. A lock replaces the vector with a unit one,
    // so a shot of length 0.4 leaves here with length 1.
    if (!IsZero(shot) && system->ShotAutoLockDistance > 0.f && system->ShotAutoLockAngle() > 0.f)
        if (auto target =
                AutoAim(shot, system->ShotAutoLockDistanceSqr, system->ShotAutoLockAngle()))
            shot = *target;
    glm::vec2 skill = actions.SkillJoyStick().ReadVector2() * f;
    if (!IsZero(skill) && system->SkillAutoLockDistance > 0.f && system->SkillAutoLockAngle() > 0.f)
        if (auto target =
                AutoAim(skill, system->SkillAutoLockDistanceSqr, system->SkillAutoLockAngle()))
            skill = *target;

    std::int32_t mask = 0;
    const cfg::Ferrowick::Role* role = system->RoleCfg();
    const bool hasSkillIndicator = SkillIndicatorOf() != nullptr;
    // Drops the fraction, so 359.7 becomes 359. The member keeps its value over frames that don't
    // update it.
    auto updateBearing = [&](glm::vec2 v) { SkillAngle = std::trunc(Bearing(v)); };
    if (!IsRecordVideo()) {
        const bool dive = actions.DiveBtn().ReadFloat() > 0.5f;
        // Diving excludes shooting: the mask starts with at most one of the two bits, and the
        // skill helpers add theirs on top.
        mask = dive ? 1 << StaticValue::NewOptMaskDivePressing
                    : (mShotJoyPressed ? 1 << StaticValue::NewOptMaskShoting : 0);
        const bool releaseJoy =
            role != nullptr && role->SkillCastType == cfg::Ferrowick::SkillCastType::ReleaseJoy;
        // The plain button path leaves SkillAngle untouched. It also serves a skill whose
        // indicator hasn't loaded yet, unless the role casts by releasing the stick.
        if (!releaseJoy && !hasSkillIndicator) {
            const bool held = actions.SkillBtn().ReadFloat() > 0.5f;
            if (held && !dive)
                ApplyPress(mask);
            else
                ApplyRelease(mask);
        } else if (dive || !mSklillJoyPressed) {
            // A dive counts as letting go, so a skill in Prepare sends its start bit in the same
            // mask as the dive bit.
            ApplyRelease(mask);
        } else if (ApplyPress(mask)) {
            // The skill vector may already be locked onto a target; with the stick at rest the aim
            // follows the way the view faces.
            if (!IsZero(skill)) {
                updateBearing(skill);
            } else if (PlayerView* view = system->MPlayerView()) {
                const glm::vec3 forward = view->GetTransform().Forward();
                updateBearing(glm::vec2(forward.x, forward.z));
            }
        }
    } else {
        const bool dive = actions.DiveKey().IsPressed();
        // Polled every frame, which overwrites whatever the press messages left in the flag.
        mShotJoyPressed = actions.LeftMouseShot().IsPressed();
        mask = dive ? 1 << StaticValue::NewOptMaskDivePressing
                    : (mShotJoyPressed ? 1 << StaticValue::NewOptMaskShoting : 0);
        if (!hasSkillIndicator) {
            if (dive)
                ApplyRelease(mask);
            else if (actions.RightMouseSkill().IsPressed())
                ApplyPress(mask);
            else
                ApplyRelease(mask);
        } else {
            mSklillJoyPressed = actions.RightMouseSkill().IsPressed();
            if (dive || !mSklillJoyPressed)
                ApplyRelease(mask);
            else if (ApplyPress(mask))
                updateBearing(shot);
        }
    }

    data.MoveJoy = move;
    data.ShotJoy = shot;
    data.SkillJoy = skill;
    data.NewOptMask = mask;
    data.SkillAngle = SkillAngle;
    return data;
}

// Setting the phase directly, without ApplyRelease, means a skill held at death is dropped and
// sends no start bit. Only the grenade indicators are reset; for other kinds the casts give null.
void PlayerInputController::DisableController(glm::vec3, glm::quat) {
    mSklillJoyPressed = false;
    mSkillInputType = ESkillInputType::None;
    if (auto* grenade = dynamic_cast<GrenadeAtkIndicator*>(mShotIndicator.Get()))
        grenade->ResetIndicator();
    if (auto* grenade = dynamic_cast<GrenadeSkillIndicator*>(mSkillIndicator.Get()))
        grenade->ResetIndicator();
}

// Cleared again at birth, because GetInputData could have entered Prepare from the skill button
// since the death.
void PlayerInputController::EnableController() {
    mSklillJoyPressed = false;
    mSkillInputType = ESkillInputType::None;
}

// Each step checks its own state, so a second call does nothing. Resetting the wrapper also sends
// any later GetInputData down its early return.
void PlayerInputController::Dispose() {
    if (!mLoads.IsCancellationRequested())
        mLoads.Cancel();
    if (mPlayerInput) {
        // If the asset has already been disposed, the wrapper is only let go.
        if (!mPlayerInput->asset->IsDisposed()) {
            mPlayerInput->Disable();
            mPlayerInput->Dispose();
        }
        mPlayerInput.reset();
    }
    if (mEventGroup) {
        mEventGroup->RemoveAllListener();
        mEventGroup.reset();
    }
}

// False guarantees that the bound fighter exists and is the local player; the skill handler relies
// on this. The dive test asks the match's local player instead of the bound fighter.
bool PlayerInputController::IgnoresPress() const {
    if (CombatLogicSingleton::isInstanceAlive()) {
        const auto& local = CombatLogicSingleton::Instance().LocalPlayer;
        if (local && local->IsModelRunning(EModelType::Dive))
            return true;
    }
    std::shared_ptr<CharacterSystem> system = mSystem.lock();
    return !system || !system->IsLocalPlayer;
}

void PlayerInputController::EH_OnShotJoyPressChanged(
    const CombatEventDefine::ShotJoyPressChanged& message) {
    if (IgnoresPress()) {
        // A release under the paint still lets go, without a shot from the indicator.
        std::shared_ptr<CharacterSystem> system = mSystem.lock();
        if (!message.MCurPressed && system && system->IsLocalPlayer)
            mShotJoyPressed = false;
        return;
    }
    // Recorded even without an indicator, since GetInputData needs the flag to shoot.
    mShotJoyPressed = message.MCurPressed;
    if (IIndicator* indicator = ShotIndicatorOf()) {
        if (message.MCurPressed)
            indicator->ShowIndicator();
        else
            indicator->HideIndicator();
    }
}

void PlayerInputController::EH_OnSkillJoyPressChanged(
    const CombatEventDefine::SkillJoyPressChanged& message) {
    std::shared_ptr<CharacterSystem> system = mSystem.lock();
    if (IgnoresPress()) {
        // Without this, a release arriving during a dive would leave the flag set, and the skill
        // would count as held afterwards.
        if (!message.MCurPressed && system && system->IsLocalPlayer)
            mSklillJoyPressed = false;
        return;
    }
    // No null check is needed once IgnoresPress has answered false. A dead fighter's messages are
    // dropped whole, releases included; DisableController clears the flag itself.
    if (system->IsDead())
        return;
    mSklillJoyPressed = message.MCurPressed;
    if (IIndicator* indicator = SkillIndicatorOf()) {
        if (message.MCurPressed)
            indicator->ShowIndicator();
        else
            indicator->HideIndicator();
    }
}

}  // namespace Marrowfen::Quillory
