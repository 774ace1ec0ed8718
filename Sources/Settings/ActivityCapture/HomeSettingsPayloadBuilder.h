// The home pane's fields object: one member per field, named as the field.
#pragma once

#include <boost/json/object.hpp>

#include "Settings/ActivityCapture/HomeSettingsFields.h"

namespace nuvlo {

struct HomeSettingsPayloadBuilder {
    static boost::json::object makeFieldsPayload(const HomeSettingsFields& fields);
};

} // namespace nuvlo
