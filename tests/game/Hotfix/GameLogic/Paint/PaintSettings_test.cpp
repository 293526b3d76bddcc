/*
 * Checks the paint dump setting and what releasing the manager writes to disk. The fixture makes a
 * manager and surfaces; a Step lets them come up before a test touches masks, and Release then
 * writes the images of each surface if a dump folder is set. Further tests cover a folder that
 * can't be created and a run with no folder.
 */
#include "Hotfix/GameLogic/Paint/PaintSettings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Paint/PaintManager.h"
#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/paint/png_io.h"
#include "support/engine_fixture.h"

namespace Marrowfen::Quillory {
namespace {

namespace fs = std::filesystem;

class PaintDumpTest : public EngineTest {
protected:
    // The folder is set through a free function and outlives the fixture, so it is cleared here
    // even when an assertion ends a test early.
    ~PaintDumpTest() override { SetPaintDumpFolder({}); }
    Paintable& MakeSurface(int id) {
        eng::GameObject& o = world().CreateObject("PaintFloor");
        Paintable& p = o.AddComponent<Paintable>();
        p.PaintId = id;
        return p;
    }
    PaintManager& MakeManager() {
        eng::GameObject& o = world().CreateObject("PaintManager");
        PaintManager& pm = o.AddComponent<PaintManager>();
        pm.texturePaint = FindPaintShader("TexturePaint");
        pm.extendIslands = FindPaintShader("ExtendIslands");
        return pm;
    }
};

TEST(PaintSettings, DeclaresThePaintDumpFolder) {
    const eng::SettingsTable table = PaintSettingsTable();
    EXPECT_EQ(table.domain, "paint");
    ASSERT_EQ(table.settings.size(), 1u);
    EXPECT_EQ(table.settings[0].name, "paint-dump");
    EXPECT_EQ(table.settings[0].kind, eng::SettingKind::Path);
    EXPECT_EQ(table.settings[0].defaultValue, "");
}

TEST_F(PaintDumpTest, ReleaseWritesEverySurfaceIntoANumberedMatchFolder) {
    PaintManager& pm = MakeManager();
    Paintable& a = MakeSurface(1);
    // The ids 1 and 7 leave a gap, which shows that the file names come from the id and not from a
    // running index.
    Paintable& b = MakeSurface(7);
    Step();
    const float red[4] = {1, 0, 0, 1};
    // One opaque red texel off the diagonal, so swapped axes in the written image would be
    // noticed.
    a.GetMask()->WriteTexel(3, 5, red);
    SetPaintDumpFolder(dataDir() / "dump");
    pm.Release();
    // Release has dropped both surfaces, so they are registered again by hand to give the second
    // dump something to write.
    pm.RegisterPaintable(1, &a);
    pm.RegisterPaintable(7, &b);
    pm.Release();
    std::vector<fs::path> matches;
    for (const auto& e : fs::directory_iterator(dataDir() / "dump"))
        matches.push_back(e.path());
    // Directory iteration has no defined order. Sorting by name puts the first match's folder at
    // index 0, where the red texel is looked for.
    std::sort(matches.begin(), matches.end());
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_LT(matches[0].filename().string(), matches[1].filename().string());
    for (const fs::path& m : matches)
        for (const char* file : {"1_mask.png", "1_support.png", "1_extend.png", "1_uvislands.png",
                                 "7_mask.png", "7_support.png", "7_extend.png", "7_uvislands.png"})
            EXPECT_TRUE(fs::exists(m / file)) << m / file;
    auto mask = eng::LoadPng((matches[0] / "1_mask.png").string());
    ASSERT_TRUE(mask);
    float texel[4];
    mask->GetPixel(3, 5, texel);
    EXPECT_EQ(texel[0], 1.0f);
    EXPECT_EQ(texel[3], 1.0f);
    // The neighbour must still be transparent, so the texel was neither shifted nor spread.
    mask->GetPixel(4, 5, texel);
    EXPECT_EQ(texel[3], 0.0f);
}

TEST_F(PaintDumpTest, AnUnwritableFolderLogsAnErrorAndLosesNothing) {
    PaintManager& pm = MakeManager();
    MakeSurface(1);
    Step();
    std::ofstream(dataDir() / "file") << "x";
    // The parent of this folder is a regular file, so the directory can't be created.
    SetPaintDumpFolder(dataDir() / "file" / "below");
    pm.Release();
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "paint dump"));
    // Release finishes its own work after the failed dump: the surface is no longer registered.
    EXPECT_EQ(pm.FindPaintable(1), nullptr);
}

TEST_F(PaintDumpTest, WithoutAFolderNothingIsWritten) {
    PaintManager& pm = MakeManager();
    MakeSurface(1);
    Step();
    pm.Release();
    // The folder name the first dump test uses must not appear by default.
    EXPECT_FALSE(fs::exists(dataDir() / "dump"));
    EXPECT_FALSE(logs().Contains(eng::LogType::Error, "paint dump"));
}

}  // namespace
}  // namespace Marrowfen::Quillory
