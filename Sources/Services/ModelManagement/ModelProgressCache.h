// The process-wide download progress of local models, a fraction per model, kept for the
// model-management views. Main thread only.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace nuvlo {

struct ModelProgressCache {
    // The one map, empty when first used.
    static std::map<std::string, double>& shared();
    // A model's key in it: its group (type), "-" and its variant.
    static std::string key(std::string_view modelType, std::string_view variant);
};

} // namespace nuvlo
