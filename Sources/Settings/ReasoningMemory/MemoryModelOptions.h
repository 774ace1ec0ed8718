// The models the memory panes offer: the installed models that can reason, then, while API models
// are on, the cloud reasoning models, unsorted. Never fails: without the installed list there is
// nothing, without the cloud list only the installed models.
#pragma once

#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/ActivityCaptureModelInfo.h"
#include "Models/ModelServiceInfo.h"

namespace nuvlo {

class APIClient;

boost::asio::awaitable<std::vector<ReasoningModelInfo>> loadMemoryModelOptions(APIClient& client);

// The models as choices: local ones first, each kind by display name (case-sensitive), ties in
// their given order.
std::vector<ActivityCaptureModelInfo> modelChoicesLocalFirst(std::vector<ReasoningModelInfo> models);

} // namespace nuvlo
