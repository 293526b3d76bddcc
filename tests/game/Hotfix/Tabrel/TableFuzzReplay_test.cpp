// The table reader's fuzz corpora replayed under the usual build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/table_fuzz.h"

namespace {

// A directory iterator gives no fixed order, so the paths are sorted to replay the seeds in the
// same order on every run. A missing folder makes the iterator throw, which fails the calling
// test.
std::vector<std::filesystem::path> Corpus(const std::string& target) {
    auto dir = std::filesystem::path(FERROWICK_SOURCE_DIR) / "fuzz" / "corpus" / target;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> Bytes(const std::filesystem::path& file) {
    // Binary mode keeps the platform from translating line ends, which would change the seed's
    // bytes.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TableFuzzCorpus, EveryTableFileSeedBuildsOrFailsWithATableError) {
    auto files = Corpus("fuzz_table_reader");
    ASSERT_GE(files.size(), 30u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        auto bytes = Bytes(file);
        // There is no expectation here: an exception that escapes the call fails the test, and the
        // trace names the seed.
        table_fuzz::TableFile(bytes.data(), bytes.size());
        // Every cut of a seed is a valid input too.
        for (std::size_t n = 0; n < bytes.size(); n += 1 + bytes.size() / 16) {
            // The step of 1 + size / 16 limits a seed to at most 16 cuts: 100 bytes give a step of
            // 7 and 15 cuts, from 0 to 98. The full length is left out because it ran above.
            table_fuzz::TableFile(bytes.data(), n);
        }
    }
}

TEST(TableFuzzCorpus, PrimitiveSeedsReadWithinTheirBytes) {
    auto files = Corpus("fuzz_table_primitives");
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        auto bytes = Bytes(file);
        table_fuzz::Primitives(bytes.data(), bytes.size());
    }
}

}  // namespace
