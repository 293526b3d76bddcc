/*
 * Follows a brawl's boxes, pickups and poison circle by comparing the game's state with what was
 * seen the frame before, and reports changes as text lines. Step waits until the drop list exists,
 * takes one snapshot of the boxes, then looks for broken boxes, new placements and taken pickups,
 * in that order. Poison hurts and the regular summary are added only while the fight runs.
 * TallyLine and Hash read the totals gathered this way, whereas FreshLine looks at the world
 * itself and needs no records.
 */
#include "Hotfix/HeadlessBrawlRecords.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatDropItem.h"
#include "Hotfix/GameLogic/Combat/Brawl/PoisonCircle.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/HeadlessMatch.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace Marrowfen::Quillory::HeadlessMatch {

namespace {

constexpr int kReportSeconds = 10;
// Leeway in world units before a poison hurt counts as taken inside the circle.
constexpr float kStepTolerance = 0.25f;
// The drop disc's radius (1 m) and some room.
constexpr float kNearBox = 1.5f;

std::string Circle() {
    const PoisonCircle* circle = PoisonCircle::Instance();
    return circle != nullptr ? fmt::format("circle {:.1f} m", circle->MCurInnerRadius)
                             : std::string("no circle");
}

}  // namespace

// Replaces the whole record, which also clears the ready flag, so the next Step takes a new
// snapshot of the boxes.
void BrawlRecords::Begin() {
    *this = BrawlRecords{};
}

void BrawlRecords::Step(CombatLogicSingleton& match, bool fighting, float clock,
                        std::vector<std::string>& lines) {
    // The spawner readies the drop lists after its last box.
    if (!ready_ && match.dropItems) {
        // Set once per match; until then nothing is watched, and boxes that appear after this
        // snapshot are not followed.
        ready_ = true;
        for (CombatBox* box : CombatBox::GetAliveCombox()) {
            Box record;
            record.box = eng::Ref<CombatBox>(box);
            record.row = box->mConfig != nullptr ? box->mConfig->Id : "";
            record.hp = box->MCurHp();
            record.drops = box->mDropItemNum;
            record.at = box->GetTransform().Position();
            boxes_.push_back(std::move(record));
        }
        lines.push_back(fmt::format("brawl: {} boxes, {}", boxes_.size(), Circle()));
    }
    if (!ready_)
        return;
    for (Box& record : boxes_) {
        if (record.broken)
            continue;
        const CombatBox* box = record.box.Get();
        // A box whose object is gone counts as having no hit points, and so as broken.
        record.hp = box != nullptr ? box->MCurHp() : 0;
        if (record.hp == 0) {
            record.broken = true;
            // Set before the pickups are tracked below, so drops that land in the same frame
            // already find a box that owes them.
            record.owed = record.drops;
            lines.push_back(fmt::format("box broken: {}, {} dropped", record.row, record.drops));
        }
    }
    // Matches pickups by object, so an item found in both lists, or moved from one to the other,
    // is counted as one placement.
    auto track = [this](const std::vector<eng::Ref<eng::Transform>>& list) {
        for (const eng::Ref<eng::Transform>& ref : list) {
            eng::Transform* t = ref.Get();
            CombatDropItem* item =
                t != nullptr ? t->GetObject().GetComponent<CombatDropItem>() : nullptr;
            if (item == nullptr)
                continue;
            auto it = std::find_if(pickups_.begin(), pickups_.end(),
                                   [item](const Pickup& p) { return p.item.Get() == item; });
            if (it == pickups_.end()) {
                pickups_.push_back({eng::Ref<CombatDropItem>(item), false, item->mBuffGrants});
                ++placed_;
                NotePlaced(*item);
            } else if (it->taken && !item->mIsPicked) {
                // A pooled pickup placed again.
                misGiven_ += GaveOtherThanOnce(*it, *item) ? 1 : 0;
                it->taken = false;
                it->grantsBefore = item->mBuffGrants;
                ++placed_;
                NotePlaced(*item);
            }
        }
    };
    if (match.dropItems)
        track(*match.dropItems);
    {
        // The list of drops waiting to be added is read under its own lock, held until the whole
        // list has been tracked.
        std::lock_guard<std::mutex> lock(match._dropItemLock);
        if (match.tobeAddDropItems)
            track(*match.tobeAddDropItems);
    }
    int lying = 0;
    for (Pickup& p : pickups_) {
        const CombatDropItem* item = p.item.Get();
        // A taken pickup stays out of the floor count until it is placed again, and one whose
        // object has gone is never counted as taken here.
        if (item == nullptr || p.taken)
            continue;
        if (item->mIsPicked) {
            p.taken = true;
            ++taken_;
            lines.push_back(fmt::format("pickup: {} taken by seat {}",
                                        item->mConfig != nullptr ? item->mConfig->Id : "?",
                                        item->PickerId));
        } else {
            ++lying;
        }
    }
    // Boxes and pickups are followed outside the fight as well; the hurts and the timed summary
    // are not.
    if (!fighting)
        return;
    WatchPoison(match);
    // A clock of 23.7 gives 2 and prints the 20 s line once. The first ten seconds print nothing,
    // and a jump from 19 to 31 prints only the 30 s line.
    const int tens = static_cast<int>(std::floor(clock / kReportSeconds));
    if (tens > lastTen_) {
        lastTen_ = tens;
        int standing = 0;
        for (const auto& [id, system] : match.mSystems)
            standing += system && !system->IsDead() ? 1 : 0;
        const auto boxes =
            std::count_if(boxes_.begin(), boxes_.end(), [](const Box& b) { return !b.broken; });
        lines.push_back(fmt::format("brawl {}s: {}, {} standing, {} boxes, {} pickups on the floor",
                                    tens * kReportSeconds, Circle(), standing, boxes, lying));
    }
}

