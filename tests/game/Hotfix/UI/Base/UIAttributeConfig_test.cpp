/*
 * Checks that the validation of screen declarations accepts good data and refuses bad data with an
 * exact place and reason. The checker takes the parsed fields object and returns a text that is
 * empty when all is well, or else starts with a JSON pointer to the faulty spot. One small good
 * list serves as the base: tests spoil a single entry, replace the whole shape, or pass it
 * unchanged beside the shipped resource. The last test goes through a package build instead, where
 * the check runs once it has been added to the build options.
 */
#include "Hotfix/UI/Base/UIAttributeConfig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "content_checks.h"
#include "engine/assets/json_text.h"
#include "engine/assets/package_builder.h"
#include "engine/core/type_registry.h"
#include "register_game_types.h"
#include "tests/engine/assets/content_fixture.h"

namespace {

using eng::OrderedJson;
using Marrowfen::Quillory::CheckUIAttributeConfigFields;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Three screen declarations, one of each category; the cases below spoil the middle one.
OrderedJson GoodFields() {
    // The order of the entries matters: the refusal cases expect pointers to index 1 and the name
    // UIGain there, and the package test spoils index 2.
    return OrderedJson::parse(R"({"dataList": [
        {"TypeName": "UIMoneyBar", "FullTypeName": "Hotfix.UI.UIMoneyBar",
         "CanvasName": "UIMainCanvas", "UIType": 1, "DisplayOrder": 50},
        {"TypeName": "UIGain", "FullTypeName": "Hotfix.UI.UIGain",
         "CanvasName": "UIPopupCanvas", "UIType": 0, "DisplayOrder": 30},
        {"TypeName": "UICombatMain", "FullTypeName": "Hotfix.UI.UICombatMain",
         "CanvasName": "UIMainCanvas", "UIType": 2, "DisplayOrder": 99}]})");
}

TEST(UIAttributeConfigCheck, RefusesABadEntryNamingItsPointer) {
    // The two large categories guard against narrowing: 4294967296 is 2^32 and would become 0, a
    // valid category, if cut to 32 bits, and 18446744073709551615 would become -1 if read as
    // signed. The FullTypeName "Gain" has four characters against the six of "UIGain", so the
    // comparison of endings has to cope with a name shorter than the ending.
    const struct {
        const char* what;
        const char* patch;  // merged over the middle entry (null removes a member)
        const char* pointer;
        const char* reason;
    } cases[] = {
        {"category 3", R"({"UIType": 3})", "/fields/dataList/1/UIType",
         "unknown category 3 (0 Common, 1 MainCity, 2 Combat)"},
        {"category -1", R"({"UIType": -1})", "/fields/dataList/1/UIType", "unknown category -1"},
        {"category past 32 bits", R"({"UIType": 4294967296})", "/fields/dataList/1/UIType",
         "unknown category 4294967296"},
        {"largest unsigned category", R"({"UIType": 18446744073709551615})",
         "/fields/dataList/1/UIType", "unknown category 18446744073709551615"},
        {"string category", R"({"UIType": "1"})", "/fields/dataList/1/UIType",
         "category \"1\" is not a whole number"},
        {"fractional category", R"({"UIType": 1.5})", "/fields/dataList/1/UIType",
         "not a whole number"},
        {"missing category", R"({"UIType": null})", "/fields/dataList/1/UIType",
         "missing category"},
        {"empty TypeName", R"({"TypeName": ""})", "/fields/dataList/1/TypeName", "empty name"},
        {"missing TypeName", R"({"TypeName": null})", "/fields/dataList/1/TypeName", "missing"},
        {"numeric TypeName", R"({"TypeName": 7})", "/fields/dataList/1/TypeName", "not a string"},
        {"FullTypeName with a tail", R"({"FullTypeName": "Hotfix.UI.UIGainX"})",
         "/fields/dataList/1/FullTypeName",
         "\"Hotfix.UI.UIGainX\" does not end in its TypeName \"UIGain\""},
        {"FullTypeName in another case", R"({"FullTypeName": "Hotfix.UI.UIgain"})",
         "/fields/dataList/1/FullTypeName", "does not end in its TypeName"},
        {"FullTypeName shorter than TypeName", R"({"FullTypeName": "Gain"})",
         "/fields/dataList/1/FullTypeName", "does not end in its TypeName"},
        {"missing FullTypeName", R"({"FullTypeName": null})", "/fields/dataList/1/FullTypeName",
         "missing"},
        {"numeric CanvasName", R"({"CanvasName": 5})", "/fields/dataList/1/CanvasName",
         "not a string"},
        {"string DisplayOrder", R"({"DisplayOrder": "30"})", "/fields/dataList/1/DisplayOrder",
         "not a whole number"},
        {"entry not an object", R"("UIGain")", "/fields/dataList/1", "not an object"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.what);
        // A fresh copy for each case, so that one patch never carries over into the next.
        auto fields = GoodFields();
        // JSON Merge Patch rules apply: null deletes the member, and a patch that is no object,
        // such as the plain string "UIGain", replaces the whole entry.
        fields["dataList"][1].merge_patch(OrderedJson::parse(bad.patch));
        const std::string error = CheckUIAttributeConfigFields(fields);
        // The added colon makes the pointer match in full; without it an error at
        // /fields/dataList/1/UIType would also satisfy a case that expects /fields/dataList/1.
        EXPECT_THAT(error, StartsWith(std::string(bad.pointer) + ": "));
        EXPECT_THAT(error, HasSubstr(bad.reason));
    }
}

