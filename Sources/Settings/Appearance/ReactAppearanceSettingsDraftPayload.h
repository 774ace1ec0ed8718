// The appearance pane's unsaved state as the page holds it, checked more strictly than the record
// reads from the backend: an unsupported finish or expansion refuses the whole draft.
#pragma once

#include <optional>

#include <boost/json/object.hpp>

#include "Models/AppearanceSettings.h"

namespace nuvlo {

struct ReactAppearanceSettingsDraftPayload {
    // The 23 values under the page's names (the record's camelCase field names), text scale snapped.
    AppearanceSettings values;

    // Colours are required numbers from 0 to 1, "preferredFont" a non-empty text; "surfaceFinish"
    // (a text, else "metal_backdrop") and "agentTaskChainExpansion" (a text, else "single") must be
    // supported; "blueprintReveal" is a Boolean when present; "textScale" a finite number when present.
    static std::optional<ReactAppearanceSettingsDraftPayload> fromRaw(const boost::json::object& raw);

    AppearanceSettings toAppearanceSettings() const { return AppearanceSettings::built(values); }

    // The page's form of a record: the 23 values under their camelCase names.
    static boost::json::object pageSettings(const AppearanceSettings& settings);
};

} // namespace nuvlo
