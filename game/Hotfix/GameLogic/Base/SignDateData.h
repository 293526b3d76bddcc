/*
 * Holds the state and details of one sign-in entry, compared member by member.
 */
#pragma once

#include <optional>
#include <string>

namespace Marrowfen::Quillory {

enum class SignState : int { None = 0, Can = 1, Retroactive = 2, Again = 3, Finished = 4 };

const char* SignStateName(SignState state);

// One sign-in entry.
class SignDateData {
public:
    SignState State = SignState::None;
    std::optional<std::string> Text;
    int Index = 0;
    int ConfigTableId = 0;

    // An absent Text and an empty one count as different.
    friend bool operator==(const SignDateData&, const SignDateData&) = default;
};

}  // namespace Marrowfen::Quillory
