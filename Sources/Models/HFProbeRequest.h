// A Hugging Face repository to look into, as the user typed it.
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct HFProbeRequest {
    std::string url;

    static constexpr auto fields() { return json::fields(json::required("url", &HFProbeRequest::url)); }
};

} // namespace nuvlo
