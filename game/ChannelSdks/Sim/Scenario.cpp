/*
 * Turns a JSON scenario into the Scenario struct and refuses anything it doesn't recognise.
 * LoadScenario resolves a name or path, LoadScenarioFile reads the text, and ParseScenario walks
 * it with a Reader whose methods check one kind of value each and pass the key path down. The
 * first problem ends the load with a ScenarioError, so a caller gets a complete scenario or none.
 * Sections left out of the document keep the values a new Scenario starts with.
 */
#include "ChannelSdks/Sim/Scenario.h"

#include <fmt/format.h>

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/platform/device.h"

namespace ChannelSdks::Sim {

using nlohmann::json;

namespace {

// Walks one scenario document, naming the file and key path in every refusal.
class Reader {
public:
    explicit Reader(std::string_view source) : source_(source) {}

    // Gives messages such as "quiet.json: login.code: missing value". Being noreturn, it lets the
    // checks below read on as if the value were good, and lets Thread end without a return.
    [[noreturn]] void Fail(const std::string& key, const std::string& reason) const {
        throw ScenarioError(fmt::format("{}: {}: {}", source_, key, reason));
    }

    // Refuses a misspelt key, which would otherwise be ignored and leave a default in force
    // unnoticed. `obj` must already have passed Object, because the iterators of other JSON kinds
    // have no key.
    void OnlyKeys(const json& obj, const std::string& path,
                  std::initializer_list<std::string_view> allowed) const {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool ok = false;
            for (auto a : allowed)
                ok = ok || it.key() == a;
            if (!ok)
                Fail(Join(path, it.key()), "unknown key");
        }
    }

    // An empty path means the root, so no leading dot appears: "" and "login" give "login", while
    // "login[0]" and "code" give "login[0].code".
    static std::string Join(const std::string& path, std::string_view key) {
        return path.empty() ? std::string(key) : path + "." + std::string(key);
    }

    // Returns its own argument by reference, so a caller can check and iterate in one expression;
    // the result lives only as long as the document.
    const json& Object(const json& v, const std::string& path) const {
        if (!v.is_object())
            Fail(path, "must be an object");
        return v;
    }
    std::string String(const json& v, const std::string& path) const {
        if (!v.is_string())
            Fail(path, "must be a text");
        return v.get<std::string>();
    }
    bool Bool(const json& v, const std::string& path) const {
        if (!v.is_boolean())
            Fail(path, "must be true or false");
        return v.get<bool>();
    }
    // Takes only numbers written as integers, so 2.0 is refused. The range is checked in 64 bits
    // before narrowing: 3000000000 is an error, not a wrapped negative. Callers pass a `min` of 0
    // for frame counts.
    int Int(const json& v, const std::string& path, long long min = INT32_MIN) const {
        if (!v.is_number_integer())
            Fail(path, "must be a whole number");
        const auto n = v.get<long long>();
        if (n < min || n > INT32_MAX)
            Fail(path, fmt::format("must be from {} to {}", min, INT32_MAX));
        return static_cast<int>(n);
    }
    double Seconds(const json& v, const std::string& path) const {
        if (!v.is_number())
            Fail(path, "must be a number of seconds");
        const double s = v.get<double>();
        // The negated comparison also catches NaN, for which s >= 0.0 is false. Whole numbers pass
        // too, so 2 is read as 2.0.
        if (!(s >= 0.0) || s > 1e6)
            Fail(path, "must be from 0 to 1000000 seconds");
        return s;
    }
    // Returns true for "worker" and false for "main", matching the `worker` flags it fills.
    bool Thread(const json& v, const std::string& path) const {
        const std::string t = String(v, path);
        if (t == "main")
            return false;
        if (t == "worker")
            return true;
        Fail(path, "must be \"main\" or \"worker\"");
    }

