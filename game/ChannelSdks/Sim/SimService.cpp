/*
 * Plays the SDK services from a Scenario: calls are recorded, logged and answered as the scenario
 * says. A typical call goes through Record, which may throw a scripted failure, then picks its
 * answer by a per-service counter, and Deliver runs the reply after its delay on the main thread
 * or a worker. The SDK objects own the service by shared pointer, while waiting answers hold it
 * weakly and are mostly dropped once it has gone. Call history and counters live in the service
 * under one mutex, so the SDK objects of a service advance the same script.
 */
#include "ChannelSdks/Sim/SimService.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/tasks/task.h"

namespace ChannelSdks::Sim {

namespace {

std::string Bool(bool b) {
    return b ? "true" : "false";
}
// The "{}" format gives the shortest text that reads back as the same double, so 39.9 is recorded
// as "39.9" where std::to_string would give "39.900000".
std::string Num(double d) {
    return fmt::format("{}", d);
}

// Without a running engine the frame is 0, so calls can still be recorded before the engine exists
// or after it has gone.
std::int64_t CurrentFrame() {
    eng::Engine* e = eng::Engine::Current();
    return e ? e->Clock().FrameCount() : 0;
}

// Used for differences only: the show players subtract a start reading from a later one. With no
// engine both readings are 0.0 and the elapsed time is zero.
double RealNow() {
    eng::Engine* e = eng::Engine::Current();
    return e ? e->Clock().RealtimeSinceStartup() : 0.0;
}

std::string AnswerText(const Answer& a) {
    switch (a.kind) {
        case AnswerKind::Succeed:
            return "succeed";
        case AnswerKind::Fail:
            return fmt::format("fail {} {}", a.code, a.message);
        case AnswerKind::Never:
            return "never";
        case AnswerKind::Throw:
            return "throw";
    }
    // Reached only by a value outside the enumeration; the switch returns for each named kind, and
    // without this line such a value would run off the end of a non-void function.
    return "?";
}

// The waits follow one another and so add up: 2 frames and 0.5 seconds means the half second
// starts counting after the second frame. The parameters are taken by value because they must live
// in the coroutine across the waits; a reference could dangle by then.
eng::Task<> DeliverLater(int frames, double seconds, bool worker, std::function<void()> fn,
                         std::weak_ptr<SimService> service) {
    if (frames > 0)
        co_await eng::DelayFrames(frames);
    if (seconds > 0.0)
        co_await eng::Delay(seconds, eng::DelayKind::Realtime);
    // Locked only after the waits, so a pending delay does not keep the service alive. If it has
    // gone, fn is dropped without running.
    auto self = service.lock();
    if (!self)
        co_return;
    if (worker)
        self->StartWorker(std::move(fn));
    else
        eng::MainThread::Post(std::move(fn));
}

void ThrowScripted(const Scenario& s, std::string_view sdk, std::string_view op) {
    // The name is built from the recorded operation, which may differ from the C++ method: an
    // advert's SetDownloadListener is matched as "ads.SetRewardDownloadListener" or
    // "ads.SetFullScreenDownloadListener".
    const std::string name = fmt::format("{}.{}", sdk, op);
    if (s.throws.count(name))
        throw std::runtime_error("[Sim] scripted failure of " + name);
}

// The scenario's answer to this call of `sdk.op`, counted under `counter`; a scripted throw
// leaves the call.
const Answer& NextAnswer(SimService& s, const AnswerList& list, const char* counter,
                         const char* sdk, const char* op) {
    // The index is used up even when the answer throws, so a list of throw then succeed fails the
    // first call and answers the second. The reference returned points into the service's
    // scenario, so anything that waits has to copy the answer first.
    const Answer& a = list.At(s.NextIndex(counter));
    if (a.kind == AnswerKind::Throw)
        throw std::runtime_error(fmt::format("[Sim] scripted failure of {}.{}", sdk, op));
    return a;
}

// Plays one answer of `sdk.op`: "never" (or a throw, past the call itself) is only logged;
// otherwise reply(service, answer) runs after the answer's delay on its thread, unless the
// service has gone by then.
template <class Reply>
void PlayAnswer(const std::shared_ptr<SimService>& s, const char* sdk, const char* op,
                const Answer& a, Reply reply) {
    // NextAnswer has already thrown for a first answer of kind Throw, so that kind gets here only
    // as a chained report. Returning without a reply also ends the chain: whatever hangs on this
    // answer's `then` is not reached.
    if (a.kind == AnswerKind::Never || a.kind == AnswerKind::Throw) {
        s->LogAnswer(sdk, op, "never");
        return;
    }
    // The closure holds a weak pointer and its own copy of the answer, because the reference leads
    // into the scenario, which dies with the service. The copy also shares ownership of `then`,
    // which keeps the rest of the chain alive.
    std::weak_ptr<SimService> weak = s;
    Answer copy = a;
    s->Deliver(a.afterFrames, a.afterSeconds, a.worker, [weak, copy, reply] {
        if (auto svc = weak.lock())
            reply(svc, copy);
    });
}

// As PlayAnswer, then each further report the answer chains, scheduled from the main thread.
template <class Reply>
void PlayAnswerChain(const std::shared_ptr<SimService>& s, const char* sdk, const char* op,
                     const Answer& a, Reply reply) {
    // The delay of a chained report counts from the report before it, not from the call. With a
    // failure after 1 frame and a success after 2, the success begins its wait once the failure
    // has been reported. sdk and op are kept as bare pointers through these waits, so callers must
    // pass string literals or other static text.
    PlayAnswer(s, sdk, op, a,
               [sdk, op, reply](const std::shared_ptr<SimService>& svc, const Answer& copy) {
                   reply(svc, copy);
                   if (!copy.then)
                       return;
                   // Back to a weak pointer for the hop to the main thread, since this reply may
                   // be running on a worker and the posted step should not prolong the service's
                   // life.
                   std::weak_ptr<SimService> weak = svc;
                   auto next = copy.then;
                   eng::MainThread::Post([weak, sdk, op, next, reply] {
                       if (auto again = weak.lock())
                           PlayAnswerChain(again, sdk, op, *next, reply);
                   });
               });
}

// Store -----------------------------------------------------------------------------------------

class SimStore : public StoreSdk {
public:
    explicit SimStore(std::shared_ptr<SimService> s) : service_(std::move(s)) {}

