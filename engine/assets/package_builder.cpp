/*
 * Turns a content folder into a package manifest, resource and scene lists and content-named
 * files, refusing the whole build at the first problem. Build reads each source, checks its
 * structure, registers its name, then checks references, template cycles and component fields; the
 * later checks index into JSON without testing it because the earlier ones passed. SourceFile
 * records carry bytes, hash and collected references between the steps, and NameSpace maps point
 * into them. Problems are thrown as BuildError and become text at the public functions.
 * WritePackageBuild then puts a finished build on disk, group by group.
 */
#include "engine/assets/package_builder.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_graph.h"
#include "engine/assets/asset_kinds.h"
#include "engine/assets/json_text.h"
#include "engine/assets/sha256.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/wav.h"
#include "engine/paint/png_io.h"
#include "engine/physics/mesh_io.h"
#include "engine/ui/ui_assets.h"

namespace fs = std::filesystem;

namespace eng {
namespace {

// Deliberately plain and not derived from std::exception. CheckObjectTree and CheckDataAsset catch
// it to put the file name in front of a pointer-only message; elsewhere it travels up to
// BuildPackage or CheckObjectTreeText.
struct BuildError {
    std::string message;
};

// Being noreturn matters to the callers: they dereference optionals and iterators right after the
// test that calls this, with no else branch.
[[noreturn]] void Refuse(std::string message) {
    throw BuildError{std::move(message)};
}

// One content file with all that the checks learn about it. The fields bytes, sha256 and outFile
// describe the same content, so whoever replaces the bytes must recompute the other two, as
// PackAtlasSource does.
struct SourceFile {
    fs::path file;
    std::string display;  // the path as messages name it
    std::string rel;      // "/"-separated path below its root folder
    // Borrowed from a rule table or a static, never owned here. ReadSource refuses a file without
    // a rule, so the later steps dereference it freely.
    const AssetKindRule* rule = nullptr;
    std::string bytes;
    std::string sha256;
    std::string outFile;
    // Filled when the rule marks the kind as JSON. Code that reads it must first know the kind,
    // through rule->kind or rule->objectTree.
    std::optional<OrderedJson> json;
    std::vector<std::string> templateRefs;  // instanced templates
    std::vector<std::string> assetRefs;     // {"asset": ...}
    // Each name here is also in assetRefs. CheckReferences depends on that: the general pass
    // proves the name exists before the clip pass looks up its kind.
    std::vector<std::string> clipRefs;      // clips a graph's states play
    bool generated = false;                 // bytes were built here (a packed atlas)
};

std::string Display(const fs::path& p) {
    return p.generic_string();
}

// Every regular file below dir, sorted by relative path; folders are recorded as inputs so that
// adding a file reruns the build.
std::vector<std::pair<std::string, fs::path>> ListFiles(const fs::path& dir,
                                                        std::vector<fs::path>& inputs) {
    std::vector<std::pair<std::string, fs::path>> out;
    std::error_code ec;
    // A missing folder is not an error and gives an empty list, so a root may lack Bundles,
    // Resources or Scenes.
    if (!fs::is_directory(dir, ec)) {
        return out;
    }
    inputs.push_back(dir);
    // The error_code forms do not throw. A failed step ends the loop with ec set, and the test
    // after the loop turns that into a refusal, so a partly read folder is never taken for a
    // complete one.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        const auto& entry = *it;
        auto name = entry.path().filename().string();
        if (!name.empty() && name[0] == '.') {
            if (entry.is_directory()) {
                // The continue below only skips the entry itself. Without this call the iterator
                // would still descend, and files under a folder such as ".cache" would be listed.
                it.disable_recursion_pending();
            }
            continue;
        }
        if (entry.is_directory()) {
            inputs.push_back(entry.path());
        } else if (entry.is_regular_file()) {
            out.emplace_back(fs::relative(entry.path(), dir).generic_string(), entry.path());
        }
    }
    if (ec) {
        Refuse(fmt::format("{}: cannot list folder: {}", Display(dir), ec.message()));
    }
    // Directory iteration order is unspecified. Sorting makes the processing order, and with it
    // the first error reported, the same on each run.
    std::sort(out.begin(), out.end());
    return out;
}

// Loads one file and proves it usable on its own: known kind, readable, hashable to a legal output
// name, parseable and decodable. References to other files are only collected here or in
// CheckStructure, since the other files may not have been read yet.
SourceFile ReadSource(const std::string& rel, const fs::path& file) {
    SourceFile src;
    src.file = file;
    src.display = Display(file);
    src.rel = rel;
    auto name = file.filename().string();
    src.rule = FindAssetKindRule(name);
    if (src.rule == nullptr) {
        Refuse(fmt::format("{}: unknown extension", src.display));
    }
    if (StripExtensions(name).empty()) {
        Refuse(fmt::format("{}: empty name", src.display));
    }
    auto bytes = ReadFileBytes(file);
    if (!bytes) {
        Refuse(fmt::format("{}: cannot read", src.display));
    }
    src.bytes = std::move(*bytes);
    src.sha256 = Sha256Hex(src.bytes);
    auto ext = LastExtension(name);
    // The output name comes from the content and the last extension, so two sources with equal
    // bytes and extension share one output file, and changed bytes always mean a new hash to name
    // the file by.
    src.outFile = src.sha256 + "." + ext;
    if (!IsValidPackageFileName(src.outFile)) {
        Refuse(fmt::format("{}: unsupported extension \"{}\"", src.display, ext));
    }
    // The parsed tree is kept, so CheckStructure and the data and component checks work on this
    // one parse instead of reading the text again.
    if (src.rule->json) {
        std::string error;
        src.json = ParseJsonText(src.bytes, &error);
        if (!src.json) {
            Refuse(fmt::format("{}: malformed JSON at {}", src.display, error));
        }
    }
    // Meshes and textures are decoded once here, so a bad file fails the build, not a match.
    if (src.rule->kind == "mesh") {
        std::string error;
        if (!MeshFromJson(
                std::string_view(reinterpret_cast<const char*>(src.bytes.data()), src.bytes.size()),
                src.display, &error)) {
            Refuse(error);
        }
    } else if (src.rule->kind == "texture") {
        std::string error;
        if (!DecodePng({reinterpret_cast<const std::uint8_t*>(src.bytes.data()), src.bytes.size()},
                       src.display, &error)) {
            Refuse(error);
        }
    } else if (src.rule->kind == "audio") {
        std::string error;
        if (!LoadWavClip(
                src.display,
                {reinterpret_cast<const std::uint8_t*>(src.bytes.data()), src.bytes.size()},
                error)) {
            Refuse(error);
        }
    } else if (src.rule->kind == "sprite") {
        std::string error;
        AssetObject sprite;
        if (!ui::LoadSpriteAsset(src.display, src.bytes, &sprite, &error)) {
            Refuse(error);
        }
    } else if (src.rule->kind == "animclip") {
        std::string error;
        if (!AnimationClipFromJson(
                std::string_view(reinterpret_cast<const char*>(src.bytes.data()), src.bytes.size()),
                src.display, &error)) {
            Refuse(error);
        }
    } else if (src.rule->kind == "animgraph") {
        // The behaviour types are the game's: the content tests load every graph with them.
        std::string error;
        auto graph = AnimatorGraphFromJson(
            std::string_view(reinterpret_cast<const char*>(src.bytes.data()), src.bytes.size()),
            src.display, {}, nullptr, &error);
        if (!graph) {
            Refuse(error);
        }
        for (const auto& layer : graph->layers) {
            for (const auto& state : layer.states) {
                // A graph often plays one clip from several states. States without a clip are
                // skipped and repeats are dropped, so states playing "Run", "", "Run", "Jump" give
                // the list "Run", "Jump".
                if (!state.clipName.empty() && std::find(src.clipRefs.begin(), src.clipRefs.end(),
                                                         state.clipName) == src.clipRefs.end()) {
                    src.clipRefs.push_back(state.clipName);
                }
            }
        }
        // Copied into assetRefs too, so that clips pass the existence check and end up in the
        // graph's dependencies through Deps.
        src.assetRefs.insert(src.assetRefs.end(), src.clipRefs.begin(), src.clipRefs.end());
    } else if (src.rule->kind == "mixer") {
        std::string error;
        if (!AudioMixer::FromJson(
                std::string_view(reinterpret_cast<const char*>(src.bytes.data()), src.bytes.size()),
                error)) {
            // This loader is not given the display path, unlike the ones above, so the file name
            // is added to its message here.
            Refuse(fmt::format("{}: {}", src.display, error));
        }
    }
    return src;
}

// An atlas source becomes its packed form: one texture and the sprite rectangles.
void PackAtlasSource(SourceFile& src, const fs::path& root, std::vector<fs::path>& inputs) {
    std::string error;
    auto packed = ui::PackAtlas(src.bytes, StripExtensions(src.file.filename().string()), root,
                                src.display, &error);
    if (!packed) {
        Refuse(error);
    }
    for (const auto& input : packed->inputs) {
        inputs.emplace_back(input);
    }
    src.bytes = std::move(packed->bytes);
    src.sha256 = Sha256Hex(src.bytes);
    src.outFile = src.sha256 + ".atlas";
    // Tells Build to hand the bytes over in memory. Copying src.file instead would ship the atlas
    // description under the hash of the packed data.
    src.generated = true;
}

// "UI/Res/Common/AtlasGroup_Common/UICommon.atlas.json" is listed as ".../UICommon.atlas".
std::string AssetPathOf(const SourceFile& src) {
    auto path = "Assets/Bundles/" + src.rel;
    if (src.rule->kind == "atlas") {
        // Drops just the last five characters, turning "UICommon.atlas.json" into
        // "UICommon.atlas". The string is known to be long enough because "Assets/Bundles/"
        // already stands in front.
        path.resize(path.size() - std::string_view(".json").size());
    }
    return path;
}

// Collects {"asset": name} and {"ref": id} values inside a field value.
void ScanFieldValue(const OrderedJson& value, std::vector<std::string>& assets,
                    std::vector<std::pair<long long, std::string>>& refs,
                    const std::string& pointer, int depth = 0) {
    // Bounds the recursion. The fields object itself is depth 0, so values down to depth 64 pass
    // and depth 65 is refused.
    if (depth > 64) {
        Refuse(fmt::format("{}: values nest too deep", pointer));
    }
    if (value.is_object()) {
        // Only an object with this single key counts as a reference. {"asset": "Hero"} records
        // "Hero", while {"asset": "Hero", "count": 2} is ordinary data whose members are scanned
        // one by one, and its plain string "Hero" records nothing.
        if (value.size() == 1 && value.contains("asset")) {
            const auto& a = value["asset"];
            if (!a.is_string() || a.get_ref<const std::string&>().empty()) {
                Refuse(fmt::format("{}/asset: not an address", pointer));
            }
            assets.push_back(a.get<std::string>());
            return;
        }
        if (value.size() == 1 && value.contains("ref")) {
            const auto& r = value["ref"];
            if (!r.is_number_integer()) {
                Refuse(fmt::format("{}/ref: not a local id", pointer));
            }
            // The stored pointer names the exact spot: a ref in field "target" of the first
            // object's second component is reported as /objects/0/components/1/fields/target/ref.
            refs.emplace_back(r.get<long long>(), pointer + "/ref");
            return;
        }
        for (const auto& [key, member] : value.items()) {
            ScanFieldValue(member, assets, refs, pointer + "/" + key, depth + 1);
        }
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            ScanFieldValue(value[i], assets, refs, fmt::format("{}/{}", pointer, i), depth + 1);
        }
    }
}