    // Reads one answer and, through "then", any chain that follows it. `login` says whether
    // "userId" is allowed and is handed down the chain, so follow-up answers obey the same rule.
    Answer ReadAnswer(const json& v, const std::string& path, bool login) const {
        Object(v, path);
        OnlyKeys(v, path,
                 {"answer", "code", "message", "userId", "afterFrames", "afterSeconds", "thread",
                  "then"});
        // Tested before the lookup because operator[] on a const json must not be given a missing
        // key. The other lookups in this class are guarded in the same way.
        if (!v.contains("answer"))
            Fail(Join(path, "answer"), "missing value");
        const std::string kind = String(v["answer"], Join(path, "answer"));
        Answer a;
        if (kind == "succeed") {
            a.kind = AnswerKind::Succeed;
            if (v.contains("code"))
                Fail(Join(path, "code"), "only a failure has a code");
        } else if (kind == "fail") {
            a.kind = AnswerKind::Fail;
            // A failure must state both code and message; for the other kinds the message is
            // optional.
            if (!v.contains("code"))
                Fail(Join(path, "code"), "missing value");
            if (!v.contains("message"))
                Fail(Join(path, "message"), "missing value");
            a.code = Int(v["code"], Join(path, "code"));
        } else if (kind == "never") {
            a.kind = AnswerKind::Never;
        } else if (kind == "throw") {
            a.kind = AnswerKind::Throw;
        } else {
            Fail(Join(path, "answer"), "must be \"succeed\", \"fail\", \"never\" or \"throw\"");
        }
        if (v.contains("message"))
            a.message = String(v["message"], Join(path, "message"));
        if (v.contains("userId")) {
            if (!login)
                Fail(Join(path, "userId"), "only the login reports a user");
            // Null and absent differ: null clears the user, so the login reports none, while a
            // missing key keeps the user id that Answer starts with.
            if (v["userId"].is_null())
                a.userId.reset();
            else
                a.userId = String(v["userId"], Join(path, "userId"));
        }
        if (v.contains("afterFrames"))
            a.afterFrames = Int(v["afterFrames"], Join(path, "afterFrames"), 0);
        if (v.contains("afterSeconds"))
            a.afterSeconds = Seconds(v["afterSeconds"], Join(path, "afterSeconds"));
        if (v.contains("thread"))
            a.worker = Thread(v["thread"], Join(path, "thread"));
        // Recursion gives each follow-up its own delays and thread. An error inside one carries
        // the whole path, such as "login.then.code".
        if (v.contains("then"))
            a.then = std::make_shared<Answer>(ReadAnswer(v["then"], Join(path, "then"), login));
        return a;
    }

    AnswerList ReadAnswers(const json& v, const std::string& path, bool login = false) const {
        AnswerList list;
        // Removes whatever AnswerList starts with, so the result holds just the answers in the
        // file. A lone object counts as a list of one, and an empty array is refused, so the list
        // is never empty.
        list.answers.clear();
        if (v.is_array()) {
            if (v.empty())
                Fail(path, "needs at least one answer");
            for (std::size_t i = 0; i < v.size(); ++i)
                list.answers.push_back(ReadAnswer(v[i], fmt::format("{}[{}]", path, i), login));
        } else {
            list.answers.push_back(ReadAnswer(v, path, login));
        }
        return list;
    }

    // Reads callbacks with their times in seconds. Steps stay in file order and are not sorted by
    // "at"; an empty list is accepted.
    std::vector<ShowStep> ReadSteps(const json& v, const std::string& path, bool reward) const {
        if (!v.is_array())
            Fail(path, "must be a list of steps");
        // The two advert kinds name their callbacks differently: a skip is OnVideoSkip for a
        // rewarded advert but OnSkippedVideo for a full-screen one. OnRewardArrived and
        // GetPlayAgainCondition exist only in the rewarded set. Using a name from the wrong set is
        // an error.
        static const std::set<std::string> rewardCallbacks = {
            "OnAdShow",         "OnAdVideoBarClick",     "OnAdClose",
            "OnVideoComplete",  "OnVideoSkip",           "OnVideoError",
            "OnRewardArrived",  "GetPlayAgainCondition", "OnAdEvent",
            "OnIdle",           "OnDownloadActive",      "OnDownloadPaused",
            "OnDownloadFailed", "OnDownloadFinished",    "OnInstalled"};
        static const std::set<std::string> fullCallbacks = {
            "OnAdShow",         "OnAdVideoBarClick", "OnAdClose",        "OnVideoComplete",
            "OnSkippedVideo",   "OnVideoError",      "OnAdEvent",        "OnIdle",
            "OnDownloadActive", "OnDownloadPaused",  "OnDownloadFailed", "OnDownloadFinished",
            "OnInstalled"};
        std::vector<ShowStep> steps;
        for (std::size_t i = 0; i < v.size(); ++i) {
            const std::string p = fmt::format("{}[{}]", path, i);
            const json& s = Object(v[i], p);
            OnlyKeys(s, p, {"callback", "at", "valid", "type", "count", "code"});
            if (!s.contains("callback"))
                Fail(Join(p, "callback"), "missing value");
            if (!s.contains("at"))
                Fail(Join(p, "at"), "missing value");
            ShowStep step;
            step.callback = String(s["callback"], Join(p, "callback"));
            const auto& known = reward ? rewardCallbacks : fullCallbacks;
            if (!known.count(step.callback))
                Fail(Join(p, "callback"), "unknown callback");
            step.at = Seconds(s["at"], Join(p, "at"));
            // The optional fields are accepted on any callback, and those left out keep the
            // defaults of ShowStep.
            if (s.contains("valid"))
                step.valid = Bool(s["valid"], Join(p, "valid"));
            if (s.contains("type"))
                step.type = Int(s["type"], Join(p, "type"));
            if (s.contains("count"))
                step.count = Int(s["count"], Join(p, "count"));
            if (s.contains("code"))
                step.code = Int(s["code"], Join(p, "code"));
            steps.push_back(step);
        }
        return steps;
    }

