// paintgen: writes the paint floors (".mesh.json") and the brush textures (".png") named by a
// parameter file into a folder laid out like content/.
//
//   paintgen --params content/paint/paintgen.json --out DIR [--stamp FILE]

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/paint/png_io.h"
#include "engine/paint/render_target.h"
#include "engine/physics/mesh.h"
#include "engine/physics/mesh_io.h"

namespace fs = std::filesystem;

namespace {

// `name` is both the mesh file's name and the asset name the rig refers to, while `scene` names
// the rig file. `size` goes to FlatGrid twice, as float and as int arguments, so changing it
// changes both together.
struct Floor {
    std::string name;
    int size = 0;
    std::string scene;
    int validCount = 0;
};

struct Rig {
    std::string texturePaint, extendIslands, colorCounter, diveColorCheck;
    int paintId = 1;
    double extendsIslandOffset = 1.0;
    // Stays null when the parameter file has no such key; RigTemplate then leaves out the
    // renderer's "materials" field.
    nlohmann::json floorMaterial;  // the floor renderer's material, in the scene-data form
};

// ReadParams overwrites each of these defaults or throws, except for the optional floor material,
// so editing a default here does not change what a parameter file produces.
struct Params {
    int textureSize = 2048;
    int insetTexels = 4;
    std::vector<Floor> floors;
    int brushSize = 128;
    int brushCount = 16;
    std::uint32_t seed = 1;
    float softTexels = 2.5f;
    Rig rig;
};

struct ParamError {
    std::string what;
};

// There is no fallback value: a missing key is refused just like a wrong type or a number out of
// range. The range is tested as long long before narrowing, so a large value such as 4294967297 is
// refused instead of wrapping to 1. A number written as 2.0 is a float to the JSON library and is
// refused too.
int IntIn(const nlohmann::json& j, const char* key, int lo, int hi, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer() || it->get<long long>() < lo ||
        it->get<long long>() > hi)
        throw ParamError{
            fmt::format("{}/{}: expected a whole number from {} to {}", where, key, lo, hi)};
    return it->get<int>();
}

// A missing key or a value that is not a string becomes "", which then fails the same test as an
// empty name. Floor and scene names become parts of file names, so the narrow character set also
// keeps out path separators and dots. The cast matters because isalnum is undefined for negative
// char values.
std::string NameIn(const nlohmann::json& j, const char* key, const std::string& where) {
    auto it = j.find(key);
    const std::string name = it != j.end() && it->is_string() ? it->get<std::string>() : "";
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
    if (!plain)
        throw ParamError{
            fmt::format("{}/{}: expected a name of letters, digits and '_'", where, key)};
    return name;
}

Params ReadParams(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ParamError{"cannot read"};
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        throw ParamError{"not a JSON object"};
    Params p;
    p.textureSize = IntIn(j, "textureSize", 16, 8192, "");
    // The upper limit depends on textureSize, which must therefore be read first: 2048 allows up
    // to 512. This keeps the inset fraction computed in Run at 0.25 or less.
    p.insetTexels = IntIn(j, "insetTexels", 0, p.textureSize / 4, "");
    // `j` is const, and operator[] on a const JSON object is undefined for a missing key, so
    // `contains` has to come first here and in the checks below.
    if (!j.contains("floors") || !j["floors"].is_array() || j["floors"].empty())
        throw ParamError{"/floors: expected a list of floors"};
    for (std::size_t k = 0; k < j["floors"].size(); ++k) {
        const auto& f = j["floors"][k];
        const std::string where = fmt::format("/floors/{}", k);
        if (!f.is_object())
            throw ParamError{where + ": expected an object"};
        // Braced initialisers are evaluated left to right, so the first bad field in this order is
        // the one reported.
        p.floors.push_back({NameIn(f, "name", where), IntIn(f, "size", 1, 1024, where),
                            NameIn(f, "scene", where),
                            IntIn(f, "validCount", 1, 128 * 128, where)});
    }
    if (!j.contains("brushes") || !j["brushes"].is_object())
        throw ParamError{"/brushes: expected an object"};
    const auto& b = j["brushes"];
    p.brushSize = IntIn(b, "size", 8, 1024, "/brushes");
    p.brushCount = IntIn(b, "count", 1, 100, "/brushes");
    p.seed = static_cast<std::uint32_t>(IntIn(b, "seed", 0, 0x7FFFFFFF, "/brushes"));
    // EdgeAlpha divides by this value, so zero must be refused.
    if (!b.contains("softTexels") || !b["softTexels"].is_number() ||
        b["softTexels"].get<double>() <= 0.0 || b["softTexels"].get<double>() > 3.0)
        throw ParamError{"/brushes/softTexels: expected a number above 0 and at most 3"};
    p.softTexels = b["softTexels"].get<float>();
    if (!j.contains("rig") || !j["rig"].is_object())
        throw ParamError{"/rig: expected an object"};
    const auto& r = j["rig"];
    p.rig.texturePaint = NameIn(r, "texturePaint", "/rig");
    p.rig.extendIslands = NameIn(r, "extendIslands", "/rig");
    p.rig.colorCounter = NameIn(r, "colorCounter", "/rig");
    p.rig.diveColorCheck = NameIn(r, "diveColorCheck", "/rig");
    p.rig.paintId = IntIn(r, "paintId", 1, 1000000, "/rig");
    if (!r.contains("extendsIslandOffset") || !r["extendsIslandOffset"].is_number() ||
        r["extendsIslandOffset"].get<double>() < 0.0 || r["extendsIslandOffset"].get<double>() > 64)
        throw ParamError{"/rig/extendsIslandOffset: expected a number from 0 to 64"};
    p.rig.extendsIslandOffset = r["extendsIslandOffset"].get<double>();
    if (r.contains("floorMaterial")) {
        if (!r["floorMaterial"].is_object())
            throw ParamError{"/rig/floorMaterial: expected a material object"};
        p.rig.floorMaterial = r["floorMaterial"];
    }
    return p;
}

