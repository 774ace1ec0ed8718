#include "Services/Todos/TodoWorkerAPI.h"

#include "Models/LaunchTodoWorkerRequest.h"
#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"

namespace nuvlo {

namespace {

std::string itemPath(std::string_view todoId) { return "/api/v1/todos/items/" + URLEncoding::pathSegment(todoId); }

} // namespace

boost::asio::awaitable<TodoWorkerLaunchResponse> launchTodoWorker(APIClient& client, std::string todoId,
                                                                  std::int64_t expectedRevision)
{
    auto path = itemPath(todoId) + "/workers";
    const auto answer = co_await client.postForData(std::move(path), std::optional(LaunchTodoWorkerRequest{expectedRevision}));
    co_return json::decodeJSON<TodoWorkerLaunchResponse>(answer);
}

boost::asio::awaitable<TodoItemDetailResponse> promoteMeetingProposal(APIClient& client,
                                                                      PromoteMeetingProposalRequest request)
{
    const auto answer = co_await client.postForData("/api/v1/todos/meeting-proposals/promote", std::optional(std::move(request)));
    co_return json::decodeJSON<TodoItemDetailResponse>(answer);
}

boost::asio::awaitable<TodoItemDetailResponse> getTodoItemDetail(APIClient& client, std::string todoId)
{
    const auto answer = co_await client.get(itemPath(todoId));
    co_return json::decodeJSON<TodoItemDetailResponse>(answer);
}

} // namespace nuvlo
