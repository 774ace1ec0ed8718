// One variant of a local model as the client knows it: built from the manifest, then moved along
// by downloads, deletions and status checks. A plain value.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Settings/Models/ModelCapabilityType.h"
#include "Settings/Models/ModelDownloadStatus.h"
#include "Settings/Models/ModelVariant.h"

namespace nuvlo {

struct ModelDownloadInfo {
    // The model type, "-" and the variant id.
    std::string id;
    std::string modelType;
    std::string variantId;
    std::string name;
    // In manifest order, repeats kept.
    std::vector<ModelCapabilityType> capabilities;
    ModelDownloadStatus status;
    // Bytes; none when the manifest's size text does not read.
    std::optional<std::int64_t> size;
    // One key, "variants": the capabilities' raw values.
    std::map<std::string, std::vector<std::string>> variants;
    std::optional<std::string> handler;
    std::optional<std::int64_t> speedRating;
    std::optional<std::int64_t> accuracyRating;
    std::optional<std::string> recommendedRam;

    // "MLX" for handler "mlx", "GGUF" for "llama_cpp", none otherwise.
    std::optional<std::string> formatTag() const;

    // The entry of variant `variantId` of family `modelType`.
    static ModelDownloadInfo fromVariant(const std::string& modelType, const std::string& variantId,
                                         const ModelVariant& variant);
    // "4.5GB" (10^9 bytes per GB), "800MB" (10^6), or a whole byte count; case-insensitive units,
    // nothing around the number. None when it does not read or does not fit 64 bits.
    static std::optional<std::int64_t> parseSize(std::string_view text);

    bool operator==(const ModelDownloadInfo&) const = default;
};

} // namespace nuvlo
