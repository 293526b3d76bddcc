// What scene data gives the paint rig: names of shaders and programs, brush assets, and the
// errors a rig with a missing or unknown entry reports.
#include <gtest/gtest.h>

#include <memory>

#include "Hotfix/GameLogic/Paint/PaintManager.h"
#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "support/engine_fixture.h"

namespace Marrowfen::Quillory {
namespace {

// Builds the rig on one object with a manager, a colour statistics component and a pixel reader,
// each test filling in its own names and assets. The tests then check the result through the
// returned pointers.
class PaintRigData : public EngineTest {
protected:
    // Plain pointers into components that the object owns, so they hold just as long as the object
    // lives.
    struct Rig {
        PaintManager* manager;
        ColorStatisticsRealTimeWebGL* stats;
        CrossPlatformRTPixelReader* reader;
    };
    // `configure` runs on the components before they wake, as the scene reader fills them.
    template <class F>
    Rig Make(F configure) {
        eng::GameObject& o = world().CreateObject("PaintManager");
        // Held inactive while components are added and filled in. SetActive(true) below then wakes
        // them with their names, assets and references in place, and errors about missing entries
        // reflect the test's choice alone.
        o.SetActive(false);
        Rig r{&o.AddComponent<PaintManager>(), &o.AddComponent<ColorStatisticsRealTimeWebGL>(),
              &o.AddComponent<CrossPlatformRTPixelReader>()};
        // The references are wired before configure runs, so a test can still replace them.
        r.manager->mColorStatistics = eng::Ref<ColorStatisticsRealTimeWebGL>(r.stats);
        r.manager->colorReader = eng::Ref<CrossPlatformRTPixelReader>(r.reader);
        configure(r);
        o.SetActive(true);
        return r;
    }
    // A size by size image whose texel (1, 2) has alpha 200, a value that neither a cleared nor a
    // full texel would give. The size must be at least 3 for that texel to exist.
    static eng::AssetObject BrushAsset(int size) {
        auto image = std::make_shared<eng::HostImage>(size, size);
        const std::uint8_t texel[4] = {255, 255, 255, 200};
        image->SetPixelBytes(1, 2, texel);
        return {image, &typeid(eng::HostImage), "texture", {}};
    }
};

TEST_F(PaintRigData, NamesAndBrushAssetsResolveWhenTheRigWakes) {
    Rig r = Make([](Rig& r) {
        r.manager->texturePaintName = "TexturePaint";
        r.manager->extendIslandsName = "ExtendIslands";
        // Three configs are what the manager checks for; the failing test below resizes to two and
        // expects an error for index 2.
        r.manager->PaintShaderConfigs.resize(3);
        for (auto& c : r.manager->PaintShaderConfigs)
            c.BrushAssets = {BrushAsset(4), BrushAsset(8)};
        r.stats->_colorCounterShaderName = "ColorCounter";
        r.reader->_diveColorCheckShaderName = "DiveColorCheck";
    });
    EXPECT_EQ(r.manager->texturePaint, FindPaintShader("TexturePaint"));
    EXPECT_EQ(r.manager->extendIslands, FindPaintShader("ExtendIslands"));
    EXPECT_EQ(r.stats->_colorCounterShader, FindPaintProgram("ColorCounter"));
    EXPECT_EQ(r.reader->_diveColorCheckShader, FindPaintProgram("DiveColorCheck"));
    for (const auto& c : r.manager->PaintShaderConfigs) {
        ASSERT_EQ(c.BrushTexs.size(), 2u);
        // Waking consumes the assets: they become entries of BrushTexs and the source list is left
        // empty.
        EXPECT_TRUE(c.BrushAssets.empty());
        // The second brush is the 8 texel one, so the order of the assets is kept.
        EXPECT_EQ(c.BrushTexs[1]->Width(), 8);
        float t[4];
        c.BrushTexs[0]->ReadTexel(1, 2, t);
        EXPECT_FLOAT_EQ(t[3], 200.0f / 255.0f);
    }
    // Matches three configs of two brushes each.
    EXPECT_EQ(r.manager->PaintPoolCount(), 6u);
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

TEST_F(PaintRigData, MissingOrUnknownEntriesAreErrorsNamingTheKey) {
    Rig r = Make([](Rig& r) {
        // extendIslandsName is not set here, so that shader is expected as missing, while this
        // misspelt name is expected as both unknown and missing.
        r.manager->texturePaintName = "TexturePainter";
        r.manager->PaintShaderConfigs.resize(2);
        // The second entry is an empty asset, which must be reported by its index. Config 1 gets
        // no assets, and config 2 does not exist after the resize.
        r.manager->PaintShaderConfigs[0].BrushAssets = {BrushAsset(4), eng::AssetObject()};
        r.stats->_colorCounterShaderName = "ColourCounter";
        r.reader->_diveColorCheckShaderName = "DiveCheck";
    });
    const char* expected[] = {
        "[PaintManager] texturePaint: unknown paint shader \"TexturePainter\"",
        "[PaintManager] texturePaint missing on PaintManager",
        "[PaintManager] extendIslands missing on PaintManager",
        "[PaintManager] PaintShaderConfigs/0/BrushTexs/1 is not a texture",
        "[PaintManager] PaintShaderConfigs/1/BrushTexs missing on PaintManager",
        "[PaintManager] PaintShaderConfigs/2/BrushTexs missing on PaintManager",
        "[ColorStatisticsRealTimeWebGL] _colorCounterShader: unknown compute program "
        "\"ColourCounter\"",
        "[CrossPlatformRTPixelReader] _diveColorCheckShader: unknown compute program "
        "\"DiveCheck\"",
    };
    // Each text is looked up separately, so neither the order of the errors nor further ones
    // matter.
    for (const char* text : expected)
        EXPECT_TRUE(logs().Contains(eng::LogType::Error, text)) << text;
    // Nothing falls back silently: the unknown programs leave both paths without a kernel.
    EXPECT_EQ(r.stats->_colorCounterShader, nullptr);
    EXPECT_EQ(r.reader->_diveColorCheckShader, nullptr);
    // The bad entry is dropped and the good brush beside it is kept.
    EXPECT_EQ(r.manager->PaintShaderConfigs[0].BrushTexs.size(), 1u);
    // The manager without shaders stays usable: stamps are dropped, release is clean.
    PaintParams p;
    p.PaintId = 1;
    r.manager->UniversalPaint(p);
    r.manager->Release();
    // Destroyed after an explicit Release, so teardown also runs on a manager that has already let
    // go of its surfaces.
    eng::Destroy(r.manager->GetObject());
    Step();
}

}  // namespace
}  // namespace Marrowfen::Quillory
