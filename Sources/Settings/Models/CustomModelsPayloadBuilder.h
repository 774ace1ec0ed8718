// The custom-models pane's wire objects: one summary per model (never its key name or feature
// configuration), and which download progress entries moved since the page last heard.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/json/array.hpp>

#include "Models/CustomModelConfig.h"
#include "Models/CustomModelsDownloadProgress.h"

namespace nuvlo {

struct CustomModelsPayloadBuilder {
    using ProgressMap = std::map<std::string, double>;
    using StatusMap = std::map<std::string, std::string>;
    using Snapshot = std::map<std::string, CustomModelsDownloadProgress>;

    // The value, or JSON null when it is absent: the pane's events never leave such a key out.
    template <class T>
    static boost::json::value valueOrNull(const std::optional<T>& value)
    {
        return value ? boost::json::value(*value) : boost::json::value(nullptr);
    }

    // Absent optional values are null; "downloadProgress" and "downloadStatus" only for models
    // with an entry.
    static boost::json::array makeModelSummaries(const std::vector<CustomModelConfig>& models, const ProgressMap& progress,
                                                 const StatusMap& status);
    // (the snapshot of both maps, the entries that are new or moved against `previous`); a model
    // missing from one map shows progress 0 or status "downloading".
    static std::pair<Snapshot, Snapshot> changedDownloadProgress(const Snapshot& previous, const ProgressMap& progress,
                                                                 const StatusMap& status);
};

} // namespace nuvlo