// A seeded ragged profile over one turn: values in 0..1, smooth, periodic.
class Ragged {
public:
    explicit Ragged(std::mt19937& rng) {
        // Each term draws an amplitude and then a phase, so a profile uses ten numbers from the
        // generator. Dividing by k + 1 makes the faster waves weaker, and `sum_` collects the
        // largest height the terms can reach together.
        for (int k = 0; k < kTerms; ++k) {
            amp_[k] = Unit(rng) / static_cast<float>(k + 1);
            phase_[k] = Unit(rng) * 2.0f * std::numbers::pi_v<float>;
            sum_ += amp_[k];
        }
    }
    // t in turns (1 = a full period).
    float operator()(float t) const {
        float v = 0.0f;
        // The terms make 3 to 7 whole waves per turn, so t and t + 1 give the same value.
        for (int k = 0; k < kTerms; ++k)
            v += amp_[k] *
                 std::sin(static_cast<float>(k + 3) * 2.0f * std::numbers::pi_v<float> * t +
                          phase_[k]);
        // Each sine lies within -1..1, so v lies within -sum_..sum_ and the result within 0..1.
        return 0.5f + 0.5f * v / sum_;
    }

private:
    // Portable across standard libraries, unlike the distributions.
    static float Unit(std::mt19937& rng) { return static_cast<float>(rng() >> 8) / 16777216.0f; }
    static constexpr int kTerms = 5;
    std::array<float, kTerms> amp_{}, phase_{};
    float sum_ = 0.0f;
};

enum class Shape { Circle, Rect, Fan };

// Alpha from a signed distance inside the shape, in brush units.
float EdgeAlpha(float inside, const Params& p) {
    // Multiplying by brushSize turns the distance into texels. The ramp is softTexels wide and
    // centred on the edge, where alpha is 0.5. With 128 and 2.5, a distance of 0.005 is 0.64
    // texels, giving 0.64 / 2.5 + 0.5 = 0.756.
    return std::clamp(inside * static_cast<float>(p.brushSize) / p.softTexels + 0.5f, 0.0f, 1.0f);
}

