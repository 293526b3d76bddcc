#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <google/protobuf/message.h>

#include "Hotfix/Network/NetworkErrors.h"
#include "files/QuilloryProto.pb.h"

namespace Quillory::Proto {

// The schema's file descriptor ("files/QuilloryProto.proto"): its message and enum lists are
// in declaration order.
class QuilloryProtoReflection {
public:
    static const google::protobuf::FileDescriptor* Descriptor();
};

// A fresh message of the generated type that the descriptor names.
std::unique_ptr<google::protobuf::Message> NewMessage(const google::protobuf::Descriptor* type);

// Parses into a fresh message so that bad bytes never leave a half-filled one behind; throws
// InvalidMessageError naming the type.
void ParseInto(std::span<const std::uint8_t> bytes, google::protobuf::Message& fresh);

template <class T>
T ParseMessage(std::span<const std::uint8_t> bytes) {
    T message;
    ParseInto(bytes, message);
    return message;
}

// The message's standard binary encoding.
std::vector<std::uint8_t> EncodeMessage(const google::protobuf::Message& message);

// Value equality over every field and the retained unknown fields.
bool MessagesEqual(const google::protobuf::Message& a, const google::protobuf::Message& b);

// A hash that agrees with MessagesEqual: equal messages hash alike.
std::size_t MessageHash(const google::protobuf::Message& message);

}  // namespace Quillory::Proto
