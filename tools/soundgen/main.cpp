// soundgen --recipes FILE --out DIR [--stamp FILE]: writes
// DIR/Bundles/Sounds/<template>.template.json and <template>_clip.wav for every recipe; unchanged
// files are not rewritten, stale ones removed.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "soundgen.h"

namespace fs = std::filesystem;

namespace {

// Compares the bytes first and leaves an equal file untouched, so its modification time stays.
// Answers true for that case as well as for a write; a file that cannot be opened for reading goes
// straight to writing.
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

}  // namespace

int main(int argc, char** argv) {
    std::string recipes, outDir, stamp;
    // Arguments are taken in pairs, so a last flag without a value is not looked at, and an
    // unknown flag is skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--recipes")
            recipes = argv[i + 1];
        else if (flag == "--out")
            outDir = argv[i + 1];
        else if (flag == "--stamp")
            stamp = argv[i + 1];
    }
    if (recipes.empty() || outDir.empty()) {
        std::cerr << "usage: soundgen --recipes FILE --out DIR [--stamp FILE]\n";
        return 2;
    }
    // Exit code 2 stands for usage or file trouble, 1 for a recipe file whose content is refused.
    std::ifstream in(recipes);
    if (!in) {
        std::cerr << recipes << ": cannot read\n";
        return 2;
    }
    // The last argument turns parse exceptions off; a syntax error shows up as a discarded value
    // instead.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        std::cerr << recipes << ": malformed JSON\n";
        return 1;
    }
    std::vector<soundgen::Recipe> list;
    try {
        // The whole list is checked before the output folder is touched, so a refused recipe
        // leaves the earlier output as it was.
        list = soundgen::ParseRecipes(doc);
    } catch (const soundgen::RecipeError& e) {
        std::cerr << recipes << ": " << e.field << ": " << e.what << "\n";
        return 1;
    }
    const fs::path dir = fs::path(outDir) / "Bundles" / "Sounds";
    fs::create_directories(dir);
    // Holds unchanged files too, because the sweep below removes whatever is not named here.
    std::set<std::string> written;
    for (const auto& recipe : list) {
        for (const auto& clip : soundgen::Render(recipe)) {
            const std::string wav = soundgen::ClipAddress(clip.templateName) + ".wav";
            const std::string tmpl = clip.templateName + ".template.json";
            if (!WriteIfChanged(dir / wav, soundgen::WavBytes(clip)) ||
                !WriteIfChanged(dir / tmpl, soundgen::TemplateText(clip, recipe.spatial))) {
                std::cerr << (dir / tmpl).string() << ": cannot write\n";
                return 2;
            }
            written.insert(wav);
            written.insert(tmpl);
        }
    }
    // Runs only after every clip was written, as a failed write returns earlier. It clears what a
    // renamed recipe or a lower variant count leaves behind.
    for (const auto& entry : fs::directory_iterator(dir))
        if (!written.contains(entry.path().filename().string()))
            fs::remove(entry.path());
    // Comes last, so a failed run does not renew the stamp. The number counts recipes, not clips.
    if (!stamp.empty())
        std::ofstream(stamp, std::ios::trunc) << list.size() << " sounds\n";
    return 0;
}