void BrawlRecords::NotePlaced(const CombatDropItem& item) {
    // Fallen fighters drop pickups too; a box's own land within the drop disc around it.
    const glm::vec3 p = item.GetTransform().Position();
    for (Box& record : boxes_) {
        // Height is ignored. An offset of (1, 1) gives 2 against the limit of 2.25 and settles one
        // owed drop; (1.2, 1) gives 2.44 and does not. Once a box owes nothing, the next one in
        // spawn order is tried.
        const glm::vec2 d(p.x - record.at.x, p.z - record.at.z);
        if (record.owed > 0 && glm::dot(d, d) <= kNearBox * kNearBox) {
            --record.owed;
            return;
        }
    }
}

// A hurt is a drop in hit points since the last frame, so several hurts within one frame count
// once, and a seat seen for the first time has none.
void BrawlRecords::WatchPoison(const CombatLogicSingleton& match) {
    const PoisonCircle* circle = PoisonCircle::Instance();
    for (const auto& [id, system] : match.mSystems) {
        if (!system)
            continue;
        const int hp = system->CurHp();
        const auto last = hp_.find(id);
        const bool hurt = last != hp_.end() && hp < last->second;
        // Stored before the tests below can skip the seat; otherwise the same loss would be found
        // again in the next frame.
        hp_[id] = hp;
        const PlayerView* view = system->MPlayerView();
        if (!hurt || system->MAtkerId() != 0 || circle == nullptr || view == nullptr)
            continue;
        ++poisonHurts_;
        const glm::vec3 p = view->GetTransform().Position() - circle->MyPosition();
        // The fighter may have stepped a little since the hurt within this frame.
        if (std::sqrt(p.x * p.x + p.z * p.z) < circle->MCurInnerRadius - kStepTolerance)
            ++poisonInside_;
    }
}

bool BrawlRecords::GaveOtherThanOnce(const Pickup& p, const CombatDropItem& item) {
    const int given = item.mBuffGrants - p.grantsBefore;
    // With a starting count of 2, a taken pickup must now stand at 3 and one still lying at 2.
    return p.taken ? given != 1 : given != 0;
}

std::string BrawlRecords::TallyLine() const {
    // Starts from the finished placements and adds the current ones in a local copy, so calling
    // this again gives the same result.
    int misGiven = misGiven_;
    for (const Pickup& p : pickups_)
        if (const CombatDropItem* item = p.item.Get())
            misGiven += GaveOtherThanOnce(p, *item) ? 1 : 0;
    int broken = 0;
    int counted = 0;
    int owed = 0;
    for (const Box& record : boxes_) {
        broken += record.broken ? 1 : 0;
        counted += record.broken ? record.drops : 0;
        owed += record.owed;
    }
    return fmt::format(
        "brawl tally: {} boxes broken dropping {}, {} of them missing, {} pickups placed, {} "
        "taken, {} not given their buffs once; poison hurts {}, {} inside the circle",
        broken, counted, owed, placed_, taken_, misGiven, poisonHurts_, poisonInside_);
}

void BrawlRecords::Hash(MatchHash& hash) const {
    const PoisonCircle* circle = PoisonCircle::Instance();
    // A missing circle is hashed as -1, which keeps it apart from one that has shrunk to radius 0.
    hash.AddFloat(circle != nullptr ? circle->MCurInnerRadius : -1.f);
    for (const Box& record : boxes_)
        hash.AddInt(record.hp);
    hash.AddInt(placed_);
    hash.AddInt(taken_);
}

// Needs a current engine, since the world is reached through it without a check.
std::string BrawlRecords::FreshLine() {
    const auto pickups = eng::Engine::Current()->World().FindComponents<CombatDropItem>(true);
    return fmt::format("brawl start: {} live boxes, {} pickups", CombatBox::GetAliveCombox().size(),
                       pickups.size());
}

std::string BrawlRecords::ResultLine(const CombatLogicSingleton& match) const {
    const SettlementData* data = match.mSettlementData.get();
    // Without settlement data there is no place to report, so the line says none.
    if (data == nullptr)
        return "brawl result: none";
    return fmt::format("brawl result: place {} of {}, trophies {}, {}", data->BrawlRank,
                       match.mSystems.size(), data->TrophyNum, data->IsWin ? "win" : "loss");
}

}  // namespace Marrowfen::Quillory::HeadlessMatch
