/*
 * Supplies a channel's default operations, which do no store work and simply wait one frame. That
 * wait ends early if either the caller's token or the channel's own source is cancelled. Dispose
 * cancels that source, marks the object disposed and then calls the derived class's OnDisposed.
 */
#include "Hotfix/SdkChannel/ChannelSdkBase.h"

#include "engine/core/errors.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace {
// Disposes a linked source whichever way the coroutine leaves.
struct LinkedSourceGuard {
    eng::CancellationSource source;
    ~LinkedSourceGuard() { source.Dispose(); }
};
}  // namespace

ChannelSdkBase::ChannelSdkBase() = default;

ChannelSdkBase::~ChannelSdkBase() = default;

void ChannelSdkBase::Dispose() {
    if (_isDisposed)
        return;
    if (!_destroyCts.IsDisposed()) {
        _destroyCts.Cancel();
        _destroyCts.Dispose();
    }
    // Set before the hook runs, so OnDisposed already sees the object as disposed and a nested
    // Dispose returns at once.
    _isDisposed = true;
    OnDisposed();
}

void ChannelSdkBase::CheckDisposed() const {
    if (_isDisposed)
        throw eng::ObjectDisposedError("ChannelSdkBase");
}

eng::CancellationToken ChannelSdkBase::DestroyToken() const {
    // A released source is not asked for its token; callers get one that never cancels.
    if (_destroyCts.IsDisposed())
        return eng::CancellationToken::None();
    return _destroyCts.Token();
}

eng::Task<> ChannelSdkBase::WaitOneLinkedFrame(eng::CancellationToken token) {
    // The guard lives in the coroutine frame, so the linked source is released after a normal
    // resume, a throw or destruction of the suspended task.
    LinkedSourceGuard linked{eng::CancellationSource::CreateLinked({token, DestroyToken()})};
    co_await eng::NextFrame(linked.source.Token());
}

eng::Task<> ChannelSdkBase::InitSdkAsync(eng::CancellationToken token) {
    eng::LogInfo("-----ChannelSdkBase.InitSdkAsync--Start-");
    CheckDisposed();
    co_await WaitOneLinkedFrame(token);
    eng::LogInfo("-----ChannelSdkBase.InitSdkAsync--End-");
}

eng::Task<> ChannelSdkBase::LoginSdkAsync(eng::CancellationToken token) {
    eng::LogInfo("-----ChannelSdkBase.LoginSdkAsync--Start-");
    CheckDisposed();
    co_await WaitOneLinkedFrame(token);
    eng::LogInfo("-----ChannelSdkBase.LoginSdkAsync--End-");
}

eng::Task<> ChannelSdkBase::SynchronizeDataToCloudAsync(eng::CancellationToken token) {
    CheckDisposed();
    co_await WaitOneLinkedFrame(token);
}

eng::Task<std::string> ChannelSdkBase::ActiveSdkGift(std::string /*inCode*/,
                                                     eng::CancellationToken token) {
    co_await WaitOneLinkedFrame(token);
    // An empty string is the answer of a channel without gift handling.
    co_return std::string();
}

void ChannelSdkBase::OnApplicationPause(bool /*pauseStatus*/) {
    CheckDisposed();
}

}  // namespace Marrowfen::Quillory
