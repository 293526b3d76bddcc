/*
 * Samples the bots of a running match frame by frame and turns the totals into report lines and
 * hash input. Begin picks the fighters that carry an AI controller and fixes their order. Frame
 * looks each one up again by seat and compares its present state with values kept from the frame
 * before, so skipped frames would lose dives and shots. Lines formats the totals, while Hash reads
 * the live controllers instead.
 */
#include "Hotfix/HeadlessBotRecords.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/AI/AIBaseController.h"
#include "Hotfix/GameLogic/Combat/AI/AIShotHelper.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/Model/ShotModel.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/HeadlessMatch.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbRole.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace Marrowfen::Quillory::HeadlessMatch {

namespace {

constexpr float kStayRadius = 1.f;
// Indexed by the integer value of a bot's state, as are the four counters in a record.
constexpr const char* kStateNames[] = {"None", "Patrol", "Standoff", "Escape"};

// Null for a fighter without a view or an AI controller, which is how Begin leaves out the seats
// no bot plays.
AIBaseController* BotOf(const CharacterSystem& system) {
    PlayerView* view = system.MPlayerView();
    return view != nullptr ? view->GetObject().GetComponent<AIBaseController>() : nullptr;
}

// Copies the exact bit pattern, so even the smallest difference in a coordinate changes what is
// hashed.
std::int32_t Bits(float value) {
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

void BotRecords::Begin(const CombatLogicSingleton& match, int firstRobot) {
    records_.clear();
    for (const auto& [id, system] : match.mSystems) {
        if (!system || BotOf(*system) == nullptr)
            continue;
        Record record;
        record.seat = id;
        // Seat 2 takes firstRobot itself; with firstRobot 10, seat 5 gives 13.
        record.robot = firstRobot + id - 2;
        const RoomInfo* info = GameDataMgr::Instance().MRoomData().Find(id);
        record.personality = info != nullptr ? info->AIId : 0;
        record.role = system->RoleCfg() != nullptr ? system->RoleCfg()->Id : 0;
        records_.push_back(record);
    }
}

void BotRecords::Frame(const CombatLogicSingleton& match, float dt) {
    for (Record& r : records_) {
        const std::shared_ptr<CharacterSystem> system = match.GetCharacterSystem(r.seat);
        PlayerView* view = system ? system->MPlayerView() : nullptr;
        AIBaseController* bot = system ? BotOf(*system) : nullptr;
        if (view == nullptr || bot == nullptr)
            continue;
        const glm::vec3 at = view->GetTransform().Position();
        // The first frame has no earlier position; without this test the distance from the origin
        // would be added to the walk.
        if (r.seen)
            r.walked += glm::distance(at, r.last);
        r.last = at;
        r.seen = true;
        const bool diving = system->IsModelRunning(EModelType::Dive);
        // Counts only the change into diving, so a dive lasting many frames adds one.
        if (diving && !r.diving)
            ++r.dives;
        r.diving = diving;
        if (auto* shot = dynamic_cast<ShotModel*>(system->GetModel(EModelType::Shot))) {
            // A shot re-arms the model's next-shot delay.
            if (shot->mNextShotLeftTime > r.lastShotLeft + 1e-6f &&
                system->IsModelRunning(EModelType::Shot))
                ++r.shots;
            // Kept each frame so a rise is measured against the frame before: 0.02 to 0.5 counts a
            // shot, 0.5 to 0.48 does not.
            r.lastShotLeft = shot->mNextShotLeftTime;
        }
        if (const auto* helper = view->GetObject().GetComponent<AIShotHelper>())
            r.lineShots = helper->ShotCount();
        // A dead bot adds nothing to the figures below, and its next living frame starts a new
        // stay.
        if (system->IsDead()) {
            r.stay = 0.0;
            continue;
        }
        ++r.livingFrames;
        const InputData& input = system->MInputData;
        if (input.HasOpt(StaticValue::NewOptMaskShoting))
            ++r.shootingFrames;
        if (input.HasOpt(StaticValue::NewOptMaskSkillStart))
            ++r.skills;
        const int state = static_cast<int>(bot->MCurState());
        if (state >= 0 && state < 4)
            ++r.states[state];
        // A stay of exactly 0 means no spot is set; 1e-9 marks one as set before any time has
        // passed. Moving beyond kStayRadius starts a new stay at the new place, while smaller
        // steps leave the spot where it was.
        if (bot->IsPaused() || r.stay == 0.0 || glm::distance(at, r.spot) > kStayRadius) {
            r.spot = at;
            r.stay = bot->IsPaused() ? 0.0 : 1e-9;
        } else {
            r.stay += dt;
            r.longestStay = std::max(r.longestStay, r.stay);
        }
    }
}

void BotRecords::Hash(const CombatLogicSingleton& match, MatchHash& hash) const {
    for (const Record& r : records_) {
        const std::shared_ptr<CharacterSystem> system = match.GetCharacterSystem(r.seat);
        const AIBaseController* bot = system ? BotOf(*system) : nullptr;
        if (bot == nullptr)
            continue;
        hash.AddInt(static_cast<std::int32_t>(bot->MCurState()));
        hash.AddInt(bot->LockedTargetId());
        hash.AddInt(bot->MDiveMask());
        const glm::vec3 target = bot->MMoveTarget();
        for (float v : {target.x, target.y, target.z})
            hash.AddInt(Bits(v));
    }
}

std::vector<std::string> BotRecords::Lines(const std::map<int, int>& kills,
                                           const std::map<int, int>& deaths) const {
    std::vector<std::string> lines;
    for (const Record& r : records_) {
        // At least 1, so a bot that never had a living frame shows 0 % instead of dividing by
        // zero.
        const double living = std::max(r.livingFrames, 1);
        // Rounds to the nearest whole percent: 2 of 3 frames gives 66.67 + 0.5, cut to 67.
        auto share = [&](int frames) { return static_cast<int>(100.0 * frames / living + 0.5); };
        const auto count = [](const std::map<int, int>& m, int seat) {
            const auto it = m.find(seat);
            return it != m.end() ? it->second : 0;
        };
        lines.push_back(fmt::format(
            "bot {} (robot {}, personality {}, role {}): walked {:.1f} m, longest stay {:.1f} s, "
            "shooting {} %, shots {}, dives {}, skills {}, kills {}, deaths {}, {} {} % {} {} % "
            "{} {} %",
            r.seat, r.robot, r.personality, r.role, r.walked, r.longestStay,
            share(r.shootingFrames), r.shots + r.lineShots, r.dives, r.skills, count(kills, r.seat),
            count(deaths, r.seat), kStateNames[1], share(r.states[1]), kStateNames[2],
            share(r.states[2]), kStateNames[3], share(r.states[3])));
    }
    return lines;
}

}  // namespace Marrowfen::Quillory::HeadlessMatch