// Reads a node's id and claims it in ids. Objects and components of one file share that set, so a
// component may not reuse the id of an object either.
long long LocalId(const OrderedJson& node, const std::string& pointer, const std::string& display,
                  std::unordered_set<long long>& ids) {
    auto it = node.find("id");
    if (it == node.end() || !it->is_number_integer()) {
        Refuse(fmt::format("{}: {}/id: missing local id", display, pointer));
    }
    auto id = it->get<long long>();
    if (!ids.insert(id).second) {
        Refuse(fmt::format("{}: {}/id: duplicated local id {}", display, pointer, id));
    }
    return id;
}

// Roots are depth 0, so depth 200 is the deepest accepted. RunComponentChecks walks the same trees
// without a limit of its own and relies on this one having been applied.
constexpr int kMaxTreeDepth = 200;

// Validates the shape of a scene or template and collects its references in one walk. After it,
// each node is an object with a unique integer id, each component has a non-empty type, and
// components, fields and children have the right JSON type wherever they are present.
// RunComponentChecks depends on these facts.
void CheckObjectTree(SourceFile& src) {
    const auto& root = *src.json;
    const auto& d = src.display;
    if (!root.is_object() || !root.contains("objects") || !root["objects"].is_array()) {
        Refuse(fmt::format("{}: /objects: missing object list", d));
    }
    // An instance names its template as one object, so a template needs exactly one root. The
    // other object trees may have any number, including none.
    if (src.rule->kind == "template" && root["objects"].size() != 1) {
        Refuse(fmt::format("{}: /objects: a template has exactly one root", d));
    }
    std::unordered_set<long long> ids;
    std::vector<std::pair<long long, std::string>> refs;
    // Held in a std::function because a lambda cannot call itself by name otherwise. It captures
    // the id set and the ref list by reference, so both gather over all roots.
    std::function<void(const OrderedJson&, const std::string&, int)> walk =
        [&](const OrderedJson& node, const std::string& pointer, int depth) {
            if (depth > kMaxTreeDepth) {
                Refuse(fmt::format("{}: {}: objects nest too deep", d, pointer));
            }
            if (!node.is_object()) {
                Refuse(fmt::format("{}: {}: not an object", d, pointer));
            }
            LocalId(node, pointer, d, ids);
            if (auto t = node.find("template"); t != node.end()) {
                if (!t->is_string() || t->get_ref<const std::string&>().empty()) {
                    Refuse(fmt::format("{}: {}/template: not a template name", d, pointer));
                }
                // Repeats are kept, since each instance adds its template's name. Deps removes
                // duplicates when the manifest entry is made.
                src.templateRefs.push_back(t->get<std::string>());
            }
            if (auto comps = node.find("components"); comps != node.end()) {
                if (!comps->is_array()) {
                    Refuse(fmt::format("{}: {}/components: not a list", d, pointer));
                }
                for (std::size_t i = 0; i < comps->size(); ++i) {
                    auto cp = fmt::format("{}/components/{}", pointer, i);
                    const auto& comp = (*comps)[i];
                    if (!comp.is_object()) {
                        Refuse(fmt::format("{}: {}: not an object", d, cp));
                    }
                    LocalId(comp, cp, d, ids);
                    auto type = comp.find("type");
                    if (type == comp.end() || !type->is_string() ||
                        type->get_ref<const std::string&>().empty()) {
                        Refuse(fmt::format("{}: {}/type: missing component type", d, cp));
                    }
                    if (auto fields = comp.find("fields"); fields != comp.end()) {
                        if (!fields->is_object()) {
                            Refuse(fmt::format("{}: {}/fields: not an object", d, cp));
                        }
                        try {
                            // Asset names go straight into the file's own list, while local refs
                            // go to the list shared by the whole tree and wait for the check at
                            // the end.
                            ScanFieldValue(*fields, src.assetRefs, refs, cp + "/fields");
                        } catch (const BuildError& e) {
                            Refuse(d + ": " + e.message);
                        }
                    }
                }
            }
            if (auto children = node.find("children"); children != node.end()) {
                if (!children->is_array()) {
                    Refuse(fmt::format("{}: {}/children: not a list", d, pointer));
                }
                for (std::size_t i = 0; i < children->size(); ++i) {
                    walk((*children)[i], fmt::format("{}/children/{}", pointer, i), depth + 1);
                }
            }
        };
    const auto& objects = root["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i) {
        walk(objects[i], fmt::format("/objects/{}", i), 0);
    }
    // Runs after all roots have been walked, so a component may refer to an object that stands
    // later in the file or under another root.
    for (const auto& [id, pointer] : refs) {
        if (!ids.contains(id)) {
            Refuse(fmt::format("{}: {}: no object or component has local id {}", d, pointer, id));
        }
    }
}

