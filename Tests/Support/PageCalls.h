// The calls a host made into its headless page so far, each completed as it is read.
#pragma once

#include <string>
#include <vector>

namespace nuvlo::platform::headless {
class HeadlessWebView;
}

namespace nuvlo::testing {

class RuntimeTestEnvironment;

std::vector<std::string> takePageCalls(RuntimeTestEnvironment& env, platform::headless::HeadlessWebView& view);

} // namespace nuvlo::testing
