/*
 * Builds packages from scratch content folders and checks what comes out: manifest entries, files
 * on disk and error texts. A test writes files through a ContentFolder and hands the folder to
 * BuildPackage. It then inspects the result in memory or passes it to WritePackageBuild and reads
 * the output tree back. Refusals are plain strings, so those tests look for the file, the JSON
 * pointer and the reason inside the error. No state is shared between tests, since each makes its
 * own ContentFolder.
 */
#include "engine/assets/package_builder.h"
#include "tests/support/package_inputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/json_text.h"
#include "engine/assets/sha256.h"
#include "tests/engine/assets/content_fixture.h"

namespace fs = std::filesystem;

namespace {

// Carries two kinds of reference on purpose: "ref" 3 points at the child object inside this
// template, while "asset" names another packaged file. Only the second should show up in the
// manifest's deps. The raw text is also hashed and measured by the manifest test, so whitespace
// counts.
const char* kTemplate = R"({"format": 1, "objects": [
  {"id": 1, "name": "Root", "components": [
     {"id": 2, "type": "Some.Type", "fields": {"target": {"ref": 3}, "icon": {"asset": "Icon"}}}],
   "children": [{"id": 3, "name": "Child"}]}]})";

// Gives three packaged assets with the addresses Icon, Panel and Data, plus one file that must be
// left out. UI is covered by a collector with a tag and Other is not, so tests can compare tagged
// and untagged entries. Counts such as 3 assets, or 2 after a removal, depend on this set.
void WriteSmallPackage(const ContentFolder& c) {
    c.Write("package.json",
            R"({"name": "DefaultPackage", "collectors": [{"folder": "UI", "tags": ["UIAtlas"]}]})");
    c.Write("Bundles/UI/Res/Icon.txt", "icon bytes");
    c.Write("Bundles/UI/Panel.template.json", kTemplate);
    c.Write("Bundles/Other/Notes.md", "documentation, never packaged");
    // The length is passed explicitly because the first byte is zero. Built from the bare literal,
    // the string would stop there and come out empty.
    c.Write("Bundles/Other/Data.bytes", std::string("\0\1\2", 3));
}

// Snapshots a folder as relative path to bytes, so two whole trees can be compared with one ==.
// Keys use forward slashes on every platform, which lets tests look files up by literal paths.
// Directories are not recorded, so an extra empty one goes unnoticed. The folder must exist, or
// the iterator throws.
std::map<std::string, std::string> ReadTree(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.is_regular_file()) {
            out[fs::relative(e.path(), dir).generic_string()] = *eng::ReadFileBytes(e.path());
        }
    }
    return out;
}

