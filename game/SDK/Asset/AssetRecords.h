#pragma once
// Small framework records kept beside the asset manager for callers; they carry no behaviour.

#include <cstdint>
#include <string>
#include <vector>

#include "SDK/Base/Singleton.h"
#include "engine/core/component.h"

namespace GameBase {

struct AssetConfig {
    std::string Id;
    std::string AssetBundleName;
    int PreloadType = 0;  // 0 or less: none; Define::PreloadEft, Define::PreloadAudio
    std::string AssetName;
    std::string EditPath;
};

struct FileItem {
    std::string Name;
    std::string Code;
    std::int64_t Length = 0;
};

struct VersionFile {
    std::string VersionName;
    int VersionCode = 0;
    std::vector<FileItem> FileList;
};

struct AudioConfig {
    std::string Id;
    std::string MaxNum;
};

class Downloader : public eng::Component {
public:
    void OnFirstFrame() override {}
    bool needDownload = false;
};

class AsyncLoader : public Base::Singleton<AsyncLoader> {};

}  // namespace GameBase
