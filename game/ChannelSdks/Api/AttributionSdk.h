#pragma once

#include <functional>
#include <string>

#include "ChannelSdks/Api/SdkTypes.h"

namespace ChannelSdks {

// Conversion results of the attribution SDK, in its callback order.
class ConversionListener {
public:
    virtual ~ConversionListener() = default;
    virtual void OnConversionDataReceived(const std::string& data) = 0;
    virtual void OnConversionDataFailed(const std::string& error) = 0;
    virtual void OnAppOpenAttribution(const std::string& data) = 0;
    virtual void OnAppOpenAttributionFailed(const std::string& error) = 0;
};

class AttributionSdk {
public:
    virtual ~AttributionSdk() = default;
    // Called with the status code of every event request.
    virtual void SubscribeRequestResponse(std::function<void(int statusCode)> callback) = 0;
    virtual void SetDebug(bool enabled) = 0;
    // The listener must outlive the SDK's use of it.
    virtual void Init(const std::string& developerKey, const std::string& appId,
                      ConversionListener* listener) = 0;
    virtual void Start() = 0;
    virtual void SendEvent(const std::string& name, const OrderedMap& values) = 0;
};

}  // namespace ChannelSdks
