#pragma once

#include <cstdint>
#include <string>

#include "engine/core/message_bus.h"

namespace eng {
class TypeRegistry;
}

// Progress of the patch flow, sent by its states on the engine's bus. Each SendEventMessage
// builds the message from its arguments and delivers it at once.
namespace PatchEventDefine {

class InitializeFailed : public eng::Message {
public:
    static void SendEventMessage();
};

class PatchStepsChange : public eng::Message {
public:
    std::string Tips;
    static void SendEventMessage(std::string tips);
};

class FoundUpdateFiles : public eng::Message {
public:
    int TotalCount = 0;
    std::int64_t TotalSizeBytes = 0;
    static void SendEventMessage(int totalCount, std::int64_t totalSizeBytes);
};

class DownloadUpdate : public eng::Message {
public:
    int TotalDownloadCount = 0;
    int CurrentDownloadCount = 0;
    std::int64_t TotalDownloadSizeBytes = 0;
    std::int64_t CurrentDownloadSizeBytes = 0;
    static void SendEventMessage(int totalDownloadCount, int currentDownloadCount,
                                 std::int64_t totalDownloadSizeBytes,
                                 std::int64_t currentDownloadSizeBytes);
};

class PackageVersionRequestFailed : public eng::Message {
public:
    static void SendEventMessage();
};

class PackageManifestUpdateFailed : public eng::Message {
public:
    static void SendEventMessage();
};

class WebFileDownloadFailed : public eng::Message {
public:
    std::string FileName;
    std::string Error;
    static void SendEventMessage(std::string fileName, std::string error);
};

}  // namespace PatchEventDefine

// The user's answers to the patch flow's failures, sent by the progress window.
namespace UserEventDefine {

class UserTryInitialize : public eng::Message {
public:
    static void SendEventMessage();
};

class UserBeginDownloadWebFiles : public eng::Message {
public:
    static void SendEventMessage();
};

class UserTryRequestPackageVersion : public eng::Message {
public:
    static void SendEventMessage();
};

class UserTryUpdatePackageManifest : public eng::Message {
public:
    static void SendEventMessage();
};

class UserTryDownloadWebFiles : public eng::Message {
public:
    static void SendEventMessage();
};

}  // namespace UserEventDefine

// Registers the twelve message classes under their full names.
void RegisterPatchEventTypes(eng::TypeRegistry& types);
