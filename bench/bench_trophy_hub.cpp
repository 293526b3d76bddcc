// The main city's timelines and the trophy fly-in against hand-written loops doing the same work
// on plain values, and the trophy road opened through the screen manager against instancing its
// templates by hand: each benchmark times our path and then, in the same process, the plain work
// for as many iterations, and reports `raw_ns` (per iteration) and `ratio` (ours ÷ plain).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/Guide/TrophyAnimation.h"
#include "Hotfix/Timeline/MainCityCameraContrl/MainCityCameraControl.h"
#include "Hotfix/Timeline/MainCityProcessControl/MainCityProcessControl.h"
#include "Hotfix/Timeline/Role3DUIControl/Role3DUIControl.h"
#include "Hotfix/Timeline/register_hub_timeline_types.h"
#include "Hotfix/UI/UITrophy/UITrophy.h"
#include "TinyGameGUI/Runtime/UIScreen.h"
#include "bench/bench_support.h"
#include "bench/screen_bench_support.h"
#include "engine/anim/ease.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/paint/png_io.h"
#include "engine/timeline/timeline.h"
#include "engine/timeline/timeline_player.h"
#include "engine/timeline/transform_track.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/register_ui_types.h"

namespace {

using bench::PerIterationNs;
using bench::ReportRaw;
using Clock = std::chrono::steady_clock;
// A step of 1/70 s, about 14.29 ms, shared by the engines and the plain loops, so that both sides
// advance by the same time per iteration.
constexpr double kDt = 1.0 / 70.0;

// Counts the plain side's clip enters and leaves. The increment goes through DoNotOptimize and
// Hook is noinline, so each one costs a real call that the compiler cannot fold away.
long g_calls = 0;
[[gnu::noinline]] void Hook() {
    benchmark::DoNotOptimize(++g_calls);
}

// Makes the inherited per-frame update callable from outside, so a benchmark can advance the
// players alone without paying for a whole engine step.
class BenchPlayer : public eng::TimelinePlayer {
public:
    void Tick() { OnFrame(); }
};

// Reads a timeline from the content folder through the engine's type registry, so the types its
// tracks and clips use must be registered before the call. Only the "fields" object of the JSON is
// handed on. A read error is thrown with the asset's name in front, which ends the benchmark
// instead of timing a half-read timeline.
std::shared_ptr<const eng::Timeline> Shipped(eng::Engine& engine, const std::string& name) {
    const auto path =
        std::filesystem::path(FERROWICK_CONTENT_DIR) / "Bundles/Timelines" / (name + ".asset.json");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    auto timeline = std::make_shared<eng::Timeline>();
    const auto error = eng::ReadTimelineFields(
        engine.Types(), eng::OrderedJson::parse(text.str())["fields"], timeline.get());
    if (!error.empty())
        throw std::runtime_error(name + ": " + error);
    return timeline;
}

// ---- 1. One frame of the main city's seven players with their holders ----------------------

void MainCityFrame(benchmark::State& state) {
    bench::BenchEngine b(kDt);
    eng::Engine& engine = *b.engine;
    // Has to come before the Shipped calls below, which read the assets against this registry.
    Marrowfen::Quillory::RegisterHubTimelineTypes(engine.Types());
    using namespace Marrowfen::Quillory;
    struct Spec {
        const char* asset;
        int holder;  // 0 none, 1 camera, 2 screen flow, 3 3D role
    };
    // Three assets get a holder component of their own kind. The other four are driven by the
    // player alone.
    const Spec specs[] = {{"MainCity_Camera", 1},   {"MainCity_Process", 2},
                          {"MainCity_Role3D", 3},   {"MainCity_BG", 0},
                          {"MainCity_MainRise", 0}, {"MainCity_MainLoop", 0},
                          {"MainCity_RoleRise", 0}};
    std::vector<BenchPlayer*> players;
    std::vector<std::shared_ptr<const eng::Timeline>> assets;
    for (const auto& spec : specs) {
        auto asset = Shipped(engine, spec.asset);
        // Each player moves an object of its own, so the seven never write to the same transform.
        auto& moved = engine.World().CreateObject("Moved");
        auto& object = engine.World().CreateObject(spec.asset);
        auto& player = object.AddComponent<BenchPlayer>();
        // The holder sits on the same object as its player and is added before the asset is set
        // and played.
        if (spec.holder == 1)
            object.AddComponent<MainCityCameraControlTimelineHolder>();
        else if (spec.holder == 2)
            object.AddComponent<MainCityProcessControlTimelineHolder>();
        else if (spec.holder == 3)
            object.AddComponent<Role3DUIControlTimelineHolder>();
        // Bindings are matched by track name. Only transform tracks get one, and all those of a
        // player point at its one Moved object.
        for (const auto& track : asset->tracks)
            if (dynamic_cast<const eng::TransformTrack*>(track.get()) != nullptr)
                player.bindings.push_back({track->name, eng::Ref<eng::GameObject>(&moved)});
        // Looping keeps the players at work however many iterations the benchmark library picks. A
        // timeline that ran out would make the later frames cheaper.
        player.extrapolation = eng::TimelineExtrapolation::Loop;
        player.SetAsset(asset);
        player.Play();
        // The two lists are filled in step, because the plain copy below pairs players[i] with
        // assets[i].
        players.push_back(&player);
        assets.push_back(asset);
    }
    engine.Step(20);  // the holders are ready
    eng::Clock& clock = engine.Clock();
    const auto t0 = Clock::now();
    for (auto _ : state) {
        // Moves the clock on by hand in place of engine.Step, so the timed loop holds the clock
        // and the seven ticks and none of the other engine work.
        clock.BeginFrame(kDt, kDt);
        for (auto* p : players)
            p->Tick();
    }
    // Taken here so that building the plain copy below stays outside the measured time.
    const double ours = PerIterationNs(t0, state);

    // The same clip intervals and keys: a hook on each enter and leave, a pose written for each
    // transform clip that is in.
    struct PlainClip {
        // Times are in seconds on the timeline. The keys are borrowed from the clip data, which
        // the assets list keeps alive for the whole run, and are null for a clip that moves
        // nothing.
        double start, end;
        const std::vector<eng::TransformKey>* keys;
        bool in = false;
    };
    // One timeline's playback state: the looped time, its clips, and the pose that the clips write
    // into.
    struct PlainPlayer {
        double t = 0.0, duration = 0.0;
        std::vector<PlainClip> clips;
        glm::vec3 position{0.f}, scale{1.f};
        glm::quat rotation{1, 0, 0, 0};
    };
    std::vector<PlainPlayer> plain;
    // The copy starts from the time each real player reached at the end of its own loop. Every
    // clip starts as not in, so those covering that time call Hook in the first plain frame.
    for (std::size_t i = 0; i < players.size(); ++i) {
        PlainPlayer p;
        p.t = players[i]->Time();
        p.duration = assets[i]->Duration();
        for (const auto& track : assets[i]->tracks)
            for (const auto& clip : track->clips) {
                // A clip of another kind gives null here and then costs only the interval test and
                // its hooks.
                const auto* transform = dynamic_cast<const eng::TransformClip*>(clip.data.get());
                p.clips.push_back({clip.start, clip.End(), transform ? &transform->keys : nullptr});
            }
        plain.push_back(std::move(p));
    }
    ReportRaw(state, ours, [&] {
        for (auto& p : plain) {
            // Wraps by subtracting, not by resetting to zero, so the overshoot is kept. With a
            // duration of 2 s, a time of 1.99 becomes about 2.0043 and then 0.0043. One
            // subtraction is enough while the duration is at least one step long.
            p.t += kDt;
            if (p.t >= p.duration)
                p.t -= p.duration;
            for (auto& c : p.clips) {
                // The interval includes its start and excludes its end. For clips of 0 to 1 and 1
                // to 2, the time 1.0 is in the second only, so clips that touch are never both in.
                const bool now = c.start <= p.t && p.t < c.end;
                // Hook runs on a change of state only, once on entering and once on leaving, and
                // not on the frames between.
                if (now != c.in) {
                    c.in = now;
                    Hook();
                }
                if (now && c.keys != nullptr) {
                    // Keys are sampled in the clip's own time: a clip that starts at 0.5 is
                    // sampled at 0.25 when the timeline stands at 0.75.
                    const eng::TransformKey pose = eng::SampleTransformKeys(*c.keys, p.t - c.start);
                    p.position = pose.position;
                    // The keys hold Euler angles, so the conversion to a quaternion is counted as
                    // part of the plain work.
                    p.rotation = eng::Transform::EulerToQuat(pose.rotation);
                    p.scale = pose.scale;
                }
            }
            // Makes the pose count as used. Without this the compiler could drop the sampling
            // whose result nothing reads.
            benchmark::DoNotOptimize(p.position);
            benchmark::DoNotOptimize(p.rotation);
        }
    });
    // Seven items per iteration, so the item rate is in player ticks and not in frames.
    state.SetItemsProcessed(state.iterations() * static_cast<long>(players.size()));
}
BENCHMARK(MainCityFrame);

// ---- 2. One frame with 30 trophies flying ----------------------------------------------------

void ThirtyTrophiesFlying(benchmark::State& state) {
    bench::BenchEngine b(kDt);
    eng::Engine& engine = *b.engine;
    eng::ui::RegisterUiTypes(engine.Types());
    auto& canvas = engine.World().CreateObject("Canvas");
    canvas.AddComponent<eng::ui::Canvas>();
    auto& holder = engine.World().CreateObject("Holder", &canvas.GetTransform());
    // Anchored from corner to corner, so the holder's rectangle follows the canvas.
    eng::ui::BoxOf(holder).SetAnchors({0, 0}, {1, 1});
    auto& image = engine.World().CreateObject("ImgTrophy", &holder.GetTransform());
    image.AddComponent<eng::ui::Image>();
    image.SetActive(false);
    auto& fly = holder.AddComponent<TrophyAnimation>();
    // Flights long enough to stay in the air for the whole run.
    fly.flyDuration = 1e6f;
    engine.Step();
    // The same frame with the images standing still, for the share the flights themselves add.
    std::vector<eng::GameObject*> standing;
    // Thirty images of the same size under the same parent as the flying ones, so that the two
    // measured frames differ by the flights.
    for (int i = 0; i < 30; ++i) {
        eng::GameObject* still = &engine.World().CreateObject("Still", &holder.GetTransform());
        still->AddComponent<eng::ui::Image>();
        eng::ui::BoxOf(*still).SetSizeDelta({100, 100});
        standing.push_back(still);
    }
    // The frame that first meets the new images runs before the clock starts, which keeps its
    // one-time cost out of the idle average.
    engine.Step();
    const auto idle0 = Clock::now();
    constexpr int kIdleFrames = 2000;
    // Timed by hand over a fixed 2000 frames, because the benchmark's own loop is reserved for the
    // flying case.
    for (int i = 0; i < kIdleFrames; ++i)
        engine.Step();
    const double idleNs =
        std::chrono::duration<double, std::nano>(Clock::now() - idle0).count() / kIdleFrames;
    // The standing images go before the flying ones come, and the step after the loop lets the
    // destruction finish. Otherwise the timed frames would carry sixty images and the subtraction
    // at the end would be wrong.
    for (eng::GameObject* still : standing)
        eng::Destroy(*still);
    engine.Step();
    std::vector<eng::Ref<eng::GameObject>> flying;
    for (int i = 0; i < 30; ++i) {
        // Starts lie 10 units apart, from 0 to 290, and the plain flights further down repeat the
        // same starts, target and sizes. A change here has to be made there too.
        eng::GameObject* clone = &engine.World().CreateObject("Trophy", &holder.GetTransform());
        clone->AddComponent<eng::ui::Image>();
        eng::ui::BoxOf(*clone).SetSizeDelta({100, 100});
        eng::ui::BoxOf(*clone).SetAnchoredPosition({10.f * i, 0.f});
        flying.emplace_back(clone);
        // Forget starts the flight without waiting for it. The thirty then run side by side and
        // advance inside engine.Step.
        fly.FlySingleTrophyAsync(flying.back(), {1700.f, 1000.f, 0.f}, {20.f, 20.f}).Forget();
    }
    // The first frame after the launch is left out of the timing, as it was for the standing
    // images.
    engine.Step();
    const auto t0 = Clock::now();
    for (auto _ : state)
        engine.Step();
    const double ours = PerIterationNs(t0, state);

    // All that one flight needs: its end points, the time elapsed, and the position and size it
    // writes each frame.
    struct Plain {
        glm::vec3 from, to, at;
        glm::vec2 size;
        float elapsed = 0.f;
    };
    std::vector<Plain> plain;
    for (int i = 0; i < 30; ++i)
        plain.push_back({{10.f * i, 0.f, 0.f}, {1700.f, 1000.f, 0.f}, {}, {100, 100}});
    ReportRaw(state, ours, [&] {
        for (auto& p : plain) {
            p.elapsed += static_cast<float>(kDt);
            // Progress from 0 to 1 over the same 1e6 s as the real flights. After 70 frames one
            // second has passed and u is only 0.000001, so the flights stay close to their start
            // during a run.
            const float u = p.elapsed / 1e6f;
            // Position and size follow different curves. At u = 0.5 the position is half way,
            // while the quadratic ease-in gives 0.25 and a size of 100 + (20 - 100) * 0.25 = 80.
            p.at = p.from + (p.to - p.from) * eng::Ease(eng::EaseKind::InOutQuad, u);
            const float t = std::clamp(eng::Ease(eng::EaseKind::InQuad, u), 0.f, 1.f);
            p.size = glm::vec2(100.f) + (glm::vec2(20.f) - glm::vec2(100.f)) * t;
            benchmark::DoNotOptimize(p);
        }
    });
    // A whole engine frame: the idle frame of 30 standing images is most of it.
    state.counters["idle_frame_ns"] = idleNs;
    // Takes the idle frame off before dividing, which leaves the cost of the flights alone. With a
    // frame of 50000 ns, an idle frame of 40000 and a raw_ns of 500, the result is 20. It reads
    // raw_ns, so it must stay after ReportRaw.
    state.counters["flights_ratio"] = (ours - idleNs) / state.counters["raw_ns"];
    state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(ThirtyTrophiesFlying);

// ---- the trophy road opened until it is placed ----

namespace F = cfg::Ferrowick;
namespace Ev = Marrowfen::Quillory::UIEventDefine;

// The trophy road's template under a plain screen class.
class UIBenchTrophy : public KpTinyGameGUI::Runtime::UIScreen {};

// The shipped trophy road, its segment, animations and atlases, the currency bar it opens, the
// icons the segments load, and the plain copy of the screen.
void WriteTrophyContent(const std::filesystem::path& content) {
    namespace fs = std::filesystem;
    const fs::path shipped = FERROWICK_CONTENT_DIR;
    bench::Write(content / "package.json", R"({"name": "DefaultPackage", "collectors": []})");
    bench::Write(content / "Resources/GameConfig.asset.json",
                 bench::Read(shipped / "Resources/GameConfig.asset.json"));
    // Written by hand with just the two screens needed here. The trophy road goes on the popup
    // canvas, where the plain side also puts its copy, and the currency bar goes on the main
    // canvas.
    bench::Write(content / "Resources/UIAttributeConfig.asset.json",
                 R"({"type": "UIAttributeConfig", "fields": {"dataList": [
    {"TypeName": "UIMoneyBar", "FullTypeName": "Hotfix.UI.UIMoneyBar", "CanvasName": "UIMainCanvas", "UIType": 1, "DisplayOrder": 50},
    {"TypeName": "UITrophy", "FullTypeName": "Hotfix.UI.UITrophy", "CanvasName": "UIPopupCanvas", "UIType": 1, "DisplayOrder": 35}]}})");
    // Each file keeps its relative path, so the copies sit in the scratch content as they do in
    // the shipped one.
    for (const char* rel : {"Bundles/UI/Prefabs/TrophySegItem.template.json",
                            "Bundles/UI/Prefabs/UITrophy.template.json",
                            "Bundles/UI/Prefabs/UIMoneyBar.template.json",
                            "Bundles/UI/Anim/Anim_TrophySegState.animgraph.json",
                            "Bundles/UI/Anim/Anim_TrophySegLocked.animclip.json",
                            "Bundles/UI/Anim/Anim_TrophySegGlow.animclip.json",
                            "Bundles/UI/Anim/Anim_TrophySegClaimed.animclip.json",
                            "Bundles/UI/Res/Trophy/AtlasGroup_Trophy/UITrophyRoad.atlas.json",
                            "Bundles/UI/Res/MainCity/AtlasGroup_MainCity/UIMainCity.atlas.json"})
        bench::Write(content / rel, bench::Read(shipped / rel));
    // The copy gets its own name so that both templates can live in one package and be loaded by
    // separate addresses.
    bench::Write(content / "Bundles/UI/Prefabs/UIBenchTrophy.template.json",
                 bench::AsPlain(bench::Read(shipped / "Bundles/UI/Prefabs/UITrophy.template.json"),
                                "UITrophy", "UIBenchTrophy"));
    // One plain gold square stands for every icon, since the benchmark needs the images to load
    // and not to look right.
    eng::HostImage icon(32, 32);
    const std::uint8_t gold[4] = {230, 190, 40, 255};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            icon.SetPixelBytes(x, y, gold);
    fs::create_directories(content / "Bundles/UI/Generated");
    // These names must cover each Icon that TrophyTables sets: "Ico_Item" plus the id for the
    // eight items, and Spr_Box01 for both boxes. A new item there needs its name here.
    for (const char* name : {"Ico_Item1", "Ico_Item2", "Ico_Item3", "Ico_Item4", "Ico_Item102",
                             "Ico_Item1005", "Ico_Item1006", "Ico_Item11006", "Spr_Box01"})
        eng::WritePng(icon,
                      (content / "Bundles/UI/Generated" / (std::string(name) + ".png")).string());
}