// Requires a type but lets fields be absent. RunDataCheck reads the type without testing it, so
// this must have run first.
void CheckDataAsset(SourceFile& src) {
    const auto& root = *src.json;
    if (!root.is_object()) {
        Refuse(fmt::format("{}: /: a data asset is an object", src.display));
    }
    auto type = root.find("type");
    if (type == root.end() || !type->is_string() || type->get_ref<const std::string&>().empty()) {
        Refuse(fmt::format("{}: /type: data asset without type", src.display));
    }
    if (auto fields = root.find("fields"); fields != root.end()) {
        if (!fields->is_object()) {
            Refuse(fmt::format("{}: /fields: not an object", src.display));
        }
        std::vector<std::pair<long long, std::string>> refs;
        try {
            ScanFieldValue(*fields, src.assetRefs, refs, "/fields");
        } catch (const BuildError& e) {
            Refuse(src.display + ": " + e.message);
        }
        // The scan accepts the form {"ref": 5}, but a data asset has no ids it could name, so the
        // first one found is refused with its pointer.
        if (!refs.empty()) {
            Refuse(fmt::format("{}: {}: a data asset has no local objects", src.display,
                               refs.front().second));
        }
    }
}

void CheckStructure(SourceFile& src) {
    if (src.rule->objectTree) {
        CheckObjectTree(src);
    } else if (src.rule->kind == "data") {
        CheckDataAsset(src);
    }
}

