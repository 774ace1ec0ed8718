// The backend's active model downloads, as GET "/models/download/active" lists them; its keys
// are converted from snake case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct ModelDownloadActivityEntry {
    std::string modelId;
    std::string modelType;
    std::string variant;
    double progress = 0;
    std::string status;
    std::int64_t totalDownloaded = 0;
    std::int64_t totalSize = 0;
    std::string message;
    std::string currentFile;
    double currentFilePercent = 0;
    std::int64_t filesCompleted = 0;
    std::int64_t totalFiles = 0;

    static constexpr auto fields()
    {
        using T = ModelDownloadActivityEntry;
        return json::fields(json::required("modelId", &T::modelId), json::required("modelType", &T::modelType),
                            json::required("variant", &T::variant), json::required("progress", &T::progress),
                            json::required("status", &T::status), json::required("totalDownloaded", &T::totalDownloaded),
                            json::required("totalSize", &T::totalSize), json::required("message", &T::message),
                            json::required("currentFile", &T::currentFile),
                            json::required("currentFilePercent", &T::currentFilePercent),
                            json::required("filesCompleted", &T::filesCompleted),
                            json::required("totalFiles", &T::totalFiles));
    }
};

struct ModelDownloadActivityResponse {
    std::vector<ModelDownloadActivityEntry> downloads;

    static constexpr auto fields()
    {
        return json::fields(json::required("downloads", &ModelDownloadActivityResponse::downloads));
    }
};

} // namespace nuvlo
