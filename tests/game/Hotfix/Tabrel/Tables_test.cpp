/*
 * Builds the whole set of config tables from bytes held in memory and checks loading, lookup and
 * row printing. A fake loader hands out one reader per file name and records the order of the
 * requests, so a test can see how far the build got before it failed. Errors are expected to carry
 * the file and the zero-based row they arose in, and lookups of absent keys to fail with fixed
 * texts. The last tests read single rows directly, without the table set.
 */
#include "Hotfix/Tabrel/ConfigCode/Tables.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Hotfix/Tabrel/Runtime/TableByteWriter.h"
#include "Hotfix/Tabrel/Runtime/TableErrors.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using cfg::TableByteReader;
using cfg::TableByteWriter;
using cfg::Tables;

// Writes the row count and then each row's fields in the order the row reads them: id, name,
// description and a closing integer. Duplicate ids are written as given, which the duplicate-key
// test needs.
Bytes AttributeFile(const std::vector<std::pair<int, std::string>>& rows) {
    TableByteWriter w;
    w.WriteSize(static_cast<int>(rows.size()));
    for (const auto& [id, name] : rows) {
        w.WriteInt(id);
        w.WriteString(name);
        w.WriteString("desc");
        w.WriteInt(0);
    }
    return w.Take();
}

// Each row holds three strings: the key, the key again as its Cn text, and a fixed "en". A
// lookup's Cn can therefore be compared with the key itself.
Bytes LanguageFile(const std::vector<std::string>& keys) {
    TableByteWriter w;
    w.WriteSize(static_cast<int>(keys.size()));
    for (const auto& key : keys) {
        w.WriteString(key);
        w.WriteString(key);
        w.WriteString("en");
    }
    return w.Take();
}

// Every table empty (the single byte 0x00) unless the test gives its bytes; records the names
// asked for, in order.
struct FakeFiles {
    std::map<std::string, Bytes> files;
    std::vector<std::string> asked;

    cfg::TableLoader Loader() {
        // The lambda keeps a pointer to this object, so the FakeFiles must outlive the table
        // build. The reader gets a copy of the bytes, which leaves the map's entry unchanged.
        return [this](const std::string& name) {
            asked.push_back(name);
            auto it = files.find(name);
            return TableByteReader(it == files.end() ? Bytes{0x00} : it->second);
        };
    }
};

TEST(Tables, AsksForEveryFileOnceInRegistryOrder) {
    FakeFiles fake;
    Tables tables(fake.Loader());
    // The count and the sampled positions fix the registry's order, so adding, removing or moving
    // a table has to be matched here.
    ASSERT_EQ(fake.asked.size(), 30u);
    EXPECT_EQ(fake.asked.front(), "ferrowick_tbaicharacter");
    EXPECT_EQ(fake.asked[2], "ferrowick_tbaudio");
    EXPECT_EQ(fake.asked[24], "ferrowick_tbshoprenewaluischedule");
    EXPECT_EQ(fake.asked.back(), "ferrowick_tbuiguide");
    EXPECT_TRUE(tables.TbItem().DataList().empty());
}

TEST(Tables, BuildsEachTableBeforeAskingForTheNext) {
    // The second file is cut short: had the root collected all readers first, it would ask for
    // all thirty names before failing.
    FakeFiles fake;
    // One row is announced and its id 7 is there, but the bytes end before the name.
    fake.files["ferrowick_tbattribute"] = {0x01, 0x07};
    EXPECT_THROW(Tables tables(fake.Loader()), cfg::TableEndOfDataError);
    EXPECT_EQ(fake.asked,
              (std::vector<std::string>{"ferrowick_tbaicharacter", "ferrowick_tbattribute"}));
}

TEST(Tables, ZeroLengthFileFailsAtItsRowCountAndNamesTheFile) {
    FakeFiles fake;
    // Truly empty, unlike the one zero byte the loader gives by default, which is a valid row
    // count of 0.
    fake.files["ferrowick_tbrole"] = {};
    try {
        Tables tables(fake.Loader());
        FAIL() << "no error";
    } catch (const cfg::TableEndOfDataError& e) {
        EXPECT_EQ(e.TableFile(), "ferrowick_tbrole");
        // The row count itself could not be read, so no row had begun and the index stays -1.
        EXPECT_EQ(e.RowIndex(), -1);
    }
    EXPECT_EQ(fake.asked.back(), "ferrowick_tbrole");
    // The failing table is the twenty-first in the registry, and no later one is asked for.
    EXPECT_EQ(fake.asked.size(), 21u);
}