eng::HostImage MakeBrush(Shape shape, int index, const Params& p) {
    // Each brush has its own generator, so raising the count leaves the earlier brushes as they
    // were. Shapes lie 131 apart and the index stays below 100, so seeds do not collide within one
    // file: seed 1, Rect, index 2 gives 977 + 131 + 2 = 1110.
    std::mt19937 rng(p.seed * 977u + static_cast<std::uint32_t>(shape) * 131u +
                     static_cast<std::uint32_t>(index));
    // The three profiles draw from one generator in this order, so reordering them would change
    // the images. All are built even for Circle, which uses only `rim`.
    const Ragged rim(rng), along(rng), end(rng);
    const int n = p.brushSize;
    eng::HostImage img(n, n);
    for (int j = 0; j < n; ++j) {
        // The half step samples at the texel's centre, so the first and last rows lie equally far
        // from the brush's borders.
        const float v = (static_cast<float>(j) + 0.5f) / static_cast<float>(n);
        for (int i = 0; i < n; ++i) {
            const float u = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
            const float du = u - 0.5f;
            float inside = 0.0f;
            switch (shape) {
                case Shape::Circle: {
                    const float dv = v - 0.5f;
                    // The angle runs from -0.5 to 0.5 turns. The profile has a period of one turn,
                    // so the rim meets itself without a step where atan2 jumps.
                    const float turn = std::atan2(dv, du) / (2.0f * std::numbers::pi_v<float>);
                    // The radius stays between 0.42 and 0.50, so the outline does not pass the
                    // image border.
                    const float r = 0.42f + 0.08f * rim(turn);
                    inside = r - std::sqrt(du * du + dv * dv);
                    break;
                }
                case Shape::Rect: {
                    // Half a turn over the whole length keeps the far end from repeating the near
                    // one, as a full period would. Both long sides use the same `half`, so they
                    // mirror each other.
                    const float half = 0.42f + 0.08f * along(v * 0.5f);
                    // The near end lies between 0.01 and 0.04 and the far end between 0.96 and
                    // 0.99. The smallest of the distances decides, and it is negative as soon as
                    // the point is beyond one edge.
                    const float v0 = 0.01f + 0.03f * end(u * 0.5f);
                    const float v1 = 0.99f - 0.03f * rim(u * 0.5f);
                    inside = std::min({half - std::fabs(du), v - v0, v1 - v});
                    break;
                }
                case Shape::Fan: {
                    // The wedge opens from the apex at v = 0 to the full width at the far end.
                    const float half = v * (0.42f + 0.08f * along(v * 0.5f));
                    const float far = 0.96f + 0.04f * end(u * 0.5f);
                    // Distance to the slanted side, roughly: the side's slope is about 1 / 2.
                    inside = std::min((half - std::fabs(du)) * 0.9f, far - v);
                    break;
                }
            }
            // Colour is white even where alpha is 0, so filtering between texels does not pull in
            // a dark fringe; the shape is in alpha alone.
            const std::uint8_t texel[4] = {255, 255, 255, eng::ToByte(EdgeAlpha(inside, p))};
            img.SetPixelBytes(i, j, texel);
        }
    }
    return img;
}

// The paint rig of one match scene: the floor (layer 6) with its mesh, collider and paint
// surface, and under it the paint manager with its share measurement and colour probe.
nlohmann::ordered_json RigTemplate(const Floor& f, const Params& p) {
    using J = nlohmann::ordered_json;
    // The renderer and the collider below share this reference, so both use the mesh that Run
    // writes under the floor's name. The ordered JSON type keeps keys in insertion order, so their
    // order here is their order in the file.
    const J mesh = {{"asset", f.name}};
    J shapes = J::array();
    // These names and the two-digit format must match the files Run writes, for example
    // Brush_Fan_03; a change on one side needs the same on the other. The shapes are listed in the
    // order of the Shape enum.
    for (const char* shape : {"Circle", "Rect", "Fan"}) {
        J brushes = J::array();
        for (int k = 0; k < p.brushCount; ++k)
            brushes.push_back({{"asset", fmt::format("Brush_{}_{:02}", shape, k)}});
        shapes.push_back({{"BrushTexs", brushes}});
    }
    // The refs 7 and 8 are the ids of the two components added below. Ids run from 1 to 8 across
    // objects and components together, so a new entry needs an unused one.
    J managerFields = {{"texturePaint", p.rig.texturePaint},
                       {"extendIslands", p.rig.extendIslands},
                       {"PaintShaderConfigs", shapes},
                       {"mColorStatistics", {{"ref", 7}}},
                       {"colorReader", {{"ref", 8}}}};
    J components = J::array();
    components.push_back(
        {{"id", 6}, {"type", "Marrowfen.Quillory.PaintManager"}, {"fields", managerFields}});
    components.push_back(
        {{"id", 7},
         {"type", "Marrowfen.Quillory.ColorStatisticsRealTimeWebGL"},
         {"fields", {{"_colorCounterShader", p.rig.colorCounter}, {"_validCount", f.validCount}}}});
    components.push_back({{"id", 8},
                          {"type", "Marrowfen.Quillory.CrossPlatformRTPixelReader"},
                          {"fields", {{"_diveColorCheckShader", p.rig.diveColorCheck}}}});
    J manager = {{"id", 5}, {"name", "PaintManager"}, {"components", components}};
    J floorComponents = J::array();
    J rendererFields = {{"mesh", mesh}};
    if (!p.rig.floorMaterial.is_null())
        rendererFields["materials"] = J::array({J(p.rig.floorMaterial)});
    floorComponents.push_back(
        {{"id", 2}, {"type", "Marrowfen.Quillory.PaintMeshRenderer"}, {"fields", rendererFields}});
    floorComponents.push_back(
        {{"id", 3}, {"type", "eng.MeshCollider"}, {"fields", {{"mesh", mesh}}}});
    floorComponents.push_back(
        {{"id", 4},
         {"type", "Marrowfen.Quillory.Paintable"},
         {"fields",
          {{"PaintId", p.rig.paintId}, {"extendsIslandOffset", p.rig.extendsIslandOffset}}}});
    // The explicit array call makes "children" a list even with one element; bare braces around a
    // single JSON value can be taken as a copy of that value.
    J floor = {{"id", 1},
               {"name", "PaintFloor"},
               {"layer", 6},
               {"components", floorComponents},
               {"children", J::array({manager})}};
    J objects = J::array();
    objects.push_back(floor);
    return {{"format", 1}, {"objects", objects}};
}