// Starts from a blank row, so columns not named here keep their blank value. A tier that gives a
// box passes 0 for the item and its count and sets the box id instead.
F::Trophy TierRow(int id, int num, int item, int itemNum, std::string text, int box = 0) {
    auto row = bench::Blank<F::Trophy>();
    row.Id = id;
    row.TrophyNum = num;
    row.ItemId = item;
    row.ItemNum = itemNum;
    row.SegText = std::move(text);
    row.RewardBoxId = box;
    return row;
}

// The shipped twelve tiers (eleven segments), their items and the two boxes.
bench::TableFiles TrophyTables() {
    // The trophy thresholds rise from row to row. The first row, at 0 trophies, is the starting
    // point and carries no reward, which is why twelve rows make eleven segments.
    const std::vector<F::Trophy> tiers = {TierRow(1, 0, 0, 0, ""),
                                          TierRow(2, 20, 1, 300, "金币"),
                                          TierRow(3, 50, 102, 1, "达到50奖杯解锁"),
                                          TierRow(4, 80, 2, 30, "钻石"),
                                          TierRow(5, 120, 0, 0, "宝箱", 41),
                                          TierRow(6, 160, 4, 3, "点券"),
                                          TierRow(7, 200, 1005, 1, "RoleName1005"),
                                          TierRow(8, 300, 1, 1500, "金币"),
                                          TierRow(9, 400, 0, 0, "宝箱", 42),
                                          TierRow(10, 500, 2, 100, "钻石"),
                                          TierRow(11, 700, 11006, 30, "RolePiece1006"),
                                          TierRow(12, 1000, 1006, 1, "RoleName1006")};
    std::vector<F::Item> items;
    // The first entry spells out std::tuple to give the list its element type, and the braces
    // after it convert to that type. The last number of each entry is the stack limit.
    for (auto [id, type, stack] : {std::tuple{1, F::ItemType::Money, 999999999},
                                   {2, F::ItemType::Diamond, 999999999},
                                   {3, F::ItemType::Trophy, 999999999},
                                   {4, F::ItemType::Ticket, 999999},
                                   {102, F::ItemType::GameMode, 1},
                                   {1005, F::ItemType::Role, 1},
                                   {1006, F::ItemType::Role, 1},
                                   {11006, F::ItemType::RolePiece, 9999}}) {
        auto item = bench::Blank<F::Item>();
        item.Id = id;
        item.Type = type;
        item.StackNum = stack;
        // Derived from the id, so item 102 asks for Ico_Item102, one of the images written by
        // WriteTrophyContent.
        item.Icon = "Ico_Item" + std::to_string(id);
        items.push_back(item);
    }
    std::vector<F::Reward> boxes;
    // The ids that tiers 5 and 9 name as their reward box.
    for (int id : {41, 42}) {
        auto box = bench::Blank<F::Reward>();
        box.Id = id;
        box.Icon = "Spr_Box01";
        boxes.push_back(box);
    }
    auto account = bench::Blank<F::GameConfig>();
    account.Id = 2003;
    account.IntParams = {1001001, 1, 500, 2, 10};
    return {{"ferrowick_tbgameconfig", bench::TableBytes(std::vector<F::GameConfig>{account})},
            {"ferrowick_tbtrophy", bench::TableBytes(tiers)},
            {"ferrowick_tbitem", bench::TableBytes(items)},
            {"ferrowick_tbreward", bench::TableBytes(boxes)}};
}

