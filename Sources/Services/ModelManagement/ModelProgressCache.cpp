#include "Services/ModelManagement/ModelProgressCache.h"

namespace nuvlo {

std::map<std::string, double>& ModelProgressCache::shared()
{
    static std::map<std::string, double> progress;
    return progress;
}

std::string ModelProgressCache::key(std::string_view modelType, std::string_view variant)
{
    return std::string(modelType) + "-" + std::string(variant);
}

} // namespace nuvlo
