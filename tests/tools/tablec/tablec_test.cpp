/*
 * Runs the tablec command and library functions against the real content folder and checks
 * statuses, messages and encoded bytes. Tests that need damaged input take a ContentCopy, edit a
 * row or file in it, and point RunTablec at the copy, so the source content stays as it was. Tests
 * of good content load, validate and encode tables directly, then read the bytes back and compare
 * them with their source. Exit status 0 stands for success, 1 for bad data and 2 for wrong usage
 * or files that can't be read. Many expectations pin row positions and values of the content, so a
 * content edit can require a change here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "compiler.h"
#include "table_access.h"
#include "tablec.h"

namespace {

namespace fs = std::filesystem;
using tablec::Json;

// Loaded on the first call and kept in a static, so the returned reference stays valid for later
// callers and the schema file is parsed once.
const tablec::Schema& TheSchema() {
    static const tablec::Schema schema = *tablec::LoadSchema(TABLEC_SCHEMA_FILE).schema;
    return schema;
}

// The exit status with the captured standard and error text, so a test can check where a message
// went as well as what it says.
struct ToolRun {
    int status;
    std::string out, err;
};

// Calls RunCommand inside the test process with string streams in place of the console. The
// program name is put in front, as in a real argument list: {"check"} becomes {"tablec", "check"}.
// The vector is taken by value because of that insertion.
ToolRun RunTablec(std::vector<std::string> args) {
    args.insert(args.begin(), "tablec");
    std::ostringstream out, err;
    int status = tablec::RunCommand(args, out, err);
    return {status, out.str(), err.str()};
}

// A private copy of the content folder that a test may break.
class ContentCopy {
public:
    // The random number keeps copies of parallel or repeated runs apart. Content goes into a
    // "tables" subfolder rather than the top, which leaves room beside it for build output that
    // the destructor then removes too.
    ContentCopy() {
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("tablec_test_" + std::to_string(rd()));
        fs::create_directories(dir_);
        fs::copy(TABLEC_CONTENT_DIR, dir_ / "tables", fs::copy_options::recursive);
    }
    // The error_code overload reports a failed removal through ec instead of throwing, and a throw
    // from a destructor would end the process.
    ~ContentCopy() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string Dir() const { return (dir_ / "tables").string(); }
    // Takes the table class name as used in the messages, such as "TbItem", and gives its path in
    // the copy.
    fs::path File(const std::string& table) const { return dir_ / "tables" / (table + ".json"); }

    Json Read(const std::string& table) const {
        std::ifstream in(File(table));
        return Json::parse(in);
    }
    // The stream is a temporary, so it's flushed and closed at the end of the statement, before a
    // test runs the tool on the file.
    void Write(const std::string& table, const Json& doc) const {
        std::ofstream(File(table)) << doc.dump(1);
    }
    // Changes the row with the given Id (as text or number).
    void EditRow(const std::string& table, const Json& id, const std::function<void(Json&)>& edit) {
        // Json equality keeps text and numbers apart: the number 102 doesn't match a row whose Id
        // is "102". Callers must pass the Id in the type the table uses.
        Json doc = Read(table);
        for (auto& row : doc["rows"]) {
            if (row["Id"] == id) {
                // The callback gets a reference into doc, so its change is part of what Write
                // stores. The search stops here, and a callback may therefore change the Id
                // itself.
                edit(row);
                Write(table, doc);
                return;
            }
        }
        // A wrong Id would leave the content unbroken and make the later expectations misleading,
        // so the missing row is reported by itself. The failure isn't fatal and the test carries
        // on.
        ADD_FAILURE() << table << " has no row " << id.dump();
    }

private:
    fs::path dir_;
};

// Loads, validates and encodes the shipped content in the same process, giving the bytes keyed by
// file name without extension or folder.
std::map<std::string, std::vector<std::uint8_t>> CompileContent() {
    tablec::Content content = tablec::LoadContent(TheSchema(), TABLEC_CONTENT_DIR);
    tablec::ValidateContent(content);
    // The streamed part of a gtest expectation is evaluated only on failure, so front() isn't
    // called on an empty list.
    EXPECT_TRUE(content.errors.empty()) << content.errors.front();
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& t : content.tables) {
        files[t.def->fileName] = tablec::EncodeTable(TheSchema(), t);
    }
    return files;
}

// The table count is pinned at 30 and must be raised when a table is added; the row count is left
// open so that content can grow.
TEST(Tablec, CheckOfTheContentReportsNoErrors) {
    ToolRun run = RunTablec({"check", "--content", TABLEC_CONTENT_DIR});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    EXPECT_TRUE(run.out.starts_with("30 tables, ")) << run.out;
    EXPECT_TRUE(run.out.ends_with(" rows, 0 errors\n")) << run.out;
}

// Goes from bytes to the game's table classes and back. A field read in the wrong order or width
// would shift the bytes and show up as a difference in the named file.
TEST(Tablec, CompiledTablesReadIntoTheRootAndWriteBackToTheSameBytes) {
    auto files = CompileContent();
    ASSERT_EQ(files.size(), 30u);
    // The constructor asks for its files by name through this callback; at() throws if it asks for
    // one that wasn't compiled.
    cfg::Tables tables(
        [&](const std::string& name) { return cfg::TableByteReader(files.at(name)); });
    auto written = tablec::WriteTables(tables);
    // Asserted, not just expected, because the loop below pairs written[i] with kFileNames[i] by
    // position.
    ASSERT_EQ(written.size(), 30u);
    for (std::size_t i = 0; i < written.size(); ++i) {
        std::string name(cfg::Tables::kFileNames[i]);
        EXPECT_EQ(written[i], files.at(name)) << name;
    }
}

// Compares decoded rows with the loaded source rows as Json, so a mismatch in a value, a column
// name or the row order fails the test.
TEST(Tablec, DumpOfEveryCompiledFileGivesBackTheSourceRows) {
    tablec::Content content = tablec::LoadContent(TheSchema(), TABLEC_CONTENT_DIR);
    ASSERT_TRUE(content.errors.empty());
    for (const auto& t : content.tables) {
        cfg::TableByteReader reader(tablec::EncodeTable(TheSchema(), t));
        auto rows = tablec::DumpTable(t.def->tableClass, reader);
        // Fatal, since the next line dereferences the optional.
        ASSERT_TRUE(rows.has_value()) << t.def->tableClass;
        EXPECT_EQ(*rows, Json(t.rows)) << t.def->tableClass;
    }
}

TEST(Tablec, BuildWritesEveryFileAndDumpReadsOneBack) {
    ContentCopy work;
    // Placed next to the copied tables, inside the temporary folder, so it goes away with the
    // copy.
    fs::path out = fs::path(work.Dir()).parent_path() / "out";
    ToolRun build = RunTablec({"build", "--content", work.Dir(), "--out", out.string()});
    ASSERT_EQ(build.status, 0) << build.err;
    EXPECT_TRUE(build.out.ends_with(" bytes\n"));
    for (auto name : cfg::Tables::kFileNames) {
        EXPECT_TRUE(fs::exists(out / (std::string(name) + ".bytes"))) << name;
    }
    // The table class is passed separately from the path, which lets a file of another name, such
    // as cut.bytes below, be read as TbItem.
    ToolRun dump =
        RunTablec({"dump", (out / "ferrowick_tbitem.bytes").string(), "--table", "TbItem"});
    ASSERT_EQ(dump.status, 0) << dump.err;
    Json doc = Json::parse(dump.out);
    EXPECT_EQ(doc["rows"][0]["Name"], "金币");
    // The dump gives the enumeration member's name, not its number.
    EXPECT_EQ(doc["rows"][0]["Type"], "Money");

    // A truncated override file is reported, not printed.
    std::ofstream(out / "cut.bytes", std::ios::binary) << "\x05";
    // The file ends after one byte, so the first row can't be completed. The file itself opens,
    // hence status 1 and not 2.
    ToolRun cut = RunTablec({"dump", (out / "cut.bytes").string(), "--table", "TbItem"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.err.find("row 0: end of table data"), std::string::npos) << cut.err;
}

// One deliberate mistake with the message it must cause. The label appears only in failure output.
struct BrokenCase {
    const char* name;
    std::function<void(ContentCopy&)> breakIt;
    std::string message;  // the one error line, after the folder
};

// Rows in messages are counted from 1 in file order, with the Id in brackets: Id 1003 of TbRole is
// the third row, so its message says "row 3 (Id 1003)".
TEST(Tablec, EachBrokenSourceYieldsOneMessageNamingFileRowAndColumn) {
    const BrokenCase cases[] = {
        {"unknown column",
         [](ContentCopy& c) { c.EditRow("TbItem", 1, [](Json& r) { r["Nmae"] = "x"; }); },
         "TbItem.json: row 1 (Id 1): Nmae: unknown column"},
        {"missing column",
         [](ContentCopy& c) { c.EditRow("TbItem", 2, [](Json& r) { r.erase("Icon"); }); },
         "TbItem.json: row 2 (Id 2): Icon: missing column"},
        {"bad enumeration name",
         [](ContentCopy& c) { c.EditRow("TbRole", 1003, [](Json& r) { r["Race"] = "Humane"; }); },
         "TbRole.json: row 3 (Id 1003): Race: \"Humane\" is not a member of Race"},
        {"enumeration number that names no member",
         [](ContentCopy& c) { c.EditRow("TbItem", 2, [](Json& r) { r["Type"] = 5; }); },
         "TbItem.json: row 2 (Id 2): Type: 5 is not a member of ItemType"},
        {"int outside 32 bits",
         [](ContentCopy& c) {
             // 4294967296 is 2 to the power 32 and needs the LL suffix to be a 64-bit value on
             // platforms with a 32-bit long.
             c.EditRow("TbItem", 1, [](Json& r) { r["StackNum"] = 4294967296LL; });
         },
         "TbItem.json: row 1 (Id 1): StackNum: 4294967296 is outside the 32-bit range"},
        {"fraction in an int column",
         [](ContentCopy& c) { c.EditRow("TbItem", 1, [](Json& r) { r["StackNum"] = 1.5; }); },
         "TbItem.json: row 1 (Id 1): StackNum: 1.5 is not a whole number"},
        {"float beyond single precision",
         [](ContentCopy& c) {
             // 1e39 is an ordinary double but lies above the largest float, about 3.4e38, so only
             // the narrowing to single precision fails.
             c.EditRow("TbRole", 1001, [](Json& r) { r["CombatSkinScale"] = 1e39; });
         },
         "TbRole.json: row 1 (Id 1001): CombatSkinScale: 1e+39 is not a finite single-precision "
         "number"},
        {"duplicate text key",
         [](ContentCopy& c) {
             // The edit changes the Id itself, so the message names the row by its new, duplicate
             // Id. The later of the two rows gets the blame.
             c.EditRow("TbAudio", "get_item_001", [](Json& r) { r["Id"] = "error_popup_001"; });
         },
         "TbAudio.json: row 8 (Id error_popup_001): Id: \"error_popup_001\" is already the Id of a "
         "row"},
        {"dangling NextId",
         [](ContentCopy& c) {
             c.EditRow("TbRoleLevel", 1002003, [](Json& r) { r["NextId"] = 1002099; });
         },
         "TbRoleLevel.json: row 14 (Id 1002003): NextId: 1002099 is not an Id of TbRoleLevel"},
        {"skin part not the last digit",
         [](ContentCopy& c) {
             // Id 100110 ends in 0 while Body is part 1, so the part and the last digit disagree.
             c.EditRow("TbNewSkin", 100110, [](Json& r) { r["Type"] = "Body"; });
         },
         "TbNewSkin.json: row 4 (Id 100110): Type: Body (part 1) does not match the last digit of "
         "Id "
         "100110"},
        {"bonus of 4 values",
         [](ContentCopy& c) {
             // Four values make one full triple and one left over.
             c.EditRow("TbNewSkin", 100110, [](Json& r) { r["AddPropsAry"] = {1, 30, 0, 5}; });
         },
         "TbNewSkin.json: row 4 (Id 100110): AddPropsAry: 4 values; bonus triples need a multiple "
         "of 3"},
        {"unknown condition type",
         [](ContentCopy& c) {
             c.EditRow("TbAICharacter", 1, [](Json& r) { r["EscapeCondition"] = {"ABC>1"}; });
         },
         "TbAICharacter.json: row 1 (Id 1): EscapeCondition: unknown condition type \"ABC\" in "
         "\"ABC>1\""},
        {"condition value outside 32 bits",
         [](ContentCopy& c) {
             // One above the largest 32-bit signed value, 2147483647.
             c.EditRow("TbAICharacter", 1,
                       [](Json& r) { r["EscapeCondition"] = {"NED>2147483648"}; });
         },
         "TbAICharacter.json: row 1 (Id 1): EscapeCondition: \"2147483648\" is outside the 32-bit "
         "range in \"NED>2147483648\" (the game reads 0)"},
        {"aim offsets the wrong way round",
         [](ContentCopy& c) {
             c.EditRow("TbAICharacter", 1, [](Json& r) { r["AimAccuracy"] = {5, -5}; });
         },
         "TbAICharacter.json: row 1 (Id 1): AimAccuracy: 5 is above -5"},
        {"negative view distance",
         [](ContentCopy& c) {
             c.EditRow("TbAICharacter", 1, [](Json& r) { r["AIViewDistance"] = -1; });
         },
         "TbAICharacter.json: row 1 (Id 1): AIViewDistance: -1 is negative"},
        {"negative skill distance",
         [](ContentCopy& c) {
             c.EditRow("TbRole", 1001, [](Json& r) { r["AISkillDistance"] = -2; });
         },
         "TbRole.json: row 1 (Id 1001): AISkillDistance: -2 is negative"},
        {"standoff minimum above the maximum",
         [](ContentCopy& c) {
             // The limit in the message comes from the same row: its maximum is 7, so raising the
             // minimum to 9 crosses it.
             c.EditRow("TbRole", 1001, [](Json& r) { r["AIStandoffMinDistance"] = 9; });
         },
         "TbRole.json: row 1 (Id 1001): AIStandoffMinDistance: 9 is above AIStandoffMaxDistance 7"},
        {"starting items of even length",
         [](ContentCopy& c) {
             // One level id followed by item and amount pairs gives an odd count. These six read
             // as 1001001, (1, 500), (2, 10) and a lone 4.
             c.EditRow("TbGameConfig", 2003,
                       [](Json& r) { r["IntParams"] = {1001001, 1, 500, 2, 10, 4}; });
         },
         "TbGameConfig.json: row 26 (Id 2003): IntParams: 6 values; the starting role-level id and "
         "item pairs make an odd count"},
        {"first-combat seat outside the bot seats",
         [](ContentCopy& c) { c.EditRow("TbFirstCombat", 1, [](Json& r) { r["SeatId"] = 1; }); },
         "TbFirstCombat.json: row 1 (Id 1): SeatId: 1 is outside the bot seats 2-6"},
        {"first-combat seat taken twice",
         [](ContentCopy& c) { c.EditRow("TbFirstCombat", 2, [](Json& r) { r["SeatId"] = 2; }); },
         "TbFirstCombat.json: row 2 (Id 2): SeatId: seat 2 is already taken by an earlier row"},
        {"AutoShot role without a delay",
         [](ContentCopy& c) {
             c.EditRow("TbRole", 1001, [](Json& r) { r["NormalAtkDelay"] = 0; });
         },
         "TbRole.json: row 1 (Id 1001): NormalAtkDelay: an AutoShot role needs a delay above 0"},
        {"trajectory of speed 0",
         [](ContentCopy& c) {
             c.EditRow("TbTrajectory", 10031, [](Json& r) { r["HoriSpeed"] = 0; });
         },
         "TbTrajectory.json: row 4 (Id 10031): HoriSpeed: a trajectory needs a speed other than 0"},
        {"level row with a next level but no piece cost",
         [](ContentCopy& c) {
             // The cost is required only where a next level exists, so the case has to use a row
             // that has one.
             c.EditRow("TbRoleLevel", 1002000, [](Json& r) { r["CostItemNum"] = 0; });
         },
         "TbRoleLevel.json: row 11 (Id 1002000): CostItemNum: must be above 0 on a row with a next "
         "level"},
        {"skill naming an unknown trajectory",
         [](ContentCopy& c) { c.EditRow("TbSkill", 10011, [](Json& r) { r["Param1"] = 99; }); },
         "TbSkill.json: row 1 (Id 10011): Param1: 99 is not an Id of TbTrajectory"},
        {"item name without a language row",
         [](ContentCopy& c) { c.EditRow("TbItem", 5, [](Json& r) { r["Name"] = "无此文本"; }); },
         "TbItem.json: row 5 (Id 5): Name: \"无此文本\" is not an Id of TbLanguage"},
        {"dash of speed 0",
         [](ContentCopy& c) {
             // Entries are counted from 0 in this message: entry 3 is the fourth value, the 0
             // after 3, 90 and 6.
             c.EditRow("TbSkill", 10022,
                       [](Json& r) { r["FloatParamAry"] = {3, 90, 6, 0, 0.05, 1, 2}; });
         },
         "TbSkill.json: row 4 (Id 10022): FloatParamAry: a DashSkill's entry 3 (distance, speed, "
         "trail interval) must be above 0"},
        {"dash row too short",
         [](ContentCopy& c) {
             // Cut to four entries, with the values that remain left valid, so that the length is
             // the one thing to complain about.
             c.EditRow("TbSkill", 10022, [](Json& r) { r["FloatParamAry"] = {3, 90, 6, 20}; });
         },
         "TbSkill.json: row 4 (Id 10022): FloatParamAry: a DashSkill needs at least 7 entries, it "
         "has 4"},
        {"shell row too short",
         [](ContentCopy& c) {
             c.EditRow("TbSkill", 10052, [](Json& r) { r["FloatParamAry"] = {3, 12, 0}; });
         },
         "TbSkill.json: row 10 (Id 10052): FloatParamAry: a ShellSkill needs at least 4 entries, "
         "it has 3"},
        {"grenade row too short",
         [](ContentCopy& c) {
             c.EditRow("TbSkill", 10062, [](Json& r) { r["FloatParamAry"] = {3}; });
         },
         "TbSkill.json: row 12 (Id 10062): FloatParamAry: a GrenadeSkill needs at least 2 entries, "
         "it has 1"},
        {"pickup without a template",
         [](ContentCopy& c) {
             // Ids in this table are text, hence the quotes around 102. The next two cases also
             // blank a text column, but the wording follows the kind of row: pickup, box or trap.
             c.EditRow("TbCombatItem", "102", [](Json& r) { r["PrefabName"] = ""; });
         },
         "TbCombatItem.json: row 2 (Id 102): PrefabName: a pickup needs the address of its "
         "template"},
        {"box without a template",
         [](ContentCopy& c) {
             c.EditRow("TbCombatItem", "box02", [](Json& r) { r["PrefabName"] = ""; });
         },
         "TbCombatItem.json: row 6 (Id box02): PrefabName: a box needs the address of its "
         "template"},
        {"trap without its effect",
         [](ContentCopy& c) {
             c.EditRow("TbCombatItem", "vortex01", [](Json& r) { r["MainEftName"] = ""; });
         },
         "TbCombatItem.json: row 7 (Id vortex01): MainEftName: a trap needs its effect"},
        {"poison period of 0",
         [](ContentCopy& c) {
             // The bracketed number in the poison messages is the position counted from 0; here
             // [5] is the sixth value, set to 0.
             c.EditRow("TbGameConfig", 102,
                       [](Json& r) { r["FloatParams"] = {40, 30, 0.2, 5, 10, 0, 2}; });
         },
         "TbGameConfig.json: row 9 (Id 102): FloatParams: [5] the damage period 0 must be above 0"},
        {"poison minimum above the start",
         [](ContentCopy& c) {
             // The minimum at [3] is compared with the start radius at [1]: 31 against 30.
             c.EditRow("TbGameConfig", 102,
                       [](Json& r) { r["FloatParams"] = {40, 30, 0.2, 31, 10, 0.5, 2}; });
         },
         "TbGameConfig.json: row 9 (Id 102): FloatParams: [3] the minimum radius 31 lies above the "
         "start radius 30"},
        {"poison radius of 0",
         [](ContentCopy& c) {
             c.EditRow("TbGameConfig", 102,
                       [](Json& r) { r["FloatParams"] = {0, 30, 0.2, 5, 10, 0.5, 2}; });
         },
         "TbGameConfig.json: row 9 (Id 102): FloatParams: [0] the outer radius 0 must be above 0"},
        {"poison circle growing",
         [](ContentCopy& c) {
             c.EditRow("TbGameConfig", 102,
                       [](Json& r) { r["FloatParams"] = {40, 30, -0.2, 5, 10, 0.5, 2}; });
         },
         "TbGameConfig.json: row 9 (Id 102): FloatParams: [2] the shrink speed -0.2 is negative"},
        {"trophy tiers out of order",
         [](ContentCopy& c) { c.EditRow("TbTrophy", 3, [](Json& r) { r["TrophyNum"] = 10; }); },
         "TbTrophy.json: row 3 (Id 3): TrophyNum: tiers must be in ascending order"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that one break can't add errors to the next.
        ContentCopy work;
        c.breakIt(work);
        ToolRun run = RunTablec({"check", "--content", work.Dir()});
        EXPECT_EQ(run.status, 1) << c.name;
        std::string expected = work.Dir() + "/" + c.message + "\n";
        // Keeps the newline, to match expected. With no newline in the text, npos + 1 wraps to 0
        // and the result is empty, so the comparison fails cleanly.
        std::string firstLine = run.err.substr(0, run.err.find('\n') + 1);
        EXPECT_EQ(firstLine, expected) << c.name << "\n" << run.err;
        // The total proves that the break caused no second message. The tool's wording stays
        // plural even for a count of one.
        EXPECT_NE(run.err.find(", 1 errors\n"), std::string::npos) << c.name << "\n" << run.err;
    }
}

// Each list goes into a row's StandoffCondition. "#" joins conditions within one entry, a
// comparison may be left out as in "PHPP", and the number may be negative as in "NED<-5".
TEST(Tablec, ConditionStringsFollowTheGrammar) {
    struct Case {
        std::vector<std::string> entries;
        std::string error;  // "" when accepted
    };
    const Case cases[] = {
        {{"None", "THPP<30#Random>50", "PHPP", "NED<-5", "SDN>0#FN10<3#EN5>1"}, ""},
        {{"THPP<3a"}, "\"3a\" is not a whole number in \"THPP<3a\""},
        // "<" is looked for first, so the ">" lands in the number.
        {{"THPP>1<5"}, "unknown condition type \"THPP>1\" in \"THPP>1<5\""},
        {{"thpp<5"}, "unknown condition type \"thpp\" in \"thpp<5\""},
        {{"VEN>0#"}, "an empty item"},
    };
    for (const auto& c : cases) {
        ContentCopy work;
        work.EditRow("TbAICharacter", 9, [&](Json& r) { r["StandoffCondition"] = c.entries; });
        ToolRun run = RunTablec({"check", "--content", work.Dir()});
        if (c.error.empty()) {
            EXPECT_EQ(run.status, 0) << run.err;
        } else {
            EXPECT_EQ(run.status, 1) << c.error;
            // Searches for the start of the message only, because some cases give just its first
            // words, such as "an empty item".
            EXPECT_NE(run.err.find("row 9 (Id 9): StandoffCondition: " + c.error),
                      std::string::npos)
                << run.err;
        }
    }
}

// The two mistakes sit in different tables, so checking has to go on after the first bad file for
// both to appear.
TEST(Tablec, ListsAllErrorsAtOnce) {
    ContentCopy work;
    work.EditRow("TbItem", 1, [](Json& r) { r["Nmae"] = "x"; });
    work.EditRow("TbRole", 1002, [](Json& r) { r["Race"] = "Elf"; });
    ToolRun run = RunTablec({"check", "--content", work.Dir()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Nmae: unknown column"), std::string::npos);
    EXPECT_NE(run.err.find("Race: \"Elf\" is not a member of Race"), std::string::npos);
    EXPECT_NE(run.err.find(", 2 errors\n"), std::string::npos);
}

TEST(Tablec, JsonSyntaxErrorNamesLineAndColumn) {
    ContentCopy work;
    // Counting from 1, the third line has four spaces, then the brace in column 5 and the two
    // commas in columns 15 and 16. The second comma is the first character that can't be parsed.
    std::ofstream(work.File("TbGift")) << "{\n  \"rows\": [\n    {\"Id\": \"A\",, }\n  ]\n}\n";
    ToolRun run = RunTablec({"check", "--content", work.Dir()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("TbGift.json: line 3, column 16: syntax error"), std::string::npos)
        << run.err;
}

// Covers an absent or unknown command, missing options, a folder lacking one table, a path that
// doesn't exist and an unknown table class.
TEST(Tablec, UsageAndFileErrorsExitWithTwo) {
    ContentCopy work;
    fs::remove(work.File("TbSign"));
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"check"},
        {"build", "--content", TABLEC_CONTENT_DIR},
        {"check", "--content", work.Dir()},
        {"dump", "/nonexistent/ferrowick_tbitem.bytes", "--table", "TbItem"},
        {"dump", "x.bytes", "--table", "TbNothing"},
    };
    for (const auto& args : cases) {
        ToolRun run = RunTablec(args);
        // An empty argument list is one of the cases, so args[0] is guarded.
        EXPECT_EQ(run.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_FALSE(run.err.empty());
    }
}

// Fails when the schema was changed without generating the game code again; the tool's error text
// is shown as the reason.
TEST(Tablec, CommittedGameCodeMatchesTheSchema) {
    ToolRun run = RunTablec({"gen", "--root", FERROWICK_SOURCE_DIR, "--check"});
    EXPECT_EQ(run.status, 0) << run.err;
}

}  // namespace
