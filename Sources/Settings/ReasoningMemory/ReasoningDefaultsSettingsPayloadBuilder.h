// The reasoning-defaults pane's "settings" object: the three model lists, the selection and the
// defaults, read from the view model as they are now.
#pragma once

#include <boost/json/object.hpp>

namespace nuvlo {

class ReasoningSettingsViewModel;

struct ReasoningDefaultsSettingsPayloadBuilder {
    static boost::json::object makeSettingsPayload(const ReasoningSettingsViewModel& viewModel);
};

} // namespace nuvlo