TEST(PackageBuilder, BuildsManifestWithAddressesPathsTagsHashesAndDeps) {
    ContentFolder c;
    WriteSmallPackage(c);
    auto result = eng::BuildPackage({c.Content(), {}});
    ASSERT_TRUE(result.ok) << result.error;
    const auto& m = result.build.manifest;
    EXPECT_EQ(m.Package(), "DefaultPackage");
    ASSERT_EQ(m.Assets().size(), 3u);  // the .md file is skipped
    const auto* panel = m.Find("Panel");
    ASSERT_NE(panel, nullptr);
    // Pointer equality shows that address and path lead to one entry. The address is the file name
    // without the whole ".template.json", and the path is the place under the content folder with
    // "Assets/" in front.
    EXPECT_EQ(panel, m.Find("Assets/Bundles/UI/Panel.template.json"));
    EXPECT_EQ(panel->kind, "template");
    EXPECT_EQ(panel->tags, std::vector<std::string>{"UIAtlas"});
    // The local ref to object 3 must not appear here; only the asset reference does.
    EXPECT_EQ(panel->deps, std::vector<std::string>{"Icon"});
    // The hash is taken over the source text exactly as written, so a builder that reformatted the
    // JSON would fail here.
    EXPECT_EQ(panel->sha256, eng::Sha256Hex(kTemplate));
    // The stored name is the content hash plus only the last extension: ".json", not
    // ".template.json".
    EXPECT_EQ(panel->file, panel->sha256 + ".json");
    EXPECT_EQ(panel->size, std::string(kTemplate).size());
    const auto* data = m.Find("Data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->kind, "text");
    EXPECT_TRUE(data->tags.empty());
    EXPECT_EQ(data->file, data->sha256 + ".bytes");
    // The version can be recomputed from the asset list alone, which is why equal content gives
    // equal versions.
    EXPECT_EQ(m.Version(), eng::ComputePackageVersion(m.Assets()));
    EXPECT_EQ(m.Version().size(), 16u);
    // Files under Resources are listed apart from the manifest, so GameConfig does not count among
    // the three assets above.
    ASSERT_EQ(result.build.resources.size(), 1u);
    EXPECT_EQ(result.build.resources[0].name, "GameConfig");
    EXPECT_EQ(result.build.resources[0].kind, "data");
}

// Builds twice from untouched content and once after an edit. The order matters: the edit has to
// come after the second build, or both comparisons would look at different content.
TEST(PackageBuilder, VersionChangesWithContentAndNotWithNothing) {
    ContentFolder c;
    WriteSmallPackage(c);
    auto first = eng::BuildPackage({c.Content(), {}});
    auto again = eng::BuildPackage({c.Content(), {}});
    c.Write("Bundles/UI/Res/Icon.txt", "other icon bytes");
    auto changed = eng::BuildPackage({c.Content(), {}});
    ASSERT_TRUE(first.ok && again.ok && changed.ok);
    EXPECT_EQ(first.build.manifest.Version(), again.build.manifest.Version());
    EXPECT_NE(first.build.manifest.Version(), changed.build.manifest.Version());
}

// Checks that a rebuild of unchanged content gives the same bytes and does not touch files that
// are already right, then that the written manifest agrees with the one in memory and with the
// stored files.
TEST(PackageBuilder, WritingTwiceGivesIdenticalFilesAndLeavesTheirTimes) {
    ContentFolder c;
    WriteSmallPackage(c);
    auto result = eng::BuildPackage({c.Content(), {}});
    ASSERT_TRUE(result.ok) << result.error;
    auto out = c.Root() / "data";
    // WritePackageBuild answers with an error text, and an empty one means success.
    ASSERT_EQ(eng::WritePackageBuild(result.build, out), "");
    auto first = ReadTree(out);
    auto manifestFile = out / "ReadOnly/Packages/DefaultPackage/manifest.json";
    // Moves the time an hour into the past. Both writes may happen within one tick of the file
    // clock, so without this a needless rewrite could keep the same time and pass unseen.
    auto stamp = fs::last_write_time(manifestFile) - std::chrono::hours(1);
    fs::last_write_time(manifestFile, stamp);

    auto rebuilt = eng::BuildPackage({c.Content(), {}});
    ASSERT_TRUE(rebuilt.ok);
    ASSERT_EQ(eng::WritePackageBuild(rebuilt.build, out), "");
    // Must come before the lookups below, because operator[] on the map adds an entry for a key it
    // doesn't find.
    EXPECT_EQ(ReadTree(out), first);
    EXPECT_EQ(fs::last_write_time(manifestFile), stamp);
    auto manifest = eng::ReadManifest(first["ReadOnly/Packages/DefaultPackage/manifest.json"],
                                      "DefaultPackage");
    ASSERT_TRUE(manifest.manifest) << manifest.error;
    EXPECT_EQ(manifest.manifest->Assets(), result.build.manifest.Assets());
    for (const auto& asset : manifest.manifest->Assets()) {
        // A file named in the manifest but absent on disk reads as empty text here, so it shows up
        // as a hash mismatch.
        EXPECT_EQ(eng::Sha256Hex(first["ReadOnly/Packages/DefaultPackage/files/" + asset.file]),
                  asset.sha256);
    }
}

// Writes twice into the same output folder with one source file removed in between. The second
// write has to delete the stored file that the new manifest no longer names, not just add new
// ones.
TEST(PackageBuilder, RemovesFilesNoLongerNamed) {
    ContentFolder c;
    WriteSmallPackage(c);
    auto out = c.Root() / "data";
    ASSERT_EQ(eng::WritePackageBuild(eng::BuildPackage({c.Content(), {}}).build, out), "");
    c.Remove("Bundles/Other/Data.bytes");
    ASSERT_EQ(eng::WritePackageBuild(eng::BuildPackage({c.Content(), {}}).build, out), "");
    int files = 0;
    for (const auto& e : fs::directory_iterator(out / "ReadOnly/Packages/DefaultPackage/files")) {
        EXPECT_NE(e.path().extension(), ".bytes");
        ++files;
    }
    // Icon and Panel remain of the three. The count catches a cleanup that deletes too much, which
    // the extension check alone would miss.
    EXPECT_EQ(files, 2);
}

// An extra folder is laid out like the content folder itself, so its
// Bundles/UI/Tables/tbitem.bytes gets the path Assets/Bundles/UI/Tables/tbitem.bytes. It also
// takes the UI collector's tag, which shows that collectors reach into subfolders and apply across
// input folders.
TEST(PackageBuilder, ExtraInputFoldersAreMappedLikeContent) {
    ContentFolder c;
    WriteSmallPackage(c);
    auto extra = c.Root() / "generated";
    fs::create_directories(extra / "Bundles/UI/Tables");
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // build reads them.
    std::ofstream(extra / "Bundles/UI/Tables/tbitem.bytes") << "table";
    auto result = eng::BuildPackage({c.Content(), {extra}});
    ASSERT_TRUE(result.ok) << result.error;
    const auto* table = result.build.manifest.Find("Assets/Bundles/UI/Tables/tbitem.bytes");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->address, "tbitem");
    EXPECT_EQ(table->tags, std::vector<std::string>{"UIAtlas"});
}

