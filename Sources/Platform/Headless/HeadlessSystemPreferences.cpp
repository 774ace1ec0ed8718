#include "Platform/Headless/HeadlessSystemPreferences.h"

#include <stdexcept>

#include "Platform/JSON/JSONParser.h"

namespace nuvlo::platform::headless {

std::optional<boost::json::value> HeadlessSystemPreferences::value(std::string_view key, std::string_view domain) const
{
    const auto found = domains_.find(domain);
    if (found == domains_.end())
        return std::nullopt;
    const auto* value = found->second.if_contains(key);
    return value ? std::optional(*value) : std::nullopt;
}

void HeadlessSystemPreferences::loadFixture(const std::string& domain, std::string_view objectText)
{
    auto parsed = json::parse(objectText);
    if (!parsed.is_object())
        throw std::invalid_argument("a preference fixture is a JSON object");
    domains_[domain] = std::move(parsed.as_object());
}

void HeadlessSystemPreferences::setValue(const std::string& domain, const std::string& key, boost::json::value value)
{
    domains_[domain][key] = std::move(value);
}

} // namespace nuvlo::platform::headless