    void InitAntiAddictionLogin(const std::string& gameId, int orientation,
                                std::shared_ptr<AntiAddictionLoginListener> listener) override {
        auto s = service_;
        // Recording comes before the answer is picked. If the scenario lists this operation under
        // `throws`, the call is stored and logged, then leaves by exception, and the login counter
        // does not move.
        s->Record("store", "InitAntiAddictionLogin",
                  {{"gameId", gameId}, {"orientation", std::to_string(orientation)}});
        const Answer& a =
            NextAnswer(*s, s->GetScenario().login, "login", "store", "InitAntiAddictionLogin");
        PlayAnswerChain(s, "store", "InitAntiAddictionLogin", a,
                        [listener](const std::shared_ptr<SimService>& svc, const Answer& copy) {
                            if (copy.kind == AnswerKind::Succeed) {
                                svc->LogAnswer("store", "InitAntiAddictionLogin",
                                               copy.userId ? "succeed user " + *copy.userId
                                                           : "succeed no user");
                                if (copy.userId) {
                                    // The user lives on the stack of this callback, so the pointer
                                    // handed out is valid only during OnSucceed; a listener must
                                    // copy what it wants to keep. A null pointer stands for a
                                    // success without a user.
                                    StoreUser user{*copy.userId};
                                    listener->OnSucceed(&user);
                                } else {
                                    listener->OnSucceed(nullptr);
                                }
                            } else {
                                svc->LogAnswer("store", "InitAntiAddictionLogin", AnswerText(copy));
                                listener->OnFailed(copy.code, copy.message);
                            }
                        });
    }

private:
    std::shared_ptr<SimService> service_;
};

// Auxiliary SDK ------------------------------------------------------------------------------

class SimAux : public AuxSdk {
public:
    explicit SimAux(std::shared_ptr<SimService> s) : service_(std::move(s)) {}

    void Init(const std::string& gameId, int orientation,
              std::shared_ptr<AuxInitListener> listener) override {
        auto s = service_;
        s->Record("aux", "Init",
                  {{"gameId", gameId}, {"orientation", std::to_string(orientation)}});
        const Answer& a = NextAnswer(*s, s->GetScenario().auxInit, "auxInit", "aux", "Init");
        PlayAnswerChain(s, "aux", "Init", a,
                        [listener](const std::shared_ptr<SimService>& svc, const Answer& copy) {
                            svc->LogAnswer("aux", "Init", AnswerText(copy));
                            // Answers of kind Never and Throw do not get as far as a reply, so the
                            // other branch here means Fail.
                            if (copy.kind == AnswerKind::Succeed)
                                listener->OnSucceed();
                            else
                                listener->OnFailed(copy.code, copy.message);
                        });
    }