    // Accepts either the text "never" or an object with steps. Any other text is refused here, and
    // any other kind of value by Object.
    ShowScript ReadShow(const json& v, const std::string& path, bool reward) const {
        ShowScript script;
        if (v.is_string()) {
            if (v.get<std::string>() != "never")
                Fail(path, "must be \"never\" or a script");
            script.never = true;
            return script;
        }
        Object(v, path);
        OnlyKeys(v, path, {"steps", "playAgain"});
        if (!v.contains("steps"))
            Fail(Join(path, "steps"), "missing value");
        script.steps = ReadSteps(v["steps"], Join(path, "steps"), reward);
        if (v.contains("playAgain")) {
            if (!reward)
                Fail(Join(path, "playAgain"), "only a rewarded advert plays again");
            // Passes true because the replay belongs to a rewarded advert and so uses the same
            // callback names.
            script.playAgain = ReadSteps(v["playAgain"], Join(path, "playAgain"), true);
        }
        return script;
    }

    // One script or a list of them, with at least one in the result, which RewardShowAt and
    // FullScreenShowAt depend on.
    std::vector<ShowScript> ReadShows(const json& v, const std::string& path, bool reward) const {
        std::vector<ShowScript> out;
        if (v.is_array()) {
            if (v.empty())
                Fail(path, "needs at least one script");
            for (std::size_t i = 0; i < v.size(); ++i)
                out.push_back(ReadShow(v[i], fmt::format("{}[{}]", path, i), reward));
        } else {
            out.push_back(ReadShow(v, path, reward));
        }
        return out;
    }

    GiftTable ReadGift(const json& v, const std::string& path) const {
        Object(v, path);
        OnlyKeys(v, path,
                 {"accepted", "refused", "default", "afterFrames", "afterSeconds", "thread"});
        GiftTable g;
        if (v.contains("accepted")) {
            const std::string p = Join(path, "accepted");
            // The keys are the gift codes themselves, so they can't be checked by OnlyKeys; only
            // the gift name behind each one is checked.
            for (auto& [code, name] : Object(v["accepted"], p).items())
                g.accepted[code] = String(name, Join(p, code));
        }
        if (v.contains("refused")) {
            const std::string p = Join(path, "refused");
            for (auto& [code, r] : Object(v["refused"], p).items()) {
                const std::string rp = Join(p, code);
                Object(r, rp);
                OnlyKeys(r, rp, {"code", "message"});
                if (!r.contains("code"))
                    Fail(Join(rp, "code"), "missing value");
                if (!r.contains("message"))
                    Fail(Join(rp, "message"), "missing value");
                g.refused[code] = {Int(r["code"], Join(rp, "code")),
                                   String(r["message"], Join(rp, "message"))};
            }
        }
        if (v.contains("default")) {
            // Read as an ordinary answer without a user. Success is then ruled out, because an
            // accepted code needs a gift name and those come only from "accepted".
            g.defaultAnswer = ReadAnswer(v["default"], Join(path, "default"), false);
            if (g.defaultAnswer.kind == AnswerKind::Succeed)
                Fail(Join(path, "default.answer"), "an unknown code is refused or never answered");
        }
        if (v.contains("afterFrames"))
            g.afterFrames = Int(v["afterFrames"], Join(path, "afterFrames"), 0);
        if (v.contains("afterSeconds"))
            g.afterSeconds = Seconds(v["afterSeconds"], Join(path, "afterSeconds"));
        if (v.contains("thread"))
            g.worker = Thread(v["thread"], Join(path, "thread"));
        return g;
    }