// Boot is listed before Arena, the reverse of alphabetical order, so a builder that sorted the
// names would fail. Boot's template lives under Resources, which shows that scenes may refer to
// templates there.
TEST(PackageBuilder, SceneListKeepsBuildOrderAndReferencesResources) {
    ContentFolder c;
    c.Write("Resources/PatchWindow.template.json",
            R"({"objects": [{"id": 1, "name": "UIWindow"}]})");
    c.Write("Scenes/scenes.json", R"({"scenes": ["Boot", "Arena"]})");
    c.Write("Scenes/Boot.scene.json", R"({"objects": [{"id": 1, "template": "PatchWindow"}]})");
    c.Write("Scenes/Arena.scene.json", R"({"objects": []})");
    auto result = eng::BuildPackage({c.Content(), {}});
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.build.scenes.size(), 2u);
    EXPECT_EQ(result.build.scenes[0].name, "Boot");
    EXPECT_EQ(result.build.scenes[1].name, "Arena");
}

// One refused build: the files to change in a fresh content folder and the fragments its error
// must hold. All fragments are required, in any order.
struct BadContent {
    const char* what;
    std::map<std::string, std::string> files;  // "" removes the file
    std::vector<std::string> named;            // texts the refusal must contain
};

TEST(PackageBuilder, RefusesBadContentNamingFileAndPlace) {
    const std::vector<BadContent> cases = {
        {"malformed JSON",
         {{"Bundles/A.template.json", "{\"objects\": [\n  {\"id\": 1,,}]}"}},
         {"Bundles/A.template.json", "line 2, column 12"}},
        {"unknown extension",
         {{"Bundles/Picture.gif", "x"}},
         {"Bundles/Picture.gif", "unknown extension"}},
        {"duplicate address",
         {{"Bundles/A/Same.txt", "1"}, {"Bundles/B/Same.bytes", "2"}},
         {"Bundles/B/Same.bytes", "duplicate address \"Same\"", "Bundles/A/Same.txt"}},
        {"reference to a missing address",
         {{"Bundles/A.template.json",
           R"({"objects": [{"id": 1, "components": [{"id": 2, "type": "T", "fields": {"i": {"asset": "Nowhere"}}}]}]})"}},
         {"Bundles/A.template.json", "\"Nowhere\""}},
        {"instance of a missing template",
         {{"Bundles/A.template.json",
           R"({"objects": [{"id": 1, "children": [{"id": 2, "template": "Gone"}]}]})"}},
         {"Bundles/A.template.json", "\"Gone\""}},
        {"self-containing template",
         {{"Bundles/A.template.json",
           R"({"objects": [{"id": 1, "children": [{"id": 2, "template": "B"}]}]})"},
          {"Bundles/B.template.json",
           R"({"objects": [{"id": 1, "children": [{"id": 2, "template": "A"}]}]})"}},
         {"contains itself", "A -> B -> A"}},
        {"template with two roots",
         {{"Bundles/A.template.json", R"({"objects": [{"id": 1}, {"id": 2}]})"}},
         {"Bundles/A.template.json", "exactly one root"}},
        {"duplicated local id",
         {{"Bundles/A.template.json",
           R"({"objects": [{"id": 1, "components": [{"id": 1, "type": "T"}]}]})"}},
         {"Bundles/A.template.json", "/objects/0/components/0/id", "duplicated local id 1"}},
        {"missing local id",
         {{"Bundles/A.template.json", R"({"objects": [{"id": 1, "children": [{"name": "x"}]}]})"}},
         {"/objects/0/children/0/id", "missing local id"}},
        {"dangling local reference",
         {{"Bundles/A.template.json",
           R"({"objects": [{"id": 1, "components": [{"id": 2, "type": "T", "fields": {"t": {"ref": 7}}}]}]})"}},
         {"/objects/0/components/0/fields/t/ref", "local id 7"}},
        {"data asset without type",
         {{"Bundles/Cfg.asset.json", R"({"fields": {}})"}},
         {"Bundles/Cfg.asset.json", "/type", "without type"}},
        {"missing GameConfig",
         {{"Resources/GameConfig.asset.json", ""}},
         {"Resources", "\"GameConfig\""}},
        {"GameConfig of another type",
         {{"Resources/GameConfig.asset.json", R"({"type": "Other", "fields": {}})"}},
         {"Resources/GameConfig.asset.json", "/type"}},
        {"GameConfig not JSON",
         {{"Resources/GameConfig.asset.json", "{\"type\": "}},
         {"Resources/GameConfig.asset.json", "malformed JSON", "line 1"}},
        {"collector of a missing folder",
         {{"package.json", R"({"name": "DefaultPackage", "collectors": [{"folder": "Nope"}]})"}},
         {"package.json", "/collectors/0/folder"}},
        {"graph condition on an unknown parameter",
         {{"Bundles/Anim/AG.animgraph.json",
           R"({"parameters": [{"name": "Move", "kind": "bool"}], "layers": [{"name": "Base", "defaultState": "A",
               "states": [{"name": "A"}, {"name": "B"}],
               "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Mvoe", "mode": "true"}]}]}]})"}},
         {"Bundles/Anim/AG.animgraph.json", "/layers/0/transitions/0/conditions/0/parameter",
          "unknown parameter \"Mvoe\""}},
        {"graph layer without default state",
         {{"Bundles/Anim/AG.animgraph.json",
           R"({"layers": [{"name": "Base", "states": [{"name": "A"}]}]})"}},
         {"Bundles/Anim/AG.animgraph.json", "/layers/0/defaultState"}},
        {"graph with a duplicate state name",
         {{"Bundles/Anim/AG.animgraph.json",
           R"({"layers": [{"name": "Base", "defaultState": "A", "states": [{"name": "A"}, {"name": "A"}]}]})"}},
         {"Bundles/Anim/AG.animgraph.json", "/layers/0/states/1/name",
          "duplicate state name \"A\""}},
        {"graph naming a missing clip",
         {{"Bundles/Anim/AG.animgraph.json",
           R"({"layers": [{"name": "Base", "defaultState": "A", "states": [{"name": "A", "clip": "AC_Gone"}]}]})"}},
         {"Bundles/Anim/AG.animgraph.json", "\"AC_Gone\"", "not in the package"}},
        {"graph naming another kind as its clip",
         {{"Bundles/Anim/AG.animgraph.json",
           R"({"layers": [{"name": "Base", "defaultState": "A", "states": [{"name": "A", "clip": "Notes"}]}]})"},
          {"Bundles/Notes.txt", "not a clip"}},
         {"Bundles/Anim/AG.animgraph.json", "\"Notes\" is not an animation clip"}},
        {"clip event outside its clip",
         {{"Bundles/Anim/AC.animclip.json",
           R"({"length": 0.5, "events": [{"time": 0.7, "function": "OnSkillCastEnd"}]})"}},
         {"Bundles/Anim/AC.animclip.json", "/events/0/time", "outside the clip"}},
        {"scene missing from the folder",
         {{"Scenes/scenes.json", R"({"scenes": ["Boot"]})"}},
         {"scenes.json", "/scenes/0", "Boot.scene.json"}},
        {"scene not in the build list",
         {{"Scenes/scenes.json", R"({"scenes": []})"},
          {"Scenes/Stray.scene.json", R"({"objects": []})"}},
         {"Stray.scene.json", "not a scene of the build list"}},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.what);
        // A new folder per case keeps one case's broken files from causing the next case's
        // refusal.
        ContentFolder c;
        for (const auto& [rel, text] : bad.files) {
            // Empty text stands for removal, so a case cannot write an empty file through this
            // table.
            if (text.empty()) {
                c.Remove(rel);
            } else {
                c.Write(rel, text);
            }
        }
        auto result = eng::BuildPackage({c.Content(), {}});
        // An accepted build ends the whole test here, while a missing fragment below is reported
        // and the loop goes on.
        ASSERT_FALSE(result.ok);
        for (const auto& text : bad.named) {
            EXPECT_NE(result.error.find(text), std::string::npos)
                << "\"" << text << "\" not in: " << result.error;
        }
    }
}

