#pragma once

#include <string>

#include "Hotfix/Network/SafeMsgDispatcher.h"
#include "Hotfix/Network/SafeRingBuffer.h"
#include "engine/core/component.h"

// The online mode's connection holder: settings, the receive buffer and the dispatcher whose
// payloads reach the protocol handler. No connection is ever opened: nothing writes into the
// buffer and nothing calls Dispatch.
class NetworkManager : public eng::Component {
public:
    using MessageHandler = Quillory::Proto::SafeMsgDispatcher::Handler;
    using SubscriptionId = Quillory::Proto::SafeMsgDispatcher::SubscriptionId;

    static constexpr int kReceiveBufferCapacity = 8192;

    // Reads the network settings in force.
    NetworkManager();
    ~NetworkManager() override;

    // The registered manager, or null.
    static NetworkManager* Instance();

    // The first manager registers and survives scene loads; a second destroys its own object.
    void OnWake() override;
    void OnDestroyed() override;

    // OnMessageReceived: passes straight to the dispatcher's OnMessage.
    SubscriptionId SubscribeMessageReceived(MessageHandler handler);
    bool UnsubscribeMessageReceived(SubscriptionId id);

    const std::string& ServerUrl() const { return serverUrl; }
    int MaxReconnectAttempts() const { return maxReconnectAttempts; }
    float InitialReconnectDelay() const { return initialReconnectDelay; }
    float MaxReconnectDelay() const { return maxReconnectDelay; }
    bool IsReconnecting() const { return _isReconnecting; }
    int ReconnectAttempts() const { return _reconnectAttempts; }
    Quillory::Proto::SafeRingBuffer& RecvBuffer() { return _recvBuffer; }
    Quillory::Proto::SafeMsgDispatcher& Dispatcher() { return _dispatcher; }

private:
    std::string serverUrl;
    int maxReconnectAttempts = 5;
    float initialReconnectDelay = 1.0f;
    float maxReconnectDelay = 30.0f;
    Quillory::Proto::SafeRingBuffer _recvBuffer{kReceiveBufferCapacity, true};
    Quillory::Proto::SafeMsgDispatcher _dispatcher;
    bool _isReconnecting = false;
    int _reconnectAttempts = 0;
};