// Looks through the roots of all loaded scenes and returns the first trophy road that is not about
// to be destroyed, or null. Without the pending check, a screen closed in one iteration could be
// taken for the one opened in the next.
Hotfix::UI::UITrophy* OpenTrophyRoad(eng::Engine& engine) {
    for (eng::Scene* scene : engine.World().LoadedScenes())
        for (eng::GameObject* root : scene->Roots())
            for (auto* screen : root->GetComponentsInChildren<Hotfix::UI::UITrophy>(false))
                if (!screen->IsPendingDestroy())
                    return screen;
    return nullptr;
}

// Placed: eleven segments and the strip moved to the first unclaimed tier (the sixth, as tiers
// 3 to 7 are claimed), which leaves the content left of its start.
bool Placed(Hotfix::UI::UITrophy* screen) {
    // The null test comes first because the screen does not exist during the early frames of an
    // open. The margin of one unit keeps a strip still resting at about 0 from counting as moved.
    // The eleven follows from the tiers in TrophyTables and must change with them.
    return screen != nullptr && screen->_trophyItems.size() == 11 &&
           screen->NegoContent() != nullptr && screen->NegoContent()->AnchoredPosition().x < -1.f;
}

// Each iteration: `OpenUI(UITrophy)` through the screen manager, frames stepped until the strip
// is placed, then the screen and its currency bar closed with the frame that destroys them.
// Beside it (raw_ns) the plain screen class on the same template and eleven segments instanced
// by hand under its content, one layout pass, and the same destruction. "frames" counts the
// frames from the open message to the placed strip.
void BM_OpenTrophyRoadUntilPlaced(benchmark::State& state) {
    // The plain screen's type is registered under the full name that its copied template refers
    // to, so that the template can be instantiated.
    bench::WithPackage(
        state, "trophy", WriteTrophyContent,
        [](eng::TypeRegistry& types) { types.Register<UIBenchTrophy>("Hotfix.UI.UIBenchTrophy"); },
        [&](eng::Engine& engine, eng::Package& package) {
            engine.Assets().SetDefaultPackage(package);
            const auto files = TrophyTables();
            bench::ServeTables(files);
            auto& data = Marrowfen::Quillory::GameDataMgr::Instance();
            data.ResetRoomData();
            // 260 trophies lie between tier 7 at 200 and tier 8 at 300, so the tiers marked as
            // claimed below have all been reached.
            data.AddItem(3, 260);
            for (int tier : {3, 4, 5, 6, 7})
                data.OnTrophyItemFetched(tier);
            // Set once before the first open, so that every open runs under the same preferences.
            for (const char* key :
                 {"GuideStart", "GuideChangeName", "MainCityOpenMatch", "GuideSelectCombatMode",
                  "GuideSettlement", "MainCityOpenTrophy", "GuideTrophy", "MainCityOpenRole",
                  "GuideRole"})
                engine.Prefs().SetInt(key, 1);
            bench::WithScreenManager(engine, [&](Marrowfen::Quillory::UIMgr& mgr) {
                const eng::TypeInfo* trophy = bench::ScreenType(engine, "UITrophy");
                const eng::TypeInfo* bar = bench::ScreenType(engine, "UIMoneyBar");
                // The bar needs its own close message, because opening the road brings it up as a
                // separate screen. The result is true only when the manager reports both as closed
                // after one frame.
                const auto close = [&] {
                    Ev::CloseUI::SendEventMessage(trophy, eng::AnyRef::Empty());
                    Ev::CloseUI::SendEventMessage(bar, eng::AnyRef::Empty());
                    engine.Step();
                    return !mgr.IsUIOpen(trophy) && !mgr.IsUIOpen(bar);
                };
                // Closes whatever the outcome of the open, so a failed try does not leave its
                // screens behind. Gives the number of frames, or a negative number when either
                // half failed.
                const auto ours = [&] {
                    const int frames = bench::OpenUntil(
                        engine, mgr, trophy, eng::AnyRef::Empty(),
                        [&] { return Placed(OpenTrophyRoad(engine)); }, 120);
                    return close() ? frames : -1;
                };
                // A first run outside the timing proves that the road opens, is placed and closes
                // again. Its frame count is the one reported in the "frames" counter.
                const int frames = ours();
                if (frames < 0) {
                    state.SkipWithError("the trophy road was not placed or did not close");
                    return;
                }
                // The plain side: both templates loaded once, outside the timing.
                eng::GameObject* canvas = nullptr;
                // The canvas may be a root itself or lie below one, and Find looks only below the
                // transform it is called on, so the root's own name is tested as well.
                for (eng::Scene* scene : engine.World().LoadedScenes())
                    for (eng::GameObject* root : scene->Roots())
                        if (eng::Transform* found = root->GetTransform().Find("UIPopupCanvas"))
                            canvas = &found->GetObject();
                        else if (root->Name() == "UIPopupCanvas")
                            canvas = root;
                // Steps the engine for at most 100 frames while the load runs and returns the
                // handle either way, so the caller has to check Succeeded.
                auto load = [&](const char* address) {
                    auto handle = package.LoadAssetAsync(address);
                    for (int i = 0; i < 100 && !handle->IsDone(); ++i)
                        engine.Step();
                    return handle;
                };
                auto screenTemplate = load("UIBenchTrophy");
                auto segTemplate = load("TrophySegItem");
                if (canvas == nullptr || !screenTemplate->Succeeded() ||
                    !segTemplate->Succeeded()) {
                    state.SkipWithError("the plain side's canvas or templates are missing");
                    return;
                }
                const auto plain = [&] {
                    eng::GameObject* object =
                        screenTemplate->Instantiate(&canvas->GetTransform(), true);
                    // Should the path be missing, the segments go under the screen's root, so the
                    // same eleven instances are still made and paid for.
                    eng::Transform* content = object->GetTransform().Find(
                        "NegoList/NegoScrollView/NegoViewport/NegoContent");
                    if (content == nullptr)
                        content = &object->GetTransform();
                    for (int i = 0; i < 11; ++i)
                        segTemplate->Instantiate(content);
                    // No frame runs between building and destroying the plain screen, so its
                    // layout has to be asked for here.
                    eng::ui::Canvas::ForceUpdateAll();
                    // Destroying the screen takes the segments below it along, and the step
                    // carries the destruction out, as the frame in close does for the real screen.
                    eng::Destroy(*object);
                    engine.Step();
                };
                state.counters["frames"] = frames;
                const auto t0 = bench::Clock::now();
                for (auto _ : state)
                    benchmark::DoNotOptimize(ours());
                // The time is taken as an argument, so it is fixed before ReportRaw starts on the
                // plain work.
                bench::ReportRaw(state, bench::PerIterationNs(t0, state), plain);
                // Released only now, because the plain work inside ReportRaw still instantiates
                // from both handles.
                screenTemplate->Release();
                segTemplate->Release();
            });
        });
}
// Sets the unit of the printed times only. The raw_ns counter stays in nanoseconds.
BENCHMARK(BM_OpenTrophyRoadUntilPlaced)->Unit(benchmark::kMicrosecond);

}  // namespace
