// Building the shop's strip: from opening the shop to its last entry set up, beside loading the
// same five entry templates and instancing them as often, in the same order, on the same frames,
// without the shop's code.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Hotfix/UI/UIMall/UIMall.h"
#include "TinyGameGUI/Runtime/UIScreen.h"
#include "bench/bench_support.h"
#include "bench/screen_bench_support.h"
#include "engine/assets/asset_handle.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "engine/paint/png_io.h"
#include "engine/paint/render_target.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_box.h"

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

namespace F = cfg::Ferrowick;
using bench::Blank;
using bench::Read;
using bench::TableBytes;
using bench::Write;

// The shop's template under a plain screen class.
class UIBenchMall : public KpTinyGameGUI::Runtime::UIScreen {};

// The order matters: kStrip refers to these names by index, from 0 for MallPool to 4 for
// MallRechargeItem.
const char* const kEntryTemplates[] = {"MallPool", "MallPromotionItem", "MallRoleItem",
                                       "MallExchangeItem", "MallRechargeItem"};

// The shipped shop, entry and animation files, the sprites they load, and the shop's template
// with the plain class on its root.
void WriteContent(const fs::path& content) {
    const fs::path shipped = FERROWICK_CONTENT_DIR;
    Write(content / "package.json", R"({"name": "DefaultPackage", "collectors": []})");
    Write(content / "Resources/GameConfig.asset.json",
          Read(shipped / "Resources/GameConfig.asset.json"));
    for (const char* anim : {"Anim_MallPool.animgraph.json", "Anim_MallPoolCycle.animclip.json"})
        Write(content / "Bundles/UI/Anim" / anim, Read(shipped / "Bundles/UI/Anim" / anim));
    const fs::path prefabs = "Bundles/UI/Prefabs";
    for (const char* name : kEntryTemplates)
        Write(content / prefabs / (std::string(name) + ".template.json"),
              Read(shipped / prefabs / (std::string(name) + ".template.json")));
    const std::string mall = Read(shipped / prefabs / "UIMall.template.json");
    Write(content / prefabs / "UIMall.template.json", mall);
    // The ordered variant keeps the keys in file order, so the copy matches the shop's template
    // apart from the one type name. Only components of the first object are looked at, and any
    // others on it stay as they are.
    auto plain = nlohmann::ordered_json::parse(mall);
    for (auto& component : plain["objects"][0]["components"])
        if (component["type"] == "Hotfix.UI.UIMall")
            component["type"] = "Hotfix.UI.UIBenchMall";
    Write(content / prefabs / "UIBenchMall.template.json", plain.dump(2));
    // One opaque 32 x 32 image stands in for every sprite, since the loads need a file under each
    // name and not the real picture.
    eng::HostImage icon(32, 32);
    const std::uint8_t gold[4] = {230, 190, 40, 255};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            icon.SetPixelBytes(x, y, gold);
    fs::create_directories(content / "Bundles/UI/Generated");
    for (const char* name :
         {"Ico_Item1", "Ico_Item2", "Ico_Item4", "Ico_Item11003", "Ico_Item11006",
          "Spr_Mall_Role1002", "Spr_Mall_Role1003", "Spr_Mall_Role1004", "Spr_Mall_Role1005",
          "Spr_Mall_Role1006", "Spr_Renewal_01", "Spr_Renewal_02", "Spr_Renewal_03"})
        eng::WritePng(icon,
                      (content / "Bundles/UI/Generated" / (std::string(name) + ".png")).string());
}

// Builds one offer: costNum of item costId buys itemNum of item itemId. Fields without a parameter
// keep what Blank gave them, and an offer without its own icon leaves that name empty.
F::Mall MallRow(int id, F::MallType type, int costId, int costNum, int itemId, int itemNum,
                std::string icon = "") {
    auto row = Blank<F::Mall>();
    row.Id = id;
    row.Name = "Mall" + std::to_string(id);
    row.Type = type;
    row.CostItemId = costId;
    row.CostItemNum = costNum;
    row.ItemId = itemId;
    row.ItemNum = itemNum;
    row.MallItemIcon = std::move(icon);
    return row;
}

