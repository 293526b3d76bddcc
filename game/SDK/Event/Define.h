#pragma once

#include "SDK/Util/SharedEncryption.h"

namespace GameBase {

// Framework event ids (sent on the event centre) and shared framework constants. The suffix of an
// event name gives its parameters: _0i one int, _0o one object.
class Define {
public:
    // The framework's shared encryption helper.
    static inline const Encryption& S_Encryption = GameBase::SharedEncryption;
    static constexpr int EvtId_VersionOk = 10000001;
    static constexpr int EvtId_ChangeScene_0o = 10000002;
    static constexpr int EvtId_OnSceneLoadOver_0i = 10000003;
    static constexpr int EvtId_OnSceneUnload_0i = 10000004;
    static constexpr int EvtId_StartLoadSceneAsync = 10000005;
    static constexpr int EvtId_OnWebException = 10000101;
    static constexpr int EvtId_OnWebSendRequest = 10000102;
    static constexpr int EvtId_OnWebReceiveComplete = 10000103;

    // Stage ids.
    static constexpr int SceneId_Start = 0;
    static constexpr int SceneId_Logo = 1;
    static constexpr int SceneId_Loading = 2;
    static constexpr int SceneId_Login = 3;
    static constexpr int SceneId_MainCity = 4;
    static constexpr int SceneId_Fighting = 666;
    static constexpr int SceneId_BreakCar = 9001;

    // Preload kinds.
    static constexpr int PreloadEft = 1;
    static constexpr int PreloadAudio = 2;
};

}  // namespace GameBase
