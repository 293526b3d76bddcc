// The shipped main-city screens over the shipped tables: every template binds every widget its
// class declares, every animator event reaches a handler of its object, and the gacha reel's
// tuning makes a spin of a few seconds that always ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/UI/Base/InfiniteListToTarget.h"
#include "Hotfix/UI/Base/ListItem.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/RewardCollectionParams.h"
#include "Hotfix/UI/Logic/UIRole/OpenRoleUIParams.h"
#include "Hotfix/UI/ScratchCard.h"
#include "Hotfix/UI/UIADS/UIADS.h"
#include "Hotfix/UI/UIMainCityMain/UIMainCityMain.h"
#include "Hotfix/UI/UIMainCityReward/UIMainCityReward.h"
#include "Other/GameConfig.h"
#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_graph.h"
#include "engine/assets/resources.h"
#include "engine/core/delegate.h"
#include "engine/fx/named_messages.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/text.h"
#include "tests/game/content/shipped_package.h"

namespace {

using Marrowfen::Quillory::GameDataMgr;
namespace UIEventDefine = Marrowfen::Quillory::UIEventDefine;

// Runs main-city screens against the compiled tables and checks what they show, log, credit and
// announce on the message bus. The constructor fills the GameDataMgr singleton with tables,
// config, account and room data, and subscribes to OpenUI messages, whose screen names collect in
// a list. Tests place a template under a canvas, open it with or without a record, run some
// frames, then read widgets, the log and the singleton. Since the singleton is shared state, a
// test that opens several screens in turn must allow for what the earlier ones left there.
class MainCityScreens : public ShippedPackage {
protected:
    // GoogleTest builds a new fixture for each test while GameDataMgr is a singleton, so the data
    // is installed anew here each time. Tables and config are in place before the language,
    // account and room calls run.
    MainCityScreens() {
        auto& mgr = GameDataMgr::Instance();
        const auto dirs = GeneratedDirs();
        // The loader holds its own copy of the directory list. It tries the directories in order
        // and the first one that has the file wins; binary mode keeps the bytes unaltered.
        mgr.ConfigTables = std::make_unique<const cfg::Tables>([dirs](const std::string& file) {
            for (const auto& dir : dirs) {
                std::ifstream in(dir / "Bundles" / "Config" / (file + ".bytes"), std::ios::binary);
                if (in)
                    return cfg::TableByteReader(std::vector<std::uint8_t>(
                        std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
            }
            // A non-fatal failure is used because the lambda has to return a reader, which the
            // fatal macros do not allow. The one-byte buffer below merely gives it something to
            // return once the failure is recorded.
            ADD_FAILURE() << "no compiled table " << file;
            return cfg::TableByteReader(std::vector<std::uint8_t>{0});
        });
        mgr.GameConfig = eng::Resources::Load<::GameConfig>("GameConfig");
        // Not an ASSERT, since GoogleTest's fatal assertions cannot be used in a constructor.
        EXPECT_NE(mgr.GameConfig, nullptr);
        mgr.InitLanguageSplitIndex();
        mgr._initializeAccountData();
        mgr.ResetRoomData();
        engine().Bus().Add<UIEventDefine::OpenUI>(eng::Delegate<void(const UIEventDefine::OpenUI&)>(
            this, "opened", [this](const UIEventDefine::OpenUI& m) {
                // A message may name its screen by type or by plain text; the type's short name is
                // preferred, and the text is used when the type is null.
                opened.push_back(m.MUIType ? m.MUIType->shortName : m.MUIName);
            }));
    }

    // Every template of the interface folder, by address.
    static std::vector<std::string> Templates() {
        std::vector<std::string> names;
        for (const auto& entry :
             std::filesystem::directory_iterator(ContentDir() / "Bundles" / "UI" / "Prefabs")) {
            const std::string file = entry.path().filename().string();
            const std::string suffix = ".template.json";
            // The strict comparison rules out a file called just by the suffix, and keeps the
            // subtraction from wrapping below zero. For "UIGain.template.json", 20 characters with
            // a suffix of 14, the comparison starts at 6 and the address becomes "UIGain".
            if (file.size() > suffix.size() &&
                file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(file.substr(0, file.size() - suffix.size()));
        }
        // A directory iterator promises no order; sorting makes runs visit the templates in the
        // same sequence on each machine.
        std::sort(names.begin(), names.end());
        return names;
    }

    // A package template under a canvas of 1920 x 1080 units.
    eng::GameObject* OnCanvas(const std::string& address) {
        // The size is set before the canvas exists, so the template is laid out at these units
        // from the start.
        eng::ui::SetScreenSize({1920, 1080});
        eng::GameObject& canvas = world().CreateObject("UIMainCanvas");
        canvas.AddComponent<eng::ui::Canvas>();
        auto handle = package->LoadAssetAsync(address);
        // The load is stepped to its end before success is asked for. On a timeout or a failed
        // load the test is marked failed and null comes back, so callers should assert the result
        // before using it.
        if (!StepUntilDone(handle) || !handle->Succeeded()) {
            ADD_FAILURE() << address << ": " << handle->LastError();
            return nullptr;
        }
        return handle->Instantiate(&canvas.GetTransform());
    }

    // Names of the screens asked for through the bus, oldest first; filled by the constructor's
    // subscription, so back() is the latest request.
    std::vector<std::string> opened;
};

TEST_F(MainCityScreens, EveryScreenTemplateBindsEveryDeclaredWidget) {
    for (const char* name :
         {"UIMainCityMain", "UIADS", "UIGacha", "UIMainCityReward", "UIMainCityRewardCollection",
          "UIMainCityObtainCountdownReward", "UIGain"}) {
        eng::GameObject* root = OnCanvas(name);
        ASSERT_NE(root, nullptr) << name;
        // Fetched through the common UIScreen class, which lets one loop open seven different
        // screens.
        auto* screen = root->GetComponent<KpTinyGameGUI::Runtime::UIScreen>();
        ASSERT_NE(screen, nullptr) << name;
        // A widget missing from its path throws, naming screen, field and path.
        EXPECT_NO_THROW(screen->OpenUI(eng::AnyRef::Empty())) << name;
        Step(3);
    }
    // The loop does not destroy its roots, so the hub, opened first, can still be reached through
    // its singleton here.
    auto* hub = Hotfix::UI::UIMainCityMain::Singleton.Get();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->mLinkedWinImages.size(), 5u);
    EXPECT_NE(hub->mFetch01Anim, nullptr);
    EXPECT_NE(hub->mFetch03Anim, nullptr);
    EXPECT_NE(hub->mFetch05Anim, nullptr);
}

// Sends each clip event by hand instead of playing the animations, so events in states that would
// not be entered on their own are covered too. Objects and their parents are activated first, and
// the animators are then queried again, because a graph may be missing until its object has woken.
TEST_F(MainCityScreens, EveryAnimatorEventOfEveryTemplateReachesAHandlerOnItsObject) {
    // Counts the events sent, so that the test cannot pass merely because no events were found.
    int events = 0;
    for (const std::string& name : Templates()) {
        eng::GameObject* root = OnCanvas(name);
        ASSERT_NE(root, nullptr) << name;
        // Animators of objects hidden at open take their graph when first woken.
        for (eng::Animator* animator : root->GetComponentsInChildren<eng::Animator>(true))
            for (eng::Transform* t = &animator->GetObject().GetTransform(); t != nullptr;
                 t = t->Parent())
                t->GetObject().SetActive(true);
        for (eng::Animator* animator : root->GetComponentsInChildren<eng::Animator>(true)) {
            ASSERT_NE(animator->Graph(), nullptr) << name << ": " << animator->GetObject().Name();
            for (const auto& layer : animator->Graph()->layers)
                for (const auto& state : layer.states) {
                    // A state may have no clip, and then has no events to send.
                    if (!state.clip)
                        continue;
                    for (const auto& event : state.clip->events) {
                        ++events;
                        // The call returns how many handlers took the message; zero means an event
                        // that nothing on the animator's object answers.
                        EXPECT_GE(eng::SendNamedMessage(animator->GetObject(), event.functionName,
                                                        event.stringParameter),
                                  1)
                            << name << ": " << animator->GetObject().Name() << " state "
                            << state.name << " event " << event.functionName;
                    }
                }
        }
        eng::Destroy(*root);
        Step();
    }
    EXPECT_GE(events, 2) << "the countdown wiggle's end and the gacha pointer's sound";
}

// Nothing is opened here: once the template stands under the canvas, running frames is enough for
// the reel to fill its list and start to spin.
TEST_F(MainCityScreens, TheGachaCurveStaysAboveZeroAndTheShippedSpinLastsThreeToSixSeconds) {
    eng::GameObject* root = OnCanvas("UIGacha");
    ASSERT_NE(root, nullptr);
    auto* reel = root->GetComponentInChildren<Hotfix::UI::InfiniteListToTarget>(true);
    ASSERT_NE(reel, nullptr);
    // Samples the curve at 1001 points, both ends included; i = 250 reads it at 0.25. A speed of
    // zero or less could leave the reel standing short of its target.
    for (int i = 0; i <= 1000; ++i)
        ASSERT_GT(reel->speedCurve.Evaluate(i / 1000.f), 0.f)
            << "UIGacha: speedCurve at progress " << i / 1000.f;

    Step();
    ASSERT_EQ(reel->mCreateItemCount, 18);
    ASSERT_EQ(reel->totalData, 18) << "the shipped pool";
    const auto* prize = reel->mGachaItems[reel->mRewardIndex];
    // The first cell must already carry the name of the drawn prize before the spin begins.
    EXPECT_EQ(reel->mListItem[0]->TimeNmae->Text(), prize->Name);
    // Minus one means "not seen yet"; the loop and the checks after it rely on real clock times
    // not being negative.
    double started = -1, stopped = -1;
    // Gives up after ten simulated seconds, so a reel that does not stop fails the test instead of
    // hanging it. The state is polled after each frame, so both times are exact to one frame: a
    // start at 0.5 and a stop at 4.9 give 4.4, which is within the limits.
    for (double t = 0; t < 10 && stopped < 0; t += kFrameDelta) {
        Step();
        const double now = engine().Clock().Time();
        if (started < 0 && reel->mIsMoving)
            started = now;
        if (started >= 0 && !reel->mIsMoving)
            stopped = now;
    }
    // Both moments must have been seen; otherwise the difference below would be worked out from
    // the -1 markers.
    ASSERT_GE(started, 0);
    ASSERT_GE(stopped, 0);
    EXPECT_GE(stopped - started, 3.0);
    EXPECT_LE(stopped - started, 6.0);
    // The gain screen is requested some time after the reel has stopped, so the test waits before
    // it reads the latest request.
    StepSeconds(1.1);
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), "UIGain");
}

// The obsolete single-item screen credits the drawn item itself: at once, or after its card.
TEST_F(MainCityScreens, TheObsoleteRewardScreenCreditsItsItemDirectlyOrAfterItsCard) {
    using Hotfix::UI::RewardCollectionParams;
    auto& data = GameDataMgr::Instance();
    data.LWData.emplace().WinTimes = 5;
    for (bool needLot : {false, true}) {
        eng::GameObject* root = OnCanvas("UIMainCityReward");
        ASSERT_NE(root, nullptr);
        auto* screen = root->GetComponent<Hotfix::UI::UIMainCityReward>();
        auto params = std::make_shared<RewardCollectionParams>();
        params->NeedLot = needLot;
        // Each pass uses its own index, as the data outlives the screen: a mark left at 0 by the
        // first pass must not satisfy the check of the second.
        params->MIdx = needLot ? 3 : 0;  // the screen marks even index 0
        params->MRewardId = 11;
        params->MItemId = 1;
        params->MItemNum = 25;
        // Read anew in each pass. From a balance of 100 the first pass ends at 125, and the second
        // starts from 125 and ends at 150.
        const int money = data.GetItemNum(1);
        screen->OpenUI(eng::AnyRef::Share(params));
        StepSeconds(0.5);
        EXPECT_EQ(screen->mTextRewardValue->Text(), "x25") << needLot;
        if (needLot) {
            // The card's coating is in place: the player scratches first.
            EXPECT_TRUE(screen->mImgLotArea->GetObject().ActiveSelf());
            EXPECT_FALSE(screen->mBtnResult->GetObject().ActiveSelf());
            // Opening the screen must not pay out while the coating is still on.
            EXPECT_EQ(data.GetItemNum(1), money);
            EXPECT_EQ(screen->mTextTip->Text(), data.GetCurLanguageText("来回滑动手指刮开涂层"));
            auto* card = screen->mImgLotArea->GetObject().GetComponent<Hotfix::UI::ScratchCard>();
            ASSERT_NE(card, nullptr);
            ASSERT_TRUE(card->onComplete);
            // Calling the completion callback takes the place of scratching; from here on both
            // passes must end in the same state.
            card->onComplete();
        }
        EXPECT_EQ(data.GetItemNum(1), money + 25) << needLot;
        EXPECT_TRUE(data.IsFetched(params->MIdx)) << needLot;
        EXPECT_TRUE(screen->mBtnResult->GetObject().ActiveSelf());
        EXPECT_FALSE(screen->mImgLotArea->GetObject().ActiveSelf());
        EXPECT_EQ(screen->mTextTip->Text(), data.GetCurLanguageText("恭喜你获得了"));
        eng::Destroy(*root);
        Step();
    }

    // An item without a row logs and credits nothing.
    eng::GameObject* root = OnCanvas("UIMainCityReward");
    ASSERT_NE(root, nullptr);
    auto params = std::make_shared<RewardCollectionParams>();
    // An index that neither pass above has marked, so the last check can show that this opening
    // marked nothing.
    params->MIdx = 1;
    params->MRewardId = 11;
    params->MItemId = 424242;
    params->MItemNum = 1;
    logs().messages.clear();
    root->GetComponent<Hotfix::UI::UIMainCityReward>()->OpenUI(eng::AnyRef::Share(params));
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "-奖励道具不存在--1--11-424242-"));
    EXPECT_FALSE(data.IsFetched(1));
}

