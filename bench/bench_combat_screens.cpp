// The splash in-match screen's per-frame step and one kill report, each beside a plain baseline
// that does the same arithmetic and writes the same values into the same widgets (ratio = ours
// / raw). The step is also given as a share of the 1/70-s frame. Opening the screen through the
// screen manager is measured beside the same template under a plain screen class.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Paint/PaintManager.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Base/UIMgr.h"
#include "Hotfix/UI/RealTimeKillItem.h"
#include "Hotfix/UI/UICombatMain/UICombatMain.h"
#include "Other/GameConfig.h"
#include "TinyGameGUI/Runtime/UIScreen.h"
#include "bench/bench_support.h"
#include "bench/screen_bench_support.h"
#include "engine/assets/asset_handle.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/text.h"

namespace {

namespace fs = std::filesystem;
namespace Q = Marrowfen::Quillory;
using Hotfix::UI::RealTimeKillItem;
using Hotfix::UI::UICombatMain;

// The same template under a plain screen class.
class UIBenchCombatMain : public KpTinyGameGUI::Runtime::UIScreen {};

void WriteContent(const fs::path& content) {
    const fs::path shipped = FERROWICK_CONTENT_DIR;
    bench::Write(content / "package.json", R"({"name": "DefaultPackage", "collectors": []})");
    bench::Write(content / "Resources/GameConfig.asset.json",
                 bench::Read(shipped / "Resources/GameConfig.asset.json"));
    for (const char* file :
         {"Anim_CombatIntro.animgraph.json", "Anim_CombatIntroPlay.animclip.json",
          "Anim_CombatState.animgraph.json", "Anim_CombatControlsFull.animclip.json",
          "Anim_CombatControlsDim.animclip.json", "Anim_LeftTimePulse.animgraph.json",
          "Anim_LeftTimeBeat.animclip.json", "Anim_KillRow.animgraph.json",
          "Anim_KillRowFade.animclip.json", "Anim_MultiKillPop.animgraph.json",
          "Anim_MultiKillBounce.animclip.json", "Anim_ReviveCountdown.animgraph.json",
          "Anim_ReviveDigits.animclip.json"})
        bench::Write(content / "Bundles/UI/Anim" / file,
                     bench::Read(shipped / "Bundles/UI/Anim" / file));
    bench::Write(content / "Bundles/UI/Prefabs/UICombatMain.template.json",
                 bench::Read(shipped / "Bundles/UI/Prefabs/UICombatMain.template.json"));
    bench::Write(
        content / "Bundles/UI/Prefabs/UIBenchCombatMain.template.json",
        bench::AsPlain(bench::Read(shipped / "Bundles/UI/Prefabs/UICombatMain.template.json"),
                       "UICombatMain", "UIBenchCombatMain"));
    bench::Write(content / "Resources/UIAttributeConfig.asset.json",
                 R"({"type": "UIAttributeConfig", "fields": {"dataList": [
    {"TypeName": "UICombatMain", "FullTypeName": "Hotfix.UI.UICombatMain", "CanvasName": "UIMainCanvas", "UIType": 2, "DisplayOrder": 99},
    {"TypeName": "UIBenchCombatMain", "FullTypeName": "Hotfix.UI.UIBenchCombatMain", "CanvasName": "UIMainCanvas", "UIType": 2, "DisplayOrder": 99}]}})");
}

void UseCampColours() {
    auto config = std::make_shared<::GameConfig>();
    for (int i = 0; i < 9; ++i)
        config->CampColorAry.push_back(eng::Color{i / 10.f, 0.2f, 0.4f, 1.f});
    config->CampFGColorAry = config->CampColorAry;
    Q::GameDataMgr::Instance().GameConfig = config;
}

