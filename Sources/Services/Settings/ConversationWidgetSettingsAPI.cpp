#include "Services/Settings/ConversationWidgetSettingsAPI.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "Models/SettingsResponse.h"
#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/CacheFill.h"
#include "Services/Settings/SettingsCaches.h"

namespace nuvlo {

namespace {

constexpr const char* kConversationWidgetPath = "/settings/conversation-widget";

// The backend keeps the keys a write does not name.
boost::asio::awaitable<void> putOneKey(APIClient& client, std::string_view key, boost::json::value value)
{
    boost::json::object body;
    body[key] = std::move(value);
    auto text = json::write(body);
    co_await client.put(kConversationWidgetPath, std::move(text));
}

} // namespace

ConversationWidgetSettings getCachedConversationWidgetSettings(APIClient& client)
{
    ConversationWidgetSettings fallback;
    fallback.widgetSize = WidgetSize{700, 600};
    return cachedOrFilled<ConversationWidgetSettingsResponse>(
               client, client.settingsCaches().cachedConversationWidgetSettings, kConversationWidgetPath, std::move(fallback))
        .record;
}

boost::asio::awaitable<ConversationWidgetSettings> getConversationWidgetSettings(APIClient& client)
{
    co_return json::decodeJSON<ConversationWidgetSettingsResponse>(co_await client.get(kConversationWidgetPath)).settings;
}

boost::asio::awaitable<void> updateConversationWidgetSize(APIClient& client, double width, double height)
{
    const auto size = WidgetSize::fromPlatformSize(width, height);
    auto encoded = json::encode(size);
    co_await putOneKey(client, "widget_size", std::move(encoded));
}

boost::asio::awaitable<void> updateConversationWidgetPosition(APIClient& client, double x, double y,
                                                              std::int64_t screenID)
{
    // All three as numbers; the writer refuses a coordinate that is not finite.
    boost::json::array position;
    for (const double number : {x, y, static_cast<double>(screenID)})
        position.push_back(number);
    co_await putOneKey(client, "widget_position", std::move(position));
}

boost::asio::awaitable<void> updateConversationDefaultConversationOnly(APIClient& client, bool enabled)
{
    boost::json::value value = enabled;
    co_await putOneKey(client, "default_conversation_only", std::move(value));
}

} // namespace nuvlo
