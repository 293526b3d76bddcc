/*
 * Pins the message schema and its wire behaviour, so that a change to either one shows up as a
 * failing test. The first tests walk the descriptors and compare names, order, enum numbers and
 * field presence with literal lists. The later ones encode, parse, merge and copy messages and
 * compare the results with hex written by hand. In that hex a tag is the field number times eight
 * plus the wire type: 0a is field 1 with a length, 10 is field 2 as a varint.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Hotfix/Network/Proto/QuilloryProto/QuilloryProtoReflection.h"
#include "NetTestBytes.h"

namespace {

using namespace Quillory::Proto;
using nettest::Hex;
using nettest::ToHex;

TEST(QuilloryProto, FileDescriptorListsTheSchemaInDeclarationOrder) {
    const auto* file = QuilloryProtoReflection::Descriptor();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->name(), "files/QuilloryProto.proto");
    EXPECT_EQ(file->package(), "Quillory.Proto");
    EXPECT_EQ(file->syntax(), google::protobuf::FileDescriptor::SYNTAX_PROTO3);
    EXPECT_EQ(file->dependency_count(), 0);
    EXPECT_EQ(file->service_count(), 0);

    const std::vector<std::string> messages = {
        "SecurityHeader",     "RegisterReq",      "RegisterRsp",      "LoginReq",
        "LoginRsp",           "GetRoomListReq",   "RoomBrief",        "GetRoomListRsp",
        "UpdateRoomListPush", "GetRoomInfoReq",   "PlayerInRoom",     "GetRoomInfoRsp",
        "BattleInitData",     "BattlePlayerInfo", "PlayerSkin",       "BattleConfig",
        "BattleCountdown",    "BattleStart",      "Vector2FP",        "Vector3FP",
        "PlayerInput",        "FrameInput",       "FrameSyncData",    "DamageEvent",
        "DamageReport",       "DamageSyncPush",   "PlayerSettlement", "BattleSettlement",
        "RewardItem",         "BattleResult"};
    // Must stop the test on a mismatch, because the loop indexes the expected list by the file's
    // count.
    ASSERT_EQ(file->message_type_count(), static_cast<int>(messages.size()));
    for (int i = 0; i < file->message_type_count(); ++i) {
        const auto* type = file->message_type(i);
        EXPECT_EQ(type->name(), messages[static_cast<std::size_t>(i)]) << "index " << i;
        EXPECT_EQ(type->oneof_decl_count(), 0) << type->name();
        // FrameSyncData holds the one nested type, the SeatInputPair checked below.
        const int nested = type->name() == "FrameSyncData" ? 1 : 0;
        EXPECT_EQ(type->nested_type_count(), nested) << type->name();
    }
    const auto* pair = file->FindMessageTypeByName("FrameSyncData")->nested_type(0);
    EXPECT_EQ(pair->full_name(), "Quillory.Proto.FrameSyncData.SeatInputPair");
    EXPECT_EQ(pair->field(0)->name(), "seatId");
    // Comparing pointers is enough, since a message type has a single descriptor within its pool.
    EXPECT_EQ(pair->field(1)->message_type(), PlayerInput::descriptor());

    struct EnumCase {
        std::string name;
        std::vector<std::pair<std::string, int>> values;
    };
    // The jumps in OptMask to 11 and 21 are deliberate parts of the expectation: the numbers serve
    // as bit positions, so renumbering would change the meaning of a mask.
    const std::vector<EnumCase> enums = {
        {"BattleMode",
         {{"BATTLE_MODE_UNKNOWN", 0}, {"PVP_3V3", 1}, {"BATTLE_ROYALE", 2}, {"KEEP", 3}}},
        {"RoomStatus", {{"ROOM_STATUS_UNKNOWN", 0}, {"WAITING", 1}, {"FIGHTING", 2}}},
        {"PlayerStatus", {{"PLAYER_STATUS_UNKNOWN", 0}, {"NOT_READY", 1}, {"READY", 2}}},
        {"OptMask",
         {{"OPT_MASK_UNKNOWN", 0},
          {"SKILL_PREPARING", 1},
          {"SKILL_START", 2},
          {"SKILL_CASTING", 3},
          {"DIVE_PRESSING", 11},
          {"SHOT_PREPARING", 21},
          {"SHOT_START", 22},
          {"SHOTING", 23}}}};
    ASSERT_EQ(file->enum_type_count(), static_cast<int>(enums.size()));
    for (int i = 0; i < file->enum_type_count(); ++i) {
        const auto* type = file->enum_type(i);
        const auto& expected = enums[static_cast<std::size_t>(i)];
        EXPECT_EQ(type->name(), expected.name);
        ASSERT_EQ(type->value_count(), static_cast<int>(expected.values.size())) << expected.name;
        for (int v = 0; v < type->value_count(); ++v) {
            EXPECT_EQ(type->value(v)->name(), expected.values[static_cast<std::size_t>(v)].first);
            EXPECT_EQ(type->value(v)->number(),
                      expected.values[static_cast<std::size_t>(v)].second);
        }
    }
}

TEST(QuilloryProto, ExactlyTheEighteenTopLevelMessagesCarryTheSecurityHeader) {
    const std::vector<std::string> withHeader = {
        "RegisterReq",      "RegisterRsp",    "LoginReq",           "LoginRsp",
        "GetRoomListReq",   "GetRoomListRsp", "UpdateRoomListPush", "GetRoomInfoReq",
        "GetRoomInfoRsp",   "BattleInitData", "BattleCountdown",    "BattleStart",
        "FrameInput",       "FrameSyncData",  "DamageReport",       "DamageSyncPush",
        "BattleSettlement", "BattleResult"};
    const auto* file = QuilloryProtoReflection::Descriptor();
    // Collected in declaration order and compared as a whole, so a missing, additional or moved
    // message fails the test.
    std::vector<std::string> found;
    for (int i = 0; i < file->message_type_count(); ++i) {
        const auto* type = file->message_type(i);
        const auto* first = type->FindFieldByNumber(1);
        // Field 1 alone is not enough, as messages without a header use that number for other
        // data.
        if (first != nullptr && first->name() == "header") {
            EXPECT_EQ(first->message_type(), SecurityHeader::descriptor()) << type->name();
            EXPECT_FALSE(first->is_repeated()) << type->name();
            found.push_back(type->name());
        }
    }
    EXPECT_EQ(found, withHeader);
}

TEST(QuilloryProto, ScalarFieldsHaveNoPresenceAndMessageFieldsDo) {
    const auto* file = QuilloryProtoReflection::Descriptor();
    for (int i = 0; i < file->message_type_count(); ++i) {
        const auto* type = file->message_type(i);
        for (int f = 0; f < type->field_count(); ++f) {
            const auto* field = type->field(f);
            if (field->is_repeated()) {
                // Repeated fields have no presence to test; what is required instead is that each
                // one holds messages, so a repeated scalar would fail here.
                EXPECT_EQ(field->type(), google::protobuf::FieldDescriptor::TYPE_MESSAGE);
                continue;
            }
            const bool isMessage = field->type() == google::protobuf::FieldDescriptor::TYPE_MESSAGE;
            // In proto3 a plain scalar set to its default cannot be told from one never set,
            // whereas a message field can be present and empty.
            EXPECT_EQ(field->has_presence(), isMessage) << type->name() << "." << field->name();
        }
    }
}

// The builder returns the base class so that one table can hold different message types, each made
// fresh for its case.
struct GoldenCase {
    const char* name;
    std::function<std::unique_ptr<google::protobuf::Message>()> build;
    const char* hex;
};

TEST(QuilloryProto, EncodesTheGoldenVectorsAndParsesThemBack) {
    const std::vector<GoldenCase> cases = {
        {"empty LoginReq", [] { return std::make_unique<LoginReq>(); }, ""},
        {"LoginReq with empty header",
         [] {
             auto m = std::make_unique<LoginReq>();
             // Touching the header is enough to make it present, and it is then written with
             // length zero as 0a 00.
             m->mutable_header();
             return m;
         },
         "0a 00"},
        {"LoginRsp result 1",
         [] {
             auto m = std::make_unique<LoginRsp>();
             m->set_result(1);
             return m;
         },
         "10 01"},
        {"RewardItem 5 x2",
         [] {
             auto m = std::make_unique<RewardItem>();
             m->set_itemid(5);
             m->set_count(2);
             return m;
         },
         "08 05 10 02"},
        {"Vector2FP x -1",
         [] {
             auto m = std::make_unique<Vector2FP>();
             // A negative varint is written as 64 bits, seven per byte, so -1 takes ten bytes
             // after the tag.
             m->set_x(-1);
             return m;
         },
         "08 ff ff ff ff ff ff ff ff ff 01"},
        {"GetRoomListReq unlisted mode 7",
         [] {
             auto m = std::make_unique<GetRoomListReq>();
             // The enum ends at 3, but proto3 enums are open, so 7 is kept and written like any
             // other value.
             m->set_mode(static_cast<BattleMode>(7));
             return m;
         },
         "10 07"},
        {"PlayerInput negative int32 mask",
         [] {
             auto m = std::make_unique<PlayerInput>();
             // The field is an int32, yet a negative value is sign-extended to 64 bits and also
             // takes ten bytes. The tag 28 is field 5 as a varint.
             m->set_newoptmask(-2);
             return m;
         },
         "28 fe ff ff ff ff ff ff ff ff 01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto message = c.build();
        const auto bytes = EncodeMessage(*message);
        // The expected text passes through Hex and ToHex as well, so its spacing and letter case
        // do not matter.
        EXPECT_EQ(ToHex(bytes), ToHex(Hex(c.hex)));
        // The concrete type is known only through the descriptor here, so the empty target is
        // created from it.
        auto parsed = NewMessage(message->GetDescriptor());
        ParseInto(bytes, *parsed);
        EXPECT_TRUE(MessagesEqual(*parsed, *message));
        EXPECT_EQ(MessageHash(*parsed), MessageHash(*message));
    }
    auto mode = ParseMessage<GetRoomListReq>(Hex("10 07"));
    EXPECT_EQ(static_cast<int>(mode.mode()), 7);
}

TEST(QuilloryProto, UnknownFieldsAreKeptAndWrittenAfterTheKnownOnes) {
    // 78 2a is field 15 with the value 42, which RewardItem does not define. It is read first but
    // written last.
    auto item = ParseMessage<RewardItem>(Hex("78 2a 08 05 10 02"));
    EXPECT_EQ(item.itemid(), 5);
    EXPECT_EQ(item.count(), 2);
    EXPECT_EQ(ToHex(EncodeMessage(item)), "08 05 10 02 78 2a");

    // Several unknown fields keep their read order.
    auto many = ParseMessage<RewardItem>(Hex("80 01 01 08 05 78 2a"));
    // 80 01 is the tag of field 16. It stays ahead of field 15, so unknown fields follow reading
    // order and not their numbers.
    EXPECT_EQ(ToHex(EncodeMessage(many)), "08 05 80 01 01 78 2a");

    RewardItem plain;
    plain.set_itemid(5);
    plain.set_count(2);
    // The known fields agree; the unknown field alone makes the two unequal.
    EXPECT_FALSE(MessagesEqual(item, plain));
}

TEST(QuilloryProto, ParsingMergesRepeatedOccurrences) {
    struct MergeCase {
        const char* name;
        const char* hex;
        std::function<void(const BattleResult&)> check;
    };
    // In the first case one header occurrence carries the timestamp (10 01) and the other the
    // nonce (1a 02 6e 6e), and both must survive. In the last, 20 01 stands between the two list
    // entries, so entries of a repeated field need not be adjacent.
    const std::vector<MergeCase> cases = {
        {"message field twice merges", "0a 02 10 01 0a 04 1a 02 6e 6e",
         [](const BattleResult& m) {
             EXPECT_EQ(m.header().timestamp(), 1);
             EXPECT_EQ(m.header().nonce(), "nn");
         }},
        {"scalar twice takes the later", "20 05 20 09",
         [](const BattleResult& m) { EXPECT_EQ(m.expgain(), 9); }},
        {"repeated appends", "1a 02 08 01 20 01 1a 02 08 02",
         [](const BattleResult& m) {
             ASSERT_EQ(m.rewards_size(), 2);
             EXPECT_EQ(m.rewards(0).itemid(), 1);
             EXPECT_EQ(m.rewards(1).itemid(), 2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(ParseMessage<BattleResult>(Hex(c.hex)));
    }
}

TEST(QuilloryProto, MergeFromCopiesSetScalarsMergesMessagesAndAppendsLists) {
    BattleResult target;
    target.set_expgain(3);
    target.set_coingain(4);
    target.mutable_header()->set_token("t");
    target.add_rewards()->set_itemid(1);

    // Starts from parsed bytes so that the source carries an unknown field, which the merge has to
    // bring along.
    BattleResult source = ParseMessage<BattleResult>(Hex("78 2a"));
    source.set_coingain(8);
    source.mutable_header()->set_nonce("n");
    source.add_rewards()->set_itemid(2);

    target.MergeFrom(source);
    EXPECT_EQ(target.expgain(), 3);  // default in the source: kept
    EXPECT_EQ(target.coingain(), 8);
    // The target's token and the source's nonce end up side by side, so the header is merged field
    // by field and not replaced.
    EXPECT_EQ(target.header().token(), "t");
    EXPECT_EQ(target.header().nonce(), "n");
    ASSERT_EQ(target.rewards_size(), 2);
    EXPECT_EQ(target.rewards(1).itemid(), 2);
    EXPECT_EQ(target.GetReflection()->GetUnknownFields(target).field_count(), 1);

    // With no header of its own, the target has to create one during the merge.
    BattleResult absentHeader;
    absentHeader.MergeFrom(source);
    EXPECT_TRUE(absentHeader.has_header());
}

TEST(QuilloryProto, ACopyIsDeepUnknownFieldsIncluded) {
    auto original = ParseMessage<BattleResult>(Hex("78 2a"));
    original.mutable_header()->set_token("t");
    original.add_rewards()->set_itemid(1);

    BattleResult copy(original);
    BattleResult copied;
    copied.CopyFrom(original);
    // Both ways of copying go through the same changes: one in the nested message, one in a list
    // element and one in the unknown fields. Any part still shared with the original would show up
    // below.
    for (BattleResult* m : {&copy, &copied}) {
        EXPECT_TRUE(MessagesEqual(*m, original));
        EXPECT_EQ(MessageHash(*m), MessageHash(original));
        m->mutable_header()->set_token("changed");
        m->mutable_rewards(0)->set_itemid(9);
        m->GetReflection()->MutableUnknownFields(m)->AddVarint(16, 1);
    }
    EXPECT_EQ(original.header().token(), "t");
    EXPECT_EQ(original.rewards(0).itemid(), 1);
    // The header is three bytes holding the token "t" (0a 01 74), then come one reward with item
    // id 1 and the unknown field 15, without the field 16 added to the copies.
    EXPECT_EQ(ToHex(EncodeMessage(original)), "0a 03 0a 01 74 1a 02 08 01 78 2a");
    EXPECT_FALSE(MessagesEqual(copy, original));
    EXPECT_NE(MessageHash(copy), MessageHash(original));
}

TEST(QuilloryProto, BadBytesRaiseTheInvalidMessageErrorAndLeaveTheTargetUnchanged) {
    // In order: a tag without its value, a length of five with one byte left, wire type 7, which
    // does not exist, and a length far beyond the data.
    const std::vector<const char*> bad = {"08", "0a 05 00", "0f",
                                          "0a ff ff ff ff ff ff ff ff ff 01"};
    for (const char* hex : bad) {
        SCOPED_TRACE(hex);
        RewardItem target;
        target.set_itemid(77);
        try {
            // The exception leaves ParseMessage before the assignment happens, so the target keeps
            // its 77.
            target = ParseMessage<RewardItem>(Hex(hex));
            ADD_FAILURE() << "parsed";
        } catch (const InvalidMessageError& e) {
            // The error text has to name the message type that could not be parsed.
            EXPECT_NE(std::string(e.what()).find("RewardItem"), std::string::npos) << e.what();
        }
        EXPECT_EQ(target.itemid(), 77);
    }
}

TEST(QuilloryProto, OptionMaskBitsAreTwoToTheEnumNumbers) {
    PlayerInput input;
    // The enum value is the bit's position, not the bit itself: 11 gives 2048 and 23 gives
    // 8388608, together 8390656.
    input.set_newoptmask((1 << DIVE_PRESSING) | (1 << SHOTING));
    EXPECT_EQ(input.newoptmask(), 8390656);
    EXPECT_EQ(1 << SHOTING, 8388608);
    EXPECT_EQ(1 << DIVE_PRESSING, 2048);
    // As an int32 the mask has bit 31 as its sign; the highest position used, 23, stays well below
    // it.
    EXPECT_EQ(PlayerInput::descriptor()->FindFieldByName("newOptMask")->type(),
              google::protobuf::FieldDescriptor::TYPE_INT32);
}

}  // namespace