    // The answer depends on the code, not on how often the call was made, so no counter is used
    // and the same code gets the same answer again. The accepted list is searched first, then the
    // refused one, then the default applies: a code present in both lists is accepted.
    void CheckGiftCode(const std::string& deviceId, const std::string& code,
                       std::shared_ptr<GiftCodeListener> listener) override {
        auto s = service_;
        s->Record("aux", "CheckGiftCode", {{"deviceId", deviceId}, {"code", code}});
        const GiftTable& g = s->GetScenario().gift;
        std::function<void()> answer;
        std::weak_ptr<SimService> weak = s;
        if (auto it = g.accepted.find(code); it != g.accepted.end()) {
            const std::string name = it->second;
            // The service is needed here just for the log line. If it goes away after the answer
            // was queued, the listener is still told.
            answer = [weak, name, listener] {
                if (auto svc = weak.lock())
                    svc->LogAnswer("aux", "CheckGiftCode", "succeed " + name);
                listener->OnSucceed(name);
            };
        } else {
            // Starts from the default refusal and lets an entry in `refused` replace both code and
            // message. Of the default answer, its code, message and the kind Never count here; its
            // own delay is not read.
            int failCode = g.defaultAnswer.code;
            std::string message = g.defaultAnswer.message;
            if (auto r = g.refused.find(code); r != g.refused.end()) {
                failCode = r->second.first;
                message = r->second.second;
            } else if (g.defaultAnswer.kind == AnswerKind::Never) {
                // Silence applies to codes in neither list. A code in `refused` took the branch
                // above and is answered even when the default is Never.
                s->LogAnswer("aux", "CheckGiftCode", "never");
                return;
            }
            answer = [weak, failCode, message, listener] {
                if (auto svc = weak.lock())
                    svc->LogAnswer("aux", "CheckGiftCode",
                                   fmt::format("fail {} {}", failCode, message));
                listener->OnFailed(failCode, message);
            };
        }
        // The timing comes from the gift table itself, so accepted, refused and unlisted codes
        // share one delay and one choice of thread.
        s->Deliver(g.afterFrames, g.afterSeconds, g.worker, std::move(answer));
    }

private:
    std::shared_ptr<SimService> service_;
};

// Ad network -------------------------------------------------------------------------------

std::string MapText(const OrderedMap& m) {
    std::string out = "{";
    for (const auto& [k, v] : m) {
        // A length above 1 means an entry already follows the opening brace, so a separator is
        // due. The pairs a=1 and b=2 give "{a: 1, b: 2}", and an empty map gives "{}".
        if (out.size() > 1)
            out += ", ";
        out += k + ": " + v;
    }
    return out + "}";
}

// Shared by both load calls, so their records use the same argument names. mainThread is recorded
// but does not steer the callbacks; their thread is chosen by the answer's `worker` flag.
SimService::Args SlotArgs(const AdSlot& slot, bool mainThread) {
    return {
        {"codeId", slot.codeId},
        {"userId", slot.userId},
        {"orientation", slot.orientation == AdOrientation::Horizontal ? "horizontal" : "vertical"},
        {"mediaExtra", slot.mediaExtra},
        {"mediation.extraObjects", MapText(slot.mediation.extraObjects)},
        {"mediation.scenarioId", slot.mediation.scenarioId},
        {"mediation.bidNotify", Bool(slot.mediation.bidNotify)},
        {"mediation.useSurfaceView", Bool(slot.mediation.useSurfaceView)},
        {"mainThread", Bool(mainThread)}};
}

// Each pointer may be null until its setter is called, and Fire tests for that. `again` replaces
// `interaction` during a play-again show, while the download, event and controller objects serve
// both shows.
struct RewardListeners {
    std::shared_ptr<RewardAdInteractionListener> interaction;
    std::shared_ptr<RewardAdInteractionListener> again;
    std::shared_ptr<AppDownloadListener> download;
    std::shared_ptr<AdEventListener> events;
    std::shared_ptr<RewardAdPlayAgainController> controller;
};

// Takes the callback names the adverts do not handle themselves. The figures and file names passed
// on are fixed and cannot be set by a scenario. A name not listed here calls nothing, though the
// advert's Fire has already logged the step.
void FireDownload(AppDownloadListener* d, const std::string& cb) {
    if (!d)
        return;
    if (cb == "OnIdle")
        d->OnIdle();
    if (cb == "OnDownloadActive")
        d->OnDownloadActive(100, 50, "sim.apk", "sim");
    if (cb == "OnDownloadPaused")
        d->OnDownloadPaused(100, 50, "sim.apk", "sim");
    if (cb == "OnDownloadFailed")
        d->OnDownloadFailed(100, 50, "sim.apk", "sim");
    if (cb == "OnDownloadFinished")
        d->OnDownloadFinished(100, "sim.apk", "sim");
    if (cb == "OnInstalled")
        d->OnInstalled("sim.apk", "sim");
}

// Must be owned by a shared pointer, because showing calls shared_from_this. Listeners are looked
// up as a step fires, not when the show starts, so replacing one in mid-show redirects the steps
// still to come.
class SimRewardAd : public RewardVideoAd, public std::enable_shared_from_this<SimRewardAd> {
public:
    explicit SimRewardAd(std::shared_ptr<SimService> s) : service_(std::move(s)) {}

    void SetRewardAdInteractionListener(std::shared_ptr<RewardAdInteractionListener> l,
                                        bool mainThread) override {
        // Record may throw a scripted failure. The listener is stored after it, so a setter that
        // throws leaves the previous listener in place; the other setters keep the same order.
        service_->Record("ads", "SetRewardAdInteractionListener",
                         {{"mainThread", Bool(mainThread)}});
        listeners_.interaction = std::move(l);
    }
    void SetAgainRewardAdInteractionListener(std::shared_ptr<RewardAdInteractionListener> l,
                                             bool mainThread) override {
        service_->Record("ads", "SetAgainRewardAdInteractionListener",
                         {{"mainThread", Bool(mainThread)}});
        listeners_.again = std::move(l);
    }
    void SetDownloadListener(std::shared_ptr<AppDownloadListener> l, bool mainThread) override {
        service_->Record("ads", "SetRewardDownloadListener", {{"mainThread", Bool(mainThread)}});
        listeners_.download = std::move(l);
    }
    void SetAdEventListener(std::shared_ptr<AdEventListener> l, bool mainThread) override {
        service_->Record("ads", "SetRewardAdEventListener", {{"mainThread", Bool(mainThread)}});
        listeners_.events = std::move(l);
    }
    void SetRewardPlayAgainController(std::shared_ptr<RewardAdPlayAgainController> c,
                                      bool mainThread) override {
        service_->Record("ads", "SetRewardPlayAgainController", {{"mainThread", Bool(mainThread)}});
        listeners_.controller = std::move(c);
    }

    void ShowRewardVideoAd() override {
        auto s = service_;
        s->Record("ads", "ShowRewardVideoAd", {});
        // The show counter belongs to the service, not to the advert: the second show takes the
        // second script index even if it is made on a newly loaded advert.
        const ShowScript& script = s->GetScenario().RewardShowAt(s->NextIndex("rewardShow"));
        if (script.never) {
            s->LogAnswer("ads", "ShowRewardVideoAd", "never");
            return;
        }
        // Play copies the steps into its coroutine and holds the advert, which in turn holds the
        // service. The caller may therefore drop its own pointer right after the show; the advert
        // lives until the last step has fired.
        Play(shared_from_this(), script.steps, script.playAgain, false, service_).Forget();
    }

