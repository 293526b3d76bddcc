// uigen: writes the interface's loose sprites and readable textures (".png") named by a recipe
// and by the item and reward tables into a folder laid out like content/.
//
//   uigen --recipe content/ui/uigen.json --content content --out DIR [--stamp FILE]

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/paint/png_io.h"
#include "engine/paint/render_target.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Defaults to opaque white. Channels are meant to lie in 0 to 1, but nothing enforces that until
// Draw clamps them.
struct Rgba {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
};

// One image to write. The name is both the key in Run's map and the file name without its
// extension.
struct Shape {
    std::string name;
    int width = 0;
    int height = 0;
    Rgba fill;
    Rgba edge;
    std::string kind;  // "disc", "box", "coating"
};

// Throws on an unreadable file, and json::parse throws on malformed text; main reports both.
json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error(fmt::format("{}: cannot be read", path.string()));
    return json::parse(in);
}

// The `where` text is used only in the error message. Values are not range-checked here.
Rgba ColorOf(const json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 4)
        throw std::runtime_error(fmt::format("{}: a colour is [r, g, b, a]", where));
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
}

// A colour of its own for each name, so icons tell apart at a glance.
Rgba HueOf(const std::string& name) {
    // This is the FNV-1a hash. Unsigned arithmetic wraps, so a name gets the same colour on every
    // run and platform.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    // Maps the hash to a position from 0 up to 6 on the hue wheel, whose six sectors the branches
    // below select. With h % 360 = 90, t is 1.5 and x is 0.5, giving {0.5, 1, 0}.
    const float t = static_cast<float>(h % 360u) / 60.f;
    const float x = 1.f - std::fabs(std::fmod(t, 2.f) - 1.f);
    Rgba c{0.f, 0.f, 0.f, 1.f};
    if (t < 1)
        c = {1, x, 0, 1};
    else if (t < 2)
        c = {x, 1, 0, 1};
    else if (t < 3)
        c = {0, 1, x, 1};
    else if (t < 4)
        c = {0, x, 1, 1};
    else if (t < 5)
        c = {x, 0, 1, 1};
    else
        c = {1, 0, x, 1};
    // Squeezes each channel into 0.25 to 0.85, so no icon is pure black or fully saturated; {0.5,
    // 1, 0} becomes {0.55, 0.85, 0.25}.
    return {0.25f + 0.6f * c.r, 0.25f + 0.6f * c.g, 0.25f + 0.6f * c.b, 1.f};
}

eng::HostImage Draw(const Shape& s) {
    eng::HostImage image(s.width, s.height);
    // Pixels are sampled at whole coordinates, so the middle of a 64-pixel side is 31.5.
    const float cx = (s.width - 1) * 0.5f;
    const float cy = (s.height - 1) * 0.5f;
    // Half the shorter side, so a disc stays round in an oblong image.
    const float r = std::min(s.width, s.height) * 0.5f;
    for (int j = 0; j < s.height; ++j)
        for (int i = 0; i < s.width; ++i) {
            Rgba c = s.fill;
            if (s.kind == "disc") {
                // For a 64 by 64 disc r is 32: pixels beyond 31.5 are transparent, those beyond
                // 25.6 take the edge colour, and the rest keep the fill.
                const float d = std::hypot(i - cx, j - cy);
                if (d > r - 0.5f)
                    c.a = 0.f;
                else if (d > r * 0.8f)
                    c = s.edge;
            } else if (s.kind == "coating") {
                // Silver with a faint diagonal weave.
                const float weave =
                    0.04f * std::sin((i + j) * 0.35f) + 0.03f * std::sin((i - j) * 0.21f);
                // The same offset, at most 0.07 either way, goes to all three channels, so mainly
                // the brightness varies. The result is opaque whatever the fill's alpha, and the
                // edge colour is not used.
                c = {s.fill.r + weave, s.fill.g + weave, s.fill.b + weave, 1.f};
            } else {
                // Any other kind is drawn as a box. The border is a sixteenth of the shorter side
                // but at least 2 pixels: 4 for 64, 2 for 20.
                const int border = std::max(2, std::min(s.width, s.height) / 16);
                if (i < border || j < border || i >= s.width - border || j >= s.height - border)
                    c = s.edge;
            }
            // Recipe colours and the weave can both leave the 0 to 1 range.
            const float px[4] = {std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f),
                                 std::clamp(c.b, 0.f, 1.f), std::clamp(c.a, 0.f, 1.f)};
            image.SetPixel(i, j, px);
        }
    return image;
}

