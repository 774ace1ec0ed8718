// The proactive-suggestions pane's state. Made once by the settings window; the pane fills it in.
#pragma once

namespace nuvlo {

struct AmbientSuggestionSettingsViewModel {};

} // namespace nuvlo