// The screen opened on its template under a 1920 x 1080 canvas, a fight started with a local
// fighter and a paint manager; `body(engine, screen)` runs on it.
template <class Body>
void WithCombatMain(benchmark::State& state, const Body& body) {
    bench::WithPackage(
        state, "combat-main", WriteContent, [](eng::TypeRegistry&) {},
        [&](eng::Engine& engine, eng::Package& package) {
            engine.Assets().SetDefaultPackage(package);
            UseCampColours();
            eng::ui::SetScreenSize({1920, 1080});
            eng::GameObject& canvas = engine.World().CreateObject("UIMainCanvas");
            canvas.AddComponent<eng::ui::Canvas>();
            auto handle = package.LoadAssetAsync("UICombatMain");
            for (int i = 0; i < 100 && !handle->IsDone(); ++i)
                engine.Step();
            if (!handle->Succeeded()) {
                state.SkipWithError("the template did not load");
                return;
            }
            eng::GameObject* root = handle->Instantiate(&canvas.GetTransform(), false);
            handle->Release();
            auto fighter = std::make_shared<Q::CharacterSystem>();
            fighter->MId = 1;
            fighter->MCamp = Q::CombatCamp::Camp1;
            Q::CombatLogicSingleton::Instance().LocalPlayer = fighter;
            auto& paint = Q::PaintManager::Instance();
            paint.redRatio = 0.426f;
            paint.blueRatio = 0.125f;
            auto* screen = root->GetComponent<UICombatMain>();
            screen->OpenUI(eng::AnyRef::Empty());
            Q::CombatEventDefine::StartCombat::SendEventMessage();
            engine.Step();
            body(engine, *screen);
        });
}

void Busy(UICombatMain& s) {
    for (int i = 0; i < 4; ++i)
        Q::CombatEventDefine::BroadcastKillInfo::SendEventMessage(
            "attacker " + std::to_string(i), "victim " + std::to_string(i), Q::CombatCamp::Camp3,
            Q::CombatCamp::Camp4);
    s.ShowMultipyKillImage(s.mImgDouble, true);
    s.ShowMultipyKillImage(s.mImgTriple, true);
}

// Each iteration: one per-frame step with the countdown running, four busy rows, both banners
// counting, a bar refresh due and both cooldowns running.
void BM_CombatMainFrameStep(benchmark::State& state) {
    WithCombatMain(state, [&](eng::Engine&, UICombatMain& s) {
        Busy(s);
        s.EH_OnStartSkillCD(1.0e6f);
        s.onDiveOver();
        s.curDiveCd = s.maxDiveCd = 1.0e6f;
        int n = 0;
        const auto t0 = bench::Clock::now();
        for (auto _ : state) {
            s.leftCombatTime = 90.f;
            s.updateProgTime = 0.f;
            s.OnFrame();
            if (++n % 100 == 0) {
                state.PauseTiming();
                Busy(s);
                state.ResumeTiming();
            }
        }
        const double ours = bench::PerIterationNs(t0, state);
        // The same arithmetic and the same writes, straight.
        const auto& c = s.Controls();
        float left = 90.f, cd = 1.0e6f, dive = 1.0e6f, banner[2] = {2.5f, 2.5f};
        const float dt = 1.f / 70.f;
        bench::ReportRaw(state, ours, [&] {
            left = 90.f - dt;
            s.mTextLeftTime->SetText(fmt::format("{}", static_cast<int>(std::ceil(left))));
            const float red = std::min(Q::PaintManager::Instance().redRatio, 1.f);
            const float blue = std::min(Q::PaintManager::Instance().blueRatio, 1.f);
            const glm::vec3 like = s.mTextRedProg->GetTransform().LocalPosition();
            for (auto* fill : {s.mImgFillCampA, s.mImgFillCampAResult})
                fill->SetFillAmount(red);
            for (auto* fill : {s.mImgFillCampB, s.mImgFillCampBResult})
                fill->SetFillAmount(blue);
            const std::string a = fmt::format("{}%", std::lround(red * 100.f));
            const std::string b = fmt::format("{}%", std::lround(blue * 100.f));
            for (auto* t : {s.mTextRedProg, s.mTextRedProgResult}) {
                t->SetText(a);
                t->GetTransform().SetLocalPosition({90.f + 523.5f * red, like.y, like.z});
            }
            for (auto* t : {s.mTextBlueProg, s.mTextBlueProgResult}) {
                t->SetText(b);
                t->GetTransform().SetLocalPosition({-90.f - 523.5f * blue, like.y, like.z});
            }
            c.ImgSkllCdProg->SetFillAmount(cd / 1.0e6f);
            cd -= dt;
            c.ImgDive->GetObject().SetActive(false);
            dive -= dt;
            c.ImgDiveCD->SetFillAmount(dive / 1.0e6f);
            banner[0] -= dt;
            banner[1] -= dt;
            benchmark::DoNotOptimize(banner);
        });
        state.counters["frame_share_pct"] = ours / (1.0e9 / 70.0) * 100.0;
    });
}
BENCHMARK(BM_CombatMainFrameStep)->Unit(benchmark::kNanosecond);