// A record of another type is no record: the hub ignores it, the collection screen logs and
// stays to be left by its result button, the gain screen and the countdown pop-up log and close.
TEST_F(MainCityScreens, AScreenGivenAnotherScreensRecordBehavesAsWithNone) {
    // Collects the names of screens asked to close. The handler refers to this local list, which
    // is emptied before each case.
    std::vector<std::string> closed;
    engine().Bus().Add<UIEventDefine::CloseUI>(eng::Delegate<void(const UIEventDefine::CloseUI&)>(
        this, "closed", [&closed](const UIEventDefine::CloseUI& m) {
            closed.push_back(m.MUIType ? m.MUIType->shortName : "?");
        }));
    struct Case {
        const char* name;
        const char* error;  // "" for none
        bool closes;
    };
    const Case cases[] = {
        {"UIMainCityMain", "", false},
        {"UIMainCityRewardCollection", "UIRewardClaim: 打开参数类型错误或为空", false},
        {"UIGain", "UIGain: 打开参数类型错误或为空", true},
        {"UIMainCityObtainCountdownReward",
         "UIMainCityObtainCountdownReward: 打开参数类型错误或为空", true},
    };
    for (const Case& c : cases) {
        eng::GameObject* root = OnCanvas(c.name);
        ASSERT_NE(root, nullptr) << c.name;
        auto* screen = root->GetComponent<KpTinyGameGUI::Runtime::UIScreen>();
        logs().messages.clear();
        closed.clear();
        // The record is present but of a type that none of the four screens takes, which tests the
        // type check and not merely the handling of an empty reference.
        screen->OpenUI(eng::AnyRef::Share(std::make_shared<Hotfix::UI::OpenRoleUIParams>()));
        Step(3);
        const std::string error = c.error;
        EXPECT_EQ(logs().Count(eng::LogType::Error), error.empty() ? 0 : 1) << c.name;
        if (!error.empty()) {
            EXPECT_TRUE(logs().Contains(eng::LogType::Error, error)) << c.name;
        }
        // Compares the whole list, so a screen that closes twice, or closes some other screen,
        // fails as well.
        EXPECT_EQ(closed, c.closes ? std::vector<std::string>{c.name} : std::vector<std::string>{})
            << c.name;
        eng::Destroy(*root);
        Step();
    }
}