// Runs the check registered for a data asset's type (after CheckStructure).
void RunDataCheck(const SourceFile& src, const PackageBuildOptions& options) {
    if (src.rule->kind != "data" || options.dataChecks.empty()) {
        return;
    }
    const auto& type = src.json->find("type")->get_ref<const std::string&>();
    auto check = options.dataChecks.find(type);
    if (check == options.dataChecks.end() || !check->second) {
        return;
    }
    // Stands in for absent fields, so a check always receives an object and can report missing
    // members itself.
    static const OrderedJson kNoFields = OrderedJson::object();
    auto fields = src.json->find("fields");
    std::string error;
    try {
        error = check->second(fields != src.json->end() ? *fields : kNoFields);
    } catch (const std::exception& e) {
        Refuse(fmt::format("{}: /fields: the check of type \"{}\" failed: {}", src.display, type,
                           e.what()));
    }
    if (!error.empty()) {
        Refuse(src.display + ": " + error);
    }
}

// One name space of references: the package's addresses, or the resources' names.
struct NameSpace {
    const char* what;  // "address" / "resource"
    std::unordered_map<std::string, SourceFile*> byName;
};

// Needs the complete name space, so it runs after all names of the group are registered. The
// template cycle check later uses at() on the same names and counts on this having passed.
void CheckReferences(const std::vector<SourceFile*>& files, const NameSpace& names) {
    for (auto* src : files) {
        for (const auto& ref : src->assetRefs) {
            if (!names.byName.contains(ref)) {
                Refuse(fmt::format("{}: asset reference to {} \"{}\", which is not in the package",
                                   src->display, names.what, ref));
            }
        }
        for (const auto& ref : src->clipRefs) {
            // at() cannot miss here: clip names are part of assetRefs, which the loop above has
            // just checked.
            if (names.byName.at(ref)->rule->kind != "animclip") {
                Refuse(fmt::format("{}: state clip {} \"{}\" is not an animation clip",
                                   src->display, names.what, ref));
            }
        }
        for (const auto& ref : src->templateRefs) {
            auto it = names.byName.find(ref);
            // A name that exists but is not a template gets the same refusal as an unknown name,
            // so an instance of a texture is caught here.
            if (it == names.byName.end() || it->second->rule->kind != "template") {
                Refuse(
                    fmt::format("{}: instance of template {} \"{}\", which is not in the package",
                                src->display, names.what, ref));
            }
        }
    }
}

// Runs the component checks on every component of the object trees among `files`.
void RunComponentChecks(const std::vector<SourceFile*>& files, const NameSpace& names,
                        const PackageBuildOptions& options) {
    if (options.componentChecks.empty()) {
        return;
    }
    // Lets a check follow an address to a data asset's JSON. It gives null for an unknown name or
    // another kind, and the returned pointer stays owned by the SourceFile, so a check must not
    // keep it beyond the build.
    const DataAssetLookup lookup = [&names](std::string_view address) -> const OrderedJson* {
        auto it = names.byName.find(std::string(address));
        if (it == names.byName.end() || it->second->rule->kind != "data" || !it->second->json) {
            return nullptr;
        }
        return &*it->second->json;
    };
    static const OrderedJson kNoFields = OrderedJson::object();
    for (auto* src : files) {
        if (!src->rule->objectTree) {
            continue;
        }
        std::function<void(const OrderedJson&, const std::string&)> walk =
            [&](const OrderedJson& node, const std::string& pointer) {
                if (auto comps = node.find("components"); comps != node.end()) {
                    for (std::size_t i = 0; i < comps->size(); ++i) {
                        const auto& comp = (*comps)[i];
                        // Read without testing, since CheckObjectTree has refused components that
                        // lack a string type.
                        const auto& type = comp["type"].get_ref<const std::string&>();
                        auto check = options.componentChecks.find(type);
                        if (check == options.componentChecks.end() || !check->second) {
                            continue;
                        }
                        auto fields = comp.find("fields");
                        auto at = fmt::format("{}/components/{}/fields", pointer, i);
                        std::string error;
                        try {
                            error =
                                check->second(fields != comp.end() ? *fields : kNoFields, lookup);
                        } catch (const std::exception& e) {
                            Refuse(fmt::format("{}: {}: the check of type \"{}\" failed: {}",
                                               src->display, at, type, e.what()));
                        }
                        if (!error.empty()) {
                            // No separator is placed between the pointer and the text, so a check
                            // can begin its message with a further path, as in "/speed: too high"
                            // giving ".../fields/speed: too high".
                            Refuse(fmt::format("{}: {}{}", src->display, at, error));
                        }
                    }
                }
                if (auto children = node.find("children"); children != node.end()) {
                    for (std::size_t i = 0; i < children->size(); ++i) {
                        walk((*children)[i], fmt::format("{}/children/{}", pointer, i));
                    }
                }
            };
        const auto& objects = (*src->json)["objects"];
        for (std::size_t i = 0; i < objects.size(); ++i) {
            walk(objects[i], fmt::format("/objects/{}", i));
        }
    }
}

