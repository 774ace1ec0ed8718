// Which file of which Hugging Face repository to read the GGUF header of.
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct GGUFMetadataRequest {
    std::string repoId;
    std::string filename;

    static constexpr auto fields()
    {
        using T = GGUFMetadataRequest;
        return json::fields(json::required("repo_id", &T::repoId), json::required("filename", &T::filename));
    }
};

} // namespace nuvlo