    static eng::Task<> Play(std::shared_ptr<SimRewardAd> ad, std::vector<ShowStep> steps,
                            std::vector<ShowStep> playAgain, bool again,
                            std::weak_ptr<SimService> service) {
        // Lets a scenario list its steps in any order. The sort is stable, so two callbacks at the
        // same time, say a completion and a reward both at 1.0, fire in the order they were
        // written.
        std::stable_sort(steps.begin(), steps.end(),
                         [](const ShowStep& a, const ShowStep& b) { return a.at < b.at; });
        // Time zero is taken after the next frame, so a step at 0 fires after ShowRewardVideoAd
        // has returned and not from inside it.
        co_await eng::NextFrame();
        const double start = RealNow();
        for (const ShowStep& step : steps) {
            // Measured from the start rather than from the previous step, so lateness does not
            // build up. With steps at 1.0 and 1.5, if the first fires at 1.02 the next wait is
            // 0.48. A step already overdue gives a wait of zero or less and fires at once.
            const double wait = step.at - (RealNow() - start);
            if (wait > 0.0)
                co_await eng::Delay(wait, eng::DelayKind::Realtime);
            auto s = service.lock();
            if (!s)
                co_return;
            ad->Fire(*s, step, playAgain, again);
        }
    }

    void Fire(SimService& s, const ShowStep& step, const std::vector<ShowStep>& playAgain,
              bool again) {
        // Logged before looking for a listener, so the log shows the script as played, including
        // steps nobody was registered to hear.
        s.LogAnswer("ads", again ? "rewardAgain" : "reward", step.callback);
        RewardAdInteractionListener* l =
            again ? listeners_.again.get() : listeners_.interaction.get();
        const std::string& cb = step.callback;
        if (cb == "OnRewardArrived") {
            if (l)
                l->OnRewardArrived(step.valid, step.type, OrderedMap{{"sim", "extra"}});
        } else if (cb == "OnAdShow") {
            if (l)
                l->OnAdShow();
        } else if (cb == "OnAdVideoBarClick") {
            if (l)
                l->OnAdVideoBarClick();
        } else if (cb == "OnAdClose") {
            if (l)
                l->OnAdClose();
        } else if (cb == "OnVideoComplete") {
            if (l)
                l->OnVideoComplete();
        } else if (cb == "OnVideoSkip") {
            if (l)
                l->OnVideoSkip();
        } else if (cb == "OnVideoError") {
            if (l)
                l->OnVideoError();
        } else if (cb == "OnAdEvent") {
            if (listeners_.events)
                listeners_.events->OnAdEvent(step.code, OrderedMap{{"sim", "event"}});
        } else if (cb == "GetPlayAgainCondition") {
            // Without a controller nobody can accept the offer, so the play-again steps are not
            // started.
            if (!listeners_.controller)
                return;
            std::weak_ptr<SimService> weak = service_;
            std::weak_ptr<SimRewardAd> self = weak_from_this();
            // The reference points into the running Play coroutine. The controller may answer
            // after that has finished, so the callback needs its own copy.
            auto steps = playAgain;
            listeners_.controller->GetPlayAgainCondition(
                step.count, [weak, self, steps](const PlayAgainOffer& offer) {
                    // Service and advert are both held weakly. The advert owns the controller, so
                    // a controller that stored a callback owning the advert would form a cycle and
                    // neither would be freed.
                    auto svc = weak.lock();
                    if (!svc)
                        return;
                    // Stored before looking at `again`, so refused offers show up in
                    // PlayAgainAnswers as well.
                    svc->AddPlayAgainAnswer(offer);
                    svc->LogAnswer(
                        "ads", "GetPlayAgainCondition",
                        fmt::format("again {} reward {} {}", offer.again ? "true" : "false",
                                    offer.rewardName, offer.rewardCount));
                    auto ad = self.lock();
                    // The second show runs on its own clock and gets an empty play-again list. If
                    // its script asks GetPlayAgainCondition once more, the controller is consulted
                    // and its answer recorded, but the empty list stops a third show from
                    // starting.
                    if (offer.again && ad && !steps.empty())
                        Play(ad, steps, {}, true, weak).Forget();
                });
        } else {
            FireDownload(listeners_.download.get(), cb);
        }
    }

private:
    std::shared_ptr<SimService> service_;
    RewardListeners listeners_;
};

// Works like the reward advert, with one interaction listener, no play-again and a Release that
// cuts the show short. It too must be owned by a shared pointer, as showing calls
// shared_from_this.
class SimFullScreenAd : public FullScreenVideoAd,
                        public std::enable_shared_from_this<SimFullScreenAd> {
public:
    explicit SimFullScreenAd(std::shared_ptr<SimService> s) : service_(std::move(s)) {}

    void SetFullScreenVideoAdInteractionListener(std::shared_ptr<FullScreenAdInteractionListener> l,
                                                 bool mainThread) override {
        service_->Record("ads", "SetFullScreenVideoAdInteractionListener",
                         {{"mainThread", Bool(mainThread)}});
        interaction_ = std::move(l);
    }
    void SetDownloadListener(std::shared_ptr<AppDownloadListener> l, bool mainThread) override {
        service_->Record("ads", "SetFullScreenDownloadListener",
                         {{"mainThread", Bool(mainThread)}});
        download_ = std::move(l);
    }
    void SetAdEventListener(std::shared_ptr<AdEventListener> l, bool mainThread) override {
        service_->Record("ads", "SetFullScreenAdEventListener", {{"mainThread", Bool(mainThread)}});
        events_ = std::move(l);
    }
    void ShowFullScreenVideoAd() override {
        auto s = service_;
        s->Record("ads", "ShowFullScreenVideoAd", {});
        const ShowScript& script =
            s->GetScenario().FullScreenShowAt(s->NextIndex("fullScreenShow"));
        if (script.never) {
            s->LogAnswer("ads", "ShowFullScreenVideoAd", "never");
            return;
        }
        Play(shared_from_this(), script.steps, service_).Forget();
    }
    void Release() override {
        // If this operation is scripted to throw, the exception leaves before the flag is set and
        // a running show goes on. Once set, the flag is not cleared again: a later show is still
        // recorded and uses up a script index, but Play stops before its first step.
        service_->Record("ads", "ReleaseFullScreenVideoAd", {});
        released_ = true;
    }

    static eng::Task<> Play(std::shared_ptr<SimFullScreenAd> ad, std::vector<ShowStep> steps,
                            std::weak_ptr<SimService> service) {
        // Same timing rules as the reward player: a stable sort for equal times, a start taken one
        // frame after the call, and waits measured from that start.
        std::stable_sort(steps.begin(), steps.end(),
                         [](const ShowStep& a, const ShowStep& b) { return a.at < b.at; });
        co_await eng::NextFrame();
        const double start = RealNow();
        for (const ShowStep& step : steps) {
            const double wait = step.at - (RealNow() - start);
            if (wait > 0.0)
                co_await eng::Delay(wait, eng::DelayKind::Realtime);
            // Checked after the wait, so a release during the pause already suppresses the step
            // that was being waited for.
            auto s = service.lock();
            // A released advert is off the screen: nothing more arrives from it.
            if (!s || ad->released_)
                co_return;
            ad->Fire(*s, step);
        }
    }

    // Step names are specific to the advert type. A skip is "OnSkippedVideo" here but
    // "OnVideoSkip" for a reward advert; the wrong one falls through to FireDownload, where it
    // matches nothing.
    void Fire(SimService& s, const ShowStep& step) {
        s.LogAnswer("ads", "fullScreen", step.callback);
        auto* l = interaction_.get();
        const std::string& cb = step.callback;
        if (cb == "OnAdShow") {
            if (l)
                l->OnAdShow();
        } else if (cb == "OnAdVideoBarClick") {
            if (l)
                l->OnAdVideoBarClick();
        } else if (cb == "OnAdClose") {
            if (l)
                l->OnAdClose();
        } else if (cb == "OnVideoComplete") {
            if (l)
                l->OnVideoComplete();
        } else if (cb == "OnSkippedVideo") {
            if (l)
                l->OnSkippedVideo();
        } else if (cb == "OnVideoError") {
            if (l)
                l->OnVideoError();
        } else if (cb == "OnAdEvent") {
            if (events_)
                events_->OnAdEvent(step.code, OrderedMap{{"sim", "event"}});
        } else {
            FireDownload(download_.get(), cb);
        }
    }

private:
    std::shared_ptr<SimService> service_;
    std::shared_ptr<FullScreenAdInteractionListener> interaction_;
    std::shared_ptr<AppDownloadListener> download_;
    std::shared_ptr<AdEventListener> events_;
    // Read by Play without a lock, so Release belongs on the thread that runs the show.
    bool released_ = false;
};

class SimAdLoader : public AdLoader {
public:
    explicit SimAdLoader(std::shared_ptr<SimService> s) : service_(std::move(s)) {}

