// The conversation panel and the detached thread windows are kept by the process for reuse; a
// test's platform goes with the test, so its fixture closes them and forgets the panel, or the
// next test would reuse a window of a platform that is gone.
#pragma once

namespace nuvlo::testing {

void closeConversationWindows();

} // namespace nuvlo::testing