// The row reported is the one that repeats a key, not the one that had it first: ids 7, 3, 7 fail
// at index 2. Integer and text keys share the same message, with the key put in as text.
TEST(Tables, DuplicateKeysFailWithTheFixedTextForIntAndTextKeys) {
    struct Case {
        const char* file;
        Bytes bytes;
        const char* text;
        int row;
    };
    const Case cases[] = {
        {"ferrowick_tbattribute", AttributeFile({{7, "a"}, {3, "b"}, {7, "c"}}),
         "An item with the same key has already been added. Key: 7", 2},
        {"ferrowick_tblanguage", LanguageFile({"确定", "确定"}),
         "An item with the same key has already been added. Key: 确定", 1},
    };
    for (const auto& c : cases) {
        FakeFiles fake;
        fake.files[c.file] = c.bytes;
        try {
            Tables tables(fake.Loader());
            ADD_FAILURE() << c.file << ": no error";
        } catch (const cfg::TableDuplicateKeyError& e) {
            EXPECT_STREQ(e.what(), c.text);
            EXPECT_EQ(e.TableFile(), c.file);
            EXPECT_EQ(e.RowIndex(), c.row);
            EXPECT_EQ(e.Where(), std::string(c.file) + ", row " + std::to_string(c.row));
        }
    }
}

TEST(Tables, RowCutShortNamesTheRowItFailedIn) {
    Bytes bytes = AttributeFile({{1, "a"}, {2, "b"}});
    // The second row ends with 04 'd' 'e' 's' 'c' 00. Dropping two bytes leaves a string of
    // announced length 4 with three bytes, so the failure falls in the row with index 1.
    bytes.resize(bytes.size() - 2);
    FakeFiles fake;
    fake.files["ferrowick_tbattribute"] = bytes;
    try {
        Tables tables(fake.Loader());
        FAIL() << "no error";
    } catch (const cfg::TableEndOfDataError& e) {
        EXPECT_EQ(e.RowIndex(), 1);
    }
}

TEST(Tables, LooksRowsUpByKeyAndKeepsFileOrder) {
    FakeFiles fake;
    // The ids are deliberately out of order: a list sorted by key would put 1 first instead of
    // 9001.
    fake.files["ferrowick_tbattribute"] =
        AttributeFile({{9001, "即时生命"}, {2, "攻击"}, {1, "生命"}});
    fake.files["ferrowick_tblanguage"] = LanguageFile({"确定", "0"});
    Tables tables(fake.Loader());
    const auto& attributes = tables.TbAttribute();

    ASSERT_EQ(attributes.DataList().size(), 3u);
    EXPECT_EQ(attributes.DataList()[0]->Id, 9001);
    EXPECT_EQ(attributes.DataList()[2]->Id, 1);
    EXPECT_EQ(attributes.DataMap().size(), 3u);
    // Both views hold the same row objects.
    EXPECT_EQ(attributes.GetOrDefault(2), attributes.DataList()[1]);
    // Get returns a reference to the row and GetOrDefault a pointer, so addresses can be compared
    // to show that list and map share their rows.
    EXPECT_EQ(&attributes.Get(1), attributes.DataList()[2]);
    EXPECT_EQ(attributes[9001].Name, "即时生命");

    // An absent key gives null here, where Get would throw.
    EXPECT_EQ(attributes.GetOrDefault(5), nullptr);
    EXPECT_EQ(tables.TbLanguage().GetOrDefault("取消"), nullptr);
    EXPECT_EQ(tables.TbLanguage().Get("0").Cn, "0");
}

