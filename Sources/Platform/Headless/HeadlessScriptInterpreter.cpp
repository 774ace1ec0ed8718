#include "Platform/Headless/HeadlessScriptInterpreter.h"

namespace nuvlo::platform::headless {

ScriptResult HeadlessScriptInterpreter::run(const std::string& source)
{
    sources_.push_back(source);
    if (results_.empty())
        return {};
    auto result = results_.front();
    if (results_.size() > 1)
        results_.pop_front();
    return result;
}

} // namespace nuvlo::platform::headless
