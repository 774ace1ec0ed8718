// Agent-task workers of the backend's to-dos: launch one, guarded by the to-do's revision, and read
// a to-do with its worker runs. Both wait up to 5 s for the backend to become available.
#pragma once

#include <cstdint>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Models/PromoteMeetingProposalRequest.h"
#include "Models/TodoItemDetailResponse.h"
#include "Models/TodoWorkerLaunchResponse.h"

namespace nuvlo {

class APIClient;

// A revision the backend no longer has fails with its status (409).
boost::asio::awaitable<TodoWorkerLaunchResponse> launchTodoWorker(APIClient& client, std::string todoId,
                                                                  std::int64_t expectedRevision);
// A meeting analysis's proposal made into a to-do; the new to-do comes back.
boost::asio::awaitable<TodoItemDetailResponse> promoteMeetingProposal(APIClient& client,
                                                                      PromoteMeetingProposalRequest request);
boost::asio::awaitable<TodoItemDetailResponse> getTodoItemDetail(APIClient& client, std::string todoId);

} // namespace nuvlo