// A check keyed by type "Checked" that notes the "mark" of every asset it sees and refuses one
// marked bad.
eng::PackageBuildOptions CheckedOptions(const ContentFolder& c, std::vector<std::string>& seen) {
    // The generated folder is passed whether or not a test has put anything there.
    eng::PackageBuildOptions options{c.Content(), {c.Root() / "generated"}};
    // The check writes through a reference to the caller's vector, which must therefore outlive
    // every build that uses these options. An empty return accepts the asset; other text is the
    // refusal and starts with the pointer to the field.
    options.dataChecks["Checked"] = [&seen](const eng::OrderedJson& fields) -> std::string {
        // Noted before the throw and the refusal, so an asset that fails its check is still
        // recorded as seen.
        seen.push_back(fields.value("mark", "(no fields)"));
        if (fields.value("throw", false))
            throw std::runtime_error("boom");
        return fields.value("bad", false) ? "/fields/bad: refused here" : "";
    };
    return options;
}

// Four assets of type Checked come from three places: Resources, Bundles and the extra folder.
// Bare has no fields and must still be checked. Text.bytes holds the same JSON as a Checked asset
// but is not a data asset, so its mark "bytes" must not appear.
TEST(PackageBuilder, DataCheckRunsOnEveryDataAssetOfItsTypeAndNoOther) {
    ContentFolder c;
    c.Write("Resources/Cfg/InResources.asset.json",
            R"({"type": "Checked", "fields": {"mark": "resource"}})");
    c.Write("Bundles/Cfg/InBundles.asset.json",
            R"({"type": "Checked", "fields": {"mark": "bundle"}})");
    c.Write("Bundles/Cfg/Bare.asset.json", R"({"type": "Checked"})");
    c.Write("Bundles/Cfg/Other.asset.json", R"({"type": "Other", "fields": {"mark": "other"}})");
    c.Write("Bundles/Cfg/Text.bytes", R"({"type": "Checked", "fields": {"mark": "bytes"}})");
    auto generated = c.Root() / "generated/Bundles/Gen";
    // An output stream does not create missing folders, so they have to exist first.
    fs::create_directories(generated);
    std::ofstream(generated / "Generated.asset.json")
        << R"({"type": "Checked", "fields": {"mark": "generated"}})";
    std::vector<std::string> seen;
    auto result = eng::BuildPackage(CheckedOptions(c, seen));
    ASSERT_TRUE(result.ok) << result.error;
    // Sorting keeps the test free of the order in which the builder visits files. The "(" sorts
    // before letters, which puts "(no fields)" first.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"(no fields)", "bundle", "generated", "resource"}));
}

