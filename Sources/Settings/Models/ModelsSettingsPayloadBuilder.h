// The models pane's wire objects, built whole from the catalogue each time: one item per model
// with its status and download details, and the models of one capability grouped by provider.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "Settings/Models/ModelDownloadInfo.h"

namespace nuvlo {

struct ModelsSettingsPayloadBuilder {
    using Groups = std::map<std::string, std::vector<ModelDownloadInfo>>;
    using Progress = std::map<std::string, double>;
    using Metadata = std::map<std::string, boost::json::object>;

    static boost::json::object makeModelWireItem(const ModelDownloadInfo& model, const Progress& downloadProgress,
                                                 const Metadata& downloadProgressMetadata);
    // [{"provider", "models"}] for the models with `capability`, empty groups left out.
    static boost::json::array makeCapabilityGroups(const Groups& modelGroups, ModelCapabilityType capability,
                                                   const Progress& downloadProgress, const Metadata& downloadProgressMetadata);
    // "Qwen", "Mistral", "Anthropic", then the others in text order.
    static std::vector<std::string> sortedGroupKeys(const std::vector<std::string>& keys);
};

} // namespace nuvlo