// The shipped shop's nine offers on a new account (no role bought): one pool card and eight
// entries.
bench::TableFiles Tables() {
    using T = F::MallType;
    // The types follow the same order as kStrip, one row for each entry. Every cost and goods id
    // used here also has a row in the item list below, so keep the two in step when adding an
    // offer. Row 5, for example, sells role 1003 for 30 of item 11003.
    const std::vector<F::Mall> mall = {
        MallRow(1, T::Pool, 4, 1, 4, 1),
        MallRow(2, T::Promotion, 2, 60, 1005, 1, "Spr_Mall_Role1005"),
        MallRow(3, T::Role, 2, 120, 1002, 1, "Spr_Mall_Role1002"),
        MallRow(4, T::Role, 2, 150, 1004, 1, "Spr_Mall_Role1004"),
        MallRow(5, T::Exchange, 11003, 30, 1003, 1, "Spr_Mall_Role1003"),
        MallRow(6, T::Exchange, 11006, 30, 1006, 1, "Spr_Mall_Role1006"),
        MallRow(7, T::Exchange, 2, 10, 1, 1000),
        MallRow(8, T::Recharge, 2, 50, 4, 3),
        MallRow(9, T::Recharge, 2, 100, 4, 7)};
    std::vector<F::Item> items;
    // Only the first element names its type. That fixes the list's element type, and the plain
    // braces after it convert to the same tuple.
    for (auto [id, type, stack] : {std::tuple{1, F::ItemType::Money, 999999999},
                                   {2, F::ItemType::Diamond, 999999999},
                                   {4, F::ItemType::Ticket, 999999},
                                   {1002, F::ItemType::Role, 1},
                                   {1003, F::ItemType::Role, 1},
                                   {1004, F::ItemType::Role, 1},
                                   {1005, F::ItemType::Role, 1},
                                   {1006, F::ItemType::Role, 1},
                                   {11003, F::ItemType::RolePiece, 9999},
                                   {11006, F::ItemType::RolePiece, 9999}}) {
        auto item = Blank<F::Item>();
        item.Id = id;
        item.Type = type;
        item.StackNum = stack;
        items.push_back(item);
    }
    std::vector<F::ShopRenewalUISchedule> previews;
    for (int id : {1, 2, 3, 4}) {
        auto row = Blank<F::ShopRenewalUISchedule>();
        row.Id = id;
        row.Icon = "Spr_Renewal_0" + std::to_string(id);
        previews.push_back(row);
    }
    auto account = Blank<F::GameConfig>();
    account.Id = 2003;
    account.IntParams = {1001001, 1, 500, 2, 10};
    // The keys are the table file names the loader asks for, and each value is that table's rows
    // in serialized form.
    return {{"ferrowick_tbgameconfig", TableBytes(std::vector<F::GameConfig>{account})},
            {"ferrowick_tbmall", TableBytes(mall)},
            {"ferrowick_tbitem", TableBytes(items)},
            {"ferrowick_tbshoprenewaluischedule", TableBytes(previews)}};
}

// The template order of the shipped strip on a new account.
const int kStrip[] = {0, 1, 2, 2, 3, 3, 3, 4, 4};