// Depth-first search over template instances. Meeting a template that is still on the current path
// means a cycle; one already finished is not walked again, so a template shared by many others
// costs one visit.
void CheckNoSelfContainingTemplate(const NameSpace& names) {
    std::unordered_map<const SourceFile*, int> state;  // 1 on the path, 2 done
    std::vector<std::string> path;
    std::function<void(const std::string&, SourceFile*)> visit = [&](const std::string& name,
                                                                     SourceFile* src) {
        state[src] = 1;
        path.push_back(name);
        for (const auto& ref : src->templateRefs) {
            auto* next = names.byName.at(ref);
            // With A holding B and B holding A, visiting A puts it on the path, then B; B's
            // reference finds A in state 1, and the message shows "A -> B -> A". A name seen for
            // the first time gets the map's default 0, meaning not visited.
            if (state[next] == 1) {
                std::string chain;
                for (const auto& p : path) {
                    chain += p + " -> ";
                }
                Refuse(fmt::format("{}: template \"{}\" contains itself ({}{})", next->display, ref,
                                   chain, ref));
            }
            if (state[next] == 0) {
                visit(ref, next);
            }
        }
        path.pop_back();
        // Set only once everything below is finished. Marking it earlier would hide a cycle that
        // leads back to this template.
        state[src] = 2;
    };
    std::vector<std::pair<std::string, SourceFile*>> sorted(names.byName.begin(),
                                                            names.byName.end());
    // The map's order is unspecified. Names are unique, so sorting by name alone fixes which cycle
    // is reported first.
    std::sort(sorted.begin(), sorted.end());
    for (const auto& [name, src] : sorted) {
        if (src->rule->kind == "template" && state[src] == 0) {
            visit(name, src);
        }
    }
}

// Direct dependencies only, sorted and without repeats: templates "B", "A" and assets "A", "C"
// give "A", "B", "C". Being sorted, the list does not change when references merely move around in
// the file.
std::vector<std::string> Deps(const SourceFile& src) {
    std::set<std::string> deps(src.templateRefs.begin(), src.templateRefs.end());
    deps.insert(src.assetRefs.begin(), src.assetRefs.end());
    return {deps.begin(), deps.end()};
}

// The folder is relative to Bundles and has no trailing slash after reading. TagsFor relies on
// that form.
struct Collector {
    std::string folder;
    std::vector<std::string> tags;
};

std::pair<std::string, std::vector<Collector>> ReadPackageDescription(
    const fs::path& contentDir, std::vector<fs::path>& inputs) {
    auto file = contentDir / "package.json";
    auto display = Display(file);
    inputs.push_back(file);
    auto bytes = ReadFileBytes(file);
    if (!bytes) {
        Refuse(fmt::format("{}: missing package description", display));
    }
    std::string error;
    auto json = ParseJsonText(*bytes, &error);
    if (!json) {
        Refuse(fmt::format("{}: malformed JSON at {}", display, error));
    }
    if (!json->is_object() || !json->contains("name") || !(*json)["name"].is_string() ||
        (*json)["name"].get_ref<const std::string&>().empty()) {
        Refuse(fmt::format("{}: /name: missing package name", display));
    }
    std::vector<Collector> collectors;
    // Collectors are optional; without them no asset gets a tag from the description.
    if (json->contains("collectors")) {
        const auto& list = (*json)["collectors"];
        if (!list.is_array()) {
            Refuse(fmt::format("{}: /collectors: not a list", display));
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            auto pointer = fmt::format("/collectors/{}", i);
            const auto& c = list[i];
            if (!c.is_object() || !c.contains("folder") || !c["folder"].is_string()) {
                Refuse(fmt::format("{}: {}/folder: missing folder", display, pointer));
            }
            Collector collector;
            collector.folder = c["folder"].get<std::string>();
            // TagsFor expects the slash directly after the folder's name, so "UI//" is cut to
            // "UI"; left as written, it would match no file.
            while (!collector.folder.empty() && collector.folder.back() == '/') {
                collector.folder.pop_back();
            }
            // Tested after trimming, so "/" alone has become empty and is refused too. Any ".." is
            // refused wherever it stands, even inside a longer name.
            if (collector.folder.empty() || collector.folder.find("..") != std::string::npos ||
                collector.folder[0] == '/') {
                Refuse(fmt::format("{}: {}/folder: not a folder below Bundles", display, pointer));
            }
            std::error_code ec;
            // Catches a misspelt folder, which would otherwise just tag nothing. Only the main
            // content folder is looked at, though TagsFor also matches files that come from the
            // extra folders.
            if (!fs::is_directory(contentDir / "Bundles" / collector.folder, ec)) {
                Refuse(fmt::format("{}: {}/folder: Bundles/{} does not exist", display, pointer,
                                   collector.folder));
            }
            if (c.contains("tags")) {
                const auto& tags = c["tags"];
                if (!tags.is_array()) {
                    Refuse(fmt::format("{}: {}/tags: not a list", display, pointer));
                }
                for (std::size_t t = 0; t < tags.size(); ++t) {
                    if (!tags[t].is_string() || tags[t].get_ref<const std::string&>().empty()) {
                        Refuse(fmt::format("{}: {}/tags/{}: not a tag", display, pointer, t));
                    }
                    collector.tags.push_back(tags[t].get<std::string>());
                }
            }
            collectors.push_back(std::move(collector));
        }
    }
    return {(*json)["name"].get<std::string>(), std::move(collectors)};
}

