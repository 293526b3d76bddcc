#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Hotfix/Network/NetworkManager.h"
#include "engine/core/component.h"
#include "engine/tasks/task.h"

// Decodes received payloads ([uint16 big-endian id][message]) and acts on the login response
// (100) and the frame synchronisation (200). On start it builds a signed test login request.
class GameProtocolHandler : public eng::Component {
public:
    static constexpr std::uint16_t kLoginRspId = 100;
    static constexpr std::uint16_t kFrameSyncDataId = 200;

    void OnFirstFrame() override;
    void OnDestroyed() override;

    // Handles one payload. A body that does not parse raises InvalidMessageError, which ends
    // the Dispatch that delivered it.
    void OnNetworkMessage(const std::vector<std::uint8_t>& msgData);
    static void HandleNetworkMessage(std::span<const std::uint8_t> msgData);

    // Builds the test login frame, waits one frame and logs that it was sent; the frame goes
    // nowhere since no connection exists.
    eng::Task<> SendLoginRequest();
    // [int32 big-endian N][N bytes of the signed LoginReq], with the test account's settings.
    static std::vector<std::uint8_t> BuildLoginFrame();

private:
    std::optional<NetworkManager::SubscriptionId> subscription_;
};
