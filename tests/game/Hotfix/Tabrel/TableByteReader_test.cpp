/*
 * Pins down the binary table format from both sides: fixed byte sequences are compared with what
 * the writer produces and with what the reader makes of them. Integers use a compact form of one
 * to five bytes whose lead byte tells the length, and strings and lists put such an integer in
 * front as their count. The remaining cases cover damaged input, where a read either fails with an
 * end-of-data error or falls back to a defined value such as an empty string or a replacement
 * character.
 */
#include "Hotfix/Tabrel/Runtime/TableByteReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Hotfix/Tabrel/Runtime/TableByteWriter.h"
#include "Hotfix/Tabrel/Runtime/TableErrors.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using cfg::TableByteReader;
using cfg::TableByteWriter;

struct CompactCase {
    std::int32_t value;
    Bytes bytes;
};

// The values sit on both sides of each length limit. The lead's high bits give the length and the
// rest follows high byte first: 0x3FFF fits 14 bits and becomes BF FF, while 0x4000 needs a third
// byte and becomes C0 40 00. Negative numbers have their top bit set, so they take the five-byte
// form.
const CompactCase kGolden[] = {
    {0, {0x00}},
    {127, {0x7F}},
    {128, {0x80, 0x80}},
    {0x3FFF, {0xBF, 0xFF}},
    {0x4000, {0xC0, 0x40, 0x00}},
    {(1 << 21) - 1, {0xDF, 0xFF, 0xFF}},
    {1 << 21, {0xE0, 0x20, 0x00, 0x00}},
    {(1 << 28) - 1, {0xEF, 0xFF, 0xFF, 0xFF}},
    {1 << 28, {0xF0, 0x10, 0x00, 0x00, 0x00}},
    {-1, {0xF0, 0xFF, 0xFF, 0xFF, 0xFF}},
    {std::numeric_limits<std::int32_t>::min(), {0xF0, 0x80, 0x00, 0x00, 0x00}},
    {std::numeric_limits<std::int32_t>::max(), {0xF0, 0x7F, 0xFF, 0xFF, 0xFF}},
};

TEST(TableByteWriter, WritesEveryGoldenValueInItsShortestForm) {
    for (const auto& c : kGolden) {
        TableByteWriter w;
        w.WriteInt(c.value);
        EXPECT_EQ(w.Bytes(), c.bytes) << "value " << c.value;
    }
}

TEST(TableByteReader, ReadsEveryGoldenValueBackAndConsumesItsBytes) {
    for (const auto& c : kGolden) {
        TableByteReader r(c.bytes);
        EXPECT_EQ(r.ReadInt(), c.value);
        EXPECT_EQ(r.BytesLeft(), 0u) << "value " << c.value;
    }
}