// Gathers shapes from the recipe, the item table and the reward table, in that order, then draws
// them all. Failures are thrown to main.
int Run(int argc, char** argv) {
    fs::path recipePath, contentDir, outDir, stamp;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--recipe")
            recipePath = argv[i + 1];
        else if (flag == "--content")
            contentDir = argv[i + 1];
        else if (flag == "--out")
            outDir = argv[i + 1];
        else if (flag == "--stamp")
            stamp = argv[i + 1];
        else
            throw std::runtime_error("unknown flag " + flag);
    }
    if (recipePath.empty() || contentDir.empty() || outDir.empty())
        throw std::runtime_error(
            "usage: uigen --recipe FILE --content DIR --out DIR [--stamp FILE]");
    const json recipe = ReadJson(recipePath);
    // emplace keeps the first shape under a name, so recipe sprites win over item icons, and those
    // over reward sprites. Rows sharing an icon yield one image.
    std::map<std::string, Shape> shapes;
    auto add = [&shapes](Shape s) { shapes.emplace(s.name, std::move(s)); };

    for (const json& s : recipe.at("sprites")) {
        Shape shape{s.at("name"),
                    s.at("size")[0],
                    s.at("size")[1],
                    ColorOf(s.at("color"), s.at("name")),
                    {},
                    s.value("shape", "box")};
        // Without an edge colour the border matches the fill, leaving a plain shape.
        shape.edge = s.contains("edge") ? ColorOf(s["edge"], shape.name) : shape.fill;
        add(shape);
    }
    // One icon per item row, tinted by its name.
    const json& items = recipe.at("itemIcons");
    const json itemFile = ReadJson(contentDir / items.at("table").get<std::string>());
    for (const json& row : itemFile.at("rows")) {
        const std::string name = row.at("Icon");
        Rgba hue = HueOf(name);
        add({name, items.at("size"), items.at("size"), hue, {1, 1, 1, 1}, "disc"});
    }
    // Every icon, frame and scratch area a reward row names (its file's defaults included).
    const json& rewards = recipe.at("rewardSprites");
    const json rewardFile = ReadJson(contentDir / rewards.at("table").get<std::string>());
    // An empty object stands in for missing defaults because value() throws on a null json.
    const json defaults = rewardFile.value("defaults", json::object());
    for (const json& row : rewardFile.at("rows"))
        for (const char* column : {"Icon", "BG", "Area"}) {
            // A row's own value wins even when it is an empty string, which lets a row opt out of
            // the default.
            const std::string name = row.contains(column) ? row[column].get<std::string>()
                                                          : defaults.value(column, std::string());
            if (name.empty() || shapes.contains(name))
                continue;
            const json& kind = rewards.at(column);
            Shape shape{name,        kind.at("size")[0], kind.at("size")[1],
                        HueOf(name), {1, 1, 1, 1},       kind.value("shape", "box")};
            // A fixed colour replaces the name's hue; the edge stays white.
            if (kind.contains("color"))
                shape.fill = ColorOf(kind["color"], name);
            add(shape);
        }

    const fs::path dir = outDir / recipe.value("folder", "Bundles/UI/Generated");
    fs::create_directories(dir);
    for (const auto& [name, shape] : shapes) {
        // Checked here once for shapes from all three sources, before Draw allocates the image.
        if (shape.width <= 0 || shape.height <= 0)
            throw std::runtime_error(fmt::format("{}: a size is two positive numbers", name));
        std::string error;
        if (!eng::WritePng(Draw(shape), (dir / (name + ".png")).string(), &error))
            throw std::runtime_error(fmt::format("{}: {}", name, error));
    }
    // Reached only once every image is written, so a failed run leaves the stamp untouched.
    if (!stamp.empty()) {
        std::ofstream out(stamp);
        out << shapes.size() << " images\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        // The json and filesystem exceptions derive from std::exception, so they too end as one
        // message and exit status 1.
        std::fprintf(stderr, "uigen: %s\n", e.what());
        return 1;
    }
}
