// One variant of a model family in the backend's catalogue manifest (GET /models/available: a map
// from family key to ProviderType). Read with snake_case keys converted; only read, never written.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Platform/JSON/CodingFwd.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct ModelVariant {
    // A capability as the manifest lists it: a number or a text, bare.
    struct CapabilityValue {
        std::variant<std::int64_t, std::string> value;

        // An integer first, then a text; anything else fails with "Not a string or int".
        static CapabilityValue decode(const json::Decoder& in);
        friend bool operator==(const CapabilityValue&, const CapabilityValue&) = default;
    };

    struct RepoInfo {
        std::string url;
        std::string revision;

        static constexpr auto fields()
        {
            return json::fields(json::required("url", &RepoInfo::url), json::required("revision", &RepoInfo::revision));
        }
    };

    std::string name;
    // "4.5GB", "800MB" or a byte count.
    std::string size;
    std::optional<std::string> url;
    std::optional<std::string> sha256;
    std::optional<std::vector<CapabilityValue>> capabilities;
    std::optional<std::string> recommendedRam;
    std::optional<bool> supportsGpu;
    std::optional<std::string> description;
    std::optional<std::string> source;
    std::optional<std::string> version;
    std::optional<RepoInfo> repo;
    std::optional<std::string> path;
    std::optional<bool> valid;
    std::optional<std::string> handler;
    std::optional<std::int64_t> speedRating;
    std::optional<std::int64_t> accuracyRating;

    static constexpr auto fields()
    {
        using T = ModelVariant;
        return json::fields(json::required("name", &T::name), json::required("size", &T::size),
                            json::optional("url", &T::url), json::optional("sha256", &T::sha256),
                            json::optional("capabilities", &T::capabilities),
                            json::optional("recommendedRam", &T::recommendedRam),
                            json::optional("supportsGpu", &T::supportsGpu),
                            json::optional("description", &T::description), json::optional("source", &T::source),
                            json::optional("version", &T::version), json::optional("repo", &T::repo),
                            json::optional("path", &T::path), json::optional("valid", &T::valid),
                            json::optional("handler", &T::handler), json::optional("speedRating", &T::speedRating),
                            json::optional("accuracyRating", &T::accuracyRating));
    }
};

// One model family of the manifest.
struct ProviderType {
    std::map<std::string, ModelVariant> variants;

    static constexpr auto fields() { return json::fields(json::required("variants", &ProviderType::variants)); }
};

} // namespace nuvlo
