// The asset readers' fuzz corpora replayed under the usual build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/assets/json_text.h"
#include "engine/assets/manifest.h"
#include "engine/assets/package_builder.h"

namespace {

// Lists the stored inputs of one fuzz target. A directory iterator gives no fixed order, so the
// paths are sorted to make failures appear in the same sequence on each machine. A missing folder
// throws here, while an empty one is caught by the callers' check that the list is not empty.
std::vector<std::filesystem::path> Corpus(const std::string& target) {
    auto dir = std::filesystem::path(FERROWICK_SOURCE_DIR) / "fuzz" / "corpus" / target;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(FuzzCorpus, ManifestCorpusReadsOrIsRefusedNamingThePackage) {
    auto files = Corpus("fuzz_manifest");
    ASSERT_FALSE(files.empty());
    int accepted = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        auto read = eng::ReadManifest(*eng::ReadFileBytes(file), "DefaultPackage");
        if (read.manifest) {
            ++accepted;
            // An accepted manifest must also survive being written and read again with equal
            // entries.
            auto again = eng::ReadManifest(eng::WriteManifest(*read.manifest), "DefaultPackage");
            ASSERT_TRUE(again.manifest);
            EXPECT_EQ(again.manifest->Assets(), read.manifest->Assets());
        } else {
            EXPECT_NE(read.error.find("DefaultPackage"), std::string::npos) << read.error;
        }
    }
    EXPECT_EQ(accepted, 1);  // only "good"
}

TEST(FuzzCorpus, ObjectTreeCorpusIsCheckedWithoutCrashing) {
    auto files = Corpus("fuzz_object_tree");
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        auto text = *eng::ReadFileBytes(file);
        auto error = eng::CheckObjectTreeText(text, true);
        // An empty error means the text was accepted, so the input named "template" has to pass
        // and each other one has to yield a message.
        EXPECT_EQ(error.empty(), file.filename() == "template") << error;
    }
}

}  // namespace
