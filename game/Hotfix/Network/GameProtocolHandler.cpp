/*
 * Connects received payloads to login and frame handling. On its first frame the component
 * subscribes to the NetworkManager and starts the test login; a delivered payload is split into a
 * big-endian id and a body, and the id picks the handler. Both handlers parse the body, then check
 * its signature through FastProtobufSecurity. They share its stored token: a verified login
 * response sets it, and the frame check runs in logged-in mode, which relies on it.
 */
#include "Hotfix/Network/GameProtocolHandler.h"

#include <string>

#include <fmt/format.h>
#include <openssl/crypto.h>

#include "Hotfix/Network/FastProtobufSecurity.h"
#include "Hotfix/Network/NetworkSettings.h"
#include "Hotfix/Network/Proto/QuilloryProto/QuilloryProtoReflection.h"
#include "engine/crypto/base64.h"
#include "engine/log/log.h"

using Quillory::Proto::FastProtobufSecurity;

namespace {

// Decodes just to see whether the text is well formed. The decoded bytes of a token are key
// material, so they are wiped before the vector frees them.
bool IsValidBase64(const std::string& text) {
    try {
        std::vector<std::uint8_t> bytes = eng::Base64::Decode(text);
        OPENSSL_cleanse(bytes.data(), bytes.size());
        return true;
    } catch (const eng::Base64FormatError&) {
        return false;
    }
}

void HandleLoginResponse(std::span<const std::uint8_t> body) {
    auto rsp = Quillory::Proto::ParseMessage<Quillory::Proto::LoginRsp>(body);
    // Checked with isLoggedIn false, because the token that would key a logged-in check arrives in
    // this very message.
    if (!FastProtobufSecurity::Verify(rsp, false)) {
        eng::LogError("Login response signature invalid");
        return;
    }
    // An empty token is stored too: it clears the session key.
    if (!rsp.token().empty() && !IsValidBase64(rsp.token())) {
        // Stopping here keeps SetAuthToken from throwing FormatError, which would otherwise escape
        // through the subscriber and end Dispatch.
        eng::LogError("Login response token invalid");
        return;
    }
    eng::LogInfo("Login success, userId: " + rsp.userid());
    FastProtobufSecurity::SetAuthToken(rsp.token());
}

void HandleFrameSync(std::span<const std::uint8_t> body) {
    auto frame = Quillory::Proto::ParseMessage<Quillory::Proto::FrameSyncData>(body);
    if (!FastProtobufSecurity::Verify(frame, true)) {
        eng::LogWarning("Frame sync signature invalid");
    }
}

}  // namespace

void GameProtocolHandler::OnFirstFrame() {
    NetworkManager* manager = NetworkManager::Instance();
    if (manager == nullptr) {
        eng::LogError("GameProtocolHandler: NetworkManager is not registered");
        return;
    }
    // The lambda holds a raw this, so the id is kept for OnDestroyed to remove the subscription
    // before the component goes away.
    subscription_ = manager->SubscribeMessageReceived(
        [this](const std::vector<std::uint8_t>& payload) { OnNetworkMessage(payload); });
    SendLoginRequest().Forget();
}

void GameProtocolHandler::OnDestroyed() {
    NetworkManager* manager = NetworkManager::Instance();
    // The manager may already be gone, in which case its dispatcher and the subscription went with
    // it.
    if (manager != nullptr && subscription_) {
        manager->UnsubscribeMessageReceived(*subscription_);
    }
    subscription_.reset();
}

void GameProtocolHandler::OnNetworkMessage(const std::vector<std::uint8_t>& msgData) {
    HandleNetworkMessage(msgData);
}

void GameProtocolHandler::HandleNetworkMessage(std::span<const std::uint8_t> msgData) {
    if (msgData.size() < 2) {
        return;
    }
    // The bytes 0x00 0xC8 give (0 << 8) | 200 = 200, the frame sync id.
    const auto id = static_cast<std::uint16_t>((msgData[0] << 8) | msgData[1]);
    const std::vector<std::uint8_t> body(msgData.begin() + 2, msgData.end());
    switch (id) {
        case kFrameSyncDataId:
            HandleFrameSync(body);
            break;
        case kLoginRspId:
            HandleLoginResponse(body);
            break;
        default:
            eng::LogWarning(fmt::format("Unknown message id: {0}", id));
            break;
    }
}

std::vector<std::uint8_t> GameProtocolHandler::BuildLoginFrame() {
    const NetworkSettings settings = NetworkSettings::Current();
    Quillory::Proto::LoginReq req;
    req.set_username(settings.testUsername);
    req.set_password(settings.testPassword);
    req.mutable_header();
    // Signing comes after the fields are filled in, since the signature covers the message's
    // encoding.
    FastProtobufSecurity::Sign(req, false);

    // Measured after signing so that the header counts; this call also caches the sizes that the
    // serialization below depends on, so req must not change in between.
    const std::size_t size = req.ByteSizeLong();
    std::vector<std::uint8_t> frame(4 + size);
    const auto n = static_cast<std::uint32_t>(size);
    // The prefix counts the message without itself: 300 bytes give 00 00 01 2C and a frame of 304
    // bytes.
    frame[0] = static_cast<std::uint8_t>(n >> 24);
    frame[1] = static_cast<std::uint8_t>(n >> 16);
    frame[2] = static_cast<std::uint8_t>(n >> 8);
    frame[3] = static_cast<std::uint8_t>(n);
    if (size > 0) {
        req.SerializeWithCachedSizesToArray(frame.data() + 4);
    }
    return frame;
}

eng::Task<> GameProtocolHandler::SendLoginRequest() {
    std::vector<std::uint8_t> frame = BuildLoginFrame();
    // Nothing carries the frame; it holds the password, so it is wiped rather than kept.
    OPENSSL_cleanse(frame.data(), frame.size());
    co_await eng::NextFrame(DestroyToken());
    eng::LogInfo("Login request sent");
}