// True means the file holds `bytes`, whether it was written now or already matched. `error` is set
// only when false is returned.
bool WriteIfChanged(const fs::path& file, const std::string& bytes, std::string& error) {
    std::ifstream old(file, std::ios::binary);
    if (old) {
        std::stringstream s;
        s << old.rdbuf();
        if (s.str() == bytes)
            return true;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

// Returns the process exit code: 0 when all is written, 1 on the first failure after its message.
// Parameters are read completely before a folder is created, so a refused file leaves the output
// alone.
int Run(const fs::path& paramsFile, const fs::path& outDir, const fs::path& stamp) {
    Params p;
    try {
        p = ReadParams(paramsFile);
    } catch (const ParamError& e) {
        std::fprintf(stderr, "paintgen: %s: %s\n", paramsFile.string().c_str(), e.what.c_str());
        return 1;
    }
    const fs::path floors = outDir / "Bundles" / "Paint" / "Floors";
    const fs::path brushes = outDir / "Bundles" / "Paint" / "Brushes";
    const fs::path rigs = outDir / "Bundles" / "Paint" / "Rigs";
    std::error_code ec;
    fs::create_directories(rigs, ec);
    fs::create_directories(floors, ec);
    fs::create_directories(brushes, ec);
    std::string error;
    // The inset as a fraction of the texture's side: 4 texels of 2048 give about 0.00195.
    const float inset = static_cast<float>(p.insetTexels) / static_cast<float>(p.textureSize);
    for (const Floor& f : p.floors) {
        const float size = static_cast<float>(f.size);
        const eng::Mesh mesh = eng::Mesh::FlatGrid(f.name, size, size, f.size, f.size, inset);
        const std::string rig = RigTemplate(f, p).dump(2) + "\n";
        // The `||` stops at the first failed write, so `error` describes that one and the rig is
        // not written after a failed mesh.
        if (!WriteIfChanged(floors / (f.name + ".mesh.json"), eng::MeshToJson(mesh), error) ||
            !WriteIfChanged(rigs / ("PaintRig_" + f.scene + ".template.json"), rig, error)) {
            std::fprintf(stderr, "paintgen: %s\n", error.c_str());
            return 1;
        }
    }
    const std::pair<Shape, const char*> shapes[] = {
        {Shape::Circle, "Circle"}, {Shape::Rect, "Rect"}, {Shape::Fan, "Fan"}};
    for (const auto& [shape, name] : shapes) {
        for (int k = 0; k < p.brushCount; ++k) {
            const fs::path file = brushes / fmt::format("Brush_{}_{:02}.png", name, k);
            // WritePng is given a path, so the image goes to a temporary file first and its bytes
            // are read back for the comparison. An unchanged brush thus keeps its modification
            // time.
            const fs::path temp = file.string() + ".tmp";
            if (!eng::WritePng(MakeBrush(shape, k, p), temp.string(), &error)) {
                std::fprintf(stderr, "paintgen: %s\n", error.c_str());
                return 1;
            }
            std::ifstream in(temp, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            // Closed before the removal because Windows normally refuses to delete a file that is
            // still open.
            in.close();
            fs::remove(temp, ec);
            if (!WriteIfChanged(file, s.str(), error)) {
                std::fprintf(stderr, "paintgen: %s\n", error.c_str());
                return 1;
            }
        }
    }
    // Written last, so it appears only after the floors, rigs and brushes succeeded; it is
    // rewritten even when none of them changed.
    if (!stamp.empty()) {
        std::ofstream(stamp, std::ios::trunc) << "paintgen\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path params, out, stamp;
    for (int k = 1; k + 1 < argc; k += 2) {
        const std::string flag = argv[k];
        if (flag == "--params")
            params = argv[k + 1];
        else if (flag == "--out")
            out = argv[k + 1];
        else if (flag == "--stamp")
            stamp = argv[k + 1];
        else {
            std::fprintf(stderr, "paintgen: unknown option %s\n", flag.c_str());
            return 2;
        }
    }
    // The loop above stops before a flag without a value, so the odd count catches it here:
    // `--params p --out d --stamp` has five arguments and gets the usage text. Command line
    // mistakes return 2, while failures inside Run return 1.
    if (params.empty() || out.empty() || (argc - 1) % 2 != 0) {
        std::fprintf(stderr, "usage: paintgen --params FILE --out DIR [--stamp FILE]\n");
        return 2;
    }
    return Run(params, out, stamp);
}
