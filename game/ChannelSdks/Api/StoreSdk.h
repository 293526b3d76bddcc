#pragma once

#include <memory>
#include <string>

namespace ChannelSdks {

struct StoreUser {
    std::string userId;
};

// Listener of the store's anti-addiction login; may be called on any thread, once per report.
class AntiAddictionLoginListener {
public:
    virtual ~AntiAddictionLoginListener() = default;
    // `user` may be null (a report without a user).
    virtual void OnSucceed(const StoreUser* user) = 0;
    virtual void OnFailed(int code, const std::string& message) = 0;
};

// The store channel's login SDK.
class StoreSdk {
public:
    virtual ~StoreSdk() = default;
    virtual void InitAntiAddictionLogin(const std::string& gameId, int orientation,
                                        std::shared_ptr<AntiAddictionLoginListener> listener) = 0;
};

}  // namespace ChannelSdks