std::vector<std::string> TagsFor(const std::string& rel, const std::vector<Collector>& collectors) {
    std::vector<std::string> tags;
    for (const auto& c : collectors) {
        // The slash test keeps matches to whole folder names: folder "UI" covers "UI/Res/a.png"
        // but not "UIOld/a.png", where the character at index 2 is "O". The size test comes first
        // so that this index exists.
        if (rel.size() > c.folder.size() && rel.compare(0, c.folder.size(), c.folder) == 0 &&
            rel[c.folder.size()] == '/') {
            for (const auto& tag : c.tags) {
                // Nested collectors can both match one file. Tags are added in collector order and
                // a repeated tag is kept once.
                if (std::find(tags.begin(), tags.end(), tag) == tags.end()) {
                    tags.push_back(tag);
                }
            }
        }
    }
    return tags;
}

void AddUnique(NameSpace& names, const std::string& name, SourceFile* src, const char* what) {
    // A failed emplace leaves the earlier entry in place, so the message can name both files.
    auto [it, inserted] = names.byName.emplace(name, src);
    if (!inserted) {
        Refuse(fmt::format("{}: duplicate {} \"{}\" (also {})", src->display, what, name,
                           it->second->display));
    }
}

// Runs the whole build in memory and writes nothing. The order matters: all sources are read
// before names are registered, names before references, references before the cycle check, and
// resources before the scenes that refer to them.
PackageBuild Build(const PackageBuildOptions& options) {
    PackageBuild out;
    auto [packageName, collectors] = ReadPackageDescription(options.contentDir, out.inputs);
    std::vector<fs::path> roots{options.contentDir};
    roots.insert(roots.end(), options.extraDirs.begin(), options.extraDirs.end());

    // Sources of the package and of the resources, each in a stable order.
    std::vector<std::unique_ptr<SourceFile>> bundles, resources, scenes;
    for (const auto& root : roots) {
        for (const auto& [rel, file] : ListFiles(root / "Bundles", out.inputs)) {
            if (!IsSkippedContentFile(rel)) {
                bundles.push_back(std::make_unique<SourceFile>(ReadSource(rel, file)));
                if (bundles.back()->rule->kind == "atlas") {
                    // Done before any entry is made, so the size and hash in the manifest are
                    // those of the packed file. The root is passed along because it is the folder
                    // this source was found under.
                    PackAtlasSource(*bundles.back(), root, out.inputs);
                }
            }
        }
        for (const auto& [rel, file] : ListFiles(root / "Resources", out.inputs)) {
            if (!IsSkippedContentFile(rel)) {
                resources.push_back(std::make_unique<SourceFile>(ReadSource(rel, file)));
                if (resources.back()->rule->kind == "atlas") {
                    Refuse(fmt::format("{}: atlases belong in Bundles, not in Resources",
                                       resources.back()->display));
                }
            }
        }
    }
    for (auto& src : bundles) {
        out.inputs.push_back(src->file);
        CheckStructure(*src);
        RunDataCheck(*src, options);
    }
    for (auto& src : resources) {
        out.inputs.push_back(src->file);
        CheckStructure(*src);
        RunDataCheck(*src, options);
    }

    // The package: addresses and asset paths are each unique.
    NameSpace addresses{"address", {}};
    std::unordered_map<std::string, SourceFile*> paths;
    std::vector<SourceFile*> bundleList;
    for (auto& src : bundles) {
        // An address is the bare file name without folders, so "UI/star.png" and "Shop/star.png"
        // collide and are refused, also when they come from different roots.
        auto address = StripExtensions(fs::path(src->rel).filename().string());
        AddUnique(addresses, address, src.get(), "address");
        auto path = AssetPathOf(*src);
        // Asset paths are unique on their own account: the same relative path under two roots
        // would otherwise give two entries with one path.
        auto [it, inserted] = paths.emplace(path, src.get());
        if (!inserted) {
            Refuse(fmt::format("{}: duplicate asset path \"{}\" (also {})", src->display, path,
                               it->second->display));
        }
        bundleList.push_back(src.get());
    }
    CheckReferences(bundleList, addresses);
    CheckNoSelfContainingTemplate(addresses);
    RunComponentChecks(bundleList, addresses, options);

    std::vector<AssetEntry> assets;
    for (auto* src : bundleList) {
        AssetEntry entry;
        entry.address = StripExtensions(fs::path(src->rel).filename().string());
        entry.path = AssetPathOf(*src);
        entry.kind = src->rule->kind;
        entry.tags = TagsFor(src->rel, collectors);
        // The atlas registry preloads what carries this tag.
        if (src->rule->kind == "atlas" &&
            std::find(entry.tags.begin(), entry.tags.end(), "UIAtlas") == entry.tags.end()) {
            entry.tags.push_back("UIAtlas");
        }
        entry.file = src->outFile;
        entry.size = src->bytes.size();
        entry.sha256 = src->sha256;
        entry.deps = Deps(*src);
        assets.push_back(std::move(entry));
        // Normally just the source path is passed on and WriteGroup reads the file later. For a
        // generated file the bytes go along, since no file on disk holds them.
        out.packageFiles.push_back({src->outFile, src->file, std::nullopt});
        if (src->generated) {
            out.packageFiles.back().bytes = src->bytes;
        }
    }
    // Sorted before the version is computed, so the order in which roots and folders were read
    // does not reach it. Paths are unique, which leaves no ties.
    std::sort(assets.begin(), assets.end(),
              [](const AssetEntry& a, const AssetEntry& b) { return a.path < b.path; });
    auto version = ComputePackageVersion(assets);
    out.manifest = Manifest(packageName, version, std::move(assets));

    // Resources: names are paths below Resources without extensions.
    NameSpace resourceNames{"resource", {}};
    std::vector<SourceFile*> resourceList;
    for (auto& src : resources) {
        auto rel = fs::path(src->rel);
        // Unlike an address, a resource name keeps its folders: "Icons/star.png" becomes
        // "Icons/star", so equal file names in different folders do not clash.
        auto name = (rel.parent_path() / StripExtensions(rel.filename().string())).generic_string();
        AddUnique(resourceNames, name, src.get(), "resource");
        resourceList.push_back(src.get());
        out.resources.push_back(
            {name, src->rule->kind, src->outFile, src->bytes.size(), src->sha256});
        out.resourceFiles.push_back({src->outFile, src->file, std::nullopt});
    }
    CheckReferences(resourceList, resourceNames);
    CheckNoSelfContainingTemplate(resourceNames);
    RunComponentChecks(resourceList, resourceNames, options);
    std::sort(out.resources.begin(), out.resources.end(),
              [](const ResourceEntry& a, const ResourceEntry& b) { return a.name < b.name; });

    // Since names keep their folders, the file has to lie directly in Resources; one in a
    // subfolder "Sub" would be called "Sub/GameConfig" and not be found.
    auto config = resourceNames.byName.find("GameConfig");
    if (config == resourceNames.byName.end()) {
        Refuse(fmt::format("{}: missing resource \"GameConfig\" (GameConfig.asset.json)",
                           Display(options.contentDir / "Resources")));
    }
    {
        const auto* src = config->second;
        // The kind is tested first because json is empty for kinds that are not JSON, and
        // dereferencing it then would be undefined.
        if (src->rule->kind != "data" || !(*src->json)["type"].is_string() ||
            (*src->json)["type"].get<std::string>() != "GameConfig") {
            Refuse(
                fmt::format("{}: /type: the GameConfig resource is a data asset of type "
                            "\"GameConfig\"",
                            src->display));
        }
        // Fields are optional for data assets in general, but this one must have them.
        if (!src->json->contains("fields")) {
            Refuse(fmt::format("{}: /fields: missing", src->display));
        }
    }

    // Built-in scenes, in build-list order; they reference resources.
    auto scenesDir = options.contentDir / "Scenes";
    auto listed = ListFiles(scenesDir, out.inputs);
    // No Scenes folder, or an empty one, means no built-in scenes. As soon as it holds a file, the
    // build list becomes mandatory.
    if (!listed.empty()) {
        auto listFile = scenesDir / "scenes.json";
        out.inputs.push_back(listFile);
        auto bytes = ReadFileBytes(listFile);
        if (!bytes) {
            Refuse(fmt::format("{}: missing build list", Display(listFile)));
        }
        std::string error;
        auto json = ParseJsonText(*bytes, &error);
        if (!json) {
            Refuse(fmt::format("{}: malformed JSON at {}", Display(listFile), error));
        }
        if (!json->is_object() || !json->contains("scenes") || !(*json)["scenes"].is_array()) {
            Refuse(fmt::format("{}: /scenes: missing scene list", Display(listFile)));
        }
        std::set<std::string> inList;
        const auto& names = (*json)["scenes"];
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (!names[i].is_string() || names[i].get_ref<const std::string&>().empty() ||
                !inList.insert(names[i].get<std::string>()).second) {
                Refuse(fmt::format("{}: /scenes/{}: not a new scene name", Display(listFile), i));
            }
            auto name = names[i].get<std::string>();
            auto it = std::find_if(listed.begin(), listed.end(),
                                   [&](const auto& f) { return f.first == name + ".scene.json"; });
            if (it == listed.end()) {
                Refuse(fmt::format("{}: /scenes/{}: no file {}.scene.json", Display(listFile), i,
                                   name));
            }
            auto src = std::make_unique<SourceFile>(ReadSource(it->first, it->second));
            out.inputs.push_back(src->file);
            CheckStructure(*src);
            // Scenes are checked against resource names, not package addresses. They are not
            // entered in any name space themselves, so nothing can refer to a scene and no cycle
            // check is needed.
            CheckReferences({src.get()}, resourceNames);
            RunComponentChecks({src.get()}, resourceNames, options);
            // Kept in the order of the build list. Unlike assets and resources, scenes are not
            // sorted afterwards.
            out.scenes.push_back({name, src->outFile, src->bytes.size(), src->sha256});
            out.sceneFiles.push_back({src->outFile, src->file, std::nullopt});
            scenes.push_back(std::move(src));
        }
        // The reverse check: a scene left out of the list, or any stray file, is refused instead
        // of being dropped silently. The suffix ".scene.json" has 11 characters, so
        // "Level1.scene.json", 17 long, is looked up as "Level1".
        for (const auto& [rel, file] : listed) {
            bool known =
                rel == "scenes.json" || IsSkippedContentFile(rel) ||
                (rel.ends_with(".scene.json") && inList.contains(rel.substr(0, rel.size() - 11)));
            if (!known) {
                Refuse(fmt::format("{}: not a scene of the build list", Display(file)));
            }
        }
    }
    return out;
}