    void LoadRewardVideoAd(const AdSlot& slot, std::shared_ptr<RewardVideoAdListener> listener,
                           bool mainThread) override {
        auto s = service_;
        s->Record("ads", "LoadRewardVideoAd", SlotArgs(slot, mainThread));
        // Reward and full-screen loads count separately, so loading one type does not move the
        // other's answer list forward. The counters sit in the service and are thus shared by
        // several loaders.
        const Answer& a =
            NextAnswer(*s, s->GetScenario().rewardLoad, "rewardLoad", "ads", "LoadRewardVideoAd");
        PlayAnswer(s, "ads", "LoadRewardVideoAd", a,
                   [listener](const std::shared_ptr<SimService>& svc, const Answer& copy) {
                       svc->LogAnswer("ads", "LoadRewardVideoAd", AnswerText(copy));
                       if (copy.kind == AnswerKind::Fail) {
                           listener->OnError(copy.code, copy.message);
                           return;
                       }
                       // A successful load creates a fresh advert. Nothing here keeps it
                       // afterwards, so it lives on only if the listener stores the pointer it is
                       // given.
                       auto ad = std::make_shared<SimRewardAd>(svc);
                       listener->OnRewardVideoAdLoad(ad);
                       // Both cached overloads are called, straight after the load callback and on
                       // the same thread, so a listener that implements either one is served. The
                       // loaded callback must come first for listeners that store the advert
                       // there.
                       listener->OnRewardVideoCached();
                       listener->OnRewardVideoCached(ad);
                   });
    }

    void LoadFullScreenVideoAd(const AdSlot& slot,
                               std::shared_ptr<FullScreenVideoAdListener> listener,
                               bool mainThread) override {
        auto s = service_;
        s->Record("ads", "LoadFullScreenVideoAd", SlotArgs(slot, mainThread));
        const Answer& a = NextAnswer(*s, s->GetScenario().fullScreenLoad, "fullScreenLoad", "ads",
                                     "LoadFullScreenVideoAd");
        PlayAnswer(s, "ads", "LoadFullScreenVideoAd", a,
                   [listener](const std::shared_ptr<SimService>& svc, const Answer& copy) {
                       svc->LogAnswer("ads", "LoadFullScreenVideoAd", AnswerText(copy));
                       if (copy.kind == AnswerKind::Fail) {
                           listener->OnError(copy.code, copy.message);
                           return;
                       }
                       auto ad = std::make_shared<SimFullScreenAd>(svc);
                       listener->OnFullScreenVideoAdLoad(ad);
                       listener->OnFullScreenVideoCached();
                       listener->OnFullScreenVideoCached(ad);
                   });
    }

private:
    std::shared_ptr<SimService> service_;
};

class SimAds : public AdSdk {
public:
    explicit SimAds(std::shared_ptr<SimService> s) : service_(std::move(s)) {}

