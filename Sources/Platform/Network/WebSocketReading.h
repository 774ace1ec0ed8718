// The read loop of an open WebSocket: it reads ahead of receive() up to the read-ahead bound.
#pragma once

#include "Platform/Network/WebSocketOperations.h"

namespace nuvlo::net::detail {

void startReading(WebSocketImpl impl);

} // namespace nuvlo::net::detail
