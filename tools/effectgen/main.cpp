// effectgen --list FILE --table FILE --config FILE --out DIR [--stamp FILE]: writes
// DIR/Bundles/Effects/<template>.template.json for every template the effect table names;
// unchanged files are not rewritten, stale ones removed, the stamp written last.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "effectgen.h"

namespace fs = std::filesystem;

namespace {

// Reads the existing file whole and compares it byte for byte; on a match nothing is opened for
// writing, so the modification time stays put for steps that go by it. A missing file simply fails
// to open and falls through to the write. Binary mode on both sides keeps line endings from being
// translated, which would upset the comparison.
bool WriteIfChanged(const fs::path& path, const std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::stringstream old;
        old << in.rdbuf();
        if (old.str() == bytes)
            return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

// 0 and the document, or 2 (unreadable) / 1 (malformed) after a message.
int ReadJson(const std::string& file, nlohmann::json& doc) {
    std::ifstream in(file);
    if (!in) {
        std::cerr << file << ": cannot read\n";
        return 2;
    }
    // The last argument turns parse exceptions off, so bad text comes back as a discarded value
    // for the test below.
    doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        std::cerr << file << ": malformed JSON\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string list, table, config, outDir, stamp;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--list")
            list = argv[i + 1];
        else if (flag == "--table")
            table = argv[i + 1];
        else if (flag == "--config")
            config = argv[i + 1];
        else if (flag == "--out")
            outDir = argv[i + 1];
        else if (flag == "--stamp")
            stamp = argv[i + 1];
    }
    if (list.empty() || table.empty() || config.empty() || outDir.empty()) {
        std::cerr << "usage: effectgen --list FILE --table FILE --config FILE --out DIR "
                     "[--stamp FILE]\n";
        return 2;
    }
    nlohmann::json listDoc, tableDoc, configDoc;
    // The list holds pointers because its pairs are copies: through them ReadJson fills the three
    // documents declared above. The first failure ends the run with its own exit code.
    for (auto [file, doc] : {std::pair{&list, &listDoc}, std::pair{&table, &tableDoc},
                             std::pair{&config, &configDoc}}) {
        if (int rc = ReadJson(*file, *doc))
            return rc;
    }
    std::vector<effectgen::Output> outputs;
    // All templates are built in memory before the folder is touched, so a refused input leaves
    // the earlier output as it was.
    try {
        const auto parsed = effectgen::ParseList(listDoc, list);
        const auto use = effectgen::ReadTableUse(tableDoc, table);
        const auto sides = effectgen::ReadSideColors(configDoc, config);
        outputs = effectgen::Generate(parsed, use, sides, list, table);
    } catch (const effectgen::InputError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    const fs::path folder = fs::path(outDir) / "Bundles" / "Effects";
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::set<std::string> written;
    for (const auto& o : outputs) {
        const std::string file = o.name + ".template.json";
        if (!WriteIfChanged(folder / file, o.text)) {
            std::cerr << (folder / file).string() << ": cannot write\n";
            return 2;
        }
        written.insert(file);
    }
    // Reached only when each write above succeeded. Regular files outside `written` go, whatever
    // their extension; unchanged templates are in the set too, so they stay.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && written.count(entry.path().filename().string()) == 0)
            fs::remove(entry.path(), ec);
    if (!stamp.empty())
        std::ofstream(stamp, std::ios::trunc) << outputs.size() << " templates\n";
    return 0;
}