// The reader goes by the lead byte alone and does not insist on the shortest form, so 5 may be
// padded to two, three, four or five bytes.
TEST(TableByteReader, AcceptsLongerFormsThanTheShortest) {
    const CompactCase cases[] = {
        {5, {0x80, 0x05}},
        {5, {0xC0, 0x00, 0x05}},
        {5, {0xE0, 0x00, 0x00, 0x05}},
        {5, {0xF0, 0x00, 0x00, 0x00, 0x05}},
        // The lead's low four bits are ignored in the five-byte form.
        {-1, {0xF7, 0xFF, 0xFF, 0xFF, 0xFF}},
        {1 << 28, {0xFF, 0x10, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        TableByteReader r(c.bytes);
        EXPECT_EQ(r.ReadInt(), c.value);
        EXPECT_EQ(r.BytesLeft(), 0u);
    }
}

// Each input is shorter than its lead byte promises, and the empty one lacks even a lead. The
// position stays at 0, so a failed read does not consume the lead.
TEST(TableByteReader, CompactIntegerCutShortFailsWithEndOfData) {
    const Bytes cases[] = {{}, {0x80}, {0xC0, 0x00}, {0xE0, 0x00, 0x00}, {0xF0, 0x00, 0x00, 0x00}};
    for (const auto& bytes : cases) {
        TableByteReader r(bytes);
        EXPECT_THROW(r.ReadInt(), cfg::TableEndOfDataError) << bytes.size() << " bytes";
        EXPECT_EQ(r.Position(), 0u);
    }
}

TEST(TableByteReader, EndOfDataNamesPositionNeededAndLeft) {
    TableByteReader r(Bytes{0x01, 0xE0, 0x00});
    // Consumes the single byte 0x01, which puts the next read at position 1. There 0xE0 asks for
    // four bytes, itself included, and two remain.
    r.ReadInt();
    try {
        r.ReadInt();
        FAIL() << "no error";
    } catch (const cfg::TableEndOfDataError& e) {
        EXPECT_STREQ(e.what(), "end of table data at position 1: 4 bytes needed, 2 left");
    }
}

TEST(TableByteReader, FloatIsLittleEndianSingle) {
    TableByteWriter w;
    w.WriteFloat(1.5f);
    // 1.5f has the bit pattern 0x3FC00000, stored low byte first, unlike the compact integers.
    EXPECT_EQ(w.Bytes(), (Bytes{0x00, 0x00, 0xC0, 0x3F}));
    TableByteReader r(w.Bytes());
    EXPECT_EQ(r.ReadFloat(), 1.5f);
    TableByteReader shortFloat(Bytes{0x00, 0x00, 0xC0});
    EXPECT_THROW(shortFloat.ReadFloat(), cfg::TableEndOfDataError);
}

struct StringCase {
    const char* name;
    Bytes bytes;
    std::string text;
    std::size_t left;
};

// The length counts bytes, not characters. A well-begun sequence that is cut off gives one
// replacement character, as E7 94 does. Bytes that cannot belong to a sequence give one each: C0
// never starts one, and A0 may not follow ED, so ED A0 80 gives three. A negative length reads as
// an empty string and consumes just its own five bytes, leaving the 'x'.
TEST(TableByteReader, ReadsStringsAndReplacesIllFormedUtf8) {
    const std::string fffd = "\xEF\xBF\xBD";
    const StringCase cases[] = {
        {"plain", {0x03, 'a', 'b', 'c'}, "abc", 0},
        {"empty", {0x00, 'x'}, "", 1},
        {"negative length", {0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 'x'}, "", 1},
        {"valid Chinese", {0x03, 0xE7, 0x94, 0x9F}, "生", 0},
        {"bad continuation", {0x02, 0xC3, 0x28}, fffd + "(", 0},
        {"lead cut off at the end", {0x02, 'a', 0xE7}, "a" + fffd, 0},
        {"three-byte lead cut off", {0x02, 0xE7, 0x94}, fffd, 0},
        {"overlong", {0x02, 0xC0, 0xAF}, fffd + fffd, 0},
        {"surrogate", {0x03, 0xED, 0xA0, 0x80}, fffd + fffd + fffd, 0},
        {"above U+10FFFF", {0x04, 0xF4, 0x90, 0x80, 0x80}, fffd + fffd + fffd + fffd, 0},
    };
    for (const auto& c : cases) {
        TableByteReader r(c.bytes);
        EXPECT_EQ(r.ReadString(), c.text) << c.name;
        EXPECT_EQ(r.BytesLeft(), c.left) << c.name;
    }
}

TEST(TableByteReader, StringLongerThanTheBytesLeftFailsWithEndOfData) {
    TableByteReader r(Bytes{0x05, 'a', 'b'});
    EXPECT_THROW(r.ReadString(), cfg::TableEndOfDataError);
}

TEST(TableByteWriter, WritesStringsAsLengthAndBytes) {
    TableByteWriter w;
    w.WriteString("abc");
    w.WriteString("");
    EXPECT_EQ(w.Bytes(), (Bytes{0x03, 0x61, 0x62, 0x63, 0x00}));
}

TEST(TableByteReader, ListCountIsCappedAtTheBytesLeft) {
    // 1000 strings announced, 10 bytes left: at most 10 elements are tried, so nothing huge is
    // reserved; the eleventh byte never exists and the read fails with end-of-data.
    Bytes bytes{0x83, 0xE8};
    for (int i = 0; i < 10; ++i) {
        bytes.push_back(0x00);
    }
    // 0x83 0xE8 is the count 1000. Each of the ten zero bytes reads as an empty string, so the
    // capped list comes out complete.
    TableByteReader fits(bytes);
    auto strings = fits.ReadList<std::string>();
    EXPECT_EQ(strings.size(), 10u);
    EXPECT_EQ(strings.capacity(), 10u);

    // The count is again capped at ten. Nine one-byte integers are read, then 0x80 announces a
    // second byte that does not exist.
    Bytes ints{0x83, 0xE8, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x80};
    TableByteReader cut(ints);
    EXPECT_THROW(cut.ReadList<std::int32_t>(), cfg::TableEndOfDataError);

    // The cap counts bytes, not elements: five bytes left allow five tries, but the first float
    // takes four and the second finds one.
    Bytes floats{0x83, 0xE8, 0x00, 0x00, 0x80, 0x3F, 0x00};
    TableByteReader shortFloats(floats);
    EXPECT_THROW(shortFloats.ReadList<float>(), cfg::TableEndOfDataError);
}

// The second input's count is -10. Reading 7 afterwards shows that the count was consumed and no
// element was.
TEST(TableByteReader, NegativeOrZeroListCountGivesAnEmptyList) {
    for (const Bytes& bytes : {Bytes{0x00, 0x07}, Bytes{0xF0, 0xFF, 0xFF, 0xFF, 0xF6, 0x07}}) {
        TableByteReader r(bytes);
        EXPECT_TRUE(r.ReadList<std::int32_t>().empty());
        EXPECT_EQ(r.ReadInt(), 7);
    }
}

TEST(TableByteReader, WriterAndReaderAgreeOnMixedFields) {
    TableByteWriter w;
    w.WriteInt(-123456);
    w.WriteFloat(-0.25f);
    w.WriteString("涂色");
    // Writes the count that ReadList expects in front of the elements, so this and the three
    // integers below form one list.
    w.WriteSize(3);
    for (int v : {1, 300, -7}) {
        w.WriteInt(v);
    }
    TableByteReader r(w.Bytes());
    EXPECT_EQ(r.ReadInt(), -123456);
    EXPECT_EQ(r.ReadFloat(), -0.25f);
    EXPECT_EQ(r.ReadString(), "涂色");
    EXPECT_EQ(r.ReadList<std::int32_t>(), (std::vector<std::int32_t>{1, 300, -7}));
    EXPECT_EQ(r.BytesLeft(), 0u);
}

}  // namespace