    AttributionSpec ReadAttribution(const json& v, const std::string& path) const {
        Object(v, path);
        OnlyKeys(v, path, {"status", "conversionData", "conversionError", "afterFrames"});
        AttributionSpec a;
        if (v.contains("status"))
            a.status = Int(v["status"], Join(path, "status"));
        if (v.contains("conversionData"))
            a.conversionData = String(v["conversionData"], Join(path, "conversionData"));
        if (v.contains("conversionError"))
            a.conversionError = String(v["conversionError"], Join(path, "conversionError"));
        // Tests presence, not content, so an empty text counts as given. Leaving out both is
        // allowed.
        if (a.conversionData && a.conversionError)
            Fail(Join(path, "conversionError"), "conversion data and failure exclude each other");
        if (v.contains("afterFrames"))
            a.afterFrames = Int(v["afterFrames"], Join(path, "afterFrames"), 0);
        return a;
    }

private:
    std::string source_;
};

}  // namespace

ShowScript Scenario::DefaultRewardShow() {
    ShowScript s;
    // The reward and the end of the video share the time 1.0, with the reward listed first; the
    // advert closes half a second later.
    s.steps = {
        {"OnAdShow", 0.0}, {"OnRewardArrived", 1.0}, {"OnVideoComplete", 1.0}, {"OnAdClose", 1.5}};
    return s;
}

ShowScript Scenario::DefaultFullScreenShow() {
    ShowScript s;
    s.steps = {{"OnAdShow", 0.0}, {"OnVideoComplete", 1.0}, {"OnAdClose", 1.5}};
    return s;
}

const ShowScript& Scenario::RewardShowAt(std::size_t i) const {
    // Past the end the last script repeats: with two scripts, indexes 0, 1 and 5 give scripts 0, 1
    // and 1. The list must not be empty, since size() - 1 would wrap round to a huge index.
    return rewardShow[i < rewardShow.size() ? i : rewardShow.size() - 1];
}
const ShowScript& Scenario::FullScreenShowAt(std::size_t i) const {
    return fullScreenShow[i < fullScreenShow.size() ? i : fullScreenShow.size() - 1];
}

// The operation names that "throws" may list. ParseScenario refuses any other, so a new operation
// has to be added here before a scenario can make it throw.
const std::set<std::string>& ThrowableOperations() {
    static const std::set<std::string> names = {
        "store.InitAntiAddictionLogin",
        "aux.Init",
        "aux.CheckGiftCode",
        "ads.Init",
        "ads.Start",
        "ads.IsReady",
        "ads.CreateAdLoader",
        "ads.LoadRewardVideoAd",
        "ads.LoadFullScreenVideoAd",
        "ads.ShowRewardVideoAd",
        "ads.ShowFullScreenVideoAd",
        "attribution.SetDebug",
        "attribution.Init",
        "attribution.Start",
        "attribution.SendEvent",
        "analytics.SetLogEnabled",
        "analytics.PreInit",
        "analytics.SubmitPolicyGrantResult",
        "analytics.Start",
        "analytics.SetEventLogEnabled",
        "analytics.OnEvent",
        "analytics.OnEventObject",
        "crash.SetAppVersion",
        "crash.SetDebug",
        "crash.Init",
        "crash.AddCustomInfo",
        "crash.GenerateCustomLog",
    };
    return names;
}

