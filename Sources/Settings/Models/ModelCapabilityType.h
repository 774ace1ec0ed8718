// What a local model can do, as the catalogue and the cloud model records tag it.
#pragma once

#include <optional>
#include <string_view>

namespace nuvlo {

enum class ModelCapabilityType { reasoning, vision, transcription };

// "reasoning", "vision", "transcription".
std::string_view rawValue(ModelCapabilityType capability);
// Exact, case-sensitive; none for any other text.
std::optional<ModelCapabilityType> modelCapabilityType(std::string_view raw);

} // namespace nuvlo
