#pragma once
// Free-text recorder: appends lines with time and frame count to one file in the data folder.

#include <string>
#include <vector>

#include "engine/core/component.h"

class KpLogger : public eng::Component {
public:
    static KpLogger* Instance;

    ~KpLogger() override;
    void OnFirstFrame() override;

    void Record(const std::string& logContent);
    // The current call stack as text.
    std::string GetStackTrace() const;
    void SaveToFile() {}

private:
    std::vector<std::string> _logs;
};
