/*
 * Wraps the protobuf runtime for the generated message types: creating by descriptor, parsing,
 * encoding, comparing and hashing. The functions keep no state of their own, and parse or lookup
 * failures surface as the protocol's error types.
 */
#include "Hotfix/Network/Proto/QuilloryProto/QuilloryProtoReflection.h"

#include <climits>
#include <functional>
#include <string_view>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/util/message_differencer.h>

namespace Quillory::Proto {

const google::protobuf::FileDescriptor* QuilloryProtoReflection::Descriptor() {
    return SecurityHeader::descriptor()->file();
}

std::unique_ptr<google::protobuf::Message> NewMessage(const google::protobuf::Descriptor* type) {
    const google::protobuf::Message* prototype =
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(type);
    if (prototype == nullptr) {
        throw InvalidOperationError("No generated type for " + type->full_name());
    }
    // The factory keeps ownership of the prototype; New makes a separate empty message that the
    // caller owns.
    return std::unique_ptr<google::protobuf::Message>(prototype->New());
}

void ParseInto(std::span<const std::uint8_t> bytes, google::protobuf::Message& fresh) {
    // ParseFromArray takes an int length, so the size is tested first; a larger span fails here
    // instead of being narrowed.
    const bool ok = bytes.size() <= static_cast<std::size_t>(INT_MAX) &&
                    fresh.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
    if (!ok) {
        // A failed parse can leave some fields filled in, so they are dropped before the throw.
        fresh.Clear();
        throw InvalidMessageError("Failed to parse message of type " +
                                  fresh.GetDescriptor()->full_name() + ": invalid encoding");
    }
}

std::vector<std::uint8_t> EncodeMessage(const google::protobuf::Message& message) {
    std::vector<std::uint8_t> out(message.ByteSizeLong());
    if (!out.empty()) {
        // Uses the sizes cached by ByteSizeLong above, so the message must not change between the
        // two calls.
        message.SerializeWithCachedSizesToArray(out.data());
    }
    return out;
}

bool MessagesEqual(const google::protobuf::Message& a, const google::protobuf::Message& b) {
    return google::protobuf::util::MessageDifferencer::Equals(a, b);
}

std::size_t MessageHash(const google::protobuf::Message& message) {
    // The deterministic encoding: known fields in number order, then the unknown ones.
    std::string bytes;
    {
        // The inner scope matters: the streams flush and trim the string when destroyed, which
        // must happen before bytes is hashed.
        google::protobuf::io::StringOutputStream stream(&bytes);
        google::protobuf::io::CodedOutputStream coded(&stream);
        // Without this, map entries may be written in varying order, and equal messages could hash
        // differently.
        coded.SetSerializationDeterministic(true);
        message.SerializeToCodedStream(&coded);
    }
    return std::hash<std::string_view>{}(message.GetDescriptor()->full_name()) ^
           (std::hash<std::string>{}(bytes)*31);
}

}  // namespace Quillory::Proto
