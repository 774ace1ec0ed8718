#include "Settings/Models/ModelDownloadInfo.h"

#include <algorithm>
#include <charconv>

#include "Platform/JSON/IntegerValue.h"

namespace nuvlo {

namespace {

// The whole text as a decimal floating-point number.
std::optional<double> wholeDecimal(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    double value = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// An optional sign, then digits only.
std::optional<std::int64_t> wholeInteger(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    std::int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// The number before the unit times 1000 `thousands` times, each step in double precision.
std::optional<std::int64_t> unitSize(std::string text, std::string_view unit, int thousands)
{
    for (auto found = text.find(unit); found != std::string::npos; found = text.find(unit, found))
        text.erase(found, unit.size());
    const auto number = wholeDecimal(text);
    if (!number)
        return std::nullopt;
    double product = *number;
    for (int step = 0; step < thousands; ++step)
        product *= 1000;
    // Past 2^63 (or not finite) the size is unknown.
    return json::integerFromDouble<std::int64_t>(product, json::Fraction::truncated);
}

std::vector<ModelCapabilityType> capabilitiesOf(const ModelVariant& variant)
{
    std::vector<ModelCapabilityType> capabilities;
    for (const auto& entry : variant.capabilities.value_or(std::vector<ModelVariant::CapabilityValue>{})) {
        if (const auto* text = std::get_if<std::string>(&entry.value)) {
            if (const auto capability = modelCapabilityType(*text))
                capabilities.push_back(*capability);
        } else if (const auto number = std::get<std::int64_t>(entry.value); number == 3) {
            capabilities.push_back(ModelCapabilityType::reasoning);
        } else if (number == 4) {
            capabilities.push_back(ModelCapabilityType::transcription);
        }
    }
    return capabilities;
}

} // namespace

std::optional<std::string> ModelDownloadInfo::formatTag() const
{
    if (handler == "mlx")
        return "MLX";
    if (handler == "llama_cpp")
        return "GGUF";
    return std::nullopt;
}

std::optional<std::int64_t> ModelDownloadInfo::parseSize(std::string_view text)
{
    std::string lower(text);
    // Only ASCII letters fold: the units are ASCII, and a number has no other letters.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    if (lower.ends_with("gb"))
        return unitSize(std::move(lower), "gb", 3);
    if (lower.ends_with("mb"))
        return unitSize(std::move(lower), "mb", 2);
    return wholeInteger(lower);
}

ModelDownloadInfo ModelDownloadInfo::fromVariant(const std::string& modelType, const std::string& variantId,
                                                 const ModelVariant& variant)
{
    ModelDownloadInfo info;
    info.id = modelType + "-" + variantId;
    info.modelType = modelType;
    info.variantId = variantId;
    info.name = variant.name;
    info.capabilities = capabilitiesOf(variant);
    info.size = parseSize(variant.size);
    if (variant.valid == true && variant.path)
        info.status = ModelDownloadStatus::available(*variant.path);
    auto& raw = info.variants["variants"];
    for (const auto capability : info.capabilities)
        raw.emplace_back(rawValue(capability));
    info.handler = variant.handler;
    info.speedRating = variant.speedRating;
    info.accuracyRating = variant.accuracyRating;
    info.recommendedRam = variant.recommendedRam;
    return info;
}

} // namespace nuvlo