// Covers a check that returns a refusal and one that throws. A returned text already holds its
// pointer, while for an exception the builder supplies /fields and the type name itself.
TEST(PackageBuilder, DataCheckRefusalNamesTheFileAndThePointer) {
    const struct {
        const char* file;
        const char* fields;
        const char* reason;  // the refusal after the file's path
    } cases[] = {
        {"Resources/Cfg/A.asset.json", R"({"bad": true})", ": /fields/bad: refused here"},
        {"Bundles/Cfg/B.asset.json", R"({"bad": true})", ": /fields/bad: refused here"},
        {"Bundles/Cfg/C.asset.json", R"({"throw": true})",
         ": /fields: the check of type \"Checked\" failed: boom"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.file);
        ContentFolder c;
        // Splices the case's fields into a whole asset, for example {"type": "Checked", "fields":
        // {"bad": true}}.
        c.Write(bad.file, std::string(R"({"type": "Checked", "fields": )") + bad.fields + "}");
        std::vector<std::string> seen;
        auto result = eng::BuildPackage(CheckedOptions(c, seen));
        ASSERT_FALSE(result.ok);
        // Compares the full text, not a fragment: the file's path with forward slashes, then the
        // reason. Anything added before or after it fails.
        EXPECT_EQ(result.error, (c.Content() / bad.file).generic_string() + bad.reason);
    }
}

// Builds the repository's real content together with the generated inputs, so a content mistake
// fails here with the builder's own message. No data checks are registered for this build.
TEST(PackageBuilder, ShippedContentBuilds) {
    auto result =
        eng::BuildPackage({fs::path(FERROWICK_SOURCE_DIR) / "content", GeneratedPackageInputs()});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.build.manifest.Package(), "DefaultPackage");
}

}  // namespace
