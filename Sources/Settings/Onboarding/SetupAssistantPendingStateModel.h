// What the setup assistant still has to do, for the home pane. Made once by the settings window; the pane fills it in.
#pragma once

namespace nuvlo {

struct SetupAssistantPendingStateModel {};

} // namespace nuvlo
