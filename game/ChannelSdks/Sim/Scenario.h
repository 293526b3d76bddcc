#pragma once
// What the simulated store, ad network, attribution and analytics services answer.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ChannelSdks::Sim {

enum class AnswerKind { Succeed, Fail, Never, Throw };

// One answer to one call: what it reports, after how long and on which thread. `then` is a
// further report of the same call (a login that fails once and then succeeds).
struct Answer {
    AnswerKind kind = AnswerKind::Succeed;
    int code = 0;
    std::string message;
    // Login only: the user reported with a success; nullopt reports no user.
    std::optional<std::string> userId = std::string("sim-user-0001");
    int afterFrames = 1;
    double afterSeconds = 0.0;  // real time
    bool worker = false;
    std::shared_ptr<const Answer> then;

    static Answer Succeed(int frames = 1) {
        Answer a;
        a.afterFrames = frames;
        return a;
    }
    static Answer Fail(int code, std::string message, int frames = 1) {
        Answer a;
        a.kind = AnswerKind::Fail;
        a.code = code;
        a.message = std::move(message);
        a.afterFrames = frames;
        return a;
    }
    static Answer Never() {
        Answer a;
        a.kind = AnswerKind::Never;
        return a;
    }
};

// Answers of successive calls: used in order, the last one repeating.
struct AnswerList {
    std::vector<Answer> answers{Answer::Succeed()};
    const Answer& At(std::size_t callIndex) const {
        return answers[callIndex < answers.size() ? callIndex : answers.size() - 1];
    }
};

// One callback of a shown advert, `at` seconds of real time after the show.
struct ShowStep {
    std::string callback;
    double at = 0.0;
    bool valid = true;  // OnRewardArrived
    int type = 0;       // OnRewardArrived
    int count = 0;      // GetPlayAgainCondition: the next play-again count
    int code = 0;       // OnAdEvent
};

struct ShowScript {
    bool never = false;
    std::vector<ShowStep> steps;
    // Played with the play-again listener when the controller accepts the offer.
    std::vector<ShowStep> playAgain;
};

struct GiftTable {
    std::map<std::string, std::string> accepted;  // code → gift name
    std::map<std::string, std::pair<int, std::string>> refused;
    // For codes in neither list; its kind may be Never.
    Answer defaultAnswer = Answer::Fail(4004, "invalid gift code");
    int afterFrames = 1;
    double afterSeconds = 0.0;
    bool worker = false;
};

struct AttributionSpec {
    int status = 200;
    std::optional<std::string> conversionData;
    std::optional<std::string> conversionError;
    int afterFrames = 1;
};

struct Scenario {
    std::string name = "code";
    AnswerList login;
    AnswerList auxInit;
    AnswerList adStart;
    AnswerList rewardLoad;
    AnswerList fullScreenLoad;
    std::vector<ShowScript> rewardShow{DefaultRewardShow()};
    std::vector<ShowScript> fullScreenShow{DefaultFullScreenShow()};
    GiftTable gift;
    AttributionSpec attribution;
    // "sdk.Operation" names of calls that throw.
    std::set<std::string> throws;

    static ShowScript DefaultRewardShow();
    static ShowScript DefaultFullScreenShow();
    const ShowScript& RewardShowAt(std::size_t i) const;
    const ShowScript& FullScreenShowAt(std::size_t i) const;
};

// The names a scenario's "throws" list may hold.
const std::set<std::string>& ThrowableOperations();

// A scenario that cannot be used; the text names the file and the key.
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Strict: an unknown key, a wrong type or a missing value throws ScenarioError.
Scenario ParseScenario(std::string_view jsonText, std::string_view source);
Scenario LoadScenarioFile(const std::filesystem::path& file);
// The scenarios installed beside the executable: <executable folder>/data/sdk/scenarios.
std::filesystem::path ScenarioFolder();
// A name (letters, digits, '-', '_') is looked up in ScenarioFolder(); a value containing '/'
// is a file path.
Scenario LoadScenario(std::string_view nameOrPath);

}  // namespace ChannelSdks::Sim
