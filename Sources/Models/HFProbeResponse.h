// What the backend found in a Hugging Face repository.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Models/HFFileInfo.h"
#include "Models/HFModelMetadata.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct HFProbeResponse {
    std::string repoId;
    std::vector<HFFileInfo> ggufFiles;
    std::vector<HFFileInfo> safetensorFiles;
    std::optional<HFModelMetadata> modelMetadata;
    std::optional<std::string> error;

    static constexpr auto fields()
    {
        using T = HFProbeResponse;
        return json::fields(json::required("repo_id", &T::repoId), json::required("gguf_files", &T::ggufFiles),
                            json::required("safetensor_files", &T::safetensorFiles),
                            json::optional("model_metadata", &T::modelMetadata), json::optional("error", &T::error));
    }
};

} // namespace nuvlo
