#pragma once

#include <memory>
#include <string>

namespace ChannelSdks {

class AuxInitListener {
public:
    virtual ~AuxInitListener() = default;
    virtual void OnSucceed() = 0;
    virtual void OnFailed(int code, const std::string& message) = 0;
};

// Exactly one of the two calls answers one gift-code check, possibly on another thread.
class GiftCodeListener {
public:
    virtual ~GiftCodeListener() = default;
    virtual void OnSucceed(const std::string& giftName) = 0;
    virtual void OnFailed(int code, const std::string& message) = 0;
};

// The store's auxiliary SDK: readiness and gift codes.
class AuxSdk {
public:
    virtual ~AuxSdk() = default;
    virtual void Init(const std::string& gameId, int orientation,
                      std::shared_ptr<AuxInitListener> listener) = 0;
    virtual void CheckGiftCode(const std::string& deviceId, const std::string& code,
                               std::shared_ptr<GiftCodeListener> listener) = 0;
};

}  // namespace ChannelSdks