TEST(Tables, GetOfAnAbsentKeyFailsWithTheFixedText) {
    FakeFiles fake;
    Tables tables(fake.Loader());
    // Each lookup is wrapped in a function so that it runs, and throws, inside the try block below
    // rather than while the array is built.
    struct Case {
        std::function<void()> get;
        const char* text;
    };
    const Case cases[] = {
        {[&] { tables.TbItem().Get(42); }, "The given key '42' was not present in the dictionary."},
        {[&] { (void)tables.TbGameConfig()[1001]; },
         "The given key '1001' was not present in the dictionary."},
        {[&] { tables.TbAudio().Get("bgm_none"); },
         "The given key 'bgm_none' was not present in the dictionary."},
    };
    for (const auto& c : cases) {
        try {
            c.get();
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const cfg::TableKeyNotFoundError& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

TEST(Tables, NegativeRowCountGivesAnEmptyTable) {
    FakeFiles fake;
    // The five-byte form of -1.
    fake.files["ferrowick_tbitem"] = {0xF0, 0xFF, 0xFF, 0xFF, 0xFF};
    Tables tables(fake.Loader());
    EXPECT_TRUE(tables.TbItem().DataList().empty());
}

TEST(Tables, BytesAfterTheLastRowAreNeverRead) {
    Bytes bytes = AttributeFile({{1, "生命"}});
    // Had the reader gone on, the lead 0xFF would ask for five bytes where three are left and the
    // build would throw. A normal build therefore shows that reading stops after the announced
    // rows.
    bytes.insert(bytes.end(), {0xFF, 0xFF, 0x80});
    FakeFiles fake;
    fake.files["ferrowick_tbattribute"] = bytes;
    Tables tables(fake.Loader());
    EXPECT_EQ(tables.TbAttribute().DataList().size(), 1u);
}

TEST(ConfigRows, TypeIdsAreTheHashOfModuleAndClassName) {
    EXPECT_EQ(cfg::Ferrowick::AICharacter::ID, 1511772061);
    EXPECT_EQ(cfg::Ferrowick::Attribute::ID, -2089952968);
    EXPECT_EQ(cfg::Ferrowick::Item::ID, 949459703);
    // The smallest attribute row: id 1, two empty strings and a zero. The type id does not depend
    // on these values.
    TableByteReader r(Bytes{0x01, 0x00, 0x00, 0x00});
    cfg::Ferrowick::Attribute row(r);
    EXPECT_EQ(row.GetTypeId(), -2089952968);
}

// Enum values with a name print as that name, so type 1 shows as Money, while an unnamed value
// prints as its number. Every field is followed by a comma, the last one included.
TEST(ConfigRows, ToStringListsEveryFieldWithLowerCaseLabels) {
    TableByteWriter w;
    // Item: Id, Name, Type, Rarity, StackNum, Icon, OverflowItemId, OverflowNum.
    w.WriteInt(1);
    w.WriteString("金币");
    w.WriteInt(1);
    w.WriteInt(77);  // names no ItemRarity member: kept and shown as its number
    w.WriteInt(999);
    w.WriteString("Ico_Item1");
    w.WriteInt(0);
    w.WriteInt(0);
    TableByteReader r(w.Bytes());
    cfg::Ferrowick::Item item(r);
    EXPECT_EQ(static_cast<int>(item.Rarity), 77);
    EXPECT_EQ(item.ToString(),
              "{ id:1,name:金币,type:Money,rarity:77,stackNum:999,icon:Ico_Item1,overflowItemId:0,"
              "overflowNum:0,}");

    TableByteWriter g;
    // GameConfig: Id, Type, IntParam, FloatParam, IntParams, FloatParams.
    g.WriteInt(1007);
    g.WriteInt(0);
    g.WriteInt(1800);
    g.WriteFloat(1.5f);
    g.WriteSize(0);
    // Announces two floats, while the integer list before it is just a count of zero and prints as
    // []. The floats print in short form, so 3.0f shows as 3.
    g.WriteSize(2);
    g.WriteFloat(0.6f);
    g.WriteFloat(3.0f);
    TableByteReader gr(g.Bytes());
    cfg::Ferrowick::GameConfig row(gr);
    EXPECT_EQ(row.ToString(),
              "{ id:1007,type:0,intParam:1800,floatParam:1.5,intParams:[],floatParams:[0.6,3],}");
}

}  // namespace
