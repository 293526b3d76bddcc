// Treats the input as a received payload: it goes through the protocol handler, and through
// parse -> encode -> parse for every message type of the schema.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Hotfix/Network/FastProtobufSecurity.h"
#include "Hotfix/Network/GameProtocolHandler.h"
#include "Hotfix/Network/NetworkErrors.h"
#include "Hotfix/Network/Proto/QuilloryProto/QuilloryProtoReflection.h"
#include "engine/core/engine.h"

#include <google/protobuf/stubs/logging.h>

namespace message_parser_fuzz {

using namespace Quillory::Proto;

// Fixed test keys: bytes 00..1f and "session-key-for-tests-0123456789".
inline constexpr const char* kPreSharedKey = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
inline constexpr const char* kSessionToken = "c2Vzc2lvbi1rZXktZm9yLXRlc3RzLTAxMjM0NTY3ODk=";

[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "message parser check failed: %s\n", what.c_str());
    std::abort();
}

inline void CollectTypes(const google::protobuf::Descriptor* type,
                         std::vector<const google::protobuf::Descriptor*>& out) {
    out.push_back(type);
    for (int i = 0; i < type->nested_type_count(); ++i) {
        CollectTypes(type->nested_type(i), out);
    }
}

inline const std::vector<const google::protobuf::Descriptor*>& AllTypes() {
    static const auto types = [] {
        std::vector<const google::protobuf::Descriptor*> out;
        const auto* file = QuilloryProtoReflection::Descriptor();
        for (int i = 0; i < file->message_type_count(); ++i) {
            CollectTypes(file->message_type(i), out);
        }
        return out;
    }();
    return types;
}

// A quiet engine so that the handler's log lines cost nothing.
inline void EnsureEngine() {
    if (eng::Engine::Current() != nullptr) {
        return;
    }
    static std::unique_ptr<eng::Engine> engine = [] {
        const auto dir = std::filesystem::temp_directory_path() / "ferrowick-message-fuzz";
        eng::EngineOptions options;
        options.device.dataDir = dir.string();
        options.device.readonlyDataDir = (dir / "readonly").string();
        options.device.headless = true;
        options.memoryPreferences = true;
        options.console = false;
        return std::make_unique<eng::Engine>(options);
    }();
}

inline bool HasHeader(const google::protobuf::Descriptor* type) {
    const auto* field = type->FindFieldByName("header");
    return field != nullptr && field->number() == 1 &&
           field->message_type() == SecurityHeader::descriptor();
}

inline int Run(const std::uint8_t* data, std::size_t size) {
    EnsureEngine();
    static const bool configured = [] {
        // Invalid UTF-8 in a string field is a parse failure; the library's note about it is
        // noise here.
        google::protobuf::SetLogHandler(nullptr);
        FastProtobufSecurity::ConfigurePreSharedKey(std::string(kPreSharedKey));
        return true;
    }();
    (void)configured;
    // A signed login response in the input may store its token: start each input afresh.
    FastProtobufSecurity::SetAuthToken(std::string(kSessionToken));

    const std::span<const std::uint8_t> payload(data, size);
    try {
        GameProtocolHandler::HandleNetworkMessage(payload);
    } catch (const InvalidMessageError&) {
        // The one error a received payload may raise.
    }

    for (const auto* type : AllTypes()) {
        auto first = NewMessage(type);
        try {
            ParseInto(payload, *first);
        } catch (const InvalidMessageError&) {
            continue;
        }
        const std::vector<std::uint8_t> once = EncodeMessage(*first);
        auto second = NewMessage(type);
        try {
            ParseInto(once, *second);
        } catch (const InvalidMessageError&) {
            Fail(type->name() + ": its own encoding does not parse");
        }
        if (EncodeMessage(*second) != once) {
            Fail(type->name() + ": encoding is not stable");
        }
        if (!MessagesEqual(*first, *second)) {
            Fail(type->name() + ": re-parsed message differs");
        }
        if (HasHeader(type)) {
            const auto before = EncodeMessage(*first);
            FastProtobufSecurity::Verify(*first, false);
            FastProtobufSecurity::Verify(*first, true);
            // Verify restores the signature; it may only attach a missing header.
            auto expected = NewMessage(type);
            ParseInto(before, *expected);
            FastProtobufSecurity::GetHeader(*expected);
            if (EncodeMessage(*first) != EncodeMessage(*expected)) {
                Fail(type->name() + ": Verify changed the message");
            }
        }
    }
    return 0;
}

}  // namespace message_parser_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return message_parser_fuzz::Run(data, size);
}