// Each iteration: one kill report with every row busy (the oldest row chosen, filled, moved to
// the bottom), against the same texts, colours and sibling move written directly.
void BM_CombatMainKillReport(benchmark::State& state) {
    WithCombatMain(state, [&](eng::Engine&, UICombatMain& s) {
        Busy(s);
        Q::CombatEventDefine::BroadcastKillInfo kill;
        kill.MAtkerName = "attacker";
        kill.MVictimName = "victim";
        kill.MAtkerCamp = Q::CombatCamp::Camp3;
        kill.MVictimCamp = Q::CombatCamp::Camp4;
        const auto t0 = bench::Clock::now();
        for (auto _ : state)
            s.onReceiveBroadcastKillInfo(kill);
        const double ours = bench::PerIterationNs(t0, state);
        RealTimeKillItem* row = s.KillItems().front();
        auto& data = Q::GameDataMgr::Instance();
        bench::ReportRaw(state, ours, [&] {
            row->AtkerBG->SetColor(data.GetCampColor(kill.MAtkerCamp));
            row->VictmBG->SetColor(data.GetCampColor(kill.MVictimCamp));
            row->ImgTq->SetColor(data.GetCampFGColor(kill.MAtkerCamp));
            row->AtkerName->SetText(kill.MAtkerName);
            row->VictimName->SetText(kill.MVictimName);
            row->GetTransform().SetSiblingIndex(3);
        });
    });
}
BENCHMARK(BM_CombatMainKillReport)->Unit(benchmark::kNanosecond);

// Opens a screen through the manager and steps until it is open; then closes it with the frame
// that destroys it. The frames the open took, or -1.
int OpenAndClose(eng::Engine& engine, Q::UIMgr& mgr, const char* name) {
    const eng::TypeInfo* type = bench::ScreenType(engine, name);
    const int frames = bench::OpenUntil(
        engine, mgr, type, eng::AnyRef::Empty(), [] { return true; }, 240);
    Q::UIEventDefine::CloseUI::SendEventMessage(type, eng::AnyRef::Empty());
    engine.Step();
    return mgr.IsUIOpen(type) ? -1 : frames;
}

// Each iteration: the in-match screen opened through an in-match screen manager until it is
// placed with every widget bound, then closed; beside it (raw_ns) the plain class on the same
// template, opened and closed the same way.
void BM_OpenCombatMainThroughTheManager(benchmark::State& state) {
    bench::WithPackage(
        state, "combat-main-open", WriteContent,
        [](eng::TypeRegistry& types) {
            types.Register<UIBenchCombatMain>("Hotfix.UI.UIBenchCombatMain");
        },
        [&](eng::Engine& engine, eng::Package& package) {
            engine.Assets().SetDefaultPackage(package);
            UseCampColours();
            eng::ui::SetScreenSize({1920, 1080});
            eng::GameObject& sceneUI = engine.World().CreateObject("SceneUI");
            sceneUI.SetActive(false);
            auto& mgr = sceneUI.AddComponent<Q::UIMgr>();
            mgr._managedUIType = Q::EUIType::Combat;
            mgr.DistAry = {{"UIMainCanvas", 10.f}};
            sceneUI.SetActive(true);
            engine.Step();
            const int frames = OpenAndClose(engine, mgr, "UICombatMain");
            if (frames < 0 || OpenAndClose(engine, mgr, "UIBenchCombatMain") < 0) {
                state.SkipWithError("the screen did not open and close through the manager");
            } else {
                state.counters["frames"] = frames;
                const auto t0 = bench::Clock::now();
                for (auto _ : state)
                    benchmark::DoNotOptimize(OpenAndClose(engine, mgr, "UICombatMain"));
                bench::ReportRaw(state, bench::PerIterationNs(t0, state),
                                 [&] { OpenAndClose(engine, mgr, "UIBenchCombatMain"); });
            }
            eng::Destroy(sceneUI);
            engine.Step();
            bench::ResetScreenLoads();
        });
}
BENCHMARK(BM_OpenCombatMainThroughTheManager)->Unit(benchmark::kMicrosecond);

}  // namespace
