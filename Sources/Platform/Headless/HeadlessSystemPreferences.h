// Other domains' preferences in memory. Tests load a domain from a JSON fixture (a Boolean stays
// a Boolean, which readers count as a number) or set single values.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>

#include "Platform/SystemPreferences.h"

namespace nuvlo::platform::headless {

class HeadlessSystemPreferences final : public SystemPreferences {
public:
    std::optional<boost::json::value> value(std::string_view key, std::string_view domain) const override;

    // Replaces the domain with the members of a JSON object text; throws on any other text.
    void loadFixture(const std::string& domain, std::string_view objectText);
    void setValue(const std::string& domain, const std::string& key, boost::json::value value);
    void removeDomain(const std::string& domain) { domains_.erase(domain); }

private:
    std::map<std::string, boost::json::object, std::less<>> domains_;
};

} // namespace nuvlo::platform::headless
