/*
 * Checks that animation curves can be read from and written to JSON as fields of a registered
 * type. The fixture registers the curve types first and then Holder, whose fields refer to them.
 * Reading goes through ReadFields, which fills a Holder or reports the faulty field and the cause.
 * Writing is checked by a round trip into a fresh Holder.
 */
#include "engine/anim/curve_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/curve.h"
#include "engine/assets/field_io.h"
#include "engine/core/type_registry.h"

namespace {

// Covers both ways a curve can be stored, as a single field and as an element of a list.
struct Holder {
    eng::AnimationCurve curve;
    std::vector<eng::AnimationCurve> curves;
};

class CurveFieldsTest : public ::testing::Test {
protected:
    CurveFieldsTest() {
        // Has to come before Holder, because the "curve" field below is registered with the
        // returned type info.
        const eng::TypeInfo& curve = eng::RegisterAnimationCurveTypes(types);
        holder = &types.Register<Holder>("test.Holder")
                      .Field("curve", &Holder::curve, eng::FieldKind::Custom, &curve)
                      .Field("curves", &Holder::curves, eng::FieldKind::List,
                             types.Of<std::vector<eng::AnimationCurve>>())
                      .Info();
    }

    bool Read(const std::string& json, Holder& out, eng::FieldError* error) {
        return eng::ReadFields(*holder, &out, eng::OrderedJson::parse(json), error);
    }

    eng::TypeRegistry types;
    // Obtained from `types`, so it is meant to be used only as long as that registry lives.
    const eng::TypeInfo* holder = nullptr;
};

TEST_F(CurveFieldsTest, SceneDataSetsCurvesWithSortedKeysAndDefaultWeights) {
    Holder h;
    eng::FieldError error;
    ASSERT_TRUE(Read(R"({"curves": [{"keys": []},
        {"keys": [{"time": 1, "value": 0, "inTangent": -1, "outTangent": -1},
                  {"time": 0, "value": 1, "inTangent": -1, "outTangent": -1}]}]})",
                     h, &error))
        << error.field << ": " << error.what;
    ASSERT_EQ(h.curves.size(), 2u);
    // A curve without keys is valid input and does not end the reading of the list.
    EXPECT_TRUE(h.curves[0].Empty());
    ASSERT_EQ(h.curves[1].Keys().size(), 2u);
    // The text gives the key at time 1 first, so finding time 0 here shows that reading sorts
    // them.
    EXPECT_FLOAT_EQ(h.curves[1].Keys()[0].time, 0.f);
    // No weights appear in the text, so one third is the value filled in for a missing weight.
    EXPECT_FLOAT_EQ(h.curves[1].Keys()[0].inWeight, 1.f / 3.f);
    // Both tangents equal the slope of -1 between the keys, which makes a straight line from 1 to
    // 0 and 0.5 at its middle.
    EXPECT_FLOAT_EQ(h.curves[1].Evaluate(0.5f), 0.5f);
}

TEST_F(CurveFieldsTest, MalformedCurvesAreRefusedNamingTheField) {
    struct Case {
        const char* json;
        const char* field;
        const char* what;
    };
    // A fault inside a list element names the element by index, as in "curves/0", while the path
    // within the curve goes into the cause.
    const Case cases[] = {
        {R"({"curve": {"keys": [{"value": 1}]}})", "curve", "keys/0/time: missing"},
        {R"({"curve": {"keys": [{"time": 0, "value": "x"}]}})", "curve",
         "keys/0/value: expected a number"},
        {R"({"curve": {"keys": [{"time": 0, "value": 1, "slope": 2}]}})", "curve",
         "keys/0/slope: unknown field"},
        {R"({"curve": {"points": []}})", "curve", "points: unknown field"},
        {R"({"curve": [1, 2]})", "curve", "expected a curve"},
        {R"({"curves": [{"keys": {}}]})", "curves/0", "keys: expected a list"},
    };
    for (const Case& c : cases) {
        Holder h;
        // Gives the field two keys beforehand, so a refused read that cleared or partly filled it
        // would show.
        h.curve = eng::AnimationCurve::Linear(0.f, 1.f, 1.f, 2.f);
        eng::FieldError error;
        EXPECT_FALSE(Read(c.json, h, &error)) << c.json;
        EXPECT_EQ(error.field, c.field) << c.json;
        EXPECT_NE(error.what.find(c.what), std::string::npos) << c.json << " → " << error.what;
        // A refused value leaves what was there.
        EXPECT_EQ(h.curve.Keys().size(), 2u) << c.json;
    }
}

TEST_F(CurveFieldsTest, WrittenCurvesReadBackEqual) {
    Holder h;
    // The first key sets its own weights and the second leaves them out, so both stored and
    // default weights make the round trip.
    h.curve = eng::AnimationCurve({{0.f, 0.f, 4.f, 4.f, 0.2f, 0.3f}, {0.5f, 1.f, 0.f, 0.f}});
    h.curves = {eng::AnimationCurve(), eng::AnimationCurve::EaseInOut(0.f, 1.f, 1.f, 0.4f)};
    eng::OrderedJson json;
    std::string error;
    ASSERT_TRUE(eng::WriteFields(*holder, &h, &json, {}, &error)) << error;
    // Starts empty, so equal curves can only have come from the JSON.
    Holder back;
    eng::FieldError readError;
    ASSERT_TRUE(eng::ReadFields(*holder, &back, json, &readError)) << readError.what;
    EXPECT_EQ(back.curve, h.curve);
    EXPECT_EQ(back.curves, h.curves);
}

}  // namespace
