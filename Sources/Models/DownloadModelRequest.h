// Which file the backend fetches for a custom model.
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct DownloadModelRequest {
    std::string filename;

    static constexpr auto fields() { return json::fields(json::required("filename", &DownloadModelRequest::filename)); }
};

} // namespace nuvlo
