// What the download panel's page shows at one moment: a headline, whether everything finished,
// the share of finished downloads, the application icon and one row per download.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "App/ModelDownload/ModelDownloadActivityResponse.h"

namespace nuvlo {

struct ModelDownloadPanelSnapshot {
    struct Row {
        std::string modelId;
        std::string status;
        // Percent.
        double progress = 0;
        std::optional<std::int64_t> totalDownloaded;
        std::optional<std::int64_t> totalSize;
        bool isRetrying = false;
        std::optional<std::string> message;

        // Every key present, none as null.
        boost::json::object jsonObject() const;
        bool operator==(const Row&) const = default;
    };

    std::string phaseMessage;
    bool isComplete = false;
    std::int64_t quantizedPercentage = 0;
    std::optional<std::string> appIconDataUrl;
    std::vector<Row> models;

    // The snapshot of `entries`: completed and skipped_installed count as finished, failed and
    // user_canceled need attention; a row carries the trimmed message of a running download only.
    static ModelDownloadPanelSnapshot from(const std::vector<ModelDownloadActivityEntry>& entries,
                                           std::optional<std::string> appIconDataUrl);
    // "appIconDataUrl" (null without an icon) only when `includeAppIcon`.
    boost::json::object jsonObject(bool includeAppIcon) const;
    bool operator==(const ModelDownloadPanelSnapshot&) const = default;
};

} // namespace nuvlo