    void Init(const AdSdkConfiguration& c) override {
        const auto& seg = c.mediationConfig.userSegment;
        const auto& p = c.privacyConfiguration;
        // Nested settings are flattened into dotted names, so a single value can be fetched with
        // SimCall::Arg, for example "privacy.canUseLocation". Nothing else happens here: Init has
        // no callback and does not make the SDK ready, which is left to Start.
        service_->Record(
            "ads", "Init",
            {{"appId", c.appId},
             {"appName", c.appName},
             {"useMediation", Bool(c.useMediation)},
             {"userSegment.age", std::to_string(seg.age)},
             {"userSegment.gender", seg.gender},
             {"userSegment.channel", seg.channel},
             {"userSegment.subChannel", seg.subChannel},
             {"userSegment.userId", seg.userId},
             {"userSegment.userValueGroup", seg.userValueGroup},
             {"userSegment.customInfos", MapText(seg.customInfos)},
             {"privacy.canUsePhoneState", Bool(p.canUsePhoneState)},
             {"privacy.canUseLocation", Bool(p.canUseLocation)},
             {"privacy.latitude", Num(p.latitude)},
             {"privacy.longitude", Num(p.longitude)},
             {"privacy.canUseMessages", Bool(p.canUseMessages)},
             {"privacy.userPrivacy", MapText(p.userPrivacy)},
             {"privacy.mediation.canUseOaid", Bool(p.mediationPrivacy.canUseOaid)},
             {"privacy.mediation.limitPersonalAds", Bool(p.mediationPrivacy.limitPersonalAds)},
             {"privacy.mediation.programmaticRecommend",
              Bool(p.mediationPrivacy.programmaticRecommend)},
             {"ageGroup", std::to_string(c.ageGroup)},
             {"paid", Bool(c.paid)},
             {"titleBarTheme", std::to_string(c.titleBarTheme)},
             {"keywords", c.keywords}});
    }

    void Start(std::function<void(bool, const std::string&)> callback) override {
        auto s = service_;
        s->Record("ads", "Start", {});
        const Answer& a = NextAnswer(*s, s->GetScenario().adStart, "adStart", "ads", "Start");
        // The reply captures the flag itself rather than this object, which may be destroyed while
        // the answer is still waiting.
        auto ready = ready_;
        PlayAnswer(s, "ads", "Start", a,
                   [callback, ready](const std::shared_ptr<SimService>& svc, const Answer& copy) {
                       const bool ok = copy.kind == AnswerKind::Succeed;
                       // Fills in a text when the scenario gives none: "ok" for a success,
                       // "failed" for a failure. The log line for a failure is built from the
                       // answer instead, so there an empty message stays empty after the code.
                       const std::string message =
                           copy.message.empty() ? (ok ? "ok" : "failed") : copy.message;
                       svc->LogAnswer("ads", "Start", ok ? "succeed " + message : AnswerText(copy));
                       // Set before the callback, so a caller that asks IsReady from inside it
                       // already sees true. A later failed Start does not reset the flag. It is
                       // atomic because this reply may run on a worker while another thread is
                       // asking.
                       if (ok)
                           ready->store(true);
                       if (callback)
                           callback(ok, message);
                   });
    }

    // Asked every frame by waits, so not recorded.
    bool IsReady() override {
        auto s = service_;
        // Record normally makes this check. As the call is not recorded, it is made directly, so
        // that "ads.IsReady" in the scenario still works.
        ThrowScripted(s->GetScenario(), "ads", "IsReady");
        return ready_->load();
    }

    std::shared_ptr<AdLoader> CreateAdLoader() override {
        service_->Record("ads", "CreateAdLoader", {});
        return std::make_shared<SimAdLoader>(service_);
    }

private:
    std::shared_ptr<SimService> service_;
    // Shared with pending answers, which may outlive this object.
    std::shared_ptr<std::atomic<bool>> ready_ = std::make_shared<std::atomic<bool>>(false);
};

// Attribution ---------------------------------------------------------------------------------

class SimAttribution : public AttributionSdk {
public:
    explicit SimAttribution(std::shared_ptr<SimService> s) : service_(std::move(s)) {}

