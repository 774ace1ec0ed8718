// A script interpreter that tests script: each run answers with the next scripted result (the
// last one repeats; neither text nor error before any) and its source is recorded.
#pragma once

#include <deque>
#include <vector>

#include "Platform/ScriptInterpreter.h"

namespace nuvlo::platform::headless {

class HeadlessScriptInterpreter final : public ScriptInterpreter {
public:
    ScriptResult run(const std::string& source) override;

    void scriptResults(std::vector<ScriptResult> results) { results_.assign(results.begin(), results.end()); }
    const std::vector<std::string>& sourcesRun() const { return sources_; }

private:
    std::deque<ScriptResult> results_;
    std::vector<std::string> sources_;
};

} // namespace nuvlo::platform::headless
