// The conversation widget's stored size, position and sidebar state: a cached read for the window
// being built, a read, and one-key writes of the size, the position and the conversation-only default.
#pragma once

#include <cstdint>

#include <boost/asio/awaitable.hpp>

#include "Models/ConversationWidgetSettings.h"

namespace nuvlo {

class APIClient;

// Blocks at most 5 s on the first call; a failed read gives the defaults (700 × 600, nothing else),
// which stay cached. Never fails.
ConversationWidgetSettings getCachedConversationWidgetSettings(APIClient& client);
// Does not touch the cache.
boost::asio::awaitable<ConversationWidgetSettings> getConversationWidgetSettings(APIClient& client);
// Sends {"widget_size":[w,h]}, truncated toward zero; a size that is not finite or does not fit a
// 64-bit integer throws std::invalid_argument before anything is sent.
boost::asio::awaitable<void> updateConversationWidgetSize(APIClient& client, double width, double height);
// Sends {"widget_position":[x,y,screen]}; a coordinate that is not finite fails before anything is sent.
boost::asio::awaitable<void> updateConversationWidgetPosition(APIClient& client, double x, double y,
                                                              std::int64_t screenID);
// Sends {"default_conversation_only":…}; the cache is left alone.
boost::asio::awaitable<void> updateConversationDefaultConversationOnly(APIClient& client, bool enabled);

} // namespace nuvlo