    void SubscribeRequestResponse(std::function<void(int)> callback) override {
        service_->Record("attribution", "SubscribeRequestResponse", {});
        // One subscriber is kept; subscribing again replaces it for events sent from then on.
        response_ = std::move(callback);
    }
    void SetDebug(bool enabled) override {
        service_->Record("attribution", "SetDebug", {{"enabled", Bool(enabled)}});
    }
    void Init(const std::string& developerKey, const std::string& appId,
              ConversionListener* listener) override {
        service_->Record("attribution", "Init",
                         {{"developerKey", developerKey},
                          {"appId", appId},
                          {"listener", listener ? "set" : "none"}},
                         {"developerKey"});
        // A bare pointer that is not owned. The caller must keep the listener alive until the
        // conversion answer has been delivered, since the queued answer uses the same pointer.
        listener_ = listener;
    }
    void Start() override {
        auto s = service_;
        s->Record("attribution", "Start", {});
        const AttributionSpec& a = s->GetScenario().attribution;
        // Conversion is reported at most once per object, however often Start is called. A Start
        // without a listener, or with neither data nor error scripted, returns before the flag is
        // set and so does not use up that one report.
        if (conversionSent_ || !listener_ || (!a.conversionData && !a.conversionError))
            return;
        conversionSent_ = true;
        std::weak_ptr<SimService> weak = s;
        ConversionListener* listener = listener_;
        auto data = a.conversionData;
        auto error = a.conversionError;
        s->Deliver(a.afterFrames, 0.0, false, [weak, listener, data, error] {
            auto svc = weak.lock();
            if (!svc)
                return;
            // Data wins if the scenario holds both. Reading the error in the other branch is valid
            // because Start does not get this far unless at least one of the two is set.
            if (data) {
                svc->LogAnswer("attribution", "conversion", "data " + *data);
                listener->OnConversionDataReceived(*data);
            } else {
                svc->LogAnswer("attribution", "conversion", "failed " + *error);
                listener->OnConversionDataFailed(*error);
            }
        });
    }
    void SendEvent(const std::string& name, const OrderedMap& values) override {
        auto s = service_;
        // The event name goes in first. SimCall::Arg returns the first match, so an event value
        // that is itself called "name" cannot hide it.
        SimService::Args args{{"name", name}};
        for (const auto& [k, v] : values)
            args.emplace_back(k, v);
        s->Record("attribution", "SendEvent", std::move(args));
        if (!response_)
            return;
        std::weak_ptr<SimService> weak = s;
        const int status = s->GetScenario().attribution.status;
        // Status and callback are copied at the time of sending, so a response on its way goes to
        // whoever was subscribed then, even if the subscriber is replaced before it arrives.
        auto cb = response_;
        s->Deliver(s->GetScenario().attribution.afterFrames, 0.0, false, [weak, status, cb] {
            if (auto svc = weak.lock())
                svc->LogAnswer("attribution", "SendEvent", fmt::format("status {}", status));
            cb(status);
        });
    }

private:
    std::shared_ptr<SimService> service_;
    std::function<void(int)> response_;
    ConversionListener* listener_ = nullptr;
    bool conversionSent_ = false;
};

// Analytics -----------------------------------------------------------------------------------

// One recorder shared by the analytics SDK's three modules.
class SimModule {
public:
    explicit SimModule(std::shared_ptr<SimService> s) : service_(std::move(s)) {}

protected:
    void Rec(std::string_view sdk, std::string_view op, SimService::Args args,
             std::initializer_list<std::string_view> secret = {}) {
        service_->Record(sdk, op, std::move(args), secret);
    }

private:
    std::shared_ptr<SimService> service_;
};

// SimModule is a private base: the module can record through it, while callers see just the SDK
// interface. Each module has its own base object, but they point to the same service, so their
// calls land in one history.
class SimAnalyticsConfig : public AnalyticsConfigModule, SimModule {
public:
    using SimModule::SimModule;
    void SetLogEnabled(bool enabled) override {
        Rec("analytics", "SetLogEnabled", {{"enabled", Bool(enabled)}});
    }
    void PreInit(const ActivityHandle& activity, const std::string& appKey,
                 const std::string& channel) override {
        // The trailing list names the arguments to mask in the log; the stored call keeps the real
        // key.
        Rec("analytics", "PreInit",
            {{"activity", activity.name}, {"appKey", appKey}, {"channel", channel}}, {"appKey"});
    }
    void SubmitPolicyGrantResult(const ActivityHandle& activity, bool granted) override {
        Rec("analytics", "SubmitPolicyGrantResult",
            {{"activity", activity.name}, {"granted", Bool(granted)}});
    }
};

class SimAnalyticsEvents : public AnalyticsEventModule, SimModule {
public:
    using SimModule::SimModule;
    void Start(const std::string& appKey, const std::string& channel) override {
        Rec("analytics", "Start", {{"appKey", appKey}, {"channel", channel}}, {"appKey"});
    }
    // Recorded under its own name: the configuration has a log switch too.
    void SetLogEnabled(bool enabled) override {
        Rec("analytics", "SetEventLogEnabled", {{"enabled", Bool(enabled)}});
    }
    void OnEvent(const ActivityHandle& activity, const std::string& eventId) override {
        Rec("analytics", "OnEvent", {{"activity", activity.name}, {"eventId", eventId}});
    }
    void OnEventObject(const ActivityHandle& activity, const std::string& eventId,
                       const OrderedMap& values) override {
        SimService::Args args{{"activity", activity.name}, {"eventId", eventId}};
        for (const auto& [k, v] : values)
            args.emplace_back(k, v);
        Rec("analytics", "OnEventObject", std::move(args));
    }
};

class SimCrash : public CrashModule, SimModule {
public:
    using SimModule::SimModule;
    void SetAppVersion(const std::string& app, const std::string& engine,
                       const std::string& extra) override {
        Rec("crash", "SetAppVersion",
            {{"appVersion", app}, {"engineVersion", engine}, {"extra", extra}});
    }
    void SetDebug(bool enabled) override { Rec("crash", "SetDebug", {{"enabled", Bool(enabled)}}); }
    void Init(const ActivityHandle& activity, const std::string& appKey,
              const std::string& channel) override {
        Rec("crash", "Init",
            {{"activity", activity.name}, {"appKey", appKey}, {"channel", channel}}, {"appKey"});
    }
    void AddCustomInfo(const std::string& key, const std::string& value) override {
        Rec("crash", "AddCustomInfo", {{"key", key}, {"value", value}});
    }
    void GenerateCustomLog(const std::string& message, const std::string& type) override {
        Rec("crash", "GenerateCustomLog", {{"message", message}, {"type", type}});
    }
};

class SimAnalytics : public AnalyticsSdk {
public:
    explicit SimAnalytics(std::shared_ptr<SimService> s) : config_(s), events_(s), crash_(s) {}
    // The modules are members, so these references stay valid only as long as the SimAnalytics
    // object does.
    AnalyticsConfigModule& Config() override { return config_; }
    AnalyticsEventModule& Events() override { return events_; }
    CrashModule& Crash() override { return crash_; }

private:
    SimAnalyticsConfig config_;
    SimAnalyticsEvents events_;
    SimCrash crash_;
};

}  // namespace

// Returns the first value with that name. An absent argument gives an empty string, the same as an
// argument recorded with an empty value, so the two cannot be told apart here.
std::string SimCall::Arg(std::string_view name) const {
    for (const auto& [k, v] : args)
        if (k == name)
            return v;
    return {};
}

SimService::SimService(Scenario scenario) : scenario_(std::move(scenario)) {}

// The threads have to be joined, as destroying a joinable std::thread ends the program. This
// blocks until the callbacks in progress return. The weak pointers have expired by now, so a
// worker that has yet to lock one finds no service.
SimService::~SimService() {
    JoinWorkers();
}

SdkSet SimService::MakeSdkSet() {
    // The service must already be owned by a shared pointer, or this throws std::bad_weak_ptr. The
    // SDK objects own the service and it keeps no pointer to them, so there is no cycle. A second
    // set would have its own ready flag and listeners but share the history and counters.
    std::shared_ptr<SimService> self = shared_from_this();
    SdkSet set;
    set.store = std::make_shared<SimStore>(self);
    set.aux = std::make_shared<SimAux>(self);
    set.ads = std::make_shared<SimAds>(self);
    set.attribution = std::make_shared<SimAttribution>(self);
    set.analytics = std::make_shared<SimAnalytics>(self);
    return set;
}

// Returns a copy taken under the lock, so the caller can walk through it while other threads go on
// recording.
std::vector<SimCall> SimService::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<SimCall> SimService::CallsOf(std::string_view sdk, std::string_view operation) const {
    std::lock_guard lock(mutex_);
    std::vector<SimCall> out;
    for (const auto& c : calls_)
        if (c.sdk == sdk && c.operation == operation)
            out.push_back(c);
    return out;
}

std::vector<PlayAgainOffer> SimService::PlayAgainAnswers() const {
    std::lock_guard lock(mutex_);
    return playAgain_;
}

void SimService::AddPlayAgainAnswer(const PlayAgainOffer& offer) {
    // Locked because the controller decides when, and on which thread, it answers the offer.
    std::lock_guard lock(mutex_);
    playAgain_.push_back(offer);
}

void SimService::Record(std::string_view sdk, std::string_view operation, Args args,
                        std::initializer_list<std::string_view> secret) {
    // The line is built before the lock because args is moved into the history below. With
    // developerKey masked, an attribution Init reads "[Sim] attribution.Init developerKey=***,
    // appId=a1, listener=set".
    std::string line = fmt::format("[Sim] {}.{}", sdk, operation);
    bool first = true;
    for (const auto& [k, v] : args) {
        // Masking affects the log line alone; the history keeps the true value, so SimCall::Arg
        // still returns it.
        bool hidden = false;
        for (auto s : secret)
            hidden = hidden || k == s;
        line += fmt::format("{}{}={}", first ? " " : ", ", k, hidden ? "***" : v);
        first = false;
    }
    {
        // The lock covers just the append and is released before logging and before the possible
        // throw.
        std::lock_guard lock(mutex_);
        calls_.push_back(
            {std::string(sdk), std::string(operation), std::move(args), CurrentFrame()});
    }
    eng::LogInfo(line);
    // Comes last so that a call scripted to throw is still in the history and the log. Callers do
    // their own work after Record and so skip it when this throws.
    ThrowScripted(scenario_, sdk, operation);
}

void SimService::LogAnswer(std::string_view sdk, std::string_view operation,
                           std::string_view text) {
    // Answers go to the log only; Calls and CallsOf return the calls made, not what was reported
    // back.
    eng::LogInfo(fmt::format("[Sim] {}.{} -> {}", sdk, operation, text));
}

void SimService::Deliver(int frames, double seconds, bool worker, std::function<void()> fn) {
    // With nothing to wait for, the coroutine is skipped and fn is handed over directly. Negative
    // values count as zero. This path makes no later check that the service still exists, so fn
    // has to check for itself if it uses the service.
    if (frames <= 0 && seconds <= 0.0) {
        if (worker)
            StartWorker(std::move(fn));
        else
            eng::MainThread::Post(std::move(fn));
        return;
    }
    // Passes a weak pointer, so the detached task does not hold the service for the length of the
    // delay.
    DeliverLater(frames, seconds, worker, std::move(fn), weak_from_this()).Forget();
}

std::size_t SimService::NextIndex(std::string_view counter) {
    std::lock_guard lock(mutex_);
    // Hands out the old value and then increments it. A new name is stored with 1 and returns 0,
    // so successive calls yield 0, 1, 2. The search and the increment share one lock, so two
    // threads cannot receive the same index. The mutex is not recursive: do not call this while
    // holding it.
    for (auto& [name, n] : counters_)
        if (name == counter)
            return n++;
    counters_.emplace_back(std::string(counter), 1);
    return 0;
}

void SimService::StartWorker(std::function<void()> fn) {
    std::lock_guard lock(workerMutex_);
    // Finished threads stay in the list until JoinWorkers. An exception that escapes fn on its
    // thread ends the program, so listeners answered on a worker must not throw.
    workers_.emplace_back([fn = std::move(fn)] { fn(); });
}

void SimService::JoinWorkers() {
    std::vector<std::thread> done;
    {
        std::lock_guard lock(workerMutex_);
        // The list is taken out under the lock but joined without it. A callback running on a
        // worker may make another SDK call that ends in StartWorker; holding the mutex while
        // joining would leave the two waiting for each other.
        done.swap(workers_);
    }
    for (auto& t : done)
        if (t.joinable())
            t.join();
}

}  // namespace ChannelSdks::Sim