TEST(UIAttributeConfigCheck, RefusesAListOfTheWrongShape) {
    // Member names are compared with their case, so "datalist" counts as a missing list, not as a
    // wrong one.
    const struct {
        const char* fields;
        const char* expected;
    } cases[] = {
        {R"({})", "/fields/dataList: missing list of screen declarations"},
        {R"({"datalist": []})", "/fields/dataList: missing list of screen declarations"},
        {R"({"dataList": {"TypeName": "UIGain"}})", "/fields/dataList: not a list"},
        {R"([])", "/fields: not an object"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.fields);
        EXPECT_EQ(CheckUIAttributeConfigFields(OrderedJson::parse(bad.fields)), bad.expected);
    }
}

TEST(UIAttributeConfigCheck, AcceptsTheShippedResourceAndAnEmptyList) {
    const auto file = std::filesystem::path(FERROWICK_SOURCE_DIR) /
                      "content/Resources/UIAttributeConfig.asset.json";
    const auto bytes = eng::ReadFileBytes(file);
    ASSERT_TRUE(bytes) << file;
    std::string parseError;
    const auto json = eng::ParseJsonText(*bytes, &parseError);
    ASSERT_TRUE(json) << parseError;
    // The resource file wraps its data in a "fields" member; the checker gets just that part, the
    // same shape as GoodFields gives.
    EXPECT_EQ(CheckUIAttributeConfigFields((*json)["fields"]), "");
    EXPECT_EQ(CheckUIAttributeConfigFields(GoodFields()), "");
    EXPECT_EQ(CheckUIAttributeConfigFields(OrderedJson::parse(R"({"dataList": []})")), "");
}

TEST(UIAttributeConfigCheck, PackageBuildWithTheGameChecksRefusesABadDeclaration) {
    ContentFolder c;
    auto fields = GoodFields();
    fields["dataList"][2]["UIType"] = 3;
    c.Write("Resources/UIAttributeConfig.asset.json",
            OrderedJson{{"type", "UIAttributeConfig"}, {"fields", fields}}.dump(2));
    c.Write("Bundles/UI/Prefabs/UIGain.template.json",
            R"({"objects": [{"id": 1, "name": "UIGain"}]})");

    // The engine alone knows nothing of screen declarations.
    eng::PackageBuildOptions options{c.Content(), {}};
    // This first build succeeds with the bad entry in place, which shows that the content is
    // otherwise buildable and that the later failure comes from the added checks.
    ASSERT_TRUE(eng::BuildPackage(options).ok);

    eng::TypeRegistry types;
    RegisterGameTypes(types);
    AddGameDataChecks(options, types);
    auto result = eng::BuildPackage(options);
    ASSERT_FALSE(result.ok);
    // The build puts the file's path and a colon before the checker's own text, so the whole
    // message is compared.
    EXPECT_EQ(result.error,
              (c.Content() / "Resources/UIAttributeConfig.asset.json").generic_string() +
                  ": /fields/dataList/2/UIType: unknown category 3 (0 Common, 1 MainCity, 2 "
                  "Combat)");
}

}  // namespace