Scenario ParseScenario(std::string_view jsonText, std::string_view source) {
    Reader r(source);
    json doc;
    // Turns the library's syntax error into a ScenarioError, so callers see bad syntax and bad
    // content as the same type.
    try {
        doc = json::parse(jsonText);
    } catch (const json::parse_error& e) {
        throw ScenarioError(fmt::format("{}: not valid JSON: {}", source, e.what()));
    }
    // Must come before OnlyKeys, which needs an object. The root has no key, so "(root)" stands in
    // its place in the message.
    r.Object(doc, "(root)");
    r.OnlyKeys(doc, "",
               {"description", "login", "auxInit", "adStart", "rewardLoad", "fullScreenLoad",
                "rewardShow", "fullScreenShow", "gift", "attribution", "throws"});
    Scenario s;
    // Checked to be a text and then dropped; it serves only readers of the file.
    if (doc.contains("description"))
        r.String(doc["description"], "description");
    if (doc.contains("login"))
        s.login = r.ReadAnswers(doc["login"], "login", true);
    if (doc.contains("auxInit"))
        s.auxInit = r.ReadAnswers(doc["auxInit"], "auxInit");
    if (doc.contains("adStart"))
        s.adStart = r.ReadAnswers(doc["adStart"], "adStart");
    if (doc.contains("rewardLoad"))
        s.rewardLoad = r.ReadAnswers(doc["rewardLoad"], "rewardLoad");
    if (doc.contains("fullScreenLoad"))
        s.fullScreenLoad = r.ReadAnswers(doc["fullScreenLoad"], "fullScreenLoad");
    if (doc.contains("rewardShow"))
        s.rewardShow = r.ReadShows(doc["rewardShow"], "rewardShow", true);
    if (doc.contains("fullScreenShow"))
        s.fullScreenShow = r.ReadShows(doc["fullScreenShow"], "fullScreenShow", false);
    if (doc.contains("gift"))
        s.gift = r.ReadGift(doc["gift"], "gift");
    if (doc.contains("attribution"))
        s.attribution = r.ReadAttribution(doc["attribution"], "attribution");
    if (doc.contains("throws")) {
        const json& t = doc["throws"];
        if (!t.is_array())
            r.Fail("throws", "must be a list of \"sdk.Operation\" names");
        for (std::size_t i = 0; i < t.size(); ++i) {
            const std::string p = fmt::format("throws[{}]", i);
            const std::string name = r.String(t[i], p);
            if (!ThrowableOperations().count(name))
                r.Fail(p, "unknown operation \"" + name + "\"");
            // A set, so an operation listed twice counts once.
            s.throws.insert(name);
        }
    }
    return s;
}

Scenario LoadScenarioFile(const std::filesystem::path& file) {
    // Binary mode hands the bytes to the parser without line-end translation.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ScenarioError(fmt::format("{}: cannot be read", file.string()));
    std::ostringstream text;
    text << in.rdbuf();
    Scenario s = ParseScenario(text.str(), file.string());
    // Set after parsing, as the document has no key for it: "runs/quiet.json" gives "quiet". A
    // scenario parsed straight from text keeps the initial name.
    s.name = file.stem().string();
    return s;
}

std::filesystem::path ScenarioFolder() {
    return std::filesystem::path(eng::DeviceServices::InstalledDataPath()) / "sdk" / "scenarios";
}

Scenario LoadScenario(std::string_view nameOrPath) {
    // A slash marks a path, which is used as given with no ".json" added. This has to come before
    // the character check, which would refuse the slash.
    if (nameOrPath.find('/') != std::string_view::npos)
        return LoadScenarioFile(std::filesystem::path(nameOrPath));
    if (nameOrPath.empty())
        throw ScenarioError("sdk-scenario: empty scenario name");
    // Keeps a bare name inside the scenario folder by refusing dots and backslashes.
    // "default.json" therefore fails as well, because the extension is added below.
    for (char c : nameOrPath) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok)
            throw ScenarioError(fmt::format(
                "sdk-scenario: \"{}\" is not a scenario name (letters, digits, '-', '_')",
                nameOrPath));
    }
    const auto file = ScenarioFolder() / (std::string(nameOrPath) + ".json");
    // Checked ahead of opening so that a mistyped name is reported together with the folder
    // searched, instead of as an unreadable file.
    if (!std::filesystem::exists(file))
        throw ScenarioError(fmt::format("sdk-scenario: no scenario \"{}\" in {}", nameOrPath,
                                        ScenarioFolder().string()));
    return LoadScenarioFile(file);
}

}  // namespace ChannelSdks::Sim
