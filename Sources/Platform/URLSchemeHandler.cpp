#include "Platform/URLSchemeHandler.h"

#include <boost/algorithm/string/predicate.hpp>

namespace nuvlo::platform {

std::optional<std::string> URLSchemeRequest::header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (boost::algorithm::iequals(key, name))
            return value;
    return std::nullopt;
}

} // namespace nuvlo::platform
