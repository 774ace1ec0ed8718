// The confirmation the models pane asks before it deletes an installed model.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace nuvlo::platform {
class Alert;
}

namespace nuvlo {

struct ModelsSettingsAlertFactory {
    // A new warning alert, not shown: "Delete" (first, confirms), then "Cancel".
    static std::shared_ptr<platform::Alert> makeDeleteModelConfirmationAlert(const std::string& modelName,
                                                                             std::optional<std::int64_t> modelSize);
};

} // namespace nuvlo
