#include "App/ModelDownload/ModelDownloadPanelSnapshot.h"

#include <algorithm>

#include <boost/json/array.hpp>

#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

bool isFinishedDownload(const std::string& status) { return status == "completed" || status == "skipped_installed"; }

boost::json::value orNull(const std::optional<std::int64_t>& value)
{
    return value ? boost::json::value(*value) : boost::json::value(nullptr);
}

} // namespace

boost::json::object ModelDownloadPanelSnapshot::Row::jsonObject() const
{
    return {{"modelId", modelId},
            {"status", status},
            {"progress", progress},
            {"totalDownloaded", orNull(totalDownloaded)},
            {"totalSize", orNull(totalSize)},
            {"isRetrying", isRetrying},
            {"message", message ? boost::json::value(*message) : boost::json::value(nullptr)}};
}

ModelDownloadPanelSnapshot ModelDownloadPanelSnapshot::from(const std::vector<ModelDownloadActivityEntry>& entries,
                                                            std::optional<std::string> appIconDataUrl)
{
    const auto completed = std::count_if(entries.begin(), entries.end(), [](const auto& entry) { return isFinishedDownload(entry.status); });
    const bool needsAttention = std::any_of(entries.begin(), entries.end(), [](const auto& entry) {
        return entry.status == "failed" || entry.status == "user_canceled";
    });
    ModelDownloadPanelSnapshot snapshot;
    snapshot.quantizedPercentage = completed * 100 / std::max<std::int64_t>(std::int64_t(entries.size()), 1);
    snapshot.isComplete = !entries.empty() && completed == std::int64_t(entries.size());
    snapshot.phaseMessage = snapshot.isComplete ? "Model setup complete"
        : needsAttention                        ? "Download needs attention"
                                                : "Downloading models…";
    snapshot.appIconDataUrl = std::move(appIconDataUrl);
    for (const auto& entry : entries) {
        Row row{entry.modelId, entry.status, entry.progress * 100, entry.totalDownloaded, entry.totalSize, false, std::nullopt};
        const auto message = trimmingWhiteSpace(entry.message);
        if ((entry.status == "queued" || entry.status == "downloading") && !message.empty())
            row.message = std::string(message);
        snapshot.models.push_back(std::move(row));
    }
    return snapshot;
}

boost::json::object ModelDownloadPanelSnapshot::jsonObject(bool includeAppIcon) const
{
    boost::json::array rows;
    for (const auto& row : models)
        rows.push_back(row.jsonObject());
    boost::json::object json{{"phaseMessage", phaseMessage},
                             {"isComplete", isComplete},
                             {"quantizedPercentage", quantizedPercentage},
                             {"models", std::move(rows)}};
    if (includeAppIcon)
        json["appIconDataUrl"] = appIconDataUrl ? boost::json::value(*appIconDataUrl) : boost::json::value(nullptr);
    return json;
}

} // namespace nuvlo