// Brings one output folder in line with the build: writes missing files, removes files the build
// does not name, and writes the index last, so that a new index appears only after the files it
// lists are in place. Returns the error text and stops at the first failure.
std::string WriteGroup(const fs::path& dir, const std::string& indexName,
                       const std::string& indexText, const std::vector<BuiltFile>& files) {
    std::error_code ec;
    auto filesDir = dir / "files";
    fs::create_directories(filesDir, ec);
    if (ec) {
        return fmt::format("{}: cannot create: {}", Display(filesDir), ec.message());
    }
    std::set<std::string> named;
    for (const auto& f : files) {
        named.insert(f.file);
        auto target = filesDir / f.file;
        // The probe of the previous target may have left an error, as it does for a file not yet
        // there. For in-memory bytes nothing else resets ec, and the test below would take that
        // leftover for an unreadable source.
        ec.clear();
        auto sourceSize = f.bytes ? f.bytes->size() : fs::file_size(f.source, ec);
        if (ec) {
            return fmt::format("{}: cannot read", Display(f.source));
        }
        // Content-named files are written by rename only, so a present file of the right size
        // already holds these bytes.
        if (fs::is_regular_file(target, ec) && fs::file_size(target, ec) == sourceSize) {
            continue;
        }
        auto bytes = f.bytes ? f.bytes : ReadFileBytes(f.source);
        if (!bytes || !WriteFileAtomically(target, *bytes)) {
            return fmt::format("{}: cannot write", Display(target));
        }
    }
    for (const auto& entry : fs::directory_iterator(filesDir, ec)) {
        // Deletes what earlier builds left behind. The folder therefore belongs to the builder: a
        // file placed there by hand disappears at the next write.
        if (entry.is_regular_file() && !named.contains(entry.path().filename().string())) {
            fs::remove(entry.path(), ec);
        }
    }
    if (!WriteFileIfChanged(dir / indexName, indexText)) {
        return fmt::format("{}: cannot write", Display(dir / indexName));
    }
    return "";
}

}  // namespace