TEST_F(MainCityScreens, TheNoAdvertsNoticeClosesOnExitAndItsBuyButtonIsNotOpenYet) {
    std::vector<std::string> closed, tips;
    engine().Bus().Add<UIEventDefine::CloseUI>(eng::Delegate<void(const UIEventDefine::CloseUI&)>(
        this, "closed", [&closed](const UIEventDefine::CloseUI& m) {
            closed.push_back(m.MUIType ? m.MUIType->shortName : "?");
        }));
    engine().Bus().Add<UIEventDefine::ShowTipMsg>(
        eng::Delegate<void(const UIEventDefine::ShowTipMsg&)>(
            this, "tips",
            [&tips](const UIEventDefine::ShowTipMsg& m) { tips.push_back(m.MText); }));
    eng::GameObject* root = OnCanvas("UIADS");
    ASSERT_NE(root, nullptr);
    auto* notice = root->GetComponent<Hotfix::UI::UIADS>();
    notice->OpenUI(eng::AnyRef::Empty());
    // The handlers are called directly, without a simulated click. Buying must give exactly one
    // tip and leave the notice open; the exit handler must then send the one close request.
    notice->onNegoBuyADSClicked();
    EXPECT_EQ(tips, std::vector<std::string>{"敬请期待"});
    EXPECT_TRUE(closed.empty());
    notice->onBtnExitClicked();
    EXPECT_EQ(closed, std::vector<std::string>{"UIADS"});
}

}  // namespace
