#include "Models/CustomModelsListResponse.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

namespace {

// The entry as a whole configuration: the id, and the backend's default for each key left out.
boost::json::value listedModelConfig(const std::string& id, boost::json::value listed)
{
    // Anything but an object fails as the configuration it cannot be.
    auto* object = listed.if_object();
    if (!object)
        return listed;
    auto& entry = *object;
    const std::pair<const char*, boost::json::value> defaults[] = {
        {"display_name", ""},       {"handler", "openai_compatible"}, {"context_window", 4096},
        {"max_output_tokens", 4096}, {"requires_auth", false},         {"capabilities", boost::json::array{"reasoning"}},
        {"features", boost::json::array{}},
    };
    for (const auto& [key, fallback] : defaults)
        if (const auto* value = entry.if_contains(key); !value || value->is_null())
            entry[key] = fallback;
    entry["model_id"] = id;
    return listed;
}

} // namespace

std::vector<CustomModelConfig> CustomModelsListResponse::configs() const
{
    std::vector<CustomModelConfig> list;
    list.reserve(models.size());
    for (const auto& [id, config] : models)
        list.push_back(config);
    return list;
}

CustomModelsListResponse CustomModelsListResponse::decode(const json::Decoder& in)
{
    const auto object = in.object();
    CustomModelsListResponse list;
    list.count = object.optional<std::int64_t>("count");
    for (auto& [id, entry] : object.required<std::map<std::string, boost::json::value>>("models")) {
        auto config = in.nested(listedModelConfig(id, std::move(entry))).decode<CustomModelConfig>();
        if (config.displayName.empty())
            config.displayName = id;
        list.models.emplace(id, std::move(config));
    }
    return list;
}

} // namespace nuvlo
