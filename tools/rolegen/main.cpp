// rolegen --recipe FILE --tables DIR --schema FILE --game-config FILE --out DIR [--stamp FILE]:
// writes below DIR/Bundles/Roles/ the role templates of every TbRole row with their animator
// graphs and clips, the skin-part templates of every TbNewSkin row, the primitive meshes, the
// buff sprites of every TbBuff head icon and the template "HeadBuffIcon"; unchanged files are
// not rewritten, stale ones removed, the stamp written last.

#include <fstream>
#include <iostream>
#include <string>

#include "rolegen.h"

int main(int argc, char** argv) {
    std::string recipeFile, tables, schema, gameConfig, outDir, stamp;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--recipe")
            recipeFile = argv[i + 1];
        else if (flag == "--tables")
            tables = argv[i + 1];
        else if (flag == "--schema")
            schema = argv[i + 1];
        else if (flag == "--game-config")
            gameConfig = argv[i + 1];
        else if (flag == "--out")
            outDir = argv[i + 1];
        else if (flag == "--stamp")
            stamp = argv[i + 1];
    }
    if (recipeFile.empty() || tables.empty() || schema.empty() || gameConfig.empty() ||
        outDir.empty()) {
        std::cerr << "usage: rolegen --recipe FILE --tables DIR --schema FILE --game-config FILE "
                     "--out DIR [--stamp FILE]\n";
        return 2;
    }
    std::ifstream in(recipeFile);
    if (!in) {
        std::cerr << recipeFile << ": cannot read\n";
        return 2;
    }
    std::vector<rolegen::Output> outputs;
    try {
        nlohmann::json doc;
        try {
            doc = nlohmann::json::parse(in);
        } catch (const nlohmann::json::parse_error& e) {
            throw rolegen::InputError(recipeFile, "", e.what());
        }
        const rolegen::Recipe recipe = rolegen::ParseRecipe(doc, recipeFile);
        outputs =
            rolegen::Generate(recipe, rolegen::ReadTables(schema, tables, gameConfig), recipeFile);
    } catch (const rolegen::InputError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    if (const std::string error = rolegen::WriteOutputs(outDir, outputs); !error.empty()) {
        std::cerr << error << "\n";
        return 2;
    }
    if (!stamp.empty())
        std::ofstream(stamp, std::ios::trunc) << outputs.size() << " files\n";
    return 0;
}
