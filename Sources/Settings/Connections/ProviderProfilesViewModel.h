// The provider profiles shown in the connections pane. Made once by the settings window; the pane fills it in.
#pragma once

namespace nuvlo {

struct ProviderProfilesViewModel {};

} // namespace nuvlo
