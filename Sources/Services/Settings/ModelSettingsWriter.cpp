#include "Services/Settings/ModelSettingsWriter.h"

#include <stdexcept>

#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/SettingsCaches.h"

namespace nuvlo {

namespace {
constexpr const char* modelSettingsPath = "/settings/models";
}

ModelSettingsWriter::ModelSettingsWriter(APIClient& client)
    : client_(client)
{
}

boost::asio::awaitable<boost::json::object> ModelSettingsWriter::fetchSettings(APIClient& client)
{
    const auto body = co_await client.get(modelSettingsPath);
    auto answer = json::parse(body);
    auto* object = answer.if_object();
    auto* settings = object ? object->if_contains("settings") : nullptr;
    if (!settings || !settings->is_object())
        throw std::runtime_error("Invalid model settings response");
    co_return std::move(settings->get_object());
}

boost::asio::awaitable<void> ModelSettingsWriter::write(boost::json::object changes)
{
    // In the record's one order, whose turns the other writers of it take too.
    auto taking = client_.settingsCaches().orders.of(modelSettingsPath).takeTurn();
    const auto turn = co_await std::move(taking);
    auto settings = co_await fetchSettings(client_);
    for (auto& [key, value] : changes)
        settings[key] = std::move(value);
    auto body = json::write(settings);
    co_await client_.put(modelSettingsPath, std::move(body));
}

} // namespace nuvlo
