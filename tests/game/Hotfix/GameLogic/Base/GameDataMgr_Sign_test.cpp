/*
 * Follows the seven-day and monthly sign-in tracks through loading, claiming, day changes and
 * restarts. The tests set the shared clock, then Load() or Restart() builds the tracks from tables
 * and saved data; claims move an entry's state and the daily checks age entries once a sign day
 * ends. Sign days begin at 04:00, so the hour matters as much as the date. The scheduled checks
 * wait in frame time but read the wall clock when they run, which is why tests of them move both
 * the clock and the frames. States are compared by zero-based index: index 14 is the 15th of the
 * month.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "Hotfix/UI/Logic/UIGain/UIGainData.h"
#include "ProfileFixture.h"

namespace profile_test {
namespace {

using namespace Marrowfen::Quillory;

// type 1 puts the row on the seven-day track and type 2 on the monthly one.
F::Sign SignRow(int id, int type, int item, int num, std::string text = "") {
    auto row = Blank<F::Sign>();
    row.Id = id;
    row.SignType = type;
    row.RewardId = item;
    row.RewardNum = num;
    row.Text = std::move(text);
    return row;
}

// Seven seven-day rows (money, the last a role piece) and two monthly rows.
class GameDataMgrSign : public ProfileTest {
protected:
    // Seven-day row i gives 10 + i of its item. Index 3 is the role piece (item 7, 13 of them) and
    // the other six give money, so one track covers both ways of granting a reward.
    GameDataMgrSign() {
        std::vector<F::Sign> rows;
        for (int i = 0; i < 7; ++i)
            rows.push_back(SignRow(100 + i, 1, i == 3 ? 7 : 1, 10 + i, "第" + std::to_string(i)));
        rows.push_back(SignRow(200, 2, 1, 50));
        rows.push_back(SignRow(201, 2, 7, 1));
        tables.Put("ferrowick_tbsign", rows);
        std::vector<F::Language> texts;
        for (const char* key : {"补签", "再次领取", "已领取", "第0", "第1", "第2", "第3"})
            texts.push_back(LangRow(key, key, key));
        tables.Put("ferrowick_tblanguage", texts);
        tables.Put("ferrowick_tbitem", std::vector<F::Item>{ItemRow(1, F::ItemType::Money),
                                                            ItemRow(7, F::ItemType::RolePiece)});
    }

    // Copies the states, so a result taken before a check does not change with the track.
    std::vector<SignState> Daily(GameDataMgr& mgr) {
        std::vector<SignState> out;
        for (const auto& e : *mgr.mDailySignData->DataList)
            out.push_back(e.State);
        return out;
    }
};

TEST_F(GameDataMgrSign, ANewPlayerGetsTracksByTheHourOfTheDay) {
    struct Case {
        const char* name;
        int hour;
        SignState day14, day15;
        const char* label14;
    };
    // At 10:00 on the 15th that day is open and the 14th is a make-up. At 02:00 the sign day is
    // still the 14th: its entry is open and keeps its date label, and the 15th has not come.
    const Case cases[] = {
        {"at 10:00", 10, SignState::Retroactive, SignState::Can, "补签"},
        {"at 02:00", 2, SignState::Can, SignState::None, "03.14"},
    };
    for (const auto& c : cases) {
        now = Ticks(2025, 3, 15, c.hour);
        auto& mgr = Load();
        const auto& seven = *mgr.mSevenSignData->DataList;
        ASSERT_EQ(seven.size(), 7u) << c.name;
        EXPECT_EQ(seven[0].State, SignState::Can);
        EXPECT_EQ(seven[1].State, SignState::None);
        EXPECT_EQ(seven[1].Text, std::string("第1"));
        auto daily = Daily(mgr);
        ASSERT_EQ(daily.size(), 31u);
        EXPECT_EQ(daily[0], SignState::Retroactive) << c.name;
        EXPECT_EQ(daily[13], c.day14) << c.name;
        EXPECT_EQ(daily[14], c.day15) << c.name;
        EXPECT_EQ(daily[15], SignState::None) << c.name;
        EXPECT_EQ((*mgr.mDailySignData->DataList)[13].Text, std::string(c.label14)) << c.name;
        // Day 2 takes the second monthly row.
        EXPECT_EQ((*mgr.mDailySignData->DataList)[1].ConfigTableId, 201);
        eng::Destroy(GameDataMgr::Instance().GetObject());
        Step();
        prefs().DeleteAll();
    }
}

TEST_F(GameDataMgrSign, AMonthBuiltOnTheFirstAt2GetsDayOneOnlyFrom4AndRebuildsThen) {
    now = Ticks(2025, 3, 31, 12);
    auto& built = Load();
    EXPECT_EQ(built.mDailySignData->Month, 3);
    now = Ticks(2025, 4, 1, 2);
    auto& mgr = Restart();
    // At 02:00 on April 1 the sign day is still March 31, so the March track stays, while no day
    // of the new month has passed and the badge stays dark.
    EXPECT_EQ(mgr.mDailySignData->Month, 3);  // the rebuild waits for 04:00
    EXPECT_FALSE(mgr.NeedShowDailySignTip());
    EXPECT_EQ(mgr.GetDailyPassedSignDays(now), 0);
    now = Ticks(2025, 4, 1, 4);
    // Run by hand here in place of the scheduled check; the rebuilt track has April's 30 entries.
    mgr.CheckDailyFallSign();
    EXPECT_EQ(mgr.mDailySignData->Month, 4);
    EXPECT_EQ(Daily(mgr)[0], SignState::Can);
    EXPECT_EQ(Daily(mgr).size(), 30u);
}

TEST_F(GameDataMgrSign, ClaimsAdvanceCanAgainFinishedAndGrantRewards) {
    auto& mgr = Load();
    // A reference into the manager's list, so states set here are the ones SignSeven reads.
    auto& seven = *mgr.mSevenSignData->DataList;
    seven[3].State = SignState::Can;
    mgr.SignSeven(3);
    EXPECT_EQ(seven[3].State, SignState::Again);
    EXPECT_EQ(seven[3].Text, std::string("再次领取"));
    EXPECT_EQ(mgr.GetItemNum(7), 13);  // a role piece is added at once
    mgr.SignSeven(3);
    EXPECT_EQ(seven[3].State, SignState::Finished);
    EXPECT_EQ(mgr.GetItemNum(7), 26);
    // A third claim is refused: it logs the state and sends no update, which leaves the count at
    // 2.
    mgr.SignSeven(3);
    EXPECT_EQ(CountLogs(eng::LogType::Error, "--签到状态对--index=3--State =Finished -"), 1);
    EXPECT_EQ(signUpdates, 2);
    EXPECT_NE(mgr.mSevenSignData->FirstSignDate, 0);

    // A make-up day has no second claim; it goes straight to Finished.
    seven[6].State = SignState::Retroactive;
    mgr.SignSeven(6);
    EXPECT_EQ(seven[6].State, SignState::Finished);
    // Money opens the gain screen, which adds it.
    opened.clear();
    openedParams.clear();
    mgr.SignSeven(0);
    ASSERT_EQ(opened, std::vector<std::string>{"UIGain"});
    // The manager passes the item and amount to the screen through its open parameters; row 0
    // gives 10 of item 1.
    auto* gain = openedParams[0].As<Hotfix::UI::UIGainData>();
    EXPECT_EQ(gain->MItemId, 1);
    EXPECT_EQ(gain->MItemNum, 10);
    EXPECT_TRUE(gain->inRewards.empty());
}

TEST_F(GameDataMgrSign, MonthlyClaimsCountAccumulatedDays) {
    now = Ticks(2025, 3, 15, 10);
    auto& mgr = Load();
    mgr.SignDaily(14);
    // Day 1 is a make-up by now. Claiming it again adds nothing to the count, so indexes 14 and 0
    // make 2.
    mgr.SignDaily(0);
    mgr.SignDaily(0);
    EXPECT_EQ(mgr.mDailySignData->AccumulatedDays, 2);
    // March has 31 entries, so 40 is rejected by its index, whereas 20 is a valid index whose day
    // has not come and is rejected by its state.
    mgr.SignDaily(40);
    EXPECT_EQ(CountLogs(eng::LogType::Error, "---SignDaily----Error index out of range"), 1);
    mgr.SignDaily(20);
    EXPECT_EQ(CountLogs(eng::LogType::Error, "--签到状态对--index=20--State =None -"), 1);
}

TEST_F(GameDataMgrSign, NoReturnForSevenSignDaysRebuildsTheSevenDayTrack) {
    now = Ticks(2025, 3, 1, 10);
    auto& mgr = Load();
    mgr.SignSeven(0);
    // March 1 to March 8 is seven sign days, which is enough to drop the unfinished track; the
    // start date returns to 0 until the next claim.
    now = Ticks(2025, 3, 8, 10);
    auto& later = Restart();
    EXPECT_EQ(later.mSevenSignData->FirstSignDate, 0);
    EXPECT_EQ((*later.mSevenSignData->DataList)[0].State, SignState::Can);
    EXPECT_EQ(CountLogs(eng::LogType::Log, "-断签天数超过7天未签到了哈--"), 1);

    // Six days later the track is still kept, with the missed days Retroactive.
    later.SignSeven(0);
    // Six sign days after the new start on March 8, index 6 is today. Index 0 was claimed once and
    // keeps its second claim.
    now = Ticks(2025, 3, 14, 10);
    auto& kept = Restart();
    const auto& list = *kept.mSevenSignData->DataList;
    EXPECT_EQ(list[0].State, SignState::Again);
    EXPECT_EQ(list[5].State, SignState::Retroactive);
    EXPECT_EQ(list[6].State, SignState::Can);
    EXPECT_TRUE(kept.NeedShowSignTip());
}

TEST_F(GameDataMgrSign, SignDaysStartAt4) {
    // One minute before the boundary still belongs to the previous day, and 04:00 itself to the
    // new one. GetSignDay returns midnight of the sign day, GetSignDayStartTime its 04:00.
    EXPECT_EQ(GameDataMgr::GetSignDay(Ticks(2025, 3, 2, 3, 59)), Ticks(2025, 3, 1));
    EXPECT_EQ(GameDataMgr::GetSignDay(Ticks(2025, 3, 2, 4)), Ticks(2025, 3, 2));
    EXPECT_EQ(GameDataMgr::GetSignDayStartTime(Ticks(2025, 3, 2, 1)), Ticks(2025, 3, 1, 4));
}

TEST_F(GameDataMgrSign, AGameLeftRunningFrom23RunsItsChecksAfterFiveHoursOfFrameTime) {
    now = Ticks(2025, 3, 15, 23);
    auto& mgr = Load();
    // From 23:00 to 04:00 is five hours, or 18000 seconds.
    EXPECT_GE(CountLogs(eng::LogType::Log,
                        "当前时间：23:00:00.000，目标执行时间：04:00:00，需要等待：18000秒"),
              1);
    const int before = signUpdates;
    // Midnight passes in frame time: nothing runs. The wall clock reads just past the boundary
    // when the wait ends (the checks then arm for the next day).
    now = Ticks(2025, 3, 16, 4, 0, 1);
    PlayFrames(3600.0);
    EXPECT_EQ(Daily(mgr)[14], SignState::Can);
    EXPECT_EQ(signUpdates, before);
    // One hour has been played already; four more and a second make 18001, just past the wait.
    PlayFrames(4 * 3600.0 + 1.0);
    EXPECT_EQ(Daily(mgr)[14], SignState::Retroactive);
    EXPECT_EQ(Daily(mgr)[15], SignState::Can);
    // Both checks ran once; of the two only the seven-day check tells the screens.
    EXPECT_EQ(signUpdates, before + 1);
}

// One claim a day from the first: after the last day's claim the track is full, the hub turns to
// the monthly calendar and its badge to the monthly test, and no later start rebuilds the track.
TEST_F(GameDataMgrSign, SevenDailyClaimsFillTheTrackAndTheBadgeTurnsToTheMonthlyTest) {
    // Expected results of one day's claim: the entry's new state, whether the track is then full,
    // and whether the pop-up is still wanted.
    struct Day {
        int day;
        SignState claimed;
        bool full, popup;
    };
    const Day days[] = {
        {0, SignState::Again, false, true},    {1, SignState::Again, false, true},
        {2, SignState::Again, false, true},    {3, SignState::Again, false, true},
        {4, SignState::Again, false, true},    {5, SignState::Again, false, true},
        {6, SignState::Finished, true, false},
    };
    GameDataMgr* mgr = nullptr;
    for (const Day& d : days) {
        SCOPED_TRACE(testing::Message() << "day " << d.day);
        now = Ticks(2025, 3, 1 + d.day, 10);
        // Restart() keeps the saved track but replaces the manager, so the pointer and the list
        // reference are taken anew on each pass.
        mgr = d.day == 0 ? &Load() : &Restart();
        auto& list = *mgr->mSevenSignData->DataList;
        EXPECT_EQ(list[static_cast<std::size_t>(d.day)].State, SignState::Can);
        EXPECT_FALSE(mgr->IsSevenSignFull());
        EXPECT_TRUE(mgr->NeedPopupSevenSign());
        mgr->SignSeven(d.day);
        EXPECT_EQ(list[static_cast<std::size_t>(d.day)].State, d.claimed);
        // Full needs every entry claimed at least once. It turns true with index 6 although the
        // six before it are still at Again, which is also why IsSevenSignAllFinished stays false.
        EXPECT_EQ(mgr->IsSevenSignFull(), d.full);
        EXPECT_EQ(mgr->NeedPopupSevenSign(), d.popup);
        EXPECT_FALSE(mgr->IsSevenSignAllFinished());
        // Entries claimed once stay claimable again, so the seven-day test keeps its badge.
        EXPECT_TRUE(mgr->NeedShowSevenSignTip());
    }
    // The start is the moment of the first claim, 10:00, not the 04:00 start of its sign day.
    const std::int64_t first = mgr->mSevenSignData->FirstSignDate;
    EXPECT_EQ(first, Ticks(2025, 3, 1, 10));

    // Full: the badge is the monthly test's. Days 1 to 7 of the month are claimable, so it shows;
    // with each claimed twice it goes out although the seven-day entries still wait.
    EXPECT_TRUE(mgr->NeedShowDailySignTip());
    EXPECT_TRUE(mgr->NeedShowSignTip());
    // The clock is still at March 7, so these seven indexes are the month's days up to today.
    for (int k = 0; k < 7; ++k) {
        mgr->SignDaily(k);
        mgr->SignDaily(k);
    }
    EXPECT_FALSE(mgr->NeedShowDailySignTip());
    EXPECT_TRUE(mgr->NeedShowSevenSignTip());
    EXPECT_FALSE(mgr->NeedShowSignTip());

    // Seven and more sign days after the last day's claim the track is kept as it is.
    const auto kept = *mgr->mSevenSignData->DataList;
    for (int day : {14, 31}) {
        now = Ticks(2025, 3, day, 10);
        auto& later = Restart();
        EXPECT_EQ(later.mSevenSignData->FirstSignDate, first) << day;
        EXPECT_EQ(*later.mSevenSignData->DataList, kept) << day;
        EXPECT_TRUE(later.IsSevenSignFull()) << day;
    }
    // The missed-days rebuild applies to a track that is not full; this one passes the limit on
    // both dates without it.
    EXPECT_EQ(CountLogs(eng::LogType::Log, "-断签天数超过7天未签到了哈--"), 0);
}

TEST_F(GameDataMgrSign, AnEntryWhoseDayPassedBecomesAMakeUpUnlessItWasClaimed) {
    // Only None and Can change, and only then is the label rewritten. An entry that is already
    // Retroactive keeps the text it had, as "03.07" shows.
    const std::pair<SignState, SignState> cases[] = {
        {SignState::None, SignState::Retroactive},        {SignState::Can, SignState::Retroactive},
        {SignState::Retroactive, SignState::Retroactive}, {SignState::Again, SignState::Again},
        {SignState::Finished, SignState::Finished},
    };
    auto& mgr = Load();
    for (const auto& [from, to] : cases) {
        SignDateData entry;
        entry.State = from;
        entry.Text = "03.07";
        mgr.UpdateSignState(entry);
        EXPECT_EQ(entry.State, to) << SignStateName(from);
        const bool changed = from == SignState::None || from == SignState::Can;
        EXPECT_EQ(entry.Text, std::string(changed ? "补签" : "03.07")) << SignStateName(from);
    }
}

TEST_F(GameDataMgrSign, TheSevenDayQueriesReadTheStartAndTheStatesOfEveryEntry) {
    struct Case {
        const char* name;
        bool started;
        std::vector<SignState> states;
        bool full, allFinished;
    };
    const SignState A = SignState::Again, F = SignState::Finished;
    // One entry that is Can, Retroactive or None is enough to stop the track being full. In the
    // last case the states are complete but the start date is 0, and both queries answer false.
    const Case cases[] = {
        {"all finished", true, {F, F, F, F, F, F, F}, true, true},
        {"claimed once or twice", true, {A, F, A, A, A, A, F}, true, false},
        {"one still claimable", true, {F, F, F, SignState::Can, F, F, F}, false, false},
        {"one a make-up", true, {F, F, F, F, F, SignState::Retroactive, F}, false, false},
        {"one to come", true, {F, F, F, F, F, F, SignState::None}, false, false},
        {"never started", false, {F, F, F, F, F, F, F}, false, false},
    };
    auto& mgr = Load();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mgr.mSevenSignData->FirstSignDate = c.started ? Ticks(2025, 2, 27, 9) : 0;
        auto& list = *mgr.mSevenSignData->DataList;
        for (std::size_t k = 0; k < list.size(); ++k)
            list[k].State = c.states[k];
        EXPECT_EQ(mgr.IsSevenSignFull(), c.full);
        EXPECT_EQ(mgr.IsSevenSignAllFinished(), c.allFinished);
        // The pop-up waits for the last tip's sign day to pass, which never happens: none is kept.
        EXPECT_EQ(mgr.NeedPopupSevenSign(), !c.full);
    }
    // A tip shown on an earlier sign day asks again; one of today's does not.
    mgr.mSevenSignData->FirstSignDate = Ticks(2025, 2, 27, 9);
    (*mgr.mSevenSignData->DataList)[6].State = SignState::Can;
    // 04:30 on March 1 lies in the current sign day; 03:59 on the same date belongs to February
    // 28, so that tip counts as an earlier one.
    mgr.LastSevenSignTip = Ticks(2025, 3, 1, 4, 30);
    EXPECT_FALSE(mgr.NeedPopupSevenSign());
    mgr.LastSevenSignTip = Ticks(2025, 3, 1, 3, 59);
    EXPECT_TRUE(mgr.NeedPopupSevenSign());
}

TEST_F(GameDataMgrSign, TheSevenDayBadgeLooksAtTheEntriesUpToToday) {
    now = Ticks(2025, 3, 1, 10);
    auto& mgr = Load();
    mgr.SignSeven(0);
    // The second claim takes index 0 from Again to Finished; one claim would leave the badge lit.
    mgr.SignSeven(0);
    auto& list = *mgr.mSevenSignData->DataList;
    EXPECT_FALSE(mgr.NeedShowSevenSignTip()) << "today's entry is done, later ones wait";
    // Only the clock moves and no check runs, so entry 1 is still None. The badge counts the sign
    // days since the start and treats an unclaimed entry within them as open.
    now = Ticks(2025, 3, 3, 3, 59);  // still sign day 1
    EXPECT_TRUE(mgr.NeedShowSevenSignTip()) << "day 1's entry is open";
    list[1].State = SignState::Finished;
    EXPECT_FALSE(mgr.NeedShowSevenSignTip());
    now = Ticks(2025, 3, 3, 4);  // sign day 2
    // At 04:00 index 2 comes into reach and lights the badge again.
    EXPECT_TRUE(mgr.NeedShowSevenSignTip());
}

TEST_F(GameDataMgrSign, ARewardShowsItsItemsIconAndTheRowsCount) {
    tables.Put("ferrowick_tbitem",
               std::vector<F::Item>{ItemRow(1, F::ItemType::Money, 999999, "icon_coin"),
                                    ItemRow(7, F::ItemType::RolePiece, 999999, "icon_piece")});
    auto rows = std::vector<F::Sign>{SignRow(100, 1, 1, 10), SignRow(103, 1, 7, 13),
                                     SignRow(300, 2, 99, 5)};
    tables.Put("ferrowick_tbsign", rows);
    auto& mgr = Load();
    // When the item is unknown the count is 0 too, not the 5 from the sign row.
    const std::tuple<int, std::string, int> cases[] = {
        {100, "icon_coin", 10},
        {103, "icon_piece", 13},
        {300, "", 0},  // its reward item has no row
        {999, "", 0},  // no such sign row
    };
    for (const auto& [id, icon, count] : cases)
        EXPECT_EQ(mgr.GetSignRewardItemInfo(id), std::make_pair(icon, count)) << id;
}

TEST_F(GameDataMgrSign, ReArmingCancelsThePendingWaitAndDestroyingTheOwnerCancelsAll) {
    // Ten seconds before the boundary, so that eleven seconds of frames are enough to end the
    // waits.
    now = Ticks(2025, 3, 15, 3, 59, 50);
    auto& mgr = Load();
    mgr.InitializeDailyData();  // re-arms the monthly check: one pending wait remains
    auto& list = *mgr.mDailySignData->DataList;
    // Reset by hand so that a later Can shows the remaining monthly check ran.
    list[14].State = SignState::None;
    int calls = 0;
    eng::CancellationSource own;
    mgr.ScheduleDailyCheckAsync([&] { ++calls; }, own.Token()).Forget();
    // Cancelled before any frame plays, so the callback must not run although its wait would have
    // ended with the others.
    own.Cancel();
    now = Ticks(2025, 3, 15, 4, 0, 1);
    PlayFrames(11.0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ((*mgr.mDailySignData->DataList)[14].State, SignState::Can);

    // With the owner gone no check runs and nothing is called.
    mgr.mDailySignData->DataList->at(15).State = SignState::None;
    // Five seconds before the next boundary; the check arms a new wait that would end within the
    // ten seconds played below.
    now = Ticks(2025, 3, 16, 3, 59, 55);
    mgr.CheckDailyFallSign();
    // mgr must not be used after Step(); Mgr() then yields a new manager, whose monthly track is
    // unset because nothing has loaded it.
    eng::Destroy(mgr.GetObject());
    Step();
    PlayFrames(10.0);
    auto& fresh = Mgr();
    EXPECT_FALSE(fresh.mDailySignData.has_value());
}

}  // namespace
}  // namespace profile_test