// The boundary where refusals become a result. ok is set only after Build has returned, so a
// failed build leaves it unset and the build member unassigned. JSON exceptions carry no file
// name, so the content folder stands in for it.
PackageBuildResult BuildPackage(const PackageBuildOptions& options) {
    PackageBuildResult result;
    try {
        result.build = Build(options);
        result.ok = true;
    } catch (const BuildError& e) {
        result.error = e.message;
    } catch (const nlohmann::json::exception& e) {
        result.error = fmt::format("{}: {}", Display(options.contentDir), e.what());
    }
    return result;
}

// Runs the structure check on text alone, with no file, rule lookup or name space. Local ids and
// refs are fully checked, but asset and template names are only collected and not looked up, so
// unknown ones pass. The static rules outlive src, which merely points at them.
std::string CheckObjectTreeText(std::string_view text, bool isTemplate) {
    static const AssetKindRule templateRule{".template.json", "template", true, true};
    static const AssetKindRule sceneRule{".scene.json", "scene", true, true};
    SourceFile src;
    src.display = "input";
    src.rule = isTemplate ? &templateRule : &sceneRule;
    std::string error;
    src.json = ParseJsonText(text, &error);
    if (!src.json) {
        return "input: malformed JSON at " + error;
    }
    try {
        CheckObjectTree(src);
    } catch (const BuildError& e) {
        return e.message;
    } catch (const nlohmann::json::exception& e) {
        return std::string("input: ") + e.what();
    }
    return "";
}

std::string WriteResourceIndex(const std::vector<ResourceEntry>& resources) {
    OrderedJson root;
    root["format"] = 1;
    // list refers into root, so root must get no further keys while the loop is filling it.
    auto& list = root["resources"] = OrderedJson::array();
    for (const auto& r : resources) {
        OrderedJson item;
        item["name"] = r.name;
        item["kind"] = r.kind;
        item["file"] = r.file;
        item["size"] = r.size;
        item["sha256"] = r.sha256;
        list.push_back(std::move(item));
    }
    // Uses only the entries and a fixed key order, so equal builds give equal text, which suits
    // the write-if-changed call in WriteGroup.
    return root.dump(2) + "\n";
}

// Keeps the entries in the order given, which from Build is that of the build list.
std::string WriteSceneList(const std::vector<SceneEntry>& scenes) {
    OrderedJson root;
    root["format"] = 1;
    auto& list = root["scenes"] = OrderedJson::array();
    for (const auto& s : scenes) {
        OrderedJson item;
        item["name"] = s.name;
        item["file"] = s.file;
        item["size"] = s.size;
        item["sha256"] = s.sha256;
        list.push_back(std::move(item));
    }
    return root.dump(2) + "\n";
}

// Writes the package, then the resources, then the scenes, each into its own folder with its own
// index. A failure skips the remaining groups and leaves the finished ones on disk; running it
// again skips files that are already there with the right size.
std::string WritePackageBuild(const PackageBuild& build, const fs::path& dataDir) {
    auto error = WriteGroup(dataDir / "ReadOnly" / "Packages" / build.manifest.Package(),
                            "manifest.json", WriteManifest(build.manifest), build.packageFiles);
    if (error.empty()) {
        error = WriteGroup(dataDir / "Resources", "resources.json",
                           WriteResourceIndex(build.resources), build.resourceFiles);
    }
    if (error.empty()) {
        error = WriteGroup(dataDir / "Scenes", "scenes.json", WriteSceneList(build.scenes),
                           build.sceneFiles);
    }
    return error;
}

}  // namespace eng