// Each iteration opens the shop on its template under a canvas, steps frames until its strip is
// built, then destroys it with the frame that does. Beside it (raw_ns) the plain class on the
// same template, the five templates loaded one after another, the same entries instanced in the
// same order, and as many frames stepped. "frames" is the shop's frame count; "ns_per_entry" its
// time per entry.
void BM_BuildShopStrip(benchmark::State& state) {
    // The rewritten template names this type, so it has to be registered before that template is
    // instantiated.
    const auto registerPlain = [](eng::TypeRegistry& types) {
        types.Register<UIBenchMall>("Hotfix.UI.UIBenchMall");
    };
    bench::WithPackage(
        state, "mall", WriteContent, registerPlain,
        [&](eng::Engine& engine, eng::Package& package) {
            engine.Assets().SetDefaultPackage(package);

            const auto files = Tables();
            // Has to come before the first shop() call, because the shop builds its entries from
            // these rows.
            bench::ServeTables(files);

            eng::GameObject& canvas = engine.World().CreateObject("UIMainCanvas");
            canvas.AddComponent<eng::ui::Canvas>();
            eng::ui::BoxOf(canvas).SetSizeDelta({1920, 1080});
            // Steps the engine until the asset is loaded, for at most 100 frames, and returns the
            // handle even if it is still not done. A caller that passes a counter gets the frames
            // spent added to it; a load that is done at once adds none.
            auto load = [&](const char* address, int* stepped = nullptr) {
                auto handle = package.LoadAssetAsync(address);
                for (int i = 0; i < 100 && !handle->IsDone(); ++i) {
                    engine.Step();
                    if (stepped != nullptr)
                        ++*stepped;
                }
                return handle;
            };
            // Both screen templates are loaded up front and held to the end, so neither side pays
            // for loading its own screen inside the measurement.
            auto screenTemplate = load("UIMall");
            auto plainTemplate = load("UIBenchMall");

            // Written by shop() and read by plain() as its frame budget, so shop() has to run
            // first.
            int frames = 0;
            auto shop = [&] {
                eng::GameObject* object =
                    screenTemplate->Instantiate(&canvas.GetTransform(), false);
                auto* screen = object->GetComponent<Hotfix::UI::UIMall>();
                screen->OpenUI(eng::AnyRef::Empty());
                int n = 0;
                // The limit of 200 frames keeps a strip that never completes from hanging the run;
                // shop() then returns false.
                for (; !screen->mItemListBuilt && n < 200; ++n)
                    engine.Step();
                // Read before the object goes, since the screen is a component of it and must not
                // be touched after the step below.
                const bool ok = screen->mItemListBuilt;
                eng::Destroy(*object);
                engine.Step();
                // The frame that carries out the destruction is left out of this count. plain()
                // spends one of its own for the same purpose, so the two sides stay level.
                frames = n;
                return ok;
            };
            auto plain = [&] {
                eng::GameObject* object = plainTemplate->Instantiate(&canvas.GetTransform(), true);
                eng::Transform* content =
                    object->GetTransform().Find("ScrollMall/Viewport/NegoContent");
                std::vector<std::shared_ptr<eng::AssetHandle>> handles;
                int stepped = 0;
                // Each load finishes before the next begins, and the frames they take count
                // against the budget.
                for (const char* name : kEntryTemplates)
                    handles.push_back(load(name, &stepped));
                // Picks the template for each entry through its index: one pool card, one
                // promotion, two roles, three exchanges and two recharges.
                for (int kind : kStrip) {
                    auto op = handles[static_cast<std::size_t>(kind)]->InstantiateAsync(content);
                    // Waiting stops once the budget is spent, so the instancing adds no frames
                    // beyond those the shop took.
                    while (!op->IsDone() && stepped < frames) {
                        engine.Step();
                        ++stepped;
                    }
                }
                // Pads with ordinary frames up to the shop's count. If the shop took 12 and this
                // side has used 7, five more are stepped, so frame cost cancels out of the
                // comparison.
                for (; stepped < frames; ++stepped)
                    engine.Step();
                // Released only after the last instance was requested and the padding has run, so
                // the templates stay loaded while copies are made.
                for (auto& h : handles)
                    h->Release();
                eng::Destroy(*object);
                engine.Step();
            };
            // An unmeasured first run proves that the strip can be built and fills in the frame
            // count before anything reads it.
            if (!shop()) {
                state.SkipWithError("the strip was not built");
            } else {
                const auto t0 = bench::Clock::now();
                for (auto _ : state)
                    benchmark::DoNotOptimize(shop());
                const double ours = bench::PerIterationNs(t0, state);
                state.counters["frames"] = frames;
                // Divides by the strip's nine entries, so 900,000 ns for an opening shows as
                // 100,000 per entry.
                state.counters["ns_per_entry"] = ours / double(std::size(kStrip));
                bench::ReportRaw(state, ours, plain);
            }
            // Reached on the failure path too, because the branch above does not return. The
            // canvas is destroyed last, followed by the step that removes it.
            screenTemplate->Release();
            plainTemplate->Release();
            eng::Destroy(canvas);
            engine.Step();
        });
}
BENCHMARK(BM_BuildShopStrip)->Unit(benchmark::kMicrosecond);

}  // namespace
