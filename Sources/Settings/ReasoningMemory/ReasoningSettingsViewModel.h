// The reasoning-defaults and skills panes' state (one instance each). Made once by the settings window; the pane fills it in.
#pragma once

namespace nuvlo {

struct ReasoningSettingsViewModel {};

} // namespace nuvlo
