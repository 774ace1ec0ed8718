#include "Support/RunProfileValues.h"

#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/UserDefaults.h"

namespace nuvlo {

namespace {

RunProfileValues& stored()
{
    static RunProfileValues values;
    return values;
}

} // namespace

std::filesystem::path RunProfileValues::localHomeURL(const std::filesystem::path& realHome) const
{
    if (sessionHome)
        return *sessionHome;
    return realHome.has_filename() ? realHome / "" : realHome;
}

const RunProfileValues& RunProfileValues::current() { return stored(); }

void RunProfileValues::setCurrent(RunProfileValues values) { stored() = std::move(values); }

std::filesystem::path RunProfileValues::localHomeURL()
{
    return current().localHomeURL(platform::environment().processInfo->homeDirectory());
}

std::shared_ptr<platform::UserDefaultsStore> RunProfileValues::userDefaults()
{
    auto& defaults = *platform::environment().userDefaults;
    if (const auto& suite = current().defaultsSuite) {
        if (auto store = defaults.suite(*suite))
            return store;
    }
    return defaults.standard();
}

} // namespace nuvlo
