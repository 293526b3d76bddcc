#include "Hotfix/Tabrel/Loader/TabrelLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "Hotfix/Tabrel/Runtime/TableErrors.h"
#include "support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using Marrowfen::Quillory::TabrelLoader;

class TabrelLoaderTest : public EngineTest {
protected:
    // JsonDir is fixed on first use for the whole process; every test here writes below it.
    fs::path dir = TabrelLoader::JsonDir();

    TabrelLoaderTest() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (auto name : cfg::Tables::kFileNames) {
            std::ofstream(dir / (std::string(name) + ".bytes"), std::ios::binary) << '\0';
        }
    }
    ~TabrelLoaderTest() override { fs::remove_all(dir); }
};

// One test: the folder is the executable's own, shared by every process run from it, so the
// cases run one after another in a single process.
TEST_F(TabrelLoaderTest, StartReadsTheLooseFilesAndLetsTheirErrorsOut) {
    EXPECT_EQ(TabrelLoader::JsonDir(),
              engine().Device().ApplicationDataPath() + "/Bundles/Config/");

    TabrelLoader loader;
    EXPECT_NO_THROW(loader.Start());

    std::ofstream(dir / "notes.json") << R"({"rows": [1, 2]})";
    EXPECT_EQ(TabrelLoader::LoadJson("notes")["rows"].size(), 2u);

    // A malformed file: the reader's error comes out of the start.
    std::ofstream(dir / "ferrowick_tbitem.bytes", std::ios::binary) << "\x05";
    EXPECT_THROW(loader.Start(), cfg::TableError);

    // With the first file missing the start fails on it, before reaching the broken item table.
    fs::remove(dir / "ferrowick_tbaicharacter.bytes");
    try {
        loader.Start();
        FAIL() << "no error";
    } catch (const fs::filesystem_error& e) {
        EXPECT_EQ(e.path1().string(), TabrelLoader::JsonDir() + "/ferrowick_tbaicharacter.bytes");
    }
}

}  // namespace
