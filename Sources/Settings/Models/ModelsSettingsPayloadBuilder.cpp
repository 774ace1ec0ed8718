#include "Settings/Models/ModelsSettingsPayloadBuilder.h"

#include <algorithm>
#include <tuple>

#include "Platform/JSON/IntegerValue.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

int providerRank(const std::string& key)
{
    if (key == "Qwen")
        return 0;
    if (key == "Mistral")
        return 1;
    if (key == "Anthropic")
        return 2;
    return 3;
}

void copyStatus(boost::json::object& item, const ModelDownloadInfo& model, const ModelsSettingsPayloadBuilder::Progress& progress)
{
    if (const auto found = progress.find(model.id); found != progress.end()) {
        item["statusKind"] = "downloading";
        item["progress"] = found->second;
        return;
    }
    std::visit(
        [&](const auto& status) {
            using Status = std::decay_t<decltype(status)>;
            if constexpr (std::is_same_v<Status, ModelDownloadStatus::Available>) {
                item["statusKind"] = "available";
            } else if constexpr (std::is_same_v<Status, ModelDownloadStatus::Downloading>) {
                item["statusKind"] = "downloading";
                item["progress"] = status.progress;
            } else if constexpr (std::is_same_v<Status, ModelDownloadStatus::Error>) {
                item["statusKind"] = "error";
                item["errorMessage"] = status.message;
            } else {
                item["statusKind"] = "downloadable";
            }
        },
        model.status.value);
}

// The details of the backend's last progress answer that the page shows; a value of another type
// is left out, key by key.
void copyDetails(boost::json::object& item, const boost::json::object& details)
{
    const auto integer = [&](std::string_view from, std::string_view to) {
        if (const auto value = json::integerMember<std::int64_t>(details, from))
            item[to] = *value;
    };
    integer("total_downloaded", "totalDownloaded");
    integer("total_size", "totalSize");
    if (const auto* message = details.if_contains("message"); message && message->is_string()
                                                              && !isBlank(message->get_string()))
        item["statusMessage"] = message->get_string();
    if (const auto* file = details.if_contains("current_file"); file && file->is_string() && !file->get_string().empty())
        item["currentFile"] = file->get_string();
    integer("files_completed", "filesCompleted");
    integer("total_files", "totalFiles");
}

} // namespace

boost::json::object ModelsSettingsPayloadBuilder::makeModelWireItem(const ModelDownloadInfo& model, const Progress& downloadProgress,
                                                                    const Metadata& downloadProgressMetadata)
{
    boost::json::array capabilities;
    for (const auto capability : model.capabilities)
        capabilities.emplace_back(rawValue(capability));
    boost::json::object item{{"id", model.id},
                             {"modelType", model.modelType},
                             {"variantId", model.variantId},
                             {"name", model.name},
                             {"capabilities", std::move(capabilities)}};
    item["size"] = model.size ? boost::json::value(*model.size) : boost::json::value(nullptr);
    copyStatus(item, model, downloadProgress);
    if (const auto format = model.formatTag())
        item["format"] = *format;
    if (model.speedRating)
        item["speedRating"] = *model.speedRating;
    if (model.accuracyRating)
        item["accuracyRating"] = *model.accuracyRating;
    if (model.recommendedRam) {
        const auto ram = trimmingWhiteSpace(*model.recommendedRam);
        if (!ram.empty())
            item["recommendedRam"] = std::string(ram);
    }
    if (const auto details = downloadProgressMetadata.find(model.id); details != downloadProgressMetadata.end())
        copyDetails(item, details->second);
    return item;
}

boost::json::array ModelsSettingsPayloadBuilder::makeCapabilityGroups(const Groups& modelGroups, ModelCapabilityType capability,
                                                                      const Progress& downloadProgress,
                                                                      const Metadata& downloadProgressMetadata)
{
    std::map<std::string, boost::json::array> kept;
    for (const auto& [key, models] : modelGroups) {
        boost::json::array items;
        for (const auto& model : models)
            if (std::find(model.capabilities.begin(), model.capabilities.end(), capability) != model.capabilities.end())
                items.push_back(makeModelWireItem(model, downloadProgress, downloadProgressMetadata));
        if (!items.empty())
            kept.emplace(key, std::move(items));
    }
    std::vector<std::string> keys;
    for (const auto& [key, items] : kept)
        keys.push_back(key);
    boost::json::array groups;
    for (const auto& key : sortedGroupKeys(keys))
        groups.push_back(boost::json::object{{"provider", key}, {"models", std::move(kept.at(key))}});
    return groups;
}

std::vector<std::string> ModelsSettingsPayloadBuilder::sortedGroupKeys(const std::vector<std::string>& keys)
{
    auto sorted = keys;
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return std::tuple(providerRank(a), a) < std::tuple(providerRank(b), b);
    });
    return sorted;
}

} // namespace nuvlo
